// Every routine beside its baselines in the same run: strlen() over the same
// bytes, memcpy() of the same bytes for the decoder, the C library's scan
// that does the same job where there is one, the peer libraries a user might
// pick instead (uriparser, libcurl, Abseil, libcsv, when the build found
// them), and the plain byte loop of the routine from the reference model,
// built in a translation unit of its own so that it is called as the
// library is.
//
// The long-standing cases run at 16 B to 16 MiB on fixed texts; the others
// run at 16 B to 1 MiB on texts as users pass them, many different random
// ones in turn where a text is short, so that no branch predictor learns
// them. The bulk routines (split_all(), split_all_unquoted(), next_tokens(),
// form_decode_end(), form_decode_strict()) run on lines of about 64 to 300
// bytes up to 4 KiB, and on the dense patterns up to 64 KiB, beside the walk
// of their single routine, the byte loop's walk, the C library's walks
// (strchrnul(), strsep(), strtok_r() where they do the job), the peers
// (absl::StrSplit, libcsv, uriparser, libcurl) and the C++ ranges of
// textscan.hpp on the same texts. Before anything is timed, each baseline
// that does the library's job runs once on every text of its case, and its
// results must be the library's: the program stops where they differ.
//
// Benchmarks are named case/variant/size. With --table=FILE the program
// also writes the Markdown table (see table.h), with the targets of
// --targets=FILE and the floors of --floors=FILE (targets.md and floors.md
// here, see targets.h); --launcher=COMMAND names, in the table, the command
// line that ran it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <string.h>  // strsep() and strchrnul() with glibc
#include <textscan/textscan.h>
#include <textscan/textscan.hpp>

#include "baselines.h"
#include "runners.h"
#include "table.h"
#include "targets.h"
#include "texts.h"
#include "textscan_model.h"
#include "variants.h"

namespace bench {
namespace {

std::string size_name(std::size_t n) {
  if (n >= (1 << 20)) return std::to_string(n >> 20) + "M";
  if (n >= (1 << 10)) return std::to_string(n >> 10) + "K";
  return std::to_string(n);
}

std::vector<Registered> registry;

void add(const std::string &c, const std::string &variant, const std::string &size, double bytes,
         Bench run) {
  registry.push_back({c, variant, size, bytes, std::move(run)});
}

// ---- one case on a pool of texts, each baseline checked ---------------------------

class Workload {
 public:
  enum Kind { kScans, kRewrites };

  Workload(std::string name, std::string size, Pool pool, Kind kind)
      : name_(std::move(name)),
        size_(std::move(size)),
        pool_(std::make_shared<Pool>(std::move(pool))),
        kind_(kind) {}

  // The library's job; its results are what each baseline must give.
  template <class Job>
  Workload &library(Job job) {
    expected_ = record(*pool_, job);
    return timed("textscan", job);
  }

  // A baseline that does the same job.
  template <class Job>
  Workload &baseline(const std::string &variant, Job job) {
    const std::vector<Recorder> got = record(*pool_, job);
    for (std::size_t i = 0; i < got.size(); ++i) {
      std::string why;
      if (!Recorder::same(expected_[i], got[i], &why)) {
        std::fprintf(stderr,
                     "textscan-bench: %s gives other results than textscan on case \"%s\", size "
                     "%s, text %zu: %s\n",
                     variant.c_str(), name_.c_str(), size_.c_str(), i, why.c_str());
        std::exit(1);
      }
    }
    return timed(variant, job);
  }

  // A point of reference that does another job on the same texts (strlen(),
  // memcpy()).
  template <class Job>
  Workload &reference(const std::string &variant, Job job) {
    return timed(variant, job);
  }

  // strlen() and, for a decoder, memcpy() over the same texts.
  Workload &references(bool copy = false) {
    reference("strlen", StrlenJob{});
    if (copy) {
      std::size_t most = 0;
      for (std::size_t n : pool_->length) most = std::max(most, n);
      reference("memcpy", MemcpyJob(most));
    }
    return *this;
  }

 private:
  template <class Job>
  Workload &timed(const std::string &variant, Job job) {
    add(name_, variant, size_, pool_->mean_length(),
        kind_ == kScans ? scan_pool(pool_, job) : rewrite_pool(pool_, job));
    return *this;
  }

