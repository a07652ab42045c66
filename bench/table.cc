#include "table.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#ifdef __GLIBC__
#include <gnu/libc-version.h>
#endif

#include "commit.h"  // TEXTSCAN_BENCH_COMMIT, written at build time

namespace bench {

void Collector::ReportRuns(const std::vector<Run> &runs) {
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

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 != 0 ? v[m] : (v[m - 1] + v[m]) / 2;
}

std::string fixed(double v, int digits = 2) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// The Markdown of a case or baseline name: '|' would end the cell.
std::string cell(const std::string &s) {
  std::string r;
  for (char c : s) r += c == '|' ? std::string("\\|") : std::string(1, c);
  return r;
}

class Table {
 public:
  Table(const Times &t, const std::vector<Registered> &b) : t_(t), b_(b) {}

  bool has(const std::string &name) const { return t_.find(name) != t_.end(); }

  // The median over the repetitions of time(base) / time(lib) * scale: how
  // many times faster the library runs. 0 when either is missing.
  double speedup(const std::string &lib, const std::string &base, double scale = 1) const {
    auto a = t_.find(lib), b = t_.find(base);
    if (a == t_.end() || b == t_.end()) return 0;
    std::vector<double> r;
    for (std::size_t i = 0; i < std::min(a->second.size(), b->second.size()); ++i) {
      r.push_back(b->second[i] * scale / a->second[i]);
    }
    return r.empty() ? 0 : median(r);
  }

  // The strlen() a case is compared with: over its own texts where it has
  // that baseline, else over one token of the same size.
  std::string strlen_of(const std::string &c, const std::string &size) const {
    const std::string own = c + "/strlen/" + size;
    return has(own) ? own : "strlen/strlen/" + size;
  }

  // The sizes a case was registered at, in order.
  std::vector<std::string> sizes(const std::string &c) const {
    std::vector<std::string> s;
    for (const Registered &r : b_) {
      if (r.case_name == c && std::find(s.begin(), s.end(), r.size) == s.end()) s.push_back(r.size);
    }
    return s;
  }

  std::string rate(const std::string &name, double bytes) const {
    auto it = t_.find(name);
    if (it == t_.end()) return "";
    return fixed(bytes / median(it->second) / 1e9);
  }

