// Every routine at 64 B, 4 KiB, 1 MiB and 16 MiB, beside its baselines in
// the same run: strlen() over a text of the same size, the C library's scan
// that does the same job where there is one, and the plain byte loop of the
// routine from the reference model, built in a translation unit of its own
// so that it is called as the library is.
//
// Benchmarks are named case/variant/size. With --table=FILE the program
// also writes a Markdown table: per case and size the library's speed and
// its speed ratio to each baseline, the median over the repetitions of the
// ratio within a repetition, and then the targets the library is held to.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <string.h>  // strsep() and strchrnul() with glibc
#include <textscan/textscan.h>

#include "model/textscan_model.h"

namespace {

constexpr std::size_t kSizes[] = {64, 4 << 10, 1 << 20, 16 << 20};

std::string size_name(std::size_t n) {
  if (n >= (1 << 20)) return std::to_string(n >> 20) + "M";
  if (n >= (1 << 10)) return std::to_string(n >> 10) + "K";
  return std::to_string(n);
}

// ---- texts -----------------------------------------------------------------

// One token: n - 1 letters and a ',' as the last character.
std::string one_token(std::size_t n) { return std::string(n - 1, 'x') + ','; }

// A quoted section holding a ',' every 64 bytes, then the cut: ",".
std::string quoted(std::size_t n) {
  std::string s = "\"";
  while (s.size() < n - 2) s += (s.size() % 64 == 63) ? ',' : 'q';
  return s + "\",";
}

// Tokens of `len` letters, each followed by ','.
std::string tokens(std::size_t n, std::size_t len) {
  std::string s;
  while (s.size() < n) s += s.size() % (len + 1) == len ? ',' : 't';
  return s;
}

// Random printable text in which about one character in 16 is a ','.
std::string counted(std::size_t n) {
  std::mt19937 rng(7);
  std::string s(n, ' ');
  for (char &ch : s) ch = rng() % 16 == 0 ? ',' : static_cast<char>('0' + rng() % 64);
  return s;
}

// Random printable text with no '+' or '%' in which a share `escapes` of the
// characters start an escape: half of them a '+', half a '%' and two digits.
std::string encoded(std::size_t n, double escapes) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(0, 1);
  static const char kHex[] = "0123456789abcdefABCDEF";
  std::string s;
  while (s.size() < n - 2) {
    if (unit(rng) < escapes) {
      if (rng() % 2 == 0) {
        s += '+';
      } else {
        s += '%';
        s += kHex[rng() % 22];
        s += kHex[rng() % 22];
      }
    } else {
      char ch = static_cast<char>(' ' + rng() % 95);
      s += ch == '+' || ch == '%' ? 'a' : ch;
    }
  }
  s.resize(n);
  return s;
}

// Copies of a text laid out one after the other, each with its NUL, enough
// of them to fill 256 KiB. Routines that rewrite their text take a fresh copy
// each time, and all copies are restored, untimed, once every one is used.
class Copies {
 public:
  explicit Copies(std::string text) : text_(std::move(text)) {
    count_ = std::max<std::size_t>(1, (256 << 10) / (text_.size() + 1));
    for (std::size_t i = 0; i < count_; ++i) pristine_.append(text_.c_str(), text_.size() + 1);
    bytes_ = pristine_;
  }

  char *next(benchmark::State &state) {
    if (used_ == count_) {
      state.PauseTiming();
      std::memcpy(&bytes_[0], pristine_.data(), bytes_.size());
      used_ = 0;
      state.ResumeTiming();
    }
    return &bytes_[(used_++) * (text_.size() + 1)];
  }

 private:
  std::string text_, pristine_, bytes_;
  std::size_t count_ = 0, used_ = 0;
};

// ---- benchmarks --------------------------------------------------------------

using Bench = std::function<void(benchmark::State &)>;

struct Registered {
  std::string name;
  Bench run;
};

void set_bytes(benchmark::State &state, std::size_t n) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(n));
}

// A scan that writes nothing, or one '\0' that `f` puts back at once. Short
// texts rotate through copies that fill 4 KiB: a load that reads a byte
// stored a moment before stalls the processor, which says nothing of the
// routine, so a copy is read again only long after its last store.
template <class F>
Bench scan(const std::string &text, F f) {
  const std::size_t count = std::max<std::size_t>(1, 4096 / (text.size() + 1));
  return [texts = std::vector<std::string>(count, text), f](benchmark::State &state) mutable {
    std::size_t i = 0;
    for (auto _ : state) {
      char *p = &texts[i][0];
      if (++i == texts.size()) i = 0;
      benchmark::DoNotOptimize(p);
      benchmark::DoNotOptimize(f(p));
      benchmark::ClobberMemory();
    }
    set_bytes(state, texts[0].size());
  };
}

