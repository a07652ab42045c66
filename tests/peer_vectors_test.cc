// The web-platform-tests vectors for form bodies (tests/peers/): each body
// cut at '&' and '=' with split_at, both halves decoded with form_decode,
// and the pairs compared, as UTF-8 decoded with replacement characters, with
// the published ones.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <textscan/textscan.h>

#include "text_buffer.h"

namespace {

using namespace std::literals;
using textscan_test::escaped;

// The vectors file, as the build embedded it.
constexpr std::string_view kVectors =
#include "peer_vectors.inc"
    ;

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Vector {
  std::string input;
  Pairs output;
};

void append_utf8(std::string &out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Just enough JSON for the vectors file: arrays, objects and strings, with
// \u escapes and surrogate pairs turned into UTF-8.
class Json {
 public:
  explicit Json(std::string_view text) : s_(text) {}

  std::vector<Vector> vectors() {
    std::vector<Vector> v;
    expect('[');
    while (!next_is(']')) {
      Vector vec;
      expect('{');
      while (!next_is('}')) {
        const std::string key = string();
        expect(':');
        if (key == "input") {
          vec.input = string();
        } else {
          expect('[');
          while (!next_is(']')) {
            expect('[');
            std::string name = string();
            expect(',');
            std::string value = string();
            expect(']');
            vec.output.emplace_back(std::move(name), std::move(value));
            next_is(',');
          }
        }
        next_is(',');
      }
      v.push_back(std::move(vec));
      next_is(',');
    }
    return v;
  }

  bool ok() const { return ok_; }

 private:
  void skip_space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t'))
      ++i_;
  }

  // Takes `c` if it comes next.
  bool next_is(char c) {
    skip_space();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    if (i_ >= s_.size()) {
      ok_ = false;
      return true;  // ends every loop
    }
    return false;
  }

  void expect(char c) {
    if (!next_is(c)) ok_ = false;
  }

  std::uint32_t hex4() {
    std::uint32_t v = 0;
    for (int k = 0; k < 4 && i_ < s_.size(); ++k, ++i_) {
      const char c = s_[i_];
      const int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      if (d < 0) ok_ = false;
      v = v * 16 + static_cast<std::uint32_t>(d < 0 ? 0 : d);
    }
    return v;
  }

  std::string string() {
    std::string out;
    expect('"');
    while (i_ < s_.size() && s_[i_] != '"') {
      const char c = s_[i_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      const char e = i_ < s_.size() ? s_[i_++] : '\0';
      switch (e) {
        case '"':
        case '\\':
        case '/': out += e; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t cp = hex4();
          if (cp >= 0xD800 && cp < 0xDC00 && s_.substr(i_, 2) == "\\u") {
            i_ += 2;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (hex4() - 0xDC00);
          }
          append_utf8(out, cp);
          break;
        }
        default: ok_ = false;
      }
    }
    expect('"');
    return out;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  bool ok_ = true;
};

// Bytes as UTF-8, each ill-formed sequence replaced by U+FFFD the way the
// WHATWG decoder does it: one replacement per maximal invalid subpart.
std::string replace_invalid_utf8(std::string_view bytes) {
  std::string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    std::size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    std::uint32_t cp = 0;
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      cp = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      cp = b & 0x0Fu;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      cp = b & 0x07u;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool good = true;
    for (std::size_t k = 0; k < need; ++k, ++j, lo = 0x80, hi = 0xBF) {
      const unsigned char c = j < bytes.size() ? static_cast<unsigned char>(bytes[j]) : 0;
      if (j >= bytes.size() || c < lo || c > hi) {
        good = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3Fu);
    }
    if (good) {
      append_utf8(out, cp);
    } else {
      out += "\xEF\xBF\xBD";
    }
    i = j;
  }
  return out;
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether the decoder meets a '%' with two characters after it that are not
// both hexadecimal digits.
bool has_non_hex_escape(const char *text) {
  for (const char *p = text; *p != '\0'; ++p) {
    if (*p != '%' || p[1] == '\0' || p[2] == '\0') continue;
    if (!is_hex(p[1]) || !is_hex(p[2])) return true;
    p += 2;
  }
  return false;
}

struct Parsed {
  Pairs pairs;
  bool non_hex_escape = false;
};

// Cuts first, decodes after, skipping empty pieces between '&'s.
Parsed parse_body(const std::string &body) {
  Parsed parsed;
  std::vector<char> buf(body.begin(), body.end());
  buf.push_back('\0');
  for (char *next = buf.data(); next != nullptr;) {
    char *name = next;
    next = split_at(name, '&');
    if (*name == '\0') continue;
    char *value = split_at(name, '=');
    if (has_non_hex_escape(name) || (value != nullptr && has_non_hex_escape(value))) {
      parsed.non_hex_escape = true;
    }
    form_decode(name);
    if (value != nullptr) form_decode(value);
    parsed.pairs.emplace_back(replace_invalid_utf8(name),
                              value != nullptr ? replace_invalid_utf8(value) : "");
  }
  return parsed;
}

// The vectors where a '%' stands before two characters that are not both
// hexadecimal digits. There the published decoder keeps the three
// characters; this library decodes every pair by its formula.
const std::map<std::string, Pairs> kDifferences = {
    // "a_" gives 16 * 10 + 40 = 0xC8, a lone lead byte.
    {"%a_=a", {{"\xEF\xBF\xBD", "a"}}},
    // "2s" gives 0x3C, '<'.
    {"b=%2sf%2a", {{"b", "<f*"}}},
    // "2%" gives 16 * 2 - 11 = 0x15.
    {"b=%2%2af%2a",
     {{"b",
       "\x15"
       "2af*"}}},
    // "%2" gives 16 * -11 + 2 = -174, 0x52 'R'.
    {"b=%%2a", {{"b", "Ra"}}},
};

std::string show(const Pairs &pairs) {
  std::string s;
  for (const auto &[name, value] : pairs)
    s += "[\"" + escaped(name) + "\", \"" + escaped(value) + "\"] ";
  return s;
}

TEST(PeerVectors, FormBodiesDecodeAsPublished) {
  Json json(kVectors);
  const std::vector<Vector> vectors = json.vectors();
  ASSERT_TRUE(json.ok());
  ASSERT_EQ(vectors.size(), 35u);
  std::size_t differences = 0;
  for (const Vector &v : vectors) {
    SCOPED_TRACE("body \"" + escaped(v.input) + "\"");
    const Parsed parsed = parse_body(v.input);
    const auto documented = kDifferences.find(v.input);
    if (!parsed.non_hex_escape) {
      EXPECT_EQ(documented, kDifferences.end()) << "listed as a difference, but has none";
      EXPECT_EQ(show(parsed.pairs), show(v.output));
      continue;
    }
    ++differences;
    ASSERT_NE(documented, kDifferences.end()) << "a difference that the test does not list";
    EXPECT_EQ(show(parsed.pairs), show(documented->second));
    EXPECT_NE(show(parsed.pairs), show(v.output));
  }
  EXPECT_EQ(differences, kDifferences.size());
}

}  // namespace