 private:
  const Times &t_;
  const std::vector<Registered> &b_;
};

// What each baseline is, where its name does not say it all.
const std::pair<const char *, const char *> kBaselineNotes[] = {
    {"strlen",
     "`strlen()` over the same texts (for the long-standing cases, over one token of "
     "the same size)"},
    {"byte loop", "the plain byte loop of the reference model, `reference/`"},
    {"memcpy", "`memcpy()` of the same texts, given the length, into another buffer"},
    {"strchrnul walk",
     "`strchrnul()` to the delimiter, which is cut (for tokens, the spaces in front skipped "
     "first): the walk with the C library"},
    {"split_at walk", "one `split_at()` call per piece"},
    {"split_at_unquoted walk", "one `split_at_unquoted()` call per field"},
    {"next_token walk", "one `next_token()` call per token"},
    {"strsep",
     "`strsep()` from piece to piece (for tokens, the spaces in front skipped and the empty pieces "
     "`next_token()` does not return dropped)"},
    {"strtok_r",
     "`strtok_r()`, which merges runs of delimiters and so gives no empty piece (for tokens with "
     "`\", \"` or `\" \"` as its set): checked where that gives textscan's pieces, elsewhere a "
     "point of reference"},
    {"libcsv",
     "libcsv's `csv_parse()` and `csv_fini()` given the length, one parser kept for all texts; it "
     "copies every field into its own buffer, drops the quotes of quoted sections, undoubles "
     "doubled quotes, trims spaces around unquoted fields and ends records at line breaks, which "
     "textscan leaves to the caller: checked where its fields are textscan's (no quote, space or "
     "line break), elsewhere a point of reference"},
    {"textscan::pieces",
     "the `textscan::pieces` range over the same text (× it: how many times the bulk routine is "
     "faster)"},
    {"textscan::fields", "the `textscan::fields` range over the same text, as above"},
    {"textscan::tokens", "the `textscan::tokens` range over the same text, as above"},
    {"textscan::form_pairs", "the `textscan::form_pairs` range over the same text, as above"},
    {"absl::StrSplit",
     "`absl::StrSplit` over the same text given its length, iterated as `string_view`s (for "
     "tokens, leading spaces dropped)"},
    {"strcspn walk", "`strcspn()` to a delimiter or quote, `strchr()` to the closing quote"},
    {"strcspn", "`strcspn()` for the same characters, without the cut"},
    {"std::count", "`std::count` given the length"},
    {"memchr loop", "`memchr()` from one match to the next, given the length"},
    {"uriparser", "uriparser's `uriUnescapeInPlaceExA`, `+` as space, line breaks untouched"},
    {"curl",
     "libcurl's `curl_easy_unescape` given the length, including its allocation and "
     "`curl_free()`, after a pass that turns `+` into spaces"},
    {"uriparser query list",
     "uriparser's `uriDissectQueryMallocExA` (pairs copied into allocations and decoded) and "
     "`uriFreeQueryListA`"},
    {"strchrnul + uriparser", "pairs and names cut with `strchrnul()`, decoded with uriparser"},
    {"strchrnul + curl", "pairs and names cut with `strchrnul()`, decoded with libcurl as above"},
};

// A target: the lowest ratio of the library to a baseline over a set of
// (library, baseline) benchmarks, against what is wanted.
struct Target {
  std::string what;
  std::vector<std::pair<std::string, std::string>> pairs;
  double wanted;
  bool at_most = false;  // a ratio of times, wanted no higher
  double scale = 1;
};

// The present table: the rows the README shows, at the commit the
// targets were set at, each to stay no lower. Only ratios of 0.10 and up
// are compared; the smaller ones are too coarse at two digits.
const char kPresentTable[] = R"(| split_at | 64 | 11.61 | 0.72 | 6.00 | 0.83 × strchr |
| split_at | 4K | 104.60 | 0.69 | 39.69 | 0.99 × strchr |
| split_at | 1M | 54.04 | 0.92 | 20.18 | 0.93 × strchr |
| split_at | 16M | 38.31 | 0.87 | 12.89 | 1.14 × strchr |
| next_token | 64 | 5.99 | 0.37 | 2.30 | 0.43 × strchrnul |
| next_token | 4K | 87.53 | 0.57 | 28.52 | 0.85 × strchrnul |
| next_token | 1M | 54.66 | 0.98 | 18.37 | 1.05 × strchrnul |
| next_token | 16M | 32.71 | 0.77 | 11.41 | 1.12 × strchrnul |
| split_at_unquoted | 64 | 3.95 | 0.25 | 3.03 | 0.46 × strcspn |
| split_at_unquoted | 4K | 46.37 | 0.30 | 30.07 | 3.86 × strcspn |
| split_at_unquoted | 1M | 53.65 | 0.91 | 33.85 | 4.28 × strcspn |
| split_at_unquoted | 16M | 34.82 | 0.78 | 22.67 | 2.96 × strcspn |
| split_at_unquoted quoted | 64 | 7.78 | 0.49 | 3.00 |  |
| split_at_unquoted quoted | 4K | 95.95 | 0.62 | 32.36 |  |
| split_at_unquoted quoted | 1M | 54.20 | 0.94 | 19.55 |  |
| split_at_unquoted quoted | 16M | 36.70 | 0.87 | 12.90 |  |
| count_char | 64 | 4.17 | 0.26 | 2.93 |  |
| count_char | 4K | 51.32 | 0.33 | 41.04 |  |
| count_char | 1M | 53.08 | 0.92 | 54.58 |  |
| count_char | 16M | 33.41 | 0.77 | 39.43 |  |
| form_decode plain | 64 | 5.52 | 0.34 | 4.23 | 0.83 × strcspn |
| form_decode plain | 4K | 55.63 | 0.37 | 35.09 | 4.57 × strcspn |
| form_decode plain | 1M | 52.78 | 0.92 | 33.90 | 4.32 × strcspn |
| form_decode plain | 16M | 30.94 | 0.75 | 19.62 | 2.85 × strcspn |
| hex_pair_value | 64 | 0.94 | 0.06 | 1.27 |  |
| hex_pair_value | 4K | 0.93 | 0.01 | 1.29 |  |
| hex_pair_value | 1M | 0.93 | 0.02 | 1.29 |  |
| hex_pair_value | 16M | 0.93 | 0.02 | 1.29 |  |
| walk 8-byte tokens | 64 | 1.78 | 0.11 | 1.52 | 2.73 × strsep, 0.81 × strchr walk |
| walk 8-byte tokens | 4K | 1.97 | 0.01 | 1.21 | 2.88 × strsep, 1.25 × strchr walk |
| walk 8-byte tokens | 1M | 2.03 | 0.04 | 1.22 | 2.92 × strsep, 1.27 × strchr walk |
| walk 8-byte tokens | 16M | 1.96 | 0.04 | 1.21 | 2.81 × strsep, 1.22 × strchr walk |
| walk 1-byte tokens | 64 | 0.63 | 0.04 | 0.99 |  |
| walk 1-byte tokens | 4K | 0.70 | 0.00 | 1.00 |  |
| walk 1-byte tokens | 1M | 0.70 | 0.01 | 1.01 |  |
| walk 1-byte tokens | 16M | 0.68 | 0.02 | 1.00 |  |
| form_decode 1% | 1M | 3.63 | 0.06 | 2.54 |  |
| form_decode 1% | 16M | 3.04 | 0.07 | 2.15 |  |
| form_decode 30% | 1M | 0.54 | 0.01 | 1.19 |  |
| form_decode 30% | 16M | 0.54 | 0.01 | 1.19 |  |
)";
const char kPresentCommit[] = "a575947";
// A ratio this much below its value there still counts as no lower: two
// runs of one build here differ by up to about as much on most ratios in
// cache, and by far more at 16 MiB, where both sides wait for memory.
constexpr double kNoise = 0.10;