// A routine that rewrites its text, on a fresh copy each time.
template <class F>
Bench rewrite(std::string text, F f) {
  return [text = std::move(text), f](benchmark::State &state) {
    Copies copies(text);
    for (auto _ : state) {
      char *p = copies.next(state);
      benchmark::DoNotOptimize(p);
      f(p);
      benchmark::ClobberMemory();
    }
    set_bytes(state, text.size());
  };
}

// Cut at the last character and put it back.
template <class F>
auto cut_and_restore(F cut) {
  return [cut](char *p) {
    char *rest = cut(p);
    if (rest != nullptr) rest[-1] = ',';
    return rest;
  };
}

std::vector<Registered> all_benchmarks() {
  std::vector<Registered> b;
  auto add = [&](const std::string &name, std::size_t n, Bench run) {
    b.push_back({name + "/" + size_name(n), std::move(run)});
  };
  for (std::size_t n : kSizes) {
    const std::string token = one_token(n);
    add("strlen/strlen", n, scan(token, [](char *p) { return std::strlen(p); }));

    add("split_at/textscan", n,
        scan(token, cut_and_restore([](char *p) { return split_at(p, ','); })));
    add("split_at/byte loop", n,
        scan(token, cut_and_restore([](char *p) { return textscan_model::split_at(p, ','); })));
    add("split_at/strchr", n, scan(token, [](char *p) { return std::strchr(p, ','); }));

    // The token is cut at its last character: put that back.
    auto token_at = [](auto routine) {
      return [routine](char *p) {
        char *cursor = p;
        char *t = routine(&cursor, ',');
        cursor[-1] = ',';
        return t;
      };
    };
    add("next_token/textscan", n,
        scan(token, token_at([](char **c, char d) { return next_token(c, d); })));
    add("next_token/byte loop", n,
        scan(token, token_at([](char **c, char d) { return textscan_model::next_token(c, d); })));
#ifdef __GLIBC__
    add("next_token/strchrnul", n, scan(token, [](char *p) { return strchrnul(p, ','); }));
#endif

    add("split_at_unquoted/textscan", n,
        scan(token, cut_and_restore([](char *p) { return split_at_unquoted(p, ','); })));
    add("split_at_unquoted/byte loop", n, scan(token, cut_and_restore([](char *p) {
                                                 return textscan_model::split_at_unquoted(p, ',');
                                               })));
    add("split_at_unquoted/strcspn", n,
        scan(token, [](char *p) { return p + std::strcspn(p, ",\""); }));

    const std::string section = quoted(n);
    add("split_at_unquoted quoted/textscan", n,
        scan(section, cut_and_restore([](char *p) { return split_at_unquoted(p, ','); })));
    add("split_at_unquoted quoted/byte loop", n,
        scan(section,
             cut_and_restore([](char *p) { return textscan_model::split_at_unquoted(p, ','); })));

    const std::string count_text = counted(n);
    add("count_char/textscan", n, scan(count_text, [](char *p) { return count_char(p, ','); }));
    add("count_char/byte loop", n,
        scan(count_text, [](char *p) { return textscan_model::count_char(p, ','); }));

    // Nothing to decode: the text stays as it is.
    const std::string plain(n, 'x');
    add("form_decode plain/textscan", n, scan(plain, [](char *p) { return form_decode(p), 0; }));
    add("form_decode plain/byte loop", n,
        scan(plain, [](char *p) { return textscan_model::form_decode(p), 0; }));
    add("form_decode plain/strcspn", n, scan(plain, [](char *p) { return std::strcspn(p, "+%"); }));

    // Random escapes need a text the branch predictor cannot learn.
    if (n >= (1 << 20)) {
      for (double share : {0.01, 0.30}) {
        const std::string name =
            "form_decode " + std::to_string(static_cast<int>(share * 100)) + "%";
        const std::string text = encoded(n, share);
        add(name + "/textscan", n, rewrite(text, [](char *p) { form_decode(p); }));
        add(name + "/byte loop", n, rewrite(text, [](char *p) { textscan_model::form_decode(p); }));
      }
    }

    const std::string pairs = encoded(n, 0);
    auto all_pairs = [](auto routine) {
      return [routine](char *p) {
        unsigned sum = 0;
        for (; p[0] != '\0' && p[1] != '\0'; p += 2) sum += static_cast<unsigned char>(routine(p));
        return sum;
      };
    };
    add("hex_pair_value/textscan", n,
        scan(pairs, all_pairs([](const char *p) { return hex_pair_value(p); })));
    add("hex_pair_value/byte loop", n,
        scan(pairs, all_pairs([](const char *p) { return textscan_model::hex_pair_value(p); })));

    // Token walks: every token of the text, one call each.
    auto walk = [](auto routine) {
      return [routine](char *p) {
        std::size_t count = 0;
        while (routine(&p) != nullptr) ++count;
        benchmark::DoNotOptimize(count);
      };
    };
    auto next_token_walk = walk([](char **c) { return next_token(c, ','); });
    auto model_walk = walk([](char **c) { return textscan_model::next_token(c, ','); });
    auto strchr_walk = walk([](char **c) {
      char *t = *c;
      if (t == nullptr) return t;
      char *d = std::strchr(t, ',');
      *c = d != nullptr ? d + 1 : nullptr;
      if (d != nullptr) *d = '\0';
      return t;
    });
    const std::string eights = tokens(n, 8);
    add("walk 8-byte tokens/textscan", n, rewrite(eights, next_token_walk));
    add("walk 8-byte tokens/byte loop", n, rewrite(eights, model_walk));
#ifdef __GLIBC__
    add("walk 8-byte tokens/strsep", n,
        rewrite(eights, walk([](char **c) { return strsep(c, ","); })));
#endif
    add("walk 8-byte tokens/strchr walk", n, rewrite(eights, strchr_walk));
    const std::string ones = tokens(n, 1);
    add("walk 1-byte tokens/textscan", n, rewrite(ones, next_token_walk));
    add("walk 1-byte tokens/byte loop", n, rewrite(ones, model_walk));
  }
  return b;
}

