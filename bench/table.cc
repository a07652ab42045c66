/*
 * Turns benchmark runs into a Markdown report. The collector stores seconds per iteration for
 * every repetition under the benchmark's name, and write_table() looks such times up by names it
 * composes as case/variant/size. A Table answers all lookups and forms ratios between a library
 * time and a baseline time, with 0 standing for "not measured" throughout. The report is written
 * from top to bottom: the machine, the table of cases, notes on the baselines, then the targets
 * and floors if they were given. Targets and floors share one Markdown table, so whichever comes
 * first writes its header.
 */
#include "table.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "commit.h"  // TEXTSCAN_BENCH_COMMIT, written at build time
#include "machine.h"
#include "targets.h"

namespace bench {

// Keeps the time of each repetition for the table, but prints the aggregates alone when the batch
// has some. Runs that failed or made no iterations leave no time, which also avoids a division by
// zero.
void Collector::ReportRuns(const std::vector<Run> &runs) {
  std::vector<Run> shown;
  for (const Run &run : runs) {
    if (run.run_type == Run::RT_Aggregate) {
      shown.push_back(run);
    } else if (!run.error_occurred && run.iterations != 0) {
      // The accumulated time covers all iterations, so 0.5 s over 1,000,000 of them is stored as
      // 5e-7 s. Repetitions are appended in the order reported, and speedup() later pairs them by
      // that index.
      times_[run.benchmark_name()].push_back(run.real_accumulated_time /
                                             static_cast<double>(run.iterations));
    }
  }
  // Without aggregates, as with a single repetition, the batch is printed whole.
  ConsoleReporter::ReportRuns(shown.empty() ? runs : shown);
}

namespace {

// Takes a copy, so that sorting does not disturb the caller's repetition order. The vector must
// not be empty: with no elements the even branch would index before the start. {4, 1, 3, 2} gives
// (2 + 3) / 2 = 2.5.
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

// A ratio's cell, empty where the case has no such baseline (speedup() 0).
std::string ratio_cell(double v) { return v > 0 ? fixed(v) : ""; }

// The Markdown of a case or baseline name: '|' would end the cell.
std::string cell(const std::string &s) {
  std::string r;
  for (char c : s) r += c == '|' ? std::string("\\|") : std::string(1, c);
  return r;
}

// Lookups over the measured times and the registered benchmarks. It keeps references to both, so
// they must outlive it; only the set of names is its own, built once so that registered() need not
// scan the list.
class Table {
 public:
  Table(const Times &t, const std::vector<Registered> &b) : t_(t), b_(b) {
    for (const Registered &r : b_) registered_.insert(r.name());
  }

  // Measured is not the same as registered: a benchmark can be registered and yet have no time,
  // for example when it was not run. Rows of the case table depend on has(), while the targets are
  // built with registered(), so that they can report what was not measured.
  bool has(const std::string &name) const { return t_.find(name) != t_.end(); }
  bool registered(const std::string &name) const { return registered_.count(name) != 0; }

  // The median over the repetitions of time(base) / time(lib) * scale: how
  // many times faster the library runs. 0 when either is missing.
  double speedup(const std::string &lib, const std::string &base, double scale = 1) const {
    // The 0 returned for a missing side is a sentinel that callers test for or print as an empty
    // cell, not a very low ratio.
    auto a = t_.find(lib), b = t_.find(base);
    if (a == t_.end() || b == t_.end()) return 0;
    std::vector<double> r;
    // Repetition i of one side is divided by repetition i of the other, and the median is taken of
    // these ratios, not of the times. Library times {2, 4} and baseline times {6, 8} give 3 and 2,
    // so 2.5, where the medians alone would give 7 / 3. Repetitions that only one side has are
    // ignored.
    for (std::size_t i = 0; i < std::min(a->second.size(), b->second.size()); ++i) {
      r.push_back(b->second[i] * scale / a->second[i]);
    }
    return r.empty() ? 0 : median(r);
  }

  // The strlen() a case is compared with: over its own texts where it has
  // that baseline, else over one token of the same size.
  std::string strlen_of(const std::string &c, const std::string &size) const {
    // The choice rests on registration, not on measurement: a case whose own strlen was registered
    // but not run gets no ratio, instead of silently being compared with another text.
    const std::string own = c + "/strlen/" + size;
    return registered(own) ? own : "strlen/strlen/" + size;
  }