std::vector<std::string> split_cells(const std::string &line) {
  std::vector<std::string> cells;
  std::string cur;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '|') {
      const std::size_t a = cur.find_first_not_of(' '), z = cur.find_last_not_of(' ');
      cells.push_back(a == std::string::npos ? "" : cur.substr(a, z - a + 1));
      cur.clear();
    } else {
      cur += line[i];
    }
  }
  return cells;
}

// The present table's ratios as (library, baseline, ratio then).
std::vector<std::pair<std::pair<std::string, std::string>, double>> present_ratios(
    const Table &table) {
  std::vector<std::pair<std::pair<std::string, std::string>, double>> r;
  std::istringstream in(kPresentTable);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> c = split_cells(line);
    if (c.size() < 6) continue;
    const std::string lib = c[0] + "/textscan/" + c[1];
    auto add = [&](const std::string &base, const std::string &then) {
      const double v = std::stod(then);
      if (v >= 0.10) r.push_back({{lib, base}, v});
    };
    add(table.strlen_of(c[0], c[1]), c[3]);
    add(c[0] + "/byte loop/" + c[1], c[4]);
    std::istringstream others(c[5]);
    std::string item;
    while (std::getline(others, item, ',')) {
      const std::size_t x = item.find(" × ");
      if (x == std::string::npos) continue;
      std::string name = item.substr(x + std::string(" × ").size());
      while (!name.empty() && name.back() == ' ') name.pop_back();
      add(c[0] + "/" + name + "/" + c[1], item.substr(0, x));
    }
  }
  return r;
}

// Pairs for each case at each of `sizes` (every size it has when empty),
// against each baseline.
std::vector<std::pair<std::string, std::string>> pairs(const Table &table,
                                                       const std::vector<std::string> &cases,
                                                       const std::vector<std::string> &sizes,
                                                       const std::vector<std::string> &bases) {
  std::vector<std::pair<std::string, std::string>> p;
  for (const std::string &c : cases) {
    for (const std::string &s : sizes.empty() ? table.sizes(c) : sizes) {
      for (const std::string &b : bases) {
        p.push_back(
            {c + "/textscan/" + s, b == "strlen" ? table.strlen_of(c, s) : c + "/" + b + "/" + s});
      }
    }
  }
  return p;
}