// ---- the table ---------------------------------------------------------------

// Seconds per iteration of each repetition, by benchmark name.
using Times = std::map<std::string, std::vector<double>>;

class Collector : public benchmark::ConsoleReporter {
 public:
  explicit Collector(Times &times) : times_(times) {}
  // Collects every repetition; the console shows the medians and the other
  // aggregates where there are repetitions, else the single run.
  void ReportRuns(const std::vector<Run> &runs) override {
    std::vector<Run> shown;
    for (const Run &run : runs) {
      if (run.run_type == Run::RT_Aggregate) {
        shown.push_back(run);
      } else if (!run.error_occurred && run.iterations != 0) {
        times_[run.benchmark_name()].push_back(run.real_accumulated_time /
                                               static_cast<double>(run.iterations));
      }
    }
    ConsoleReporter::ReportRuns(shown.empty() ? runs : shown);
  }

 private:
  Times &times_;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 != 0 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The median over the repetitions of time(base) / time(lib) * scale: how
// many times faster the library runs. 0 when either is missing.
double speedup(const Times &t, const std::string &lib, const std::string &base, double scale = 1) {
  auto a = t.find(lib), b = t.find(base);
  if (a == t.end() || b == t.end()) return 0;
  std::vector<double> r;
  for (std::size_t i = 0; i < std::min(a->second.size(), b->second.size()); ++i) {
    r.push_back(b->second[i] * scale / a->second[i]);
  }
  return r.empty() ? 0 : median(r);
}

std::string fixed(double v, int digits = 2) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

std::string rate(const Times &t, const std::string &name, std::size_t n) {
  auto it = t.find(name);
  if (it == t.end()) return "";
  return fixed(static_cast<double>(n) / median(it->second) / 1e9);
}

void write_table(const Times &t, const std::vector<Registered> &benchmarks, std::ostream &out) {
  // Cases in the order they were registered, with their baselines.
  std::vector<std::string> cases;
  std::map<std::string, std::vector<std::string>> baselines;
  for (const Registered &r : benchmarks) {
    const std::string c = r.name.substr(0, r.name.find('/'));
    const std::string v = r.name.substr(c.size() + 1, r.name.rfind('/') - c.size() - 1);
    if (c == "strlen") continue;
    if (std::find(cases.begin(), cases.end(), c) == cases.end()) cases.push_back(c);
    auto &b = baselines[c];
    if (v != "textscan" && std::find(b.begin(), b.end(), v) == b.end()) b.push_back(v);
  }
  out << "| case | size | textscan GB/s | × strlen | × byte loop | × other baselines |\n"
         "|---|---:|---:|---:|---:|---|\n";
  for (const std::string &c : cases) {
    for (std::size_t n : kSizes) {
      const std::string s = size_name(n);
      const std::string lib = c + "/textscan/" + s;
      if (t.find(lib) == t.end()) continue;
      out << "| " << c << " | " << s << " | " << rate(t, lib, n) << " | "
          << fixed(speedup(t, lib, "strlen/strlen/" + s)) << " | "
          << fixed(speedup(t, lib, c + "/byte loop/" + s)) << " | ";
      const char *sep = "";
      for (const std::string &v : baselines[c]) {
        if (v == "byte loop") continue;
        out << sep << fixed(speedup(t, lib, c + "/" + v + "/" + s)) << " × " << v;
        sep = ", ";
      }
      out << " |\n";
    }
  }

  struct Target {
    const char *what;
    std::string lib, base;
    double scale;
    bool at_most;
    double target;
  };
  const Target targets[] = {
      {"`split_at`, one 1 MiB token, × `strlen`", "split_at/textscan/1M", "strlen/strlen/1M", 1,
       false, 0.80},
      {"`next_token`, one 1 MiB token, × `strlen`", "next_token/textscan/1M", "strlen/strlen/1M", 1,
       false, 0.80},
      {"`split_at_unquoted`, 1 MiB without quotes, × `strlen`", "split_at_unquoted/textscan/1M",
       "strlen/strlen/1M", 1, false, 0.65},
      {"`split_at_unquoted`, quoted, `,` every 64 B, × byte loop",
       "split_at_unquoted quoted/textscan/1M", "split_at_unquoted quoted/byte loop/1M", 1, false,
       4},
      {"`count_char`, 1 MiB, × `strlen`", "count_char/textscan/1M", "strlen/strlen/1M", 1, false,
       0.65},
      {"`form_decode`, 1 MiB without escapes, × `strlen`", "form_decode plain/textscan/1M",
       "strlen/strlen/1M", 1, false, 0.65},
      {"`form_decode`, 1 MiB random, 1 % escapes, × byte loop", "form_decode 1%/textscan/1M",
       "form_decode 1%/byte loop/1M", 1, false, 2.5},
      {"`form_decode`, 1 MiB random, 30 % escapes, × byte loop", "form_decode 30%/textscan/1M",
       "form_decode 30%/byte loop/1M", 1, false, 1.0},
      {"`split_at`, 64-byte texts, × `strlen`", "split_at/textscan/64", "strlen/strlen/64", 1,
       false, 0.5},
      {"`next_token` walk, 8-byte tokens (1 MiB), × byte loop walk",
       "walk 8-byte tokens/textscan/1M", "walk 8-byte tokens/byte loop/1M", 1, false, 1.0},
      {"`next_token` walk, 8-byte tokens (1 MiB), × `strsep` walk",
       "walk 8-byte tokens/textscan/1M", "walk 8-byte tokens/strsep/1M", 1, false, 1.3},
      // time(16M) / (16 time(1M)) is 16 / speedup(16M over 1M scaled).
      {"walk over 16 MiB of 1-byte tokens ÷ (16 × the walk over 1 MiB)",
       "walk 1-byte tokens/textscan/16M", "walk 1-byte tokens/textscan/1M", 16, true, 1.25},
  };
  out << "\n| target | measured | wanted | met |\n|---|---:|---:|---|\n";
  for (const Target &g : targets) {
    double v = speedup(t, g.lib, g.base, g.scale);
    if (g.at_most && v != 0) v = 1 / v;
    const bool met = v != 0 && (g.at_most ? v <= g.target : v >= g.target);
    out << "| " << g.what << " | " << fixed(v) << " | " << (g.at_most ? "≤ " : "≥ ")
        << fixed(g.target) << " | " << (met ? "yes" : "**no**") << " |\n";
  }
}

}  // namespace

int main(int argc, char **argv) {
  std::string table;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--table=", 8) == 0) {
      table = argv[i] + 8;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  const std::vector<Registered> benchmarks = all_benchmarks();
  for (const Registered &r : benchmarks) benchmark::RegisterBenchmark(r.name.c_str(), r.run);

  Times times;
  Collector reporter(times);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (!table.empty()) {
    std::ofstream out(table);
    write_table(times, benchmarks, out);
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", table.c_str());
      return 1;
    }
  }
  return 0;
}