  // The sizes a case was registered at, in order.
  std::vector<std::string> sizes(const std::string &c) const {
    // A size comes up once for each variant registered at it, so repeats are dropped and the first
    // appearance sets the order.
    std::vector<std::string> s;
    for (const Registered &r : b_) {
      if (r.case_name == c && std::find(s.begin(), s.end(), r.size) == s.end()) s.push_back(r.size);
    }
    return s;
  }

  // Bytes per iteration over the median seconds per iteration, in units of 1e9 bytes: 64 bytes in
  // 4e-9 s is 16.00 GB/s. An unmeasured name gives an empty cell.
  std::string rate(const std::string &name, double bytes) const {
    auto it = t_.find(name);
    if (it == t_.end()) return "";
    return fixed(bytes / median(it->second) / 1e9);
  }

 private:
  const Times &t_;
  const std::vector<Registered> &b_;
  std::set<std::string> registered_;
};

// What each baseline is, where its name does not say it all.
const std::pair<const char *, const char *> kBaselineNotes[] = {
    {"strlen",
     "`strlen()` over the same texts (for the long-standing cases, over one token of "
     "the same size)"},
    {"byte loop", "the plain byte loop of the reference model, `reference/`"},
    {"memcpy", "`memcpy()` of the same texts, given the length, into another buffer"},
    {"avx2", "the library's AVX2 variant, called directly"},
    {"ssse3",
     "the library's SSSE3 variant, called directly: what a processor without AVX2 runs"},
    {"sse2", "the library's SSE2 variant, called directly: what a processor with SSE2 alone runs"},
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
  // A floor for the ratio, or a ceiling when at_most is set.
  double wanted;
  bool at_most = false;  // a ratio of times, wanted no higher
  // Multiplies the baseline's time before the division, so 2 doubles the speedup that is computed.
  double scale = 1;
  std::size_t unpaired = 0;  // sizes that none of the alternative baselines ran at
};

// A ratio this much below its floor still counts as no lower: two runs of
// one build here differ by up to about as much on most ratios in cache, and
// by far more at 16 MiB, where both sides wait for memory. Only floors of
// kCoarse and up are compared; the smaller ones are too coarse at two digits.
constexpr double kNoise = 0.10;
// At two digits a ratio printed as 0.05 may be anything from 0.045 to 0.055, which is already 10 %
// either way and as wide as kNoise.
constexpr double kCoarse = 0.10;

// Takes the names apart at their slashes: "split_at/textscan/64" against "split_at/strsep/64"
// becomes "split_at, 64 × strsep". The case ends at the first slash and the size starts after the
// last. The size shown is the library's, even if the baseline ran at another.
std::string describe(const std::string &lib, const std::string &base) {
  const std::size_t slash = lib.find('/');
  const std::string size = lib.substr(lib.rfind('/') + 1);
  const std::string b = base.substr(base.find('/') + 1);
  return lib.substr(0, slash) + ", " + size + " × " + b.substr(0, b.rfind('/'));
}

// The targets of a row of targets.md: one, or one per case where its text
// holds {*}.
std::vector<Target> expand(const TargetRow &row, const Table &table,
                           const std::vector<Registered> &benchmarks) {
  // The cases it selects in the order they were registered, each with what
  // the '*' of its name stands for.
  std::vector<std::pair<std::string, std::string>> cases;
  // Benchmarks repeat a case name for every variant and size, so each case is tried against the
  // patterns once only.
  std::set<std::string> seen;
  for (const Registered &r : benchmarks) {
    if (!seen.insert(r.case_name).second) continue;
    for (const std::string &p : row.cases) {
      std::string star;
      if (selects(p, r.case_name, &star)) {
        cases.push_back({r.case_name, star});
        // The first pattern that matches decides what the star stands for, and a case that several
        // patterns match is still added once.
        break;
      }
    }
  }
  // Adds to t every (library, baseline) pair of one case. It works from registered names alone, so
  // a pair that was never timed still counts and shows up as not measured.
  auto add_pairs = [&](const std::string &c, Target &t) {
    for (const std::string &s : table.sizes(c)) {
      // An empty list of sizes in the row selects every size of the case.
      if (!row.sizes.empty() && std::find(row.sizes.begin(), row.sizes.end(), s) == row.sizes.end())
        continue;
      const std::string lib = c + "/" + row.variant + "/" + s;
      if (!table.registered(lib)) continue;
      std::size_t paired = 0;
      for (const std::string &b : row.baselines) {
        // A baseline may name its own size after a slash: at size 64, "sse2/1K" is compared at 1K,
        // while plain "sse2" is compared at 64.
        const std::size_t slash = b.rfind('/');
        const std::string variant = b.substr(0, slash),
                          size = slash == std::string::npos ? s : b.substr(slash + 1);
        // Only a plain "strlen" may fall back to the shared strlen case; one with its own size is
        // looked up within the case.
        const std::string base = variant == "strlen" && slash == std::string::npos
                                     ? table.strlen_of(c, s)
                                     : c + "/" + variant + "/" + size;
        // With fastest set, the baselines are alternatives, and one that does not exist at this
        // size is passed over. Otherwise the pair is kept and later counted as not measured.
        if (row.fastest && !table.registered(base)) continue;
        t.pairs.push_back({lib, base});
        ++paired;
      }
      // Without this count, a size at which no alternative exists would vanish from the target
      // unnoticed.
      if (row.fastest && paired == 0) ++t.unpaired;
    }
  };
  const std::size_t star = row.what.find("{*}");
  std::vector<Target> targets;
  if (star == std::string::npos) {
    // Pushed before any case is looked at, so a row that matches nothing still yields a target,
    // reported as selecting no benchmark.
    targets.push_back({row.what, {}, row.wanted, row.at_most, row.scale});
    for (const auto &c : cases) add_pairs(c.first, targets.back());
  } else {
    for (const auto &c : cases) {
      std::string what = row.what;
      // 3 is the length of "{*}".
      what.replace(star, 3, c.second);
      targets.push_back({what, {}, row.wanted, row.at_most, row.scale});
      add_pairs(c.first, targets.back());
    }
  }
  return targets;
}

// Writes one row, judged by the worst pair measured: the lowest ratio for a floor, the highest for
// a ceiling. Pairs without times do not fail the target, but their number is stated.
void write_target(const Table &table, const Target &g, std::ostream &out) {
  double v = 0;
  std::string lowest;
  std::size_t found = 0;
  for (const auto &p : g.pairs) {
    double s = table.speedup(p.first, p.second, g.scale);
    if (s == 0) continue;
    // speedup() is baseline time over library time; a ceiling is set on library over baseline. A
    // library at 5 ns against 4 ns gives 0.8, turned here into 1.25.
    if (g.at_most) s = 1 / s;
    if (found++ == 0 || (g.at_most ? s > v : s < v)) {
      v = s;
      lowest = describe(p.first, p.second);
    }
  }
  // Unpaired sizes are added, so that the "not measured" count covers sizes that have no pair at
  // all.
  const std::size_t total = g.pairs.size() + g.unpaired;
  std::string what = cell(g.what);
  if (g.pairs.size() > 1 && found != 0) what += " (lowest: " + cell(lowest) + ")";
  if (total == 0) {
    what += " (selects no benchmark)";
  } else if (found == 0) {
    what += " (none of " + std::to_string(total) + " measured)";
  } else if (found < total) {
    what +=
        " (" + std::to_string(total - found) + " of " + std::to_string(total) + " not measured)";
  }
  // The unrounded value is compared: 1.996 against a floor of 2 prints as 2.00 and still is not
  // met.
  const bool met = found != 0 && (g.at_most ? v <= g.wanted : v >= g.wanted);
  out << "| " << what << " | " << (found != 0 ? fixed(v) : "—") << " | "
      << (g.at_most ? "≤ " : "≥ ") << fixed(g.wanted) << " | "
      << (found == 0 ? "not measured"
          : met      ? "yes"
                     : "**no**")
      << " |\n";
}

// A ratio of the floors' table measured again: now ÷ then.
struct Fallen {
  // The ratio is relative to the recorded one: 1.80 now against 2.00 then is 0.90. Ratios that
  // rose or held are kept in this form too.
  double ratio, now, then;
  std::string what;
};

// The floors' two targets, the rows at 16 MiB apart, where both sides wait
// for memory and the ratios swing more; returns every ratio measured.
std::vector<Fallen> write_floors(const Table &table, const Floors &floors, const std::string &file,
                                 std::ostream &out) {
  std::vector<Fallen> all;
  for (const bool memory : {false, true}) {
    std::vector<Fallen> ratios;
    std::size_t compared = 0;
    for (const Floor &f : floors.ratios) {
      // Each pass takes one side of the split by size, and floors too small to compare are left
      // out of both, so they do not count as unmeasured either.
      if (f.then < kCoarse || (f.size == "16M") != memory) continue;
      ++compared;
      const std::string lib = f.case_name + "/textscan/" + f.size;
      const std::string base = f.baseline == "strlen"
                                   ? table.strlen_of(f.case_name, f.size)
                                   : f.case_name + "/" + f.baseline + "/" + f.size;
      const double now = table.speedup(lib, base);
      // A missing measurement must not enter as 0, which would read as a total loss of speed.
      if (now != 0) ratios.push_back({now / f.then, now, f.then, describe(lib, base)});
    }
    // Ascending order is what lets the loop below count the fallen ratios as a prefix, and makes
    // front() the lowest.
    std::sort(ratios.begin(), ratios.end(),
              [](const Fallen &a, const Fallen &b) { return a.ratio < b.ratio; });
    std::string what =
        "each ratio of the table at " + floors.commit + " (`" + file + "`), " +
        (memory ? "16 MiB" : "every size but 16 MiB") + ", ÷ its value there (within " +
        std::to_string(static_cast<int>(kNoise * 100 + 0.5)) + " % of it counts as no lower";
    std::size_t below = 0;
    while (below < ratios.size() && ratios[below].ratio < 1 - kNoise) ++below;
    if (below != 0) {
      what += "; " + std::to_string(below) + " of " + std::to_string(ratios.size()) + " lower:";
      // The row names at most the six lowest; write_table() lists all of them under the table.
      for (std::size_t i = 0; i < below && i < 6; ++i) {
        what += (i == 0 ? " " : ", ") + cell(ratios[i].what) + " " + fixed(ratios[i].ratio);
      }
      if (below > 6) what += ", …";
    }
    what += ")";
    if (compared == 0) {
      what += " (selects no benchmark)";
    } else if (ratios.empty()) {
      what += " (none of " + std::to_string(compared) + " measured)";
    } else if (ratios.size() < compared) {
      what += " (" + std::to_string(compared - ratios.size()) + " of " + std::to_string(compared) +
              " not measured)";
    }
    out << "| " << what << " | " << (ratios.empty() ? "—" : fixed(ratios.front().ratio)) << " | ≥ "
        << fixed(1 - kNoise) << " | "
        << (ratios.empty() ? "not measured"
            : below == 0   ? "yes"
                           : "**no**")
        << " |\n";
    // Each pass is sorted by itself, so the combined list is not sorted as a whole.
    all.insert(all.end(), ratios.begin(), ratios.end());
  }
  return all;
}

// The base name of a path, as the table names the files it read.
std::string file_name(const std::string &path) {
  // Accepts both kinds of separator: "out/bench\\table.md" and "bench/table.md" both give
  // "table.md", and a bare name is returned as it is.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Both inputs must stay alive during the call, since the Table only refers to them. The order of
// the benchmarks sets the order of the cases, sizes and baselines in the output.
void write_table(const Times &t, const std::vector<Registered> &benchmarks, const Run &run,
                 std::ostream &out) {
  const Table table(t, benchmarks);
  std::size_t repetitions = 0;
  // The largest count any benchmark reached, so the heading may state more than some of them have.
  for (const auto &kv : t) repetitions = std::max(repetitions, kv.second.size());
  out << "<!-- Written by textscan-bench (cmake --build --preset bench-table); a new run replaces "
         "it. -->\n\n";
  out << "Measured at commit " << TEXTSCAN_BENCH_COMMIT << ": " << repetitions
      << (repetitions == 1 ? " repetition" : " repetitions") << " of each benchmark";
  if (!run.min_time.empty()) out << ", each at least " << run.min_time << " s";
  if (run.interleaved) out << ", interleaved at random";
  const std::string pinned = pinned_to();
  // A comma or a dash in the list means more than one processor: "3" takes the singular, "2-3, 5"
  // the plural.
  out << "; "
      << (pinned.empty()                                    ? "not pinned"
          : pinned.find_first_of(",-") == std::string::npos ? "pinned to processor " + pinned
                                                            : "pinned to processors " + pinned);
  if (!run.launcher.empty()) out << " (launcher `" << run.launcher << "`)";
  out << ".\n\n";
  for (const auto &m : machine()) out << "- " << m.first << ": " << m.second << "\n";
  out << "\n";

  // Cases in the order they were registered, with their baselines.
  std::vector<std::string> cases;
  std::map<std::string, std::vector<std::string>> baselines;
  std::map<std::string, double> bytes;
  std::vector<std::string> used;
  for (const Registered &r : benchmarks) {
    bytes[r.name()] = r.bytes;
    // The shared strlen case serves only as a baseline and gets no row, though its bytes are
    // recorded above.
    if (r.case_name == "strlen") continue;
    if (std::find(cases.begin(), cases.end(), r.case_name) == cases.end())
      cases.push_back(r.case_name);
    auto &b = baselines[r.case_name];
    if (r.variant != "textscan" && std::find(b.begin(), b.end(), r.variant) == b.end()) {
      b.push_back(r.variant);
    }
    // Gathers the variants of all cases, the library's included, to decide which baseline notes
    // are printed.
    if (std::find(used.begin(), used.end(), r.variant) == used.end()) used.push_back(r.variant);
  }
  out << "| case | size | textscan GB/s | × strlen | × byte loop | × other baselines |\n"
         "|---|---:|---:|---:|---:|---|\n";
  for (const std::string &c : cases) {
    for (const std::string &s : table.sizes(c)) {
      const std::string lib = c + "/textscan/" + s;
      // Every figure in a row needs the library's own time, so without it the row is left out.
      if (!table.has(lib)) continue;
      out << "| " << cell(c) << " | " << s << " | " << table.rate(lib, bytes[lib]) << " | "
          << ratio_cell(table.speedup(lib, table.strlen_of(c, s))) << " | "
          << ratio_cell(table.speedup(lib, c + "/byte loop/" + s)) << " | ";
      const char *sep = "";
      for (const std::string &v : baselines[c]) {
        // These two have columns of their own.
        if (v == "byte loop" || v == "strlen") continue;
        const std::string base = c + "/" + v + "/" + s;
        // Checked first because an unmeasured baseline would be printed as "0.00 ×".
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
  // The notes come in the order of kBaselineNotes, and a variant without an entry there gets no
  // line.
  for (const auto &note : kBaselineNotes) {
    if (std::find(used.begin(), used.end(), note.first) != used.end()) {
      out << "- " << note.first << ": " << note.second << "\n";
    }
  }

  if (run.targets == nullptr) {
    out << "\nThe targets are not checked: no `--targets=FILE`.\n";
  } else {
    out << "\n| target | measured | wanted | met |\n|---|---:|---:|---|\n";
    for (const TargetRow &row : *run.targets) {
      for (const Target &g : expand(row, table, benchmarks)) write_target(table, g, out);
    }
  }
  if (run.floors == nullptr) {
    out << "\nThe floors are not checked: no `--floors=FILE`.\n";
    return;
  }
  // The floors' rows continue the targets' table; the header is needed here only when that table
  // was not started.
  if (run.targets == nullptr)
    out << "\n| target | measured | wanted | met |\n|---|---:|---:|---|\n";
  const std::string file = file_name(run.floors_path);
  std::vector<Fallen> ratios = write_floors(table, *run.floors, file, out);
  // Merges the two sorted groups into one order, which the prefix count and the "lowest first"
  // list depend on.
  std::sort(ratios.begin(), ratios.end(),
            [](const Fallen &a, const Fallen &b) { return a.ratio < b.ratio; });
  std::size_t below = 0;
  while (below < ratios.size() && ratios[below].ratio < 1 - kNoise) ++below;
  if (below == 0) return;
  out << "\nThe ratios more than " << static_cast<int>(kNoise * 100 + 0.5)
      << " % below their value at " << run.floors->commit << " (`" << file
      << "`), lowest first: measured ÷ then (measured, then).\n\n";
  for (std::size_t i = 0; i < below; ++i) {
    const Fallen &f = ratios[i];
    out << "- " << cell(f.what) << ": " << fixed(f.ratio) << " (" << fixed(f.now) << ", "
        << fixed(f.then) << ")\n";
  }
}

}  // namespace bench