// The cases registered whose names begin with `prefix`, in order.
std::vector<std::string> cases_from(const std::vector<Registered> &benchmarks,
                                    const std::string &prefix) {
  std::vector<std::string> c;
  for (const Registered &r : benchmarks) {
    if (r.case_name.compare(0, prefix.size(), prefix) == 0 &&
        std::find(c.begin(), c.end(), r.case_name) == c.end()) {
      c.push_back(r.case_name);
    }
  }
  return c;
}

// For each benchmark of one of `cases` whose variant is one of `variants`:
// the library against it (or, with `flip`, it against the library).
std::vector<std::pair<std::string, std::string>> registered_pairs(
    const std::vector<Registered> &benchmarks, const std::vector<std::string> &cases,
    const std::vector<std::string> &variants, bool flip = false) {
  std::vector<std::pair<std::string, std::string>> p;
  for (const Registered &r : benchmarks) {
    if (std::find(cases.begin(), cases.end(), r.case_name) == cases.end() ||
        std::find(variants.begin(), variants.end(), r.variant) == variants.end()) {
      continue;
    }
    const std::string lib = r.case_name + "/textscan/" + r.size;
    p.push_back(flip ? std::make_pair(r.name(), lib) : std::make_pair(lib, r.name()));
  }
  return p;
}

std::string describe(const std::string &lib, const std::string &base) {
  const std::size_t slash = lib.find('/');
  const std::string size = lib.substr(lib.rfind('/') + 1);
  const std::string b = base.substr(base.find('/') + 1);
  return lib.substr(0, slash) + ", " + size + " × " + b.substr(0, b.rfind('/'));
}

std::string machine() {
  std::string m;
#if defined(__clang__)
  m = "clang " + std::string(__clang_version__);
#elif defined(__GNUC__)
  m = "g++ " + std::string(__VERSION__);
#endif
#ifdef __GLIBC__
  m += std::string(", glibc ") + gnu_get_libc_version();
#endif
  std::ifstream cpu("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpu, line)) {
    if (line.compare(0, 10, "model name") == 0) {
      m += ", " + line.substr(line.find(':') + 2);
      break;
    }
  }
  return m;
}

}  // namespace