  std::string name_, size_;
  std::shared_ptr<Pool> pool_;
  Kind kind_;
  std::vector<Recorder> expected_;
};

// ---- the library's and the model's jobs --------------------------------------------

// The routines as types, so that one job template serves both.
struct Library {
  static char *next_token(char **c, char d) { return ::next_token(c, d); }
  static char *split_at(char *t, char d) { return ::split_at(t, d); }
  static char *split_at_unquoted(char *t, char d) { return ::split_at_unquoted(t, d); }
  static int count_char(const char *t, char c) { return ::count_char(t, c); }
  static void form_decode(char *t) { ::form_decode(t); }
  static int split_all(char *t, char d, char **p, int m) { return ::split_all(t, d, p, m); }
  static int split_all_unquoted(char *t, char d, char **p, int m) {
    return ::split_all_unquoted(t, d, p, m);
  }
  static int next_tokens(char **c, char d, char **t, int m) { return ::next_tokens(c, d, t, m); }
  static char *form_decode_end(char *t) { return ::form_decode_end(t); }
};
struct Model {
  static char *next_token(char **c, char d) { return textscan_model::next_token(c, d); }
  static char *split_at(char *t, char d) { return textscan_model::split_at(t, d); }
  static char *split_at_unquoted(char *t, char d) {
    return textscan_model::split_at_unquoted(t, d);
  }
  static int count_char(const char *t, char c) { return textscan_model::count_char(t, c); }
  static void form_decode(char *t) { textscan_model::form_decode(t); }
  static char *form_decode_end(char *t) { return textscan_model::form_decode_end(t); }
};
// split_at_unquoted() with the C library's scans.
struct CLibrary {
  static char *split_at_unquoted(char *t, char d) { return strcspn_cut(t, d); }
};

// Every token of the text, one next_token() call each.
template <class R>
auto token_walk(char delim) {
  return [delim](char *p, std::size_t, auto &sink) {
    char *cursor = p;
    while (char *t = R::next_token(&cursor, delim)) sink.token(t);
  };
}

// The cut in a text whose one delimiter outside quotes is at its end; the
// delimiter is put back.
template <class R>
auto unquoted_cut(char delim) {
  return [delim](char *p, std::size_t, auto &sink) {
    char *rest = R::split_at_unquoted(p, delim);
    sink.value(rest != nullptr ? static_cast<std::size_t>(rest - p) : SIZE_MAX);
    if (rest != nullptr) rest[-1] = delim;
  };
}

// Every field of the text, one split_at_unquoted() call each.
template <class R>
auto field_walk() {
  return [](char *p, std::size_t, auto &sink) {
    for (;;) {
      char *rest = R::split_at_unquoted(p, ',');
      sink.token(p);
      if (rest == nullptr) return;
      p = rest;
    }
  };
}

template <class R>
auto counting() {
  return [](char *p, std::size_t, auto &sink) {
    sink.value(static_cast<std::size_t>(R::count_char(p, ',')));
  };
}

template <class R>
auto decoding() {
  return [](char *p, std::size_t, auto &sink) {
    R::form_decode(p);
    sink.decoded(p);
  };
}

// A query string cut into pairs with split_at('&'), each pair into name and
// value with split_at('='), both decoded.
template <class R>
auto query_walk() {
  return [](char *p, std::size_t, auto &sink) {
    for (char *pair = p; pair != nullptr;) {
      char *next = R::split_at(pair, '&');
      char *value = R::split_at(pair, '=');
      R::form_decode(pair);
      sink.token(pair);
      if (value != nullptr) {
        R::form_decode(value);
        sink.token(value);
      } else {
        sink.absent();
      }
      pair = next;
    }
  };
}

// ---- the bulk routines' jobs -------------------------------------------------------

// The size of the array a caller hands the bulk routines: a text with more
// pieces takes more calls, each going on from the rest that the one before
// left uncut in its last piece.
constexpr int kMost = 64;

// Every piece of the text, from split_all() or split_all_unquoted().
template <class R, bool kQuoted>
auto bulk_pieces(char delim) {
  return [delim](char *p, std::size_t, auto &sink) {
    char *piece[kMost];
    for (;;) {
      const int n = kQuoted ? R::split_all_unquoted(p, delim, piece, kMost)
                            : R::split_all(p, delim, piece, kMost);
      for (int i = 0; i + 1 < n; ++i) sink.token(piece[i]);
      if (n < kMost) {
        sink.token(piece[n - 1]);
        return;
      }
      p = piece[n - 1];
    }
  };
}

// Every piece of the text, one split_at() or split_at_unquoted() call each.
template <class R, bool kQuoted>
auto piece_walk(char delim) {
  return [delim](char *p, std::size_t, auto &sink) {
    for (;;) {
      char *rest;
      if constexpr (kQuoted) {
        rest = R::split_at_unquoted(p, delim);
      } else {
        rest = R::split_at(p, delim);
      }
      sink.token(p);
      if (rest == nullptr) return;
      p = rest;
    }
  };
}

// Every token of the text, from next_tokens().
template <class R>
auto bulk_tokens(char delim) {
  return [delim](char *p, std::size_t, auto &sink) {
    char *cursor = p;
    char *token[kMost];
    for (;;) {
      const int n = R::next_tokens(&cursor, delim, token, kMost);
      for (int i = 0; i < n; ++i) sink.token(token[i]);
      if (n < kMost) return;
    }
  };
}

// Every piece that a range of textscan.hpp hands out, `make(text)`.
template <class Make>
auto range_walk(Make make) {
  return [make](char *p, std::size_t, auto &sink) {
    for (std::string_view piece : make(p)) sink.token(piece.data(), piece.size());
  };
}

// One pair of a query string, cut at its first '=', name and value decoded
// with form_decode_end(); the lengths come with the ends.
template <class R, class Sink>
void bulk_pair(char *pair, Sink &sink) {
  char *half[2];
  const int n = R::split_all(pair, '=', half, 2);
  char *end = R::form_decode_end(half[0]);
  sink.token(half[0], static_cast<std::size_t>(end - half[0]));
  if (n == 2) {
    end = R::form_decode_end(half[1]);
    sink.token(half[1], static_cast<std::size_t>(end - half[1]));
  } else {
    sink.absent();
  }
}

// A query string cut into pairs with split_all('&'), and each pair as above.
template <class R>
auto bulk_query() {
  return [](char *p, std::size_t, auto &sink) {
    char *pair[kMost];
    for (;;) {
      const int n = R::split_all(p, '&', pair, kMost);
      for (int i = 0; i < (n < kMost ? n : n - 1); ++i) bulk_pair<R>(pair[i], sink);
      if (n < kMost) return;
      p = pair[n - 1];
    }
  };
}

// The same with split_at() at each '&' and '=', decoded with
// form_decode_end().
template <class R>
auto query_walk_end() {
  return [](char *p, std::size_t, auto &sink) {
    for (char *pair = p; pair != nullptr;) {
      char *next = R::split_at(pair, '&');
      char *value = R::split_at(pair, '=');
      char *end = R::form_decode_end(pair);
      sink.token(pair, static_cast<std::size_t>(end - pair));
      if (value != nullptr) {
        end = R::form_decode_end(value);
        sink.token(value, static_cast<std::size_t>(end - value));
      } else {
        sink.absent();
      }
      pair = next;
    }
  };
}

// The peers' decoders, as form_decode() jobs.
void decode_peers(Workload &w) {
#ifdef TEXTSCAN_BENCH_URIPARSER
  w.baseline("uriparser", [](char *p, std::size_t, auto &sink) { uriparser_decode(p, sink); });
#endif
#ifdef TEXTSCAN_BENCH_CURL
  w.baseline("curl", [](char *p, std::size_t n, auto &sink) { curl_decode(p, n, sink); });
#endif
}

// ---- the long-standing cases -------------------------------------------------------

constexpr std::size_t kSizes[] = {16, 64, 256, 4 << 10, 1 << 20, 16 << 20};

// Cut at the last character and put it back.
template <class F>
auto cut_and_restore(F cut) {
  return [cut](char *p) {
    char *rest = cut(p);
    if (rest != nullptr) rest[-1] = ',';
    return rest;
  };
}

struct ValueSink {
  std::size_t v = 0;
  void value(std::size_t x) { v = x; }
};

// A routine that rewrites its text, on a fresh copy each time.
template <class F>
Bench rewrite(const std::string &text, F f) {
  auto pool = std::make_shared<Pool>();
  pool->add(text);
  return rewrite_pool(pool, [f](char *p, std::size_t, Blackhole &) { f(p); });
}

void long_standing(std::size_t n) {
  const std::string s = size_name(n);
  const double bytes = static_cast<double>(n);
  auto plain = [&](const std::string &c, const std::string &v, Bench run) {
    add(c, v, s, bytes, std::move(run));
  };
  const std::string token = one_token(n);
  plain("strlen", "strlen", scan_same(token, [](char *p) { return std::strlen(p); }));

  plain("split_at", "textscan",
        scan_same(token, cut_and_restore([](char *p) { return split_at(p, ','); })));
  plain(
      "split_at", "byte loop",
      scan_same(token, cut_and_restore([](char *p) { return textscan_model::split_at(p, ','); })));
  plain("split_at", "strchr", scan_same(token, [](char *p) { return std::strchr(p, ','); }));

  // The token is cut at its last character: put that back.
  auto token_at = [](auto routine) {
    return [routine](char *p) {
      char *cursor = p;
      char *t = routine(&cursor, ',');
      cursor[-1] = ',';
      return t;
    };
  };
  plain("next_token", "textscan",
        scan_same(token, token_at([](char **c, char d) { return next_token(c, d); })));
  plain("next_token", "byte loop", scan_same(token, token_at([](char **c, char d) {
                                               return textscan_model::next_token(c, d);
                                             })));
#ifdef __GLIBC__
  plain("next_token", "strchrnul", scan_same(token, [](char *p) { return strchrnul(p, ','); }));
#endif

  plain("split_at_unquoted", "textscan",
        scan_same(token, cut_and_restore([](char *p) { return split_at_unquoted(p, ','); })));
  plain("split_at_unquoted", "byte loop",
        scan_same(token, cut_and_restore(
                             [](char *p) { return textscan_model::split_at_unquoted(p, ','); })));
  plain("split_at_unquoted", "strcspn",
        scan_same(token, [](char *p) { return p + std::strcspn(p, ",\""); }));

  const std::string section = one_quoted_section(n);
  plain("split_at_unquoted quoted", "textscan",
        scan_same(section, cut_and_restore([](char *p) { return split_at_unquoted(p, ','); })));
  plain("split_at_unquoted quoted", "byte loop",
        scan_same(section, cut_and_restore(
                               [](char *p) { return textscan_model::split_at_unquoted(p, ','); })));

  const std::string count_text = counted(n);
  {
    // The two counting baselines must count as the library does.
    const auto c = static_cast<std::ptrdiff_t>(count_char(count_text.c_str(), ','));
    ValueSink by_memchr;
    memchr_count(count_text.c_str(), n, ',', by_memchr);
    if (std::count(count_text.begin(), count_text.end(), ',') != c ||
        static_cast<std::ptrdiff_t>(by_memchr.v) != c) {
      std::fprintf(stderr,
                   "textscan-bench: the counting baselines disagree with count_char at %s\n",
                   s.c_str());
      std::exit(1);
    }
  }
  plain("count_char", "textscan",
        scan_same(count_text, [](char *p) { return count_char(p, ','); }));
  plain("count_char", "byte loop",
        scan_same(count_text, [](char *p) { return textscan_model::count_char(p, ','); }));
  plain("count_char", "std::count",
        scan_same(count_text, [n](char *p) { return std::count(p, p + n, ','); }));
  plain("count_char", "memchr loop", scan_same(count_text, [n](char *p) {
          const char *q = p, *end = p + n;
          std::size_t k = 0;
          while ((q = static_cast<const char *>(
                      std::memchr(q, ',', static_cast<std::size_t>(end - q)))) != nullptr) {
            ++k;
            ++q;
          }
          return k;
        }));

  // Nothing to decode: the text stays as it is.
  const std::string letters(n, 'x');
  plain("form_decode plain", "textscan",
        scan_same(letters, [](char *p) { return form_decode(p), 0; }));
  plain("form_decode plain", "byte loop",
        scan_same(letters, [](char *p) { return textscan_model::form_decode(p), 0; }));
  plain("form_decode plain", "strcspn",
        scan_same(letters, [](char *p) { return std::strcspn(p, "+%"); }));

  const std::string pairs = encoded(n, 0);
  auto all_pairs = [](auto routine) {
    return [routine](char *p) {
      unsigned sum = 0;
      for (; p[0] != '\0' && p[1] != '\0'; p += 2) sum += static_cast<unsigned char>(routine(p));
      return sum;
    };
  };
  plain("hex_pair_value", "textscan",
        scan_same(pairs, all_pairs([](const char *p) { return hex_pair_value(p); })));
  plain(
      "hex_pair_value", "byte loop",
      scan_same(pairs, all_pairs([](const char *p) { return textscan_model::hex_pair_value(p); })));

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
  const std::string eights = fixed_tokens(n, 8);
  plain("walk 8-byte tokens", "textscan", rewrite(eights, next_token_walk));
  plain("walk 8-byte tokens", "byte loop", rewrite(eights, model_walk));
#ifdef __GLIBC__
  plain("walk 8-byte tokens", "strsep",
        rewrite(eights, walk([](char **c) { return strsep(c, ","); })));
#endif
  plain("walk 8-byte tokens", "strchr walk", rewrite(eights, strchr_walk));
  const std::string ones = fixed_tokens(n, 1);
  plain("walk 1-byte tokens", "textscan", rewrite(ones, next_token_walk));
  plain("walk 1-byte tokens", "byte loop", rewrite(ones, model_walk));
}

// ---- texts as users pass them ------------------------------------------------------

constexpr std::size_t kUserSizes[] = {16, 64, 256, 4 << 10, 1 << 20};

void token_walks(std::size_t n) {
  struct Text {
    const char *name;
    std::string (*make)(std::size_t, std::uint32_t);
    char delim;
  };
  const Text texts[] = {{"walk random 1-15 B tokens", random_tokens, ','},
                        {"walk command lines", command_lines, ' '},
                        {"walk CSV lines", csv_lines, ','}};
  for (const Text &t : texts) {
    Workload w(t.name, size_name(n), pool_of([&](std::uint32_t seed) { return t.make(n, seed); }),
               Workload::kRewrites);
    const char d = t.delim;
    w.library(token_walk<Library>(d)).baseline("byte loop", token_walk<Model>(d));
    w.baseline("strchrnul walk",
               [d](char *p, std::size_t, auto &sink) { strchrnul_walk(p, d, sink); });
#ifdef TEXTSCAN_BENCH_ABSL
    w.baseline("absl::StrSplit",
               [d](char *p, std::size_t len, auto &sink) { absl_walk(p, len, d, sink); });
#endif
    w.references();
  }
}

void quoted_texts(std::size_t n) {
  // Field by field over CSV records.
  {
    Workload w("walk CSV records", size_name(n),
               pool_of([&](std::uint32_t seed) { return csv_records(n, seed); }),
               Workload::kRewrites);
    w.library(field_walk<Library>())
        .baseline("byte loop", field_walk<Model>())
        .baseline("strcspn walk", field_walk<CLibrary>())
        .references();
  }
  // To the one cut, at the end, past a quoted section every so often.
  for (std::size_t period : {std::size_t{8}, std::size_t{16}, std::size_t{64}}) {
    Workload w("split_at_unquoted, quoted every " + std::to_string(period) + " B", size_name(n),
               pool_of([&](std::uint32_t seed) { return quoted_every(n, period, seed); }),
               Workload::kScans);
    w.library(unquoted_cut<Library>(','))
        .baseline("byte loop", unquoted_cut<Model>(','))
        .baseline("strcspn walk", unquoted_cut<CLibrary>(','))
        .references();
  }
}

void counts(std::size_t n) {
  Workload w("count_char random", size_name(n),
             pool_of([&](std::uint32_t seed) { return counted(n, seed); }), Workload::kScans);
  w.library(counting<Library>())
      .baseline("byte loop", counting<Model>())
      .baseline("std::count",
                [](char *p, std::size_t len, auto &sink) { std_count(p, len, ',', sink); })
      .baseline("memchr loop",
                [](char *p, std::size_t len, auto &sink) { memchr_count(p, len, ',', sink); })
      .references();
}

// With `variants`, each vector variant of the library's table that this
// processor runs decodes the texts too, called directly: how a processor
// without the fastest one fares.
void decoding_at(const std::string &name, std::size_t n,
                 const std::function<std::string(std::uint32_t)> &make, bool variants = false) {
  Workload w(name, size_name(n), pool_of(make), Workload::kRewrites);
  w.library(decoding<Library>()).baseline("byte loop", decoding<Model>());
  if (variants) {
    for (const textscan_detail::Variant &v : textscan_detail::kVariants) {
      if (!v.usable() || &v == &textscan_detail::kVariants[textscan_detail::kBytewise]) continue;
      w.baseline(v.name, [decode = v.scans.decode_in_place](char *p, std::size_t, auto &sink) {
        decode(p);
        sink.decoded(p);
      });
    }
  }
  decode_peers(w);
  w.references(true);
}

void escapes(std::size_t n) {
  for (int percent : {0, 1, 5, 10, 30}) {
    // Seed 11 at 1 MiB and up: the text the long-standing 1 % and 30 % cases had.
    decoding_at(
        "form_decode " + std::to_string(percent) + "%", n,
        [=](std::uint32_t seed) { return encoded(n, percent / 100.0, 10 + seed); },
        percent >= 10);
  }
  decoding_at("form_decode escapes only", n,
              [=](std::uint32_t seed) { return only_escapes(n, seed); });
}

// The peers of the query-string cases, each cutting at '&' and decoding
// each piece. With `kEnds`, a decoded piece is taken up to the end the
// decoder returns, so that a decoded NUL stays in it, as the bulk case's
// pieces keep theirs; without, up to its first NUL, as form_decode() gives
// it.
template <bool kEnds>
void query_peers([[maybe_unused]] Workload &w) {
#ifdef TEXTSCAN_BENCH_URIPARSER
  w.baseline("uriparser query list",
             [](char *p, std::size_t n, auto &sink) { uriparser_dissect(p, n, sink); });
  w.baseline("strchrnul + uriparser", [](char *p, std::size_t, auto &sink) {
    cut_query_and(
        p,
        [](char *t, std::size_t, auto &s) {
          const char *end = uriUnescapeInPlaceExA(t, URI_TRUE, URI_BR_DONT_TOUCH);
          if (kEnds) {
            s.token(t, static_cast<std::size_t>(end - t));
          } else {
            s.token(t);
          }
        },
        sink);
  });
#endif
#ifdef TEXTSCAN_BENCH_CURL
  w.baseline("strchrnul + curl", [](char *p, std::size_t, auto &sink) {
    cut_query_and(
        p, [](char *t, std::size_t len, auto &s) { curl_decode(t, len, s); }, sink);
  });
#endif
  (void)w;
}

void query_strings() {
  // Query strings of 20 to 300 bytes, a different one each time.
  Workload w("query strings cut and decoded", "20-300", pool_of(query_string, 64 << 10),
             Workload::kRewrites);
  w.library(query_walk<Library>()).baseline("byte loop", query_walk<Model>());
  query_peers<false>(w);
  w.references();
}

// Patterns that a switch between a byte loop and a block loop could pay for
// on every unit, repeated over 1 MiB.
void dense_patterns() {
  constexpr std::size_t n = 1 << 20;
  const std::string s = size_name(n);
  auto one = [](std::string text) {
    return [text = std::move(text)](std::uint32_t) { return text; };
  };
  {
    Workload w("dense: split_at_unquoted, only quotes", s, pool_of(one(only_quotes(n))),
               Workload::kScans);
    w.library(unquoted_cut<Library>(','))
        .baseline("byte loop", unquoted_cut<Model>(','))
        .references();
  }
  {
    Workload w("dense: split_at_unquoted, \"a\", repeated, to a ; at the end", s,
               pool_of(one(repeated("\"a\",", n, 'x', ";"))), Workload::kScans);
    w.library(unquoted_cut<Library>(';'))
        .baseline("byte loop", unquoted_cut<Model>(';'))
        .references();
  }
  {
    Workload w("dense: split_at_unquoted walk, \"a\", repeated", s,
               pool_of(one(repeated("\"a\",", n, 'x', ""))), Workload::kRewrites);
    w.library(field_walk<Library>()).baseline("byte loop", field_walk<Model>()).references();
  }
  const std::pair<const char *, std::string> decoded[] = {
      {"dense: form_decode, aaaaaaaaaaaa+ repeated", repeated("aaaaaaaaaaaa+", n, 'a', "")},
      {"dense: form_decode, words joined by +", words_and_pluses(n, 1)},
      {"dense: form_decode, name=J%C3%BCrgen+M&lang=de& repeated",
       repeated("name=J%C3%BCrgen+M&lang=de&", n, 'x', "")},
  };
  for (const auto &d : decoded) decoding_at(d.first, n, one(d.second));
}

// ---- the bulk routines, on texts as users pass them ---------------------------------

// The peers and C library walks beside split_all() or split_all_unquoted()
// over text of `delim`-separated pieces. `plain` says that the text has no
// quote, no space and no line break, and `full` that it has no empty piece:
// then libcsv and strtok_r() give the same pieces as textscan and are
// checked, otherwise they are points of reference. Beside
// split_all_unquoted() over text with quotes (`quotes`), strtok_r(), which
// knows no quotes, does another job altogether and is left out.
struct PieceText {
  bool plain, full;
};

void piece_peers(Workload &w, char delim, PieceText t, bool quotes) {
#ifdef __GLIBC__
  auto strtok = [delim](char *p, std::size_t, auto &sink) {
    const char set[2] = {delim, '\0'};
    strtok_walk(p, set, sink);
  };
  if (t.plain && t.full) {
    w.baseline("strtok_r", strtok);
  } else if (!quotes) {
    w.reference("strtok_r", strtok);
  }
#endif
#ifdef TEXTSCAN_BENCH_LIBCSV
  if (delim == ',') {
    if (t.plain) {
      w.baseline("libcsv", LibcsvJob());
    } else {
      w.reference("libcsv", LibcsvJob());
    }
  }
#endif
  (void)w, (void)delim, (void)t, (void)quotes;
}

// split_all() over `pool`: its walk, the byte loop's, the C library's,
// strsep(), absl::StrSplit and the pieces() range.
void split_all_case(const std::string &name, const std::string &size, Pool pool, char delim,
                    PieceText t) {
  Workload w(name, size, std::move(pool), Workload::kRewrites);
  w.library(bulk_pieces<Library, false>(delim))
      .baseline("split_at walk", piece_walk<Library, false>(delim))
      .baseline("byte loop", piece_walk<Model, false>(delim))
      .baseline("textscan::pieces",
                range_walk([delim](char *p) { return textscan::pieces(p, delim); }));
#ifdef __GLIBC__
  w.baseline("strchrnul walk",
             [delim](char *p, std::size_t, auto &sink) { strchrnul_pieces(p, delim, sink); });
  w.baseline("strsep", [delim](char *p, std::size_t, auto &sink) { strsep_walk(p, delim, sink); });
#endif
#ifdef TEXTSCAN_BENCH_ABSL
  w.baseline("absl::StrSplit",
             [delim](char *p, std::size_t n, auto &sink) { absl_pieces(p, n, delim, sink); });
#endif
  piece_peers(w, delim, t, false);
  w.references();
}

// split_all_unquoted() over `pool`: its walk, the byte loop's, the C
// library's (strcspn() and strchr()), libcsv and the fields() range; where
// the text has no quotes, also the walks that do not know quotes.
void split_all_unquoted_case(const std::string &name, const std::string &size, Pool pool,
                             char delim, PieceText t, bool quotes) {
  Workload w(name, size, std::move(pool), Workload::kRewrites);
  w.library(bulk_pieces<Library, true>(delim))
      .baseline("split_at_unquoted walk", piece_walk<Library, true>(delim))
      .baseline("byte loop", piece_walk<Model, true>(delim))
      .baseline("strcspn walk", piece_walk<CLibrary, true>(delim))
      .baseline("textscan::fields",
                range_walk([delim](char *p) { return textscan::fields(p, delim); }));
  if (!quotes) {
#ifdef __GLIBC__
    w.baseline("strchrnul walk",
               [delim](char *p, std::size_t, auto &sink) { strchrnul_pieces(p, delim, sink); });
    w.baseline("strsep",
               [delim](char *p, std::size_t, auto &sink) { strsep_walk(p, delim, sink); });
#endif
#ifdef TEXTSCAN_BENCH_ABSL
    w.baseline("absl::StrSplit",
               [delim](char *p, std::size_t n, auto &sink) { absl_pieces(p, n, delim, sink); });
#endif
  }
  piece_peers(w, delim, t, quotes);
  w.references();
}

// next_tokens() over `pool`: the next_token() walk, the byte loop's, the
// strchrnul() walk, strsep(), strtok_r(), absl::StrSplit and the tokens()
// range. strtok_r() is checked where `strtok_set` does next_token()'s job
// on these texts (see strtok_walk()), else it is a point of reference.
void next_tokens_case(const std::string &name, const std::string &size, Pool pool, char delim,
                      const char *strtok_set, bool strtok_checked) {
  Workload w(name, size, std::move(pool), Workload::kRewrites);
  w.library(bulk_tokens<Library>(delim))
      .baseline("next_token walk", token_walk<Library>(delim))
      .baseline("byte loop", token_walk<Model>(delim))
      .baseline("textscan::tokens",
                range_walk([delim](char *p) { return textscan::tokens(p, delim); }));
#ifdef __GLIBC__
  w.baseline("strchrnul walk",
             [delim](char *p, std::size_t, auto &sink) { strchrnul_walk(p, delim, sink); });
  w.baseline("strsep",
             [delim](char *p, std::size_t, auto &sink) { strsep_token_walk(p, delim, sink); });
  auto strtok = [strtok_set](char *p, std::size_t, auto &sink) {
    strtok_walk(p, strtok_set, sink);
  };
  if (strtok_checked) {
    w.baseline("strtok_r", strtok);
  } else {
    w.reference("strtok_r", strtok);
  }
#else
  (void)strtok_set, (void)strtok_checked;
#endif
#ifdef TEXTSCAN_BENCH_ABSL
  w.baseline("absl::StrSplit",
             [delim](char *p, std::size_t n, auto &sink) { absl_walk(p, n, delim, sink); });
#endif
  w.references();
}

constexpr std::size_t kBulkSizes[] = {64, 256, 4 << 10};

void bulk_fields() {
  // Regular records: ten fields of 4 to 16 bytes, one record a text, and
  // such fields over 4 KiB.
  const PieceText regular{true, true};
  split_all_unquoted_case("split_all_unquoted: CSV records, fields of 4-16 B", "10 fields",
                          pool_of(regular_record), ',', regular, false);
  split_all_unquoted_case("split_all_unquoted: CSV records, fields of 4-16 B", "4K",
                          pool_of([](std::uint32_t seed) { return regular_fields(4 << 10, seed); }),
                          ',', regular, false);
  // Lines of a random shape: quoted fields, embedded commas, doubled
  // quotes, empty fields; one line a text, and records over 4 KiB.
  const PieceText random{false, false};
  split_all_unquoted_case("split_all_unquoted: CSV lines of random shape", "line",
                          pool_of(random_csv_line), ',', random, true);
  split_all_unquoted_case("split_all_unquoted: CSV lines of random shape", "4K",
                          pool_of([](std::uint32_t seed) { return csv_records(4 << 10, seed); }),
                          ',', random, true);
}

void bulk_tokens_cases() {
  for (std::size_t n : kBulkSizes) {
    // Tokens hold no space and none is empty: strtok_r() with ", " as its
    // set gives the same tokens.
    next_tokens_case("next_tokens: 1-15 B tokens after 0-2 spaces", size_name(n),
                     pool_of([n](std::uint32_t seed) { return spaced_tokens(n, seed); }), ',', ", ",
                     true);
  }
  for (std::size_t n : kBulkSizes) {
    next_tokens_case("next_tokens: command lines", size_name(n),
                     pool_of([n](std::uint32_t seed) { return command_lines(n, seed); }), ' ', " ",
                     true);
  }
}

// The pairs of form_pairs() as name and value; a bare name has no value.
// (The texts hold no empty value after a '=', so that an empty value from
// form_pairs(), which does not tell the two apart, is a bare name here.)
auto range_pairs() {
  return [](char *p, std::size_t, auto &sink) {
    for (auto [name, value] : textscan::form_pairs(p)) {
      sink.token(name.data(), name.size());
      if (value.empty()) {
        sink.absent();
      } else {
        sink.token(value.data(), value.size());
      }
    }
  };
}

void bulk_query_strings() {
  Workload w("query strings: split_all + form_decode_end", "20-300",
             pool_of(query_string, 64 << 10), Workload::kRewrites);
  w.library(bulk_query<Library>())
      .baseline("split_at walk", query_walk_end<Library>())
      .baseline("byte loop", query_walk_end<Model>())
      .baseline("textscan::form_pairs", range_pairs());
  query_peers<true>(w);
  w.references();
}

// Queries in which most pairs, or all, are a bare name: a walk that looked
// for a pair's '=' past its '&' would take time quadratic in the length.
// Neither has an empty pair, nor a '&' last.
void pairs_without_values() {
  for (std::size_t n : {std::size_t{256}, std::size_t{64 << 10}}) {
    for (const char *unit : {"ab&", "flag&x=1&"}) {
      const std::string text = repeated(unit, n, 'x', "");
      Workload w(std::string("form pairs without '=': split_all + form_decode_end, ") + unit +
                     " repeated",
                 size_name(n), pool_of([&](std::uint32_t) { return text; }),
                 Workload::kRewrites);
      w.library(bulk_query<Library>())
          .baseline("split_at walk", query_walk_end<Library>())
          .baseline("textscan::form_pairs", range_pairs());
      w.references();
    }
  }
}

void strict_decoding() {
  for (std::size_t n :
       {std::size_t{64}, std::size_t{256}, std::size_t{4 << 10}, std::size_t{64 << 10}}) {
    Workload w("form_decode_strict 10%, some malformed", size_name(n),
               pool_of([n](std::uint32_t seed) { return malformed_encoded(n, 0.10, seed); }),
               Workload::kRewrites);
    w.library([](char *p, std::size_t, auto &sink) {
       char *end = form_decode_strict(p);
       sink.decoded(p, static_cast<std::size_t>(end - p));
     }).baseline("byte loop", [](char *p, std::size_t, auto &sink) {
      char *end = textscan_model::form_decode_strict(p);
      sink.decoded(p, static_cast<std::size_t>(end - p));
    });
    decode_peers(w);
    w.references(true);
  }
}

// The dense patterns, repeated from a line's size to 64 KiB, through each
// bulk routine.
void dense_bulk() {
  const char *const units[] = {"a b,", "aaaaaaa,", "\"a\",", "ab,"};
  for (std::size_t n : {std::size_t{256}, std::size_t{64 << 10}}) {
    for (const char *unit : units) {
      const std::string text = repeated(unit, n, 'x', "");
      auto pool = [&] { return pool_of([&](std::uint32_t) { return text; }); };
      const std::string what = std::string(unit) + " repeated";
      const bool plain = std::strpbrk(unit, "\" ") == nullptr;
      split_all_case("dense bulk: split_all, " + what, size_name(n), pool(), ',', {plain, false});
      split_all_unquoted_case("dense bulk: split_all_unquoted, " + what, size_name(n), pool(), ',',
                              {plain, false}, std::strchr(unit, '"') != nullptr);
      // strtok_r() with ", " would cut "a b" in two.
      next_tokens_case("dense bulk: next_tokens, " + what, size_name(n), pool(), ',', ", ",
                       std::strchr(unit, ' ') == nullptr);
    }
  }
}

void register_all() {
  for (std::size_t n : kSizes) long_standing(n);
  for (std::size_t n : kUserSizes) {
    token_walks(n);
    quoted_texts(n);
    counts(n);
  }
  for (std::size_t n : kUserSizes) escapes(n);
  // The long-standing 1 % and 30 % cases also run at 16 MiB.
  for (int percent : {1, 30}) {
    decoding_at("form_decode " + std::to_string(percent) + "%", 16 << 20,
                [=](std::uint32_t) { return encoded(16 << 20, percent / 100.0, 11); });
  }
  query_strings();
  dense_patterns();
  bulk_fields();
  bulk_tokens_cases();
  bulk_query_strings();
  pairs_without_values();
  strict_decoding();
  dense_bulk();
}

}  // namespace
}  // namespace bench

