/*
 * Reads the two Markdown files that hold what the library is held to, and rejects what it cannot
 * use with a DataError that names file and line. Both readers load all lines, look for one table,
 * check its header and separator, and then check each row against the registered benchmarks. This
 * way a misspelt case or size stops the run instead of silently selecting nothing. Reader makes
 * the messages and parses numbers and names, Registry answers what is registered, and selects() is
 * the pattern rule that expand() in table.cc uses as well.
 */
#include "targets.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <utility>

namespace bench {
namespace {

// In UTF-8 these signs take three, three and two bytes, which is why the parsers skip them by
// size() and not as one character.
const char kAtLeast[] = "\xE2\x89\xA5";  // ≥
const char kAtMost[] = "\xE2\x89\xA4";   // ≤
const char kTimes[] = "\xC3\x97";        // ×

// The lines of a file, numbered from 1 by their index + 1.
std::vector<std::string> lines_of(const std::string &path) {
  std::ifstream in(path);
  if (!in) throw DataError(path + ": cannot be read");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // getline() removes only the '\n', so a file with CRLF line ends would otherwise keep a '\r'
    // behind the last '|'.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Strips spaces only, not tabs. "  a b " has its first other character at 2 and its last at 4, so
// 3 characters are kept.
std::string trimmed(const std::string &s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// compare() stops at the end of a shorter string, so a text shorter than the prefix is simply
// unequal.
bool starts_with(const std::string &s, const std::string &prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The cells of a table row "| a | b |", trimmed, "\|" as '|'.
std::vector<std::string> cells_of(const std::string &line) {
  std::vector<std::string> cells;
  std::string cur;
  const std::string row = trimmed(line);
  // Starts behind the leading '|'. A cell is stored when its closing '|' is met, so text after the
  // last one is dropped. "| a \| b | c |" gives "a | b" and "c"; a backslash before any other
  // character stays.
  for (std::size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cur += '|';
      ++i;
    } else if (row[i] == '|') {
      cells.push_back(trimmed(cur));
      cur.clear();
    } else {
      cur += row[i];
    }
  }
  return cells;
}

// "a, b" as {"a", "b"}, each trimmed.
std::vector<std::string> comma_list(const std::string &s) {
  // Empty items are kept for the caller to reject: "a,,b" gives three items and an empty text
  // gives one.
  std::vector<std::string> r;
  std::size_t a = 0;
  for (;;) {
    const std::size_t z = s.find(',', a);
    r.push_back(trimmed(s.substr(a, z == std::string::npos ? std::string::npos : z - a)));
    if (z == std::string::npos) return r;
    a = z + 1;
  }
}

bool is_row(const std::string &line) { return starts_with(trimmed(line), "|"); }

bool is_separator(const std::vector<std::string> &cells) {
  // Alignment colons are allowed, as in "---:". A blank line yields no cells and therefore is no
  // separator.
  for (const std::string &c : cells) {
    if (c.empty() || c.find_first_not_of("-:") != std::string::npos) return false;
  }
  return !cells.empty();
}

// Carries the path so that each message can begin with path:line. It does no reading itself;
// lines_of() does.
class Reader {
 public:
  explicit Reader(std::string path) : path_(std::move(path)) {}

  [[noreturn]] void fail(int line, const std::string &why) const {
    throw DataError(path_ + ":" + std::to_string(line) + ": " + why);
  }

  // A number that is the whole of `s`, above 0 (or 0 too, with `zero`).
  double number(int line, const std::string &s, const char *what, bool zero = false) const {
    char *end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The empty text needs its own test: strtod() returns 0 at its very end, which would pass as a
    // number when zero is allowed. The comparison is negated so that NaN, which is neither above
    // nor equal to 0, fails too.
    if (s.empty() || end != s.c_str() + s.size() || !(v > 0 || (zero && v == 0))) {
      fail(line, std::string(what) + " \"" + s + "\" is not a " +
                     (zero ? "number of 0 or more" : "positive number"));
    }
    return v;
  }

  // Names in backquotes, separated by commas: "`a`, `b`".
  std::vector<std::string> names(int line, const std::string &s, const char *what) const {
    // Alternates between a quoted name and a comma. Commas and spaces within the backquotes belong
    // to the name, as in "byte loop". No returned name is empty and there is at least one, which
    // callers rely on when they use back() or the first element.
    std::vector<std::string> r;
    std::size_t i = 0;
    for (;;) {
      while (i < s.size() && s[i] == ' ') ++i;
      if (i == s.size()) break;
      if (s[i] != '`')
        fail(line,
             std::string(what) + ": expected a name in backquotes at \"" + s.substr(i) + "\"");
      const std::size_t close = s.find('`', i + 1);
      if (close == std::string::npos) fail(line, std::string(what) + ": a backquote is not closed");
      if (close == i + 1) fail(line, std::string(what) + ": an empty name");
      r.push_back(s.substr(i + 1, close - i - 1));
      i = close + 1;
      while (i < s.size() && s[i] == ' ') ++i;
      if (i < s.size() && s[i] != ',') {
        fail(line, std::string(what) + ": expected a comma at \"" + s.substr(i) + "\"");
      }
      // Steps over the comma; if nothing but spaces follows it, the loop ends, so a trailing comma
      // is accepted.
      if (i < s.size()) ++i;
    }
    if (r.empty()) fail(line, std::string(what) + ": no name");
    return r;
  }

  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

// The registered sizes of each case, and the cases in order.
struct Registry {
  std::vector<std::string> cases;
  std::vector<std::pair<std::string, std::string>> sizes;  // (case, size)

  explicit Registry(const std::vector<Registered> &benchmarks) {
    for (const Registered &r : benchmarks) {
      // A case and size come once per variant, hence the checks for duplicates here and below.
      if (std::find(cases.begin(), cases.end(), r.case_name) == cases.end()) {
        cases.push_back(r.case_name);
      }
      const auto cs = std::make_pair(r.case_name, r.size);
      if (std::find(sizes.begin(), sizes.end(), cs) == sizes.end()) sizes.push_back(cs);
    }
  }
  bool has_case(const std::string &c) const {
    return std::find(cases.begin(), cases.end(), c) != cases.end();
  }
  bool has_size(const std::string &c, const std::string &s) const {
    return std::find(sizes.begin(), sizes.end(), std::make_pair(c, s)) != sizes.end();
  }
};

}  // namespace

// Only a '*' at the end is special: "form_*" selects form_decode with star "decode", and "*"
// selects every case with the whole name as star. Any other pattern must equal the name and leaves
// star empty. When a prefix does not match, star is not touched.
bool selects(const std::string &pattern, const std::string &case_name, std::string *star) {
  if (!pattern.empty() && pattern.back() == '*') {
    const std::string prefix = pattern.substr(0, pattern.size() - 1);
    if (!starts_with(case_name, prefix)) return false;
    if (star != nullptr) *star = case_name.substr(prefix.size());
    return true;
  }
  if (star != nullptr) star->clear();
  return pattern == case_name;
}

std::vector<TargetRow> read_targets(const std::string &path,
                                    const std::vector<Registered> &benchmarks) {
  const Reader in(path);
  const Registry registry(benchmarks);
  const std::vector<std::string> lines = lines_of(path);
  const std::vector<std::string> header = {"target",    "cases",  "sizes", "variant",
                                           "baselines", "wanted", "scale"};
  std::vector<TargetRow> rows;
  int header_at = 0;  // the header's line, once seen
  bool ended = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int n = static_cast<int>(i + 1);
    if (!is_row(lines[i])) {
      // Text before the header leaves this false; after it, the first line that is not a row
      // closes the table for good, and any later row is an error.
      ended = header_at != 0;  // a line that is not a row ends the table
      continue;
    }
    const std::vector<std::string> c = cells_of(lines[i]);
    // The first row in the file has to be the header, so no other table may come before it.
    if (header_at == 0) {
      if (c != header) {
        in.fail(n,
                "the table's header must be | target | cases | sizes | variant | baselines | "
                "wanted | scale |");
      }
      if (i + 1 >= lines.size() || !is_separator(cells_of(lines[i + 1])) ||
          cells_of(lines[i + 1]).size() != header.size()) {
        in.fail(n + 1, "expected the separator row |---|---|…| under the header");
      }
      header_at = n;
      // The separator was checked by looking ahead and is skipped here.
      ++i;
      continue;
    }
    if (ended) in.fail(n, "a second table: the targets are one table");
    if (c.size() != header.size()) {
      in.fail(n, "a target has " + std::to_string(header.size()) + " cells, this row " +
                     std::to_string(c.size()));
    }
    TargetRow t;
    t.line = n;
    t.what = c[0];
    if (t.what.empty()) in.fail(n, "the target says nothing");
    t.cases = in.names(n, c[1], "cases");
    const bool each_case = t.what.find("{*}") != std::string::npos;
    for (const std::string &p : t.cases) {
      // back() is valid because names() returns no empty name.
      if (each_case && p.back() != '*') {
        in.fail(n, "a target with {*} is one per case a '*' name selects; `" + p +
                       "` does not end in '*'");
      }
      bool any = false;
      for (const std::string &name : registry.cases) any = any || selects(p, name);
      if (!any) in.fail(n, "`" + p + "` selects no registered case");
    }
    // "all" leaves t.sizes empty, which expand() takes as every size.
    if (c[2] != "all") {
      for (const std::string &size : comma_list(c[2])) {
        if (size.empty()) in.fail(n, "sizes: an empty size (\"all\" for every size)");
        bool any = false;
        // One selected case registered at the size is enough; for the other cases expand() passes
        // over it.
        for (const std::string &name : registry.cases) {
          for (const std::string &p : t.cases) {
            any = any || (selects(p, name) && registry.has_size(name, size));
          }
        }
        if (!any) in.fail(n, "sizes: none of the cases is registered at " + size);
        t.sizes.push_back(size);
      }
    }
    const std::vector<std::string> variant = in.names(n, c[3], "variant");
    if (variant.size() != 1) in.fail(n, "variant: one name, the variant measured");
    t.variant = variant[0];
    std::string bases = c[4];
    if (starts_with(bases, "fastest of ")) {
      t.fastest = true;
      bases = bases.substr(std::string("fastest of ").size());
    }
    t.baselines = in.names(n, bases, "baselines");
    for (const std::string &b : t.baselines) {
      // A bare name has no slash: npos + 1 wraps to 0, which never equals the length of a nonempty
      // name, so it passes. "/4K" and "avx2/" are refused, as expand() would get an empty variant
      // or size from them.
      const std::size_t slash = b.rfind('/');
      if (slash == 0 || slash + 1 == b.size())
        in.fail(n, "baselines: `" + b + "` is not variant/size");
    }
    std::string wanted = c[5];
    if (starts_with(wanted, kAtLeast) || starts_with(wanted, ">=")) {
      // The ASCII form is two bytes long and the sign three, so "≥ 2" and ">= 2" both leave "2".
      wanted = trimmed(wanted.substr(starts_with(wanted, ">=") ? 2 : std::string(kAtLeast).size()));
    } else if (starts_with(wanted, kAtMost) || starts_with(wanted, "<=")) {
      t.at_most = true;
      wanted = trimmed(wanted.substr(starts_with(wanted, "<=") ? 2 : std::string(kAtMost).size()));
    } else {
      in.fail(n, "wanted: \"≥ R\" or \"≤ R\", not \"" + c[5] + "\"");
    }
    t.wanted = in.number(n, wanted, "wanted");
    // An empty cell keeps the scale that a new TargetRow starts with.
    if (!c[6].empty()) t.scale = in.number(n, c[6], "scale");
    rows.push_back(std::move(t));
  }
  if (header_at == 0) in.fail(static_cast<int>(lines.size()), "no table of targets");
  if (rows.empty()) in.fail(header_at, "the table of targets has no row");
  return rows;
}

// Takes a table in the form write_table() prints, together with a line "Commit: " that may stand
// before or after it, since its presence is checked at the end.
Floors read_floors(const std::string &path, const std::vector<Registered> &benchmarks) {
  const Reader in(path);
  const Registry registry(benchmarks);
  const std::vector<std::string> lines = lines_of(path);
  Floors floors;
  bool table = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int n = static_cast<int>(i + 1);
    if (starts_with(lines[i], "Commit: ")) {
      if (!floors.commit.empty()) in.fail(n, "a second line Commit:");
      floors.commit = trimmed(lines[i].substr(8));
      if (floors.commit.empty()) in.fail(n, "Commit: names no commit");
      continue;
    }
    // Other text is skipped wherever it stands, so it does not end the table as it does in
    // read_targets().
    if (!is_row(lines[i])) continue;
    const std::vector<std::string> c = cells_of(lines[i]);
    if (!table) {
      // The third column is neither compared here nor read from the rows; floors are about ratios,
      // not speeds.
      if (c.size() != 6 || c[0] != "case" || c[1] != "size" ||
          c[3] != std::string(kTimes) + " strlen" || c[4] != std::string(kTimes) + " byte loop" ||
          c[5] != std::string(kTimes) + " other baselines") {
        in.fail(n,
                "the table's header must be the benchmark's: | case | size | textscan GB/s | "
                "× strlen | × byte loop | × other baselines |");
      }
      if (i + 1 >= lines.size() || !is_separator(cells_of(lines[i + 1]))) {
        in.fail(n + 1, "expected the separator row under the header");
      }
      table = true;
      ++i;
      continue;
    }
    if (c.size() != 6) in.fail(n, "a row has 6 cells, this one " + std::to_string(c.size()));
    if (!registry.has_case(c[0])) in.fail(n, "`" + c[0] + "` is no registered case");
    if (!registry.has_size(c[0], c[1])) {
      in.fail(n, "`" + c[0] + "` is not registered at size " + c[1]);
    }
    // Zero is allowed because write_table() prints 0.00 for a baseline without a measurement;
    // write_floors() then passes over it as too small.
    auto add = [&](const std::string &baseline, const std::string &ratio) {
      floors.ratios.push_back({n, c[0], c[1], baseline, in.number(n, ratio, "a ratio", true)});
    };
    if (!c[3].empty()) add("strlen", c[3]);
    if (!c[4].empty()) add("byte loop", c[4]);
    const std::string times = std::string(" ") + kTimes + " ";
    // Takes "1.52 × avx2, 3.10 × sse2" apart. In the first item the sign with its spaces is found
    // at 4 and is 4 bytes long, so the ratio is "1.52" and the name starts at 8. After the last
    // item z is the cell's size, and a = z + 2 ends the loop.
    for (std::size_t a = 0; a < c[5].size();) {
      std::size_t z = c[5].find(", ", a);
      if (z == std::string::npos) z = c[5].size();
      const std::string item = c[5].substr(a, z - a);
      const std::size_t x = item.find(times);
      if (x == std::string::npos || x + times.size() == item.size()) {
        in.fail(n, "\"" + item + "\" is not \"R × baseline\"");
      }
      add(item.substr(x + times.size()), item.substr(0, x));
      a = z + 2;
    }
  }
  if (floors.commit.empty()) in.fail(static_cast<int>(lines.size()), "no line \"Commit: …\"");
  if (!table) in.fail(static_cast<int>(lines.size()), "no table");
  if (floors.ratios.empty()) in.fail(static_cast<int>(lines.size()), "the table has no ratio");
  return floors;
}

}  // namespace bench
