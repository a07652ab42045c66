// The targets and floors that the table is held to, read from two Markdown
// files beside the benchmark: targets.md (what each target compares and
// wants) and floors.md (a table of an earlier commit, whose ratios the new
// table must not fall below). Each file is read and checked against the
// registered benchmarks before anything is timed; an error names the file
// and line.
#ifndef TEXTSCAN_BENCH_TARGETS_H_
#define TEXTSCAN_BENCH_TARGETS_H_

#include <stdexcept>
#include <string>
#include <vector>

#include "table.h"

namespace bench {

// A file that cannot be read or holds a line that does not parse; what()
// is "FILE:LINE: why".
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A row of targets.md.
struct TargetRow {
  int line = 0;
  std::string what;                    // may hold "{*}": one target per case a '*' name selects
  std::vector<std::string> cases;      // names, or prefixes ending in '*'
  std::vector<std::string> sizes;      // empty: every size
  std::string variant;                 // the variant measured
  std::vector<std::string> baselines;  // variant, or variant/size
  bool fastest = false;                // baselines are alternatives
  bool at_most = false;                // a ratio of times, wanted no higher
  double wanted = 0;
  double scale = 1;
};

// One ratio of the floors' table: case/textscan/size against `baseline`
// (a variant; "strlen" as the table means it).
struct Floor {
  int line = 0;
  std::string case_name, size, baseline;
  double then = 0;
};

struct Floors {
  std::string commit;  // the commit the floors are named after
  std::vector<Floor> ratios;
};

// Whether `pattern` (a name, or a prefix ending in '*') selects `case_name`;
// `star` gets what the '*' stands for.
bool selects(const std::string &pattern, const std::string &case_name, std::string *star = nullptr);

std::vector<TargetRow> read_targets(const std::string &path,
                                    const std::vector<Registered> &benchmarks);
Floors read_floors(const std::string &path, const std::vector<Registered> &benchmarks);

}  // namespace bench

#endif  // TEXTSCAN_BENCH_TARGETS_H_