int main(int argc, char **argv) {
  std::string table, targets_path, floors_path;
  bench::Run run;
  int kept = 1;
  auto value = [](const char *arg, const char *flag) -> const char * {
    const std::size_t n = std::strlen(flag);
    return std::strncmp(arg, flag, n) == 0 ? arg + n : nullptr;
  };
  for (int i = 1; i < argc; ++i) {
    if (const char *v = value(argv[i], "--table=")) {
      table = v;
    } else if (const char *t = value(argv[i], "--targets=")) {
      targets_path = t;
    } else if (const char *f = value(argv[i], "--floors=")) {
      floors_path = f;
    } else if (const char *l = value(argv[i], "--launcher=")) {
      run.launcher = l;
    } else {
      // The run's settings, which the table names, go on to the library.
      if (const char *m = value(argv[i], "--benchmark_min_time=")) run.min_time = m;
      if (const char *r = value(argv[i], "--benchmark_enable_random_interleaving=")) {
        run.interleaved = std::strcmp(r, "true") == 0 || std::strcmp(r, "1") == 0;
      }
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  bench::register_all();
  // The targets and floors are read before anything is timed, so that a
  // fault in them costs no run.
  std::vector<bench::TargetRow> targets;
  bench::Floors floors;
  try {
    if (!targets_path.empty()) {
      targets = bench::read_targets(targets_path, bench::registry);
      run.targets = &targets;
    }
    if (!floors_path.empty()) {
      floors = bench::read_floors(floors_path, bench::registry);
      run.floors = &floors;
      run.floors_path = floors_path;
    }
  } catch (const bench::DataError &e) {
    std::fprintf(stderr, "textscan-bench: %s\n", e.what());
    return 1;
  }
  for (const bench::Registered &r : bench::registry) {
    benchmark::RegisterBenchmark(r.name().c_str(), r.run);
  }

  bench::Times times;
  bench::Collector reporter(times);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (!table.empty()) {
    std::ofstream out(table);
    bench::write_table(times, bench::registry, run, out);
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", table.c_str());
      return 1;
    }
  }
  return 0;
}
