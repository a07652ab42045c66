/*
 * Builds the benchmark's input strings in memory. Each seeded generator starts its own mt19937 and
 * hands it by reference to the small helpers, so calls share no changing state. The text follows
 * from the exact sequence of draws: adding, dropping or reordering one changes what comes after
 * it. The usual path appends whole pieces in a loop, then cuts or pads the string to n. Where a
 * cut must not open a quote or break an escape, the loop stops early or the end is repaired.
 */
#include "texts.h"

#include <algorithm>
#include <random>

namespace bench {

namespace {

using Rng = std::mt19937;

// A number in [0, k).
std::size_t below(Rng &rng, std::size_t k) { return static_cast<std::size_t>(rng() % k); }

// True about once in k draws; k must not be 0, since below() takes a remainder by it.
bool one_in(Rng &rng, std::size_t k) { return below(rng, k) == 0; }

// Taking the table by reference lets N be deduced, so entries can be added without touching a
// count; the draws for a seed then change.
template <std::size_t N>
const char *any(Rng &rng, const char *const (&choices)[N]) {
  return choices[below(rng, N)];
}

char letter(Rng &rng) { return static_cast<char>('a' + below(rng, 26)); }

char alnum(Rng &rng) {
  static const char kAlnum[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // The - 1 keeps the literal's closing NUL out of the choice; a NUL would end the text early for
  // routines that read C strings.
  return kAlnum[below(rng, sizeof kAlnum - 1)];
}

std::string digits(Rng &rng, std::size_t lo, std::size_t hi) {
  std::string s;
  // Both bounds are included, so lo must not exceed hi: digits(rng, 2, 2) adds below(rng, 1),
  // which is 0, to 2. Leading zeros can come up.
  const std::size_t len = lo + below(rng, hi - lo + 1);
  for (std::size_t i = 0; i < len; ++i) s += static_cast<char>('0' + below(rng, 10));
  return s;
}

std::string word(Rng &rng, std::size_t lo, std::size_t hi) {
  std::string s;
  const std::size_t len = lo + below(rng, hi - lo + 1);
  for (std::size_t i = 0; i < len; ++i) s += letter(rng);
  return s;
}

// Cuts or pads `s` to n bytes; padding is `pad`.
std::string fit(std::string s, std::size_t n, char pad) {
  // Only new bytes get `pad`, so a caller whose loop already reached n is just cut. The cut counts
  // bytes and may fall inside a UTF-8 character.
  s.resize(n, pad);
  return s;
}

// Neither these names nor the cities hold a ',' or a '"'. csv_lines() puts them in unquoted fields
// and quoted_field() between quotes, and both rely on that.
const char *const kNames[] = {"Anna",   "Jürgen",   "Zoë",     "Søren", "José",   "Mia",
                              "Ólafur", "Chen Wei", "Ibrahim", "Ines",  "Łukasz", "Noah"};
const char *const kCities[] = {"Zürich", "København", "São Paulo", "Kraków", "Reykjavík",
                               "東京",   "Berlin",    "Lyon",      "Malmö",  "New York"};

}  // namespace

// ---- fixed texts -------------------------------------------------------------

std::string one_token(std::size_t n) { return std::string(n - 1, 'x') + ','; }

// Needs n of at least 3, for the opening quote and the two closing bytes; below 2, n - 2 wraps
// around. The ',' bytes fall at offsets 63, 127 and so on.
std::string one_quoted_section(std::size_t n) {
  std::string s = "\"";
  while (s.size() < n - 2) s += (s.size() % 64 == 63) ? ',' : 'q';
  return s + "\",";
}

// The period is len + 1: with len 3 and n 6 the result is "ttt,tt", so the last token lacks its
// ',' unless n is a multiple of the period.
std::string fixed_tokens(std::size_t n, std::size_t len) {
  std::string s;
  while (s.size() < n) s += s.size() % (len + 1) == len ? ',' : 't';
  return s;
}

std::string counted(std::size_t n, std::uint32_t seed) {
  Rng rng(seed);
  std::string s(n, ' ');
  // The other characters run from '0' to 'o', a range without ',', so every ',' comes from the
  // first draw.
  for (char &ch : s) ch = rng() % 16 == 0 ? ',' : static_cast<char>('0' + rng() % 64);
  return s;
}

std::string encoded(std::size_t n, double escapes, std::uint32_t seed) {
  Rng rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  static const char kHex[] = "0123456789abcdefABCDEF";
  std::string s;
  // An escape takes three bytes and is begun only while at least three are free, so none is cut
  // here; at most two bytes are left to pad.
  while (s.size() + 2 < n) {
    if (unit(rng) < escapes) {
      if (rng() % 2 == 0) {
        s += '+';
      } else {
        s += '%';
        s += kHex[rng() % 22];
        s += kHex[rng() % 22];
      }
    } else {
      // Covers ' ' to '~'. A drawn '+' or '%' turns into 'a', so that `escapes` alone decides how
      // many escapes there are.
      char ch = static_cast<char>(' ' + rng() % 95);
      s += ch == '+' || ch == '%' ? 'a' : ch;
    }
  }
  // Cut or pad to n; a cut escape is kept as it is.
  return fit(s, n, 'a');
}

// ---- texts as users pass them ------------------------------------------------

std::string random_tokens(std::size_t n, std::uint32_t seed) {
  Rng rng(seed);
  std::string s;
  // Runs until n is reached or passed, so fit() only cuts, and the last token may end without its
  // ','.
  while (s.size() < n) {
    const std::size_t len = 1 + below(rng, 15);
    for (std::size_t i = 0; i < len; ++i) s += alnum(rng);
    s += ',';
  }
  return fit(s, n, 'x');
}

std::string command_lines(std::size_t n, std::uint32_t seed) {
  static const char *const kCommands[] = {"git", "ls",   "grep", "cp",      "tar",     "docker",
                                          "ssh", "make", "find", "rsync",   "kubectl", "curl",
                                          "sed", "awk",  "cat",  "python3", "chmod",   "xargs"};
  static const char *const kOptions[] = {
      "-l",           "-la",  "-rf", "-n", "-9", "--verbose",          "-v", "-h", "-j8", "-C",
      "--color=auto", "-xzf", "--",  "-o", "-e", "--force-with-lease", "-p", "-i"};
  static const char *const kArgs[] = {"/usr/local/bin", "./src/main.c",
                                      "~/notes.txt",    "../build",
                                      "HEAD~3",         "origin/main",
                                      "*.txt",          "/var/log/syslog",
                                      "user@host",      "8080:80",
                                      "commit",         "status",
                                      "push",           "install",
                                      "s/foo/bar/g",    "/etc/nginx/nginx.conf",
                                      "README.md",      "-",
                                      "a.out",          "2>/dev/null",
                                      "$HOME",          "{print $2}",
                                      "release-1.4.2",  "data.csv",
                                      "node_modules"};
  Rng rng(seed);
  std::string s;
  while (s.size() < n) {
    s += any(rng, kCommands);
    const std::size_t words = 1 + below(rng, 7);
    for (std::size_t i = 0; i < words; ++i) {
      // Two spaces in a row give an empty piece to a splitter that cuts at each ' '.
      s += one_in(rng, 8) ? "  " : " ";
      s += one_in(rng, 2) ? any(rng, kOptions) : any(rng, kArgs);
    }
    s += one_in(rng, 2) ? " | " : " && ";
  }
  return fit(s, n, 'x');
}

std::string csv_lines(std::size_t n, std::uint32_t seed) {
  Rng rng(seed);
  std::string s;
  while (s.size() < n) {
    const std::size_t fields = 3 + below(rng, 10);
    for (std::size_t f = 0; f < fields; ++f) {
      if (f != 0) s += one_in(rng, 6) ? ", " : ",";
      switch (below(rng, 7)) {
        case 0: s += digits(rng, 1, 7); break;
        case 1: s += digits(rng, 1, 4) + "." + digits(rng, 2, 2); break;
        case 2: s += any(rng, kNames); break;
        case 3: s += any(rng, kCities); break;
        // Only the shape is that of a date: month and day are any two digits.
        case 4: s += "2024-" + digits(rng, 2, 2) + "-" + digits(rng, 2, 2); break;
        case 5: s += word(rng, 2, 10); break;
        default: break;  // an empty field
      }
    }
    s += '\n';
  }
  return fit(s, n, '0');
}

namespace {

// One field of the kinds CSV records hold: numbers, words, quoted names with
// an embedded ", ", quoted text with doubled quotes, quoted cities, empty
// quoted and empty fields.
std::string quoted_field(Rng &rng) {
  // Every case returns an even number of '"' and no '\n'. csv_records() and random_csv_line()
  // depend on this to keep quotes closed and records whole.
  switch (below(rng, 8)) {
    case 0: return digits(rng, 1, 6);
    case 1: return std::string("\"") + any(rng, kNames) + ", " + word(rng, 3, 9) + "\"";
    // The three quotes at the end are a doubled quote, which belongs to the text, and then the
    // closing one: "ab said ""cd""".
    case 2: return "\"" + word(rng, 1, 6) + " said \"\"" + word(rng, 2, 5) + "\"\"\"";
    case 3: return std::string("\"") + any(rng, kCities) + "\"";
    case 4: return "\"\"";
    case 5: return word(rng, 2, 10);
    case 6:
      return "\"" + digits(rng, 1, 3) + "," + digits(rng, 3, 3) + "." + digits(rng, 2, 2) + "\"";
    default: return "";  // an empty field
  }
}

std::string alnums(Rng &rng, std::size_t lo, std::size_t hi) {
  std::string s;
  const std::size_t len = lo + below(rng, hi - lo + 1);
  for (std::size_t i = 0; i < len; ++i) s += alnum(rng);
  return s;
}

}  // namespace

std::string csv_records(std::size_t n, std::uint32_t seed) {
  Rng rng(seed);
  std::string s;
  // Fields are appended whole while they fit; the rest is digits, which
  // end the last field (or make one), so that no quote is left open.
  for (;;) {
    std::string field = quoted_field(rng);
    field += one_in(rng, 8) ? '\n' : ',';
    // Tested before appending, because cutting a quoted field afterwards could leave its quote
    // open. The first field that does not fit ends the loop, so fit() only pads.
    if (s.size() + field.size() > n) break;
    s += field;
  }
  return fit(s, n, '7');
}

std::string regular_record(std::uint32_t seed) {
  Rng rng(seed);
  std::string s = alnums(rng, 4, 16);
  for (int f = 1; f < 10; ++f) s += "," + alnums(rng, 4, 16);
  return s;
}

std::string regular_fields(std::size_t n, std::uint32_t seed) {
  Rng rng(seed);
  std::string s = alnums(rng, 4, 16);
  while (s.size() < n) s += "," + alnums(rng, 4, 16);
  s.resize(n);
  // The cut may land just behind a separator; a letter or digit in its place lengthens the field
  // before it instead of leaving an empty one. back() needs n of at least 1.
  if (s.back() == ',') s.back() = alnum(rng);
  return s;
}

std::string random_csv_line(std::uint32_t seed) {
  Rng rng(seed);
  const std::size_t fields = 3 + below(rng, 10);
  // The first field stands outside the loop so that separators come only between fields. Fields
  // may be empty, so the line can still begin or end with ','.
  std::string s = quoted_field(rng);
  for (std::size_t f = 1; f < fields; ++f) s += "," + quoted_field(rng);
  return s;
}

std::string spaced_tokens(std::size_t n, std::uint32_t seed) {
  Rng rng(seed);
  std::string s;
  while (s.size() < n) {
    s += std::string(below(rng, 3), ' ');
    s += alnums(rng, 1, 15);
    s += ',';
  }
  return fit(s, n, 'x');
}

std::string malformed_encoded(std::size_t n, double escapes, std::uint32_t seed) {
  Rng rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  static const char kHex[] = "0123456789abcdefABCDEF";
  // Holds neither '%' nor '+', so the byte that spoils an escape does not start another.
  static const char kNotHex[] = "ghijklmnopqrstuvwxyzGHIJKLMNOPQRSTUVWXYZ-_.~ ";
  std::string s;
  while (s.size() + 2 < n) {
    // With `escapes` at 0.4, a draw gives '+' with a chance of 0.2, a well-formed escape with 0.15
    // and a malformed one with 0.05, split evenly over the four kinds below.
    if (unit(rng) >= escapes) {
      char ch = static_cast<char>(' ' + rng() % 95);
      s += ch == '+' || ch == '%' ? 'a' : ch;
    } else if (rng() % 2 == 0) {
      s += '+';
    } else if (!one_in(rng, 4)) {
      s += '%';
      s += kHex[below(rng, 22)];
      s += kHex[below(rng, 22)];
    } else {
      switch (below(rng, 4)) {
        case 0:
          s += '%';
          s += kNotHex[below(rng, sizeof kNotHex - 1)];
          s += alnum(rng);
          break;
        case 1:
          // The second '%' and its digits are well formed by themselves. At four bytes this is the
          // one kind that can pass n, by one byte, which fit() then cuts.
          s += "%%";
          s += kHex[below(rng, 22)];
          s += kHex[below(rng, 22)];
          break;
        case 2:
          s += '%';
          s += kHex[below(rng, 22)];
          s += kNotHex[below(rng, sizeof kNotHex - 1)];
          break;
        default: s += "%+"; break;
      }
    }
  }
  // Cut or pad to n; a cut escape is kept as it is.
  return fit(s, n, 'a');
}

std::string quoted_every(std::size_t n, std::size_t period, std::uint32_t seed) {
  Rng rng(seed);
  std::string s;
  // The + 1 reserves the final ','. With n 20 and period 8, sections start at 0 and 8, three
  // letters follow and the ',' is byte 19.
  while (s.size() + period + 1 <= n) {
    // The section's quotes at o and c, 0 <= o < c < period.
    const std::size_t o = below(rng, period - 1);
    // c lies between o + 1 and period - 1, so both quotes fall in the same period: with period 8
    // and o 5, c is 6 or 7. The period must be at least 2.
    const std::size_t c = o + 1 + below(rng, period - 1 - o);
    for (std::size_t i = 0; i < period; ++i) {
      if (i == o || i == c) {
        s += '"';
      } else if (i > o && i < c && one_in(rng, 3)) {
        s += ',';
      } else {
        s += letter(rng);
      }
    }
  }
  while (s.size() + 1 < n) s += letter(rng);
  return s + ',';
}

std::string only_escapes(std::size_t n, std::uint32_t seed) {
  Rng rng(seed);
  static const char kHex[] = "0123456789abcdefABCDEF";
  std::string s;
  while (s.size() + 3 <= n) {
    s += '%';
    s += kHex[below(rng, 22)];
    s += kHex[below(rng, 22)];
  }
  return fit(s, n, '+');
}

namespace {

// Appends `text` as a form encodes it: letters, digits and "-._~" stay,
// a space becomes '+', every other byte "%XX", upper-case hex mostly.
void form_encode(std::string &out, const std::string &text, Rng &rng) {
  // Drawn once a call, so a name or a value keeps one case of hex digits throughout.
  const char *hex = one_in(rng, 4) ? "0123456789abcdef" : "0123456789ABCDEF";
  for (char ch : text) {
    // Where char is signed, a UTF-8 byte would be negative and u >> 4 would index outside `hex`.
    // As unsigned, "é" (bytes C3 A9) becomes "%C3%A9".
    const unsigned char u = static_cast<unsigned char>(ch);
    if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '-' ||
        u == '.' || u == '_' || u == '~') {
      out += ch;
    } else if (u == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[u >> 4];
      out += hex[u & 15];
    }
  }
}

}  // namespace

std::string query_string(std::uint32_t seed) {
  static const char *const kKeys[] = {
      "q",  "lang",   "page",      "name", "city", "sort",       "tags[]", "from",
      "to", "search", "user name", "café", "ref",  "utm_source", "größe",  "filter"};
  static const char *const kWords[] = {"rock & roll", "naïve",  "crème brûlée", "Straße", "50%",
                                       "a+b=c",       "C++",    "1/2",          "e-mail", "déjà vu",
                                       "€100",        "日本語", "mañana",       "über",   "a;b",
                                       "hello world", "x",      "#hash",        "?",      "Ελλάδα"};
  Rng rng(seed);
  const std::size_t length = 20 + below(rng, 281);
  std::string s;
  while (s.size() < length) {
    std::string pair;
    form_encode(pair, any(rng, kKeys), rng);
    if (!one_in(rng, 10)) {  // a bare name now and then
      pair += '=';
      std::string value;
      switch (below(rng, 5)) {
        case 0: value = any(rng, kNames); break;
        case 1: value = any(rng, kCities); break;
        case 2: value = digits(rng, 1, 6); break;
        default: {
          const std::size_t words = 1 + below(rng, 4);
          for (std::size_t i = 0; i < words; ++i)
            value += std::string(i != 0 ? " " : "") + any(rng, kWords);
        }
      }
      form_encode(pair, value, rng);
    }
    // The '&' goes in front of every pair but the first, so no pair is empty.
    if (!s.empty()) s += '&';
    s += pair;
  }
  // Cut back to the length, then end on a letter where the cut would leave
  // a '&', a broken escape or a bare '='.
  s.resize(length);
  const std::size_t pct = s.rfind('%');
  // True when fewer than two digits follow the last '%'. This comes before the trimming, as
  // dropping the escape can bare a '=', and before the padding, whose letters would otherwise
  // complete the escape.
  if (pct != std::string::npos && pct + 2 >= s.size()) s.resize(pct);
  while (!s.empty() && (s.back() == '&' || s.back() == '=')) s.pop_back();
  while (s.size() < length) s += letter(rng);
  return s;
}

std::string words_and_pluses(std::size_t n, std::uint32_t seed) {
  Rng rng(seed);
  std::string s;
  while (s.size() < n) {
    if (!s.empty()) s += '+';
    s += word(rng, 1, 12);
  }
  return fit(s, n, 'x');
}

// `unit` must not be empty, or the loop would not end, and n must be at least tail.size(), or the
// subtraction wraps. With a unit of 3, a tail of 1 and n 12, three units fit, then two pads and
// the tail.
std::string repeated(const std::string &unit, std::size_t n, char pad, const std::string &tail) {
  std::string s;
  while (s.size() + unit.size() + tail.size() <= n) s += unit;
  s.resize(n - tail.size(), pad);
  return s + tail;
}

std::string only_quotes(std::size_t n) {
  // Clearing the lowest bit rounds n - 1 down to an even number: n 8 gives 6 quotes, one 'x' and
  // the ','; n 9 gives 8 quotes and no 'x'. n must be at least 1.
  const std::size_t quotes = (n - 1) & ~std::size_t{1};
  return std::string(quotes, '"') + std::string(n - 1 - quotes, 'x') + ',';
}

}  // namespace bench
