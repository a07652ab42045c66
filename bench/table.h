// The Markdown table that textscan-bench writes with --table=FILE: the
// commit, the run and the machine, per case and size the library's speed and
// its speed ratio to each baseline (the median over the repetitions of the
// ratio within a repetition), notes on the baselines, and the targets the
// library is held to (read from targets.md and floors.md, see targets.h).
#ifndef TEXTSCAN_BENCH_TABLE_H_
#define TEXTSCAN_BENCH_TABLE_H_

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "runners.h"

namespace bench {

// One benchmark: named case/variant/size. The variant "textscan" is the
// library; every other variant of the case is a baseline of it.
struct Registered {
  std::string case_name, variant, size;
  double bytes;  // bytes of text per iteration
  Bench run;
  std::string name() const { return case_name + "/" + variant + "/" + size; }
};

// Seconds per iteration of each repetition, by benchmark name.
using Times = std::map<std::string, std::vector<double>>;

// Collects every repetition; the console shows the medians and the other
// aggregates where there are repetitions, else the single run.
class Collector : public benchmark::ConsoleReporter {
 public:
  explicit Collector(Times &times) : times_(times) {}
  void ReportRuns(const std::vector<Run> &runs) override;

 private:
  Times &times_;
};

struct TargetRow;
struct Floors;

// How the run was made, and what the table is held to.
struct Run {
  std::string launcher;      // the command line that ran the program, if one was named
  std::string min_time;      // --benchmark_min_time as given, or empty
  bool interleaved = false;  // --benchmark_enable_random_interleaving
  const std::vector<TargetRow> *targets = nullptr;  // null: not checked
  const Floors *floors = nullptr;                   // null: not checked
  std::string floors_path;
};

void write_table(const Times &times, const std::vector<Registered> &benchmarks, const Run &run,
                 std::ostream &out);

}  // namespace bench

#endif  // TEXTSCAN_BENCH_TABLE_H_