void write_table(const Times &t, const std::vector<Registered> &benchmarks, std::ostream &out) {
  const Table table(t, benchmarks);
  std::size_t repetitions = 0;
  for (const auto &kv : t) repetitions = std::max(repetitions, kv.second.size());
  out << "Measured at commit " << TEXTSCAN_BENCH_COMMIT << " (" << machine() << "), " << repetitions
      << (repetitions == 1 ? " repetition" : " repetitions") << ".\n\n";

  // Cases in the order they were registered, with their baselines.
  std::vector<std::string> cases;
  std::map<std::string, std::vector<std::string>> baselines;
  std::map<std::string, double> bytes;
  std::vector<std::string> used;
  for (const Registered &r : benchmarks) {
    bytes[r.name()] = r.bytes;
    if (r.case_name == "strlen") continue;
    if (std::find(cases.begin(), cases.end(), r.case_name) == cases.end())
      cases.push_back(r.case_name);
    auto &b = baselines[r.case_name];
    if (r.variant != "textscan" && std::find(b.begin(), b.end(), r.variant) == b.end()) {
      b.push_back(r.variant);
    }
    if (std::find(used.begin(), used.end(), r.variant) == used.end()) used.push_back(r.variant);
  }
  out << "| case | size | textscan GB/s | × strlen | × byte loop | × other baselines |\n"
         "|---|---:|---:|---:|---:|---|\n";
  for (const std::string &c : cases) {
    for (const std::string &s : table.sizes(c)) {
      const std::string lib = c + "/textscan/" + s;
      if (!table.has(lib)) continue;
      out << "| " << cell(c) << " | " << s << " | " << table.rate(lib, bytes[lib]) << " | "
          << fixed(table.speedup(lib, table.strlen_of(c, s))) << " | "
          << fixed(table.speedup(lib, c + "/byte loop/" + s)) << " | ";
      const char *sep = "";
      for (const std::string &v : baselines[c]) {
        if (v == "byte loop" || v == "strlen") continue;
        const std::string base = c + "/" + v + "/" + s;
        if (!table.has(base)) continue;
        out << sep << fixed(table.speedup(lib, base)) << " × " << cell(v);
        sep = ", ";
      }
      out << " |\n";
    }
  }
  out << "\nSizes are the bytes of each text. The long-standing cases (split_at to walk 1-byte "
         "tokens, and form_decode 1% and 30% at 1M and 16M) run on one fixed text per size; the "
         "others on different random texts in turn, 64 KiB of them where texts are shorter. A "
         "routine that rewrites its text gets a fresh copy each time. The baselines:\n\n";
  for (const auto &note : kBaselineNotes) {
    if (std::find(used.begin(), used.end(), note.first) != used.end()) {
      out << "- " << note.first << ": " << note.second << "\n";
    }
  }

  auto one = [](const std::string &lib, const std::string &base) {
    return std::vector<std::pair<std::string, std::string>>{{lib, base}};
  };
  const std::vector<std::string> all_densities = {"form_decode 0%",  "form_decode 1%",
                                                  "form_decode 5%",  "form_decode 10%",
                                                  "form_decode 30%", "form_decode escapes only"};
  std::vector<Target> targets = {
      {"`split_at`, one 1 MiB token, × `strlen`", one("split_at/textscan/1M", "strlen/strlen/1M"),
       0.80},
      {"`next_token`, one 1 MiB token, × `strlen`",
       one("next_token/textscan/1M", "strlen/strlen/1M"), 0.80},
      {"`split_at_unquoted`, 1 MiB without quotes, × `strlen`",
       one("split_at_unquoted/textscan/1M", "strlen/strlen/1M"), 0.65},
      {"`split_at_unquoted`, quoted, `,` every 64 B, × byte loop",
       one("split_at_unquoted quoted/textscan/1M", "split_at_unquoted quoted/byte loop/1M"), 4},
      {"`count_char`, 1 MiB, × `strlen`", one("count_char/textscan/1M", "strlen/strlen/1M"), 0.65},
      {"`form_decode`, 1 MiB without escapes, × `strlen`",
       one("form_decode plain/textscan/1M", "strlen/strlen/1M"), 0.65},
      {"`form_decode`, 1 MiB random, 1 % escapes, × byte loop",
       one("form_decode 1%/textscan/1M", "form_decode 1%/byte loop/1M"), 2.5},
      {"`form_decode`, 1 MiB random, 30 % escapes, × byte loop",
       one("form_decode 30%/textscan/1M", "form_decode 30%/byte loop/1M"), 1.0},
      {"`split_at`, 64-byte texts, × `strlen`", one("split_at/textscan/64", "strlen/strlen/64"),
       0.5},
      {"`next_token` walk, 8-byte tokens (1 MiB), × byte loop walk",
       one("walk 8-byte tokens/textscan/1M", "walk 8-byte tokens/byte loop/1M"), 1.0},
      {"`next_token` walk, 8-byte tokens (1 MiB), × `strsep` walk",
       one("walk 8-byte tokens/textscan/1M", "walk 8-byte tokens/strsep/1M"), 1.3},
      // time(16M) / (16 time(1M)) is 16 / speedup(16M over 1M scaled).
      {"walk over 16 MiB of 1-byte tokens ÷ (16 × the walk over 1 MiB)",
       one("walk 1-byte tokens/textscan/16M", "walk 1-byte tokens/textscan/1M"), 1.25, true, 16},

      {"`next_token` walk, random 1–15 B tokens, × `strchrnul` walk",
       pairs(table, {"walk random 1-15 B tokens"}, {}, {"strchrnul walk"}), 1.2},
      {"`next_token` walk, command lines and CSV lines, × `strchrnul` walk",
       pairs(table, {"walk command lines", "walk CSV lines"}, {}, {"strchrnul walk"}), 1.2},
      {"`next_token` walk, 8-byte tokens, × byte-loop walk",
       pairs(table, {"walk 8-byte tokens"}, {}, {"byte loop"}), 1.5},
      {"each routine on 64-byte texts, × `strlen`",
       pairs(table,
             {"split_at", "next_token", "split_at_unquoted", "count_char", "form_decode plain"},
             {"64"}, {"strlen"}),
       0.5},
      {"`count_char` at 16 B and 64 B, × `std::count` given the length",
       pairs(table, {"count_char", "count_char random"}, {"16", "64"}, {"std::count"}), 1.0},
      {"`split_at_unquoted`, a quoted section every 16 B, 1 MiB, × `strlen`",
       pairs(table, {"split_at_unquoted, quoted every 16 B"}, {"1M"}, {"strlen"}), 0.4},
      {"`split_at_unquoted`, a quoted section every 64 B, 1 MiB, × `strlen`",
       pairs(table, {"split_at_unquoted, quoted every 64 B"}, {"1M"}, {"strlen"}), 0.5},
      {"`split_at_unquoted` walk over CSV records, × byte-loop walk",
       pairs(table, {"walk CSV records"}, {}, {"byte loop"}), 2},
      {"`form_decode`, 1 % escapes, 1 MiB, × `memcpy`",
       pairs(table, {"form_decode 1%"}, {"1M"}, {"memcpy"}), 0.4},
      {"`form_decode`, 10 % and 30 % escapes, × byte loop",
       pairs(table, {"form_decode 10%", "form_decode 30%"}, {}, {"byte loop"}), 4},
      {"`form_decode`, text made only of escapes, × byte loop",
       pairs(table, {"form_decode escapes only"}, {}, {"byte loop"}), 2},
      {"`form_decode`, every density and size, × uriparser and × curl",
       pairs(table, all_densities, {}, {"uriparser", "curl"}), 1.5},
      {"query strings cut and decoded, × byte loop",
       pairs(table, {"query strings cut and decoded"}, {}, {"byte loop"}), 3},
  };

  for (const Registered &r : benchmarks) {
    if (r.case_name.compare(0, 7, "dense: ") == 0 && r.variant == "textscan") {
      targets.push_back({"dense pattern: " + r.case_name.substr(7) + ", × byte loop",
                         pairs(table, {r.case_name}, {r.size}, {"byte loop"}), 1.0});
    }
  }

  // The bulk routines.
  const std::vector<std::string> csv = cases_from(benchmarks, "split_all_unquoted: CSV "),
                                 token_texts = cases_from(benchmarks, "next_tokens: "),
                                 query = cases_from(benchmarks, "query strings: split_all"),
                                 strict = cases_from(benchmarks, "form_decode_strict ");
  const std::vector<std::string> peers = {
      "absl::StrSplit",        "libcsv",          "uriparser", "curl", "uriparser query list",
      "strchrnul + uriparser", "strchrnul + curl"};
  const std::vector<Target> bulk = {
      {"`split_all_unquoted`, CSV records and CSV lines, × byte-loop walk",
       pairs(table, csv, {}, {"byte loop"}), 3},
      {"`split_all_unquoted`, CSV records and CSV lines, × `split_at_unquoted` walk",
       pairs(table, csv, {}, {"split_at_unquoted walk"}), 3},
      {"`next_tokens`, tokens and command lines, × `strchrnul` walk",
       pairs(table, token_texts, {}, {"strchrnul walk"}), 2.5},
      {"`next_tokens`, tokens and command lines, × `next_token` walk",
       pairs(table, token_texts, {}, {"next_token walk"}), 2.5},
      {"query strings, `split_all` and `form_decode_end`, × byte loops",
       pairs(table, query, {}, {"byte loop"}), 3},
      {"`form_decode_strict`, 10 % escapes, some malformed, × byte loop",
       pairs(table, strict, {}, {"byte loop"}), 4},
  };
  targets.insert(targets.end(), bulk.begin(), bulk.end());
  for (const std::string &c : cases_from(benchmarks, "dense bulk: ")) {
    targets.push_back({"dense pattern: " + c.substr(12) + ", × byte-loop walk",
                       pairs(table, {c}, {}, {"byte loop"}), 2});
  }
  // The ranges against the bulk routine on the same text: time(bulk) /
  // time(range).
  for (const char *range :
       {"textscan::pieces", "textscan::fields", "textscan::tokens", "textscan::form_pairs"}) {
    targets.push_back({"`" + std::string(range) + "` × the bulk routine on the same text",
                       registered_pairs(benchmarks, cases_from(benchmarks, ""), {range}, true),
                       0.8});
  }
  auto plus = [](std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::pair<const char *, std::vector<std::string>> routines[] = {
      {"`split_all`", cases_from(benchmarks, "dense bulk: split_all,")},
      {"`split_all_unquoted`",
       plus(csv, cases_from(benchmarks, "dense bulk: split_all_unquoted,"))},
      {"`next_tokens`", plus(token_texts, cases_from(benchmarks, "dense bulk: next_tokens,"))},
      {"`split_all` and `form_decode_end` (query strings)", query},
      {"`form_decode_strict`", strict},
  };

  for (const auto &r : routines) {
    targets.push_back({std::string(r.first) + " × the best peer on each workload",
                       registered_pairs(benchmarks, r.second, peers), 2});
  }

  out << "\n| target | measured | wanted | met |\n|---|---:|---:|---|\n";
  for (const Target &g : targets) {
    double v = 0;
    std::string lowest;
    std::size_t found = 0;
    for (const auto &p : g.pairs) {
      double s = table.speedup(p.first, p.second, g.scale);
      if (s == 0) continue;
      if (g.at_most) s = 1 / s;
      if (found++ == 0 || (g.at_most ? s > v : s < v)) {
        v = s;
        lowest = describe(p.first, p.second);
      }
    }
    std::string what = cell(g.what);
    if (g.pairs.size() > 1 && found != 0) what += " (lowest: " + cell(lowest) + ")";
    if (found != 0 && found < g.pairs.size()) {
      what += " (" + std::to_string(g.pairs.size() - found) + " of " +
              std::to_string(g.pairs.size()) + " not measured)";
    }
    const bool met = found != 0 && (g.at_most ? v <= g.wanted : v >= g.wanted);
    out << "| " << what << " | " << (found != 0 ? fixed(v) : "—") << " | "
        << (g.at_most ? "≤ " : "≥ ") << fixed(g.wanted) << " | "
        << (found == 0 ? "not measured"
            : met      ? "yes"
                       : "**no**")
        << " |\n";
  }

  // The present table, ratio by ratio: measured ÷ then; the rows at 16 MiB
  // apart, where both sides wait for memory and the ratios swing more.
  for (const bool memory : {false, true}) {
    std::vector<std::pair<double, std::string>> ratios;
    for (const auto &r : present_ratios(table)) {
      const bool at_16m = r.first.first.compare(r.first.first.size() - 4, 4, "/16M") == 0;
      const double now = table.speedup(r.first.first, r.first.second);
      if (now != 0 && at_16m == memory) {
        ratios.push_back({now / r.second, describe(r.first.first, r.first.second)});
      }
    }
    std::sort(ratios.begin(), ratios.end());
    std::string what = "each ratio of the table at " + std::string(kPresentCommit) +
                       (memory ? ", 16 MiB" : ", 64 B to 1 MiB") + ", ÷ its value there (within " +
                       std::to_string(static_cast<int>(kNoise * 100 + 0.5)) +
                       " % of it counts as no lower";
    std::size_t below = 0;
    while (below < ratios.size() && ratios[below].first < 1 - kNoise) ++below;
    if (below != 0) {
      what += "; " + std::to_string(below) + " of " + std::to_string(ratios.size()) + " lower:";
      for (std::size_t i = 0; i < below && i < 6; ++i) {
        what += (i == 0 ? " " : ", ") + cell(ratios[i].second) + " " + fixed(ratios[i].first);
      }
      if (below > 6) what += ", …";
    }
    what += ")";
    out << "| " << what << " | " << (ratios.empty() ? "—" : fixed(ratios.front().first)) << " | ≥ "
        << fixed(1 - kNoise) << " | "
        << (ratios.empty() ? "not measured"
            : below == 0   ? "yes"
                           : "**no**")
        << " |\n";
  }
}

}  // namespace bench
