// The web-platform-tests vectors for form bodies (tests/peers/): each body
// cut at '&' and '=' with split_at, both halves decoded with form_decode,
// and the pairs compared, as UTF-8 decoded with replacement characters, with
// the published ones. form_decode_strict decodes as the web does, so with it
// (and the body cut by split_all) every vector agrees.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <textscan/textscan.h>
#include <nlohmann/json.hpp>

#include "text_buffer.h"
#include "utf8.h"

namespace {

using namespace std::literals;
using textscan_test::escaped;
using textscan_test::replace_invalid_utf8;

// The vectors file, as the build embedded it.
constexpr std::string_view kVectors =
#include "peer_vectors.inc"
    ;

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Vector {
  std::string input;
  Pairs output;
};

// The vectors file: an array of {"input": body, "output": [[name, value],
// ...]}. An empty list for a file that does not parse as that.
std::vector<Vector> read_vectors(std::string_view text) {
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  std::vector<Vector> vectors;
  if (!json.is_array()) return vectors;
  for (const nlohmann::json &entry : json) {
    Vector v;
    v.input = entry.value("input", "");
    for (const nlohmann::json &pair : entry.value("output", nlohmann::json::array())) {
      v.output.emplace_back(pair.at(0).get<std::string>(), pair.at(1).get<std::string>());
    }
    vectors.push_back(std::move(v));
  }
  return vectors;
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
  const std::vector<Vector> vectors = read_vectors(kVectors);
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

// Cut with split_all, decoded with form_decode_strict up to the end it
// returns, so that a decoded NUL stays in the name or value.
Pairs parse_body_strict(const std::string &body) {
  Pairs pairs;
  std::vector<char> buf(body.begin(), body.end());
  buf.push_back('\0');
  std::vector<char *> pieces(buf.size());
  const int n = split_all(buf.data(), '&', pieces.data(), static_cast<int>(pieces.size()));
  for (int i = 0; i < n; ++i) {
    char *name = pieces[static_cast<std::size_t>(i)];
    if (*name == '\0') continue;
    char *value = split_at(name, '=');
    const char *name_end = form_decode_strict(name);
    const std::string decoded_name(name, static_cast<std::size_t>(name_end - name));
    std::string decoded_value;
    if (value != nullptr) {
      const char *value_end = form_decode_strict(value);
      decoded_value.assign(value, static_cast<std::size_t>(value_end - value));
    }
    pairs.emplace_back(replace_invalid_utf8(decoded_name), replace_invalid_utf8(decoded_value));
  }
  return pairs;
}

TEST(PeerVectors, FormBodiesDecodeStrictlyAsPublished) {
  const std::vector<Vector> vectors = read_vectors(kVectors);
  ASSERT_EQ(vectors.size(), 35u);
  for (const Vector &v : vectors) {
    SCOPED_TRACE("body \"" + escaped(v.input) + "\"");
    EXPECT_EQ(show(parse_body_strict(v.input)), show(v.output));
  }
  // The ones that form_decode() decodes by its formula among them.
  for (const auto &[body, formula_pairs] : kDifferences) {
    EXPECT_NE(show(parse_body_strict(body)), show(formula_pairs)) << escaped(body);
  }
}

}  // namespace
