// The C++ ranges of <textscan/textscan.hpp>: the pieces each one gives on the
// cases that decide its edges, agreement with plain loops on random texts,
// iterator behaviour, and no allocation. Built as C++17 and as C++20; the
// C++20 build also checks the range concepts.
#include <textscan/textscan.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#if __cplusplus >= 202002L
#include <ranges>
#endif

#include <gtest/gtest.h>

#include "guarded_buffer.h"
#include "random_text.h"
#include "text_buffer.h"
#include "textscan_model.h"

// Every allocation of the program, counted, except under ThreadSanitizer,
// whose runtime defines the allocation functions itself. g++ 12 takes the
// free() in these replacements, once inlined into the standard library's
// sized deletes, for a mismatch with the operator new it cannot see is ours.
#if defined(__SANITIZE_THREAD__)
#define TEXTSCAN_TEST_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TEXTSCAN_TEST_THREAD_SANITIZER 1
#endif
#endif

namespace {
std::size_t allocations = 0;
#ifdef TEXTSCAN_TEST_THREAD_SANITIZER
constexpr bool kCountsAllocations = false;
#else
constexpr bool kCountsAllocations = true;
#endif
}  // namespace

#ifndef TEXTSCAN_TEST_THREAD_SANITIZER
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void *operator new(std::size_t size) {
  ++allocations;
  if (void *p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void *operator new[](std::size_t size) { return operator new(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using textscan_test::escaped;
using textscan_test::TextBuffer;

using Pieces = std::vector<std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

static_assert(std::is_same_v<decltype(*std::declval<textscan::token_range &>().begin()),
                             const std::string_view &>);
static_assert(std::is_same_v<std::iterator_traits<textscan::form_pair_range::iterator>::iterator_category,
                             std::input_iterator_tag>);
static_assert(noexcept(std::declval<textscan::form_pair_range &>().begin()));
static_assert(noexcept(++std::declval<textscan::form_pair_strict_range &>().begin()));

// Which texts each range takes: a mutable text or a null one; never storage
// that must not be written. (What a user then sees: tests/misuse.cmake.)
#define TEXTSCAN_TEST_TAKES(name, call)                                                   \
  template <class Text, class = void>                                                    \
  struct name : std::false_type {};                                                      \
  template <class Text>                                                                  \
  struct name<Text, std::void_t<decltype(call)>> : std::true_type {};
TEXTSCAN_TEST_TAKES(tokens_take, textscan::tokens(std::declval<Text>(), ','))
TEXTSCAN_TEST_TAKES(pieces_take, textscan::pieces(std::declval<Text>(), ','))
TEXTSCAN_TEST_TAKES(fields_take, textscan::fields(std::declval<Text>(), ','))
TEXTSCAN_TEST_TAKES(form_pairs_take, textscan::form_pairs(std::declval<Text>()))
TEXTSCAN_TEST_TAKES(form_pairs_strict_take, textscan::form_pairs_strict(std::declval<Text>()))
#undef TEXTSCAN_TEST_TAKES
template <class Text>
constexpr bool every_range_takes = tokens_take<Text>::value && pieces_take<Text>::value &&
                                   fields_take<Text>::value && form_pairs_take<Text>::value &&
                                   form_pairs_strict_take<Text>::value;
template <class Text>
constexpr bool no_range_takes = !tokens_take<Text>::value && !pieces_take<Text>::value &&
                                !fields_take<Text>::value && !form_pairs_take<Text>::value &&
                                !form_pairs_strict_take<Text>::value;

static_assert(every_range_takes<char *>);
static_assert(every_range_takes<char (&)[4]>);
static_assert(every_range_takes<std::nullptr_t>);
static_assert(no_range_takes<const char *>);
static_assert(no_range_takes<const char (&)[4]>);  // a string literal, a const array
static_assert(no_range_takes<const char *const &>);

// begin() only on a range that outlives the iterator it gives.
template <class Range, class = void>
struct has_begin : std::false_type {};
template <class Range>
struct has_begin<Range, std::void_t<decltype(std::declval<Range>().begin())>> : std::true_type {};
static_assert(has_begin<textscan::token_range &>::value && !has_begin<textscan::token_range>::value);
static_assert(has_begin<textscan::piece_range &>::value && !has_begin<textscan::piece_range>::value);
static_assert(has_begin<textscan::field_range &>::value && !has_begin<textscan::field_range>::value);
static_assert(has_begin<textscan::form_pair_range &>::value &&
              !has_begin<textscan::form_pair_range>::value);
static_assert(has_begin<textscan::form_pair_strict_range &>::value &&
              !has_begin<textscan::form_pair_strict_range>::value);

#if __cplusplus >= 202002L
static_assert(std::ranges::input_range<textscan::token_range>);
static_assert(std::ranges::input_range<textscan::piece_range>);
static_assert(std::ranges::input_range<textscan::field_range>);
static_assert(std::ranges::input_range<textscan::form_pair_range>);
static_assert(std::ranges::input_range<textscan::form_pair_strict_range>);
static_assert(std::input_iterator<textscan::form_pair_range::iterator>);
static_assert(std::is_same_v<std::ranges::range_value_t<textscan::form_pair_range>,
                             textscan::form_pair>);
// Walking cuts the text, so a second pass cannot see the same pieces.
static_assert(!std::ranges::forward_range<textscan::piece_range>);
#endif

// Each piece lies in the text and ends at a NUL.
void ExpectInText(std::string_view piece, TextBuffer &buf, std::size_t size) {
  EXPECT_GE(piece.data(), buf.data());
  EXPECT_LE(piece.data() + piece.size(), buf.data() + size);
  EXPECT_EQ(piece.data()[piece.size()], '\0') << "\"" << escaped(piece) << "\" is not terminated";
}

template <class Range>
Pieces Collect(Range &&range, TextBuffer &buf, std::size_t size) {
  Pieces out;
  for (std::string_view piece : range) {
    ExpectInText(piece, buf, size);
    out.emplace_back(piece);
  }
  return out;
}

template <class Range>
Pairs CollectPairs(Range &&range, TextBuffer &buf, std::size_t size) {
  Pairs out;
  for (auto [name, value] : range) {
    ExpectInText(name, buf, size);
    ExpectInText(value, buf, size);
    out.emplace_back(name, value);
  }
  return out;
}

struct SplitCase {
  std::string_view text;
  char delim;
  Pieces tokens;  // textscan::tokens
  Pieces pieces;  // textscan::pieces
  Pieces fields;  // textscan::fields
};

const SplitCase kSplitCases[] = {
    {"", ',', {}, {""}, {""}},
    {"   ", ',', {}, {"   "}, {"   "}},
    {",a,", ',', {"", "a"}, {"", "a", ""}, {"", "a", ""}},
    {"a,,b", ',', {"a", "", "b"}, {"a", "", "b"}, {"a", "", "b"}},
    {",,", ',', {"", ""}, {"", "", ""}, {"", "", ""}},
    {" a , b", ',', {"a ", "b"}, {" a ", " b"}, {" a ", " b"}},
    {"  ls   -l ", ' ', {"ls", "-l"}, {"", "", "ls", "", "", "-l", ""},
     {"", "", "ls", "", "", "-l", ""}},
    {"x,\"a,b\",c", ',', {"x", "\"a", "b\"", "c"}, {"x", "\"a", "b\"", "c"}, {"x", "\"a,b\"", "c"}},
    // An unclosed quote: from there on the fields do not cut.
    {"a,\"b,c,d", ',', {"a", "\"b", "c", "d"}, {"a", "\"b", "c", "d"}, {"a", "\"b,c,d"}},
    {"\"\"\"\",d", ',', {"\"\"\"\"", "d"}, {"\"\"\"\"", "d"}, {"\"\"\"\"", "d"}},
    {" a,b", '\0', {"a,b"}, {" a,b"}, {" a,b"}},
    {"\xC3\xBC\xFF\x80", '\xFF', {"\xC3\xBC", "\x80"}, {"\xC3\xBC", "\x80"}, {"\xC3\xBC", "\x80"}},
};

TEST(Ranges, CutAsTheirRoutines) {
  for (const SplitCase &c : kSplitCases) {
    SCOPED_TRACE("text \"" + escaped(c.text) + "\", delimiter " + escaped({&c.delim, 1}));
    {
      TextBuffer buf(c.text);
      EXPECT_EQ(Collect(textscan::tokens(buf.data(), c.delim), buf, c.text.size()), c.tokens);
      EXPECT_TRUE(buf.fill_intact());
    }
    {
      TextBuffer buf(c.text);
      EXPECT_EQ(Collect(textscan::pieces(buf.data(), c.delim), buf, c.text.size()), c.pieces);
      EXPECT_TRUE(buf.fill_intact());
    }
    {
      TextBuffer buf(c.text);
      EXPECT_EQ(Collect(textscan::fields(buf.data(), c.delim), buf, c.text.size()), c.fields);
      EXPECT_TRUE(buf.fill_intact());
    }
  }
}

struct PairCase {
  std::string_view text;
  Pairs pairs;   // textscan::form_pairs
  Pairs strict = {};  // textscan::form_pairs_strict, where it differs
};

const PairCase kPairCases[] = {
    {"", {}},
    {"&", {}},
    {"&&&", {}},
    {"a&&b", {{"a", ""}, {"b", ""}}},
    {"&a=1&", {{"a", "1"}}},
    {"=x", {{"", "x"}}},
    {"=", {{"", ""}}},
    {"a=b=c", {{"a", "b=c"}}},
    {"name=J%C3%BCrgen+M&lang=de", {{"name", "J\xC3\xBCrgen M"}, {"lang", "de"}}},
    // "%00" decodes to a NUL inside the value, and the value goes on.
    {"k=a%00b&z=%00", {{"k", std::string("a\0b", 3)}, {"z", std::string(1, '\0')}}},
    // Cut first, decode after.
    {"%3D=%26&%26", {{"=", "&"}, {"&", ""}}},
    // An escape cut short by '=' or '&' stays as it is.
    {"a%4=x%&y%", {{"a%4", "x%"}, {"y%", ""}}},
    {"+=%2B+", {{" ", "+ "}}},
    {"a+%+", {{"a %+", ""}}, {{"a % ", ""}}},
    {"%%41=%zz", {{"T1", "S"}}, {{"%A", "%zz"}}},  // hex_pair_value("%4") is 'T', ("zz") 'S'
    // Malformed escapes: the strict decoding keeps each '%' that two
    // hexadecimal digits do not follow, with what follows it.
    {"a=%+1&b=%g0&c=%0g%", {{"a", "\xB1"}, {"b", std::string(1, '\0')}, {"c", "\x10%"}},
     {{"a", "% 1"}, {"b", "%g0"}, {"c", "%0g%"}}},
    {"q=100%+sure&p=%41%zz", {{"q", "100\xCC" "ure"}, {"p", "AS"}},
     {{"q", "100% sure"}, {"p", "A%zz"}}},
    {"%e2%82%ac=%E2%82%AC", {{"\xE2\x82\xAC", "\xE2\x82\xAC"}}},
    {"k=%00%0", {{"k", std::string("\0%0", 3)}}},
};

TEST(FormPairs, CutsAndDecodes) {
  for (const PairCase &c : kPairCases) {
    SCOPED_TRACE("text \"" + escaped(c.text) + "\"");
    {
      TextBuffer buf(c.text);
      EXPECT_EQ(CollectPairs(textscan::form_pairs(buf.data()), buf, c.text.size()), c.pairs);
      EXPECT_TRUE(buf.fill_intact());
    }
    {
      TextBuffer buf(c.text);
      EXPECT_EQ(CollectPairs(textscan::form_pairs_strict(buf.data()), buf, c.text.size()),
                c.strict.empty() ? c.pairs : c.strict);
      EXPECT_TRUE(buf.fill_intact());
    }
  }
}

TEST(Ranges, NullTextIsEmpty) {
  auto tokens = textscan::tokens(nullptr, ',');
  EXPECT_TRUE(tokens.begin() == tokens.end());
  auto pieces = textscan::pieces(nullptr, ',');
  EXPECT_TRUE(pieces.begin() == pieces.end());
  auto fields = textscan::fields(nullptr, ',');
  EXPECT_TRUE(fields.begin() == fields.end());
  auto pairs = textscan::form_pairs(nullptr);
  EXPECT_TRUE(pairs.begin() == pairs.end());
  auto strict = textscan::form_pairs_strict(nullptr);
  EXPECT_TRUE(strict.begin() == strict.end());
}

// What the loops in the header's documentation do, written with the
// reference model and std::string.
Pieces ModelTokens(std::string text, char delim) {
  Pieces out;
  char *cursor = text.data();
  while (char *token = textscan_model::next_token(&cursor, delim)) out.emplace_back(token);
  return out;
}

Pieces ModelSplit(std::string text, char delim, bool unquoted) {
  Pieces out;
  for (char *rest = text.data(); rest != nullptr;) {
    char *piece = rest;
    rest = unquoted ? textscan_model::split_at_unquoted(piece, delim)
                    : textscan_model::split_at(piece, delim);
    out.emplace_back(piece);
  }
  return out;
}

// A '%' too near the end keeps what follows it, a '+' too.
std::string Decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%') {
      if (i + 2 >= text.size()) return out.append(text.substr(i));
      out += textscan_model::hex_pair_value(&text[i + 1]);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

Pairs ModelPairs(std::string_view text) {
  Pairs out;
  while (true) {
    const std::size_t amp = text.find('&');
    const std::string_view piece = text.substr(0, amp);
    if (!piece.empty()) {
      const std::size_t eq = piece.find('=');
      out.emplace_back(Decoded(piece.substr(0, eq)),
                       eq == piece.npos ? "" : Decoded(piece.substr(eq + 1)));
    }
    if (amp == text.npos) return out;
    text.remove_prefix(amp + 1);
  }
}

TEST(Ranges, AgreeWithTheirLoopsOnRandomTexts) {
  textscan_test::RandomText random(20261222);
  for (int round = 0; round < 3000; ++round) {
    const char delim = round % 3 == 0 ? '&' : random.delim();
    const std::string text = random.text(random.size(), delim);
    SCOPED_TRACE("text \"" + escaped(text) + "\", delimiter " + escaped({&delim, 1}));
    {
      TextBuffer buf(text);
      ASSERT_EQ(Collect(textscan::tokens(buf.data(), delim), buf, text.size()),
                ModelTokens(text, delim));
    }
    {
      TextBuffer buf(text);
      ASSERT_EQ(Collect(textscan::pieces(buf.data(), delim), buf, text.size()),
                ModelSplit(text, delim, false));
    }
    {
      TextBuffer buf(text);
      ASSERT_EQ(Collect(textscan::fields(buf.data(), delim), buf, text.size()),
                ModelSplit(text, delim, true));
    }
    {
      TextBuffer buf(text);
      ASSERT_EQ(CollectPairs(textscan::form_pairs(buf.data()), buf, text.size()),
                ModelPairs(text));
      ASSERT_TRUE(buf.fill_intact());
    }
  }
}

// The lockstep walks below: a range on one buffer, the loop of single calls
// of the model on another, the same text at the same alignment. After each
// piece both have handed out the same pieces at the same places and both
// buffers are the same, byte for byte: so a walk that stops there leaves
// the text as the loop of single calls does, cut up to the last piece and
// as it was behind it.
enum class Walk { kTokens, kPieces, kFields, kPairs, kStrictPairs };

// A view as its place in the buffer.
using Place = std::pair<std::ptrdiff_t, std::size_t>;
using Places = std::vector<Place>;

// The loop of single calls, one piece (or pair) per step().
class ModelWalk {
 public:
  ModelWalk(Walk walk, TextBuffer &buf, char delim)
      : walk_(walk), buf_(buf), rest_(buf.data()), delim_(delim) {}

  bool step(Places &out) {
    out.clear();
    if (walk_ == Walk::kTokens) {
      char *token = textscan_model::next_token(&rest_, delim_);
      if (token == nullptr) return false;
      out.push_back(place(token, std::strlen(token)));
      return true;
    }
    if (walk_ == Walk::kPieces || walk_ == Walk::kFields) {
      if (rest_ == nullptr) return false;
      char *piece = rest_;
      rest_ = walk_ == Walk::kPieces ? textscan_model::split_at(piece, delim_)
                                     : textscan_model::split_at_unquoted(piece, delim_);
      out.push_back(place(piece, std::strlen(piece)));
      return true;
    }
    auto decode = walk_ == Walk::kPairs ? textscan_model::form_decode_end
                                        : textscan_model::form_decode_strict;
    while (rest_ != nullptr) {
      char *name = rest_;
      rest_ = textscan_model::split_at(name, '&');
      if (*name == '\0') continue;
      const std::size_t length = std::strlen(name);
      char *value = textscan_model::split_at(name, '=');
      out.push_back(place(name, static_cast<std::size_t>(decode(name) - name)));
      out.push_back(value != nullptr ? place(value, static_cast<std::size_t>(decode(value) - value))
                                     : place(name + length, 0));
      return true;
    }
    return false;
  }

 private:
  Place place(const char *p, std::size_t size) const { return {buf_.offset(p), size}; }

  Walk walk_;
  TextBuffer &buf_;
  char *rest_;
  char delim_;
};

Places PlacesOf(std::string_view piece, TextBuffer &buf) {
  return {{buf.offset(piece.data()), piece.size()}};
}
Places PlacesOf(const textscan::form_pair &pair, TextBuffer &buf) {
  return {{buf.offset(pair.name.data()), pair.name.size()},
          {buf.offset(pair.value.data()), pair.value.size()}};
}

// Walks `range` beside the model, each piece through one of three ways of
// stepping: one iterator; a new begin() for each piece, which goes on from
// where the walk stands; or two copies of one iterator in turn, each
// stepping on from where the other left the walk.
template <class Range>
void WalkInLockstep(Range &&range, TextBuffer &buf, ModelWalk model, TextBuffer &model_buf,
                    int way) {
  std::size_t step = 0;
  Places expected;
  auto agree = [&](const auto &value) {
    SCOPED_TRACE("piece " + std::to_string(step));
    const bool more = model.step(expected);
    EXPECT_TRUE(more) << "the range hands out more pieces than the loop";
    EXPECT_EQ(PlacesOf(value, buf), expected);
    for (const Place &place : PlacesOf(value, buf)) {
      EXPECT_EQ(buf.data()[place.first + static_cast<std::ptrdiff_t>(place.second)], '\0');
    }
    EXPECT_EQ(buf.text(), model_buf.text()) << "\"" << escaped(buf.text()) << "\"\nthe loop's\n\""
                                            << escaped(model_buf.text()) << "\"";
    ++step;
    return more && !::testing::Test::HasFailure();
  };
  if (way == 0) {
    for (const auto &value : range) {
      if (!agree(value)) return;
    }
  } else if (way == 1) {
    for (auto it = range.begin(); it != range.end(); it = range.begin()) {
      if (!agree(*it)) return;
      ++it;
    }
  } else {
    auto one = range.begin();
    auto other = one;
    for (auto *it = &one; *it != range.end();) {
      if (!agree(**it)) return;
      auto *next = it == &one ? &other : &one;
      ++*next;  // from where `it` left the walk
      it = next;
    }
  }
  EXPECT_FALSE(model.step(expected)) << "the range ends " << step << " pieces early";
  EXPECT_TRUE(buf.fill_intact());
}

void ExpectLockstep(Walk walk, const std::string &text, char delim, std::size_t align, int way,
                    std::size_t modulus = 64) {
  TextBuffer buf(text, '\xA5', align, modulus);
  TextBuffer model_buf(text, '\xA5', align, modulus);
  ModelWalk model(walk, model_buf, delim);
  switch (walk) {
    case Walk::kTokens:
      return WalkInLockstep(textscan::tokens(buf.data(), delim), buf, model, model_buf, way);
    case Walk::kPieces:
      return WalkInLockstep(textscan::pieces(buf.data(), delim), buf, model, model_buf, way);
    case Walk::kFields:
      return WalkInLockstep(textscan::fields(buf.data(), delim), buf, model, model_buf, way);
    case Walk::kPairs:
      return WalkInLockstep(textscan::form_pairs(buf.data()), buf, model, model_buf, way);
    case Walk::kStrictPairs:
      return WalkInLockstep(textscan::form_pairs_strict(buf.data()), buf, model, model_buf, way);
  }
}

// Texts of many short pieces, far more than a range cuts ahead in one call:
// pieces of 0 to 11 bytes of delimiters, spaces (in runs of up to 20, so
// that a token's cut may lie far in front of the next token), quotes,
// escapes and '=', and texts that end in spaces or a delimiter.
std::string ManyPieces(textscan_test::RandomText &random, std::mt19937 &rng, char delim) {
  static const char kBytes[] = "ab\"%+=&,1F";
  std::uniform_int_distribution<int> pieces(0, 80), length(0, 11), byte(0, sizeof kBytes - 2),
      spaces(0, 20), kind(0, 7);
  std::string s;
  for (int n = pieces(rng); n > 0; --n) {
    const int k = kind(rng);
    if (k == 0) s.append(static_cast<std::size_t>(spaces(rng)), ' ');
    for (int i = length(rng); i > 0; --i) s += kind(rng) == 0 ? ' ' : kBytes[byte(rng)];
    if (k != 1) s += delim;
  }
  if (kind(rng) == 0) s += random.text(random.size(), delim);
  if (kind(rng) == 0) s.append(static_cast<std::size_t>(spaces(rng)), ' ');
  return s;
}

TEST(Ranges, WalkInLockstepWithTheLoopOfSingleCalls) {
  textscan_test::RandomText random(20261224);
  std::mt19937 rng(20261224);
  const Walk kWalks[] = {Walk::kTokens, Walk::kPieces, Walk::kFields, Walk::kPairs,
                         Walk::kStrictPairs};
  for (int round = 0; round < 1500; ++round) {
    const char delim = round % 4 == 0 ? ' ' : round % 4 == 1 ? ',' : random.delim();
    const std::string text = round % 2 == 0 ? ManyPieces(random, rng, delim == '\0' ? ',' : delim)
                                            : random.text(random.size(), delim);
    const std::size_t align = static_cast<std::size_t>(round) % 64;
    for (Walk walk : kWalks) {
      const char walk_delim = walk == Walk::kPairs || walk == Walk::kStrictPairs ? '&' : delim;
      const int way = (round + static_cast<int>(walk)) % 3;
      SCOPED_TRACE("walk " + std::to_string(static_cast<int>(walk)) + ", way " +
                   std::to_string(way) + ", text \"" + escaped(text) + "\", delimiter " +
                   escaped({&walk_delim, 1}) + ", alignment " + std::to_string(align));
      ExpectLockstep(walk, text, walk_delim, align, way);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Where the look-ahead and the loop part: the text at the start (where a
// token's end cannot be found from the 8 characters in front of the next
// one), spaces in runs of 7, 8 and 9 in front of a token, a last token cut
// with spaces behind it, exactly as many pieces as one call cuts ahead and
// one more, quotes open across that edge.
TEST(Ranges, WalkInLockstepAtTheEdgesOfTheLookAhead) {
  std::vector<std::string> texts = {
      "", " ", ",", "a", "a,", ",a", " a", "a ", "a, ", "a,  ", "a,       ", "a,        b",
      "a,         b", "       x,y", "        x,y", "         x,y", "x,       y", "x,        y",
      "x,         y,", " , , , ", "a b  c   d    e     f      g       h        i         j",
  };
  for (int pieces = 14; pieces <= 34; ++pieces) {
    std::string s;
    for (int i = 0; i < pieces; ++i) {
      if (i != 0) s += ',';
      s.append(static_cast<std::size_t>(i % 3), 'x');
    }
    texts.push_back(s);
    texts.push_back(s + ",");
    texts.push_back(s + ",   ");
    texts.push_back(s.substr(0, s.size() / 2) + "\"" + s.substr(s.size() / 2) + ",\",q");
  }
  for (const std::string &text : texts) {
    for (char delim : {',', ' '}) {
      for (Walk walk : {Walk::kTokens, Walk::kPieces, Walk::kFields}) {
        for (int way = 0; way < 3; ++way) {
          SCOPED_TRACE("walk " + std::to_string(static_cast<int>(walk)) + ", way " +
                       std::to_string(way) + ", text \"" + text + "\", delimiter '" + delim + "'");
          ExpectLockstep(walk, text, delim, 0, way);
          ExpectLockstep(walk, text, delim, 60, way);
        }
      }
    }
    // At the start of a heap block of its own, where AddressSanitizer
    // catches a read in front of the text.
    for (char delim : {',', ' '}) {
      std::vector<char> block(text.begin(), text.end());
      block.push_back('\0');
      std::size_t n = 0;
      for (std::string_view token : textscan::tokens(block.data(), delim)) n += token.size();
      EXPECT_LE(n, text.size());
    }
    std::string query = text;
    std::replace(query.begin(), query.end(), ',', '&');
    for (int way = 0; way < 3; ++way) {
      ExpectLockstep(Walk::kPairs, query, '&', 0, way);
      ExpectLockstep(Walk::kStrictPairs, query, '&', 0, way);
    }
  }
}

// Where the walk meets the edges of the aligned 64-byte blocks it scans:
// pieces that run across one or several edges, a delimiter as a block's
// first or last character, a text that ends at a block's last byte or at
// the first of the next, a quoted section open across edges (closed, or
// never), and runs of spaces in front of a token across an edge; for the
// form pairs, a pair's '=' a block or more in front of its '&', pairs
// without '=' across edges, a '&' or '=' as a block's first or last
// character, runs of empty pairs. Each at every start in a block.
TEST(Ranges, WalkInLockstepAcrossTheEdgesOfBlocks) {
  std::vector<std::string> texts;
  for (std::size_t n : {62u, 63u, 64u, 65u, 127u, 128u, 129u}) texts.push_back(std::string(n, 'x'));
  texts.push_back(std::string(70, 'a') + "," + std::string(130, 'b') + ",c");
  texts.push_back(std::string(63, 'a') + ",b," + std::string(62, 'c') + ",");
  texts.push_back("a,\"" + std::string(80, ',') + "\",b," + std::string(60, 'c') + ",d");
  texts.push_back("a,\"" + std::string(150, ',') + "\"\",\"" + std::string(40, ',') + "\",e");
  texts.push_back("a,b,\"" + std::string(140, ','));  // never closed
  texts.push_back("x," + std::string(100, ' ') + "y," + std::string(64, ' ') + "z" +
                  std::string(70, ' '));
  texts.push_back(std::string(66, ' ') + "q" + std::string(64, ' ') + "r");
  std::string dense;
  for (int i = 0; i < 90; ++i) dense += i % 5 == 0 ? "\"," : i % 7 == 0 ? " , " : "a,";
  texts.push_back(dense);
  texts.push_back(std::string(70, 'n') + "=" + std::string(70, 'v') + "&b=c");
  texts.push_back("a=" + std::string(130, 'v') + "&" + std::string(63, 'f') + "&x=1=2");
  texts.push_back(std::string(63, 'a') + "&=" + std::string(61, 'b') + "=&&" +
                  std::string(62, 'c') + "=");
  texts.push_back("q" + std::string(140, '&') + "=z&");
  texts.push_back("k=%41%4" + std::string(60, '+') + "&%zz=%3D&" + std::string(64, '=') + "&y");
  std::string pairs;
  for (int i = 0; i < 90; ++i) pairs += i % 3 == 0 ? "a&" : i % 3 == 1 ? "b=c&" : "=&";
  texts.push_back(pairs);
  for (const std::string &text : texts) {
    for (std::size_t align = 0; align < 64; ++align) {
      for (char delim : {',', ' ', '&'}) {
        for (Walk walk : {Walk::kTokens, Walk::kPieces, Walk::kFields, Walk::kPairs,
                          Walk::kStrictPairs}) {
          // The pairs are cut at '&' alone.
          const bool pairs_walk = walk == Walk::kPairs || walk == Walk::kStrictPairs;
          if (pairs_walk != (delim == '&')) continue;
          const int way = static_cast<int>((align + static_cast<std::size_t>(walk)) % 3);
          SCOPED_TRACE("walk " + std::to_string(static_cast<int>(walk)) + ", way " +
                       std::to_string(way) + ", text \"" + text + "\", delimiter '" + delim +
                       "', alignment " + std::to_string(align));
          ExpectLockstep(walk, text, delim, align, way);
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

// Where the 64 bytes that a walk looks at run on from one page into the
// next, which the text reaches: a text that starts 1 to 200 bytes in front
// of a page's end, so that the window that straddles the edge starts at
// every place of the page's last block; pieces that end on either side of
// the edge and across it, a delimiter as the page's last byte or the next
// page's first, the NUL in the first bytes of the next page, and a quoted
// section open across the edge (closed behind it, or never).
TEST(Ranges, WalkInLockstepAcrossTheEdgeOfAPage) {
  std::vector<std::string> texts;
  std::string dense;
  for (int i = 0; i < 150; ++i) dense += i % 11 == 0 ? "\"," : i % 4 == 0 ? "ab," : "a,";
  texts.push_back(dense);
  texts.push_back(std::string(300, 'x'));
  texts.push_back(std::string(300, ','));
  std::string sections;
  for (int i = 0; i < 12; ++i) sections += "a,\"" + std::string(static_cast<std::size_t>(5 * i), ',') + "\",";
  texts.push_back(sections);
  texts.push_back("a,\"" + std::string(250, ','));  // never closed
  for (std::size_t before = 1; before <= 200; ++before) {
    const std::size_t align = 4096 - before;
    for (std::size_t t = 0; t < 2 * texts.size(); ++t) {
      // Each text as it is, and ended 0 to 3 bytes behind the edge.
      const std::string &whole = texts[t / 2];
      const std::string text = t % 2 == 0 ? whole : whole.substr(0, before + before % 4);
      for (Walk walk : {Walk::kTokens, Walk::kPieces, Walk::kFields}) {
        const int way = static_cast<int>((before + t + static_cast<std::size_t>(walk)) % 3);
        SCOPED_TRACE("walk " + std::to_string(static_cast<int>(walk)) + ", way " +
                     std::to_string(way) + ", text \"" + text + "\", " + std::to_string(before) +
                     " bytes in front of the page's end");
        ExpectLockstep(walk, text, ',', align, way, 4096);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// A walk left by `break` at any piece, the range gone: the text is cut up
// to that piece and as it was behind it, as the loop of single calls leaves it
// when it stops there.
TEST(Ranges, AWalkStoppedAtAnyPieceLeavesTheRestAsItWas) {
  const std::string text = "a, \"b,c\",," + std::string(70, 'd') + ",  e,\"" +
                           std::string(60, ',') + "\",f, g";
  for (Walk walk : {Walk::kTokens, Walk::kPieces, Walk::kFields}) {
    for (std::size_t stop = 0; stop < 12; ++stop) {
      SCOPED_TRACE("walk " + std::to_string(static_cast<int>(walk)) + ", stopped after " +
                   std::to_string(stop) + " pieces");
      TextBuffer buf(text, '\xA5', 61);
      TextBuffer model_buf(text, '\xA5', 61);
      ModelWalk model(walk, model_buf, ',');
      Places expected;
      std::size_t taken = 0;
      auto take = [&](auto &&range) {
        // The piece the loop breaks on has been handed out too.
        for (std::string_view piece : range) {
          ASSERT_TRUE(model.step(expected));
          EXPECT_EQ(PlacesOf(piece, buf), expected);
          if (taken++ == stop) break;
        }
      };
      if (walk == Walk::kTokens) take(textscan::tokens(buf.data(), ','));
      if (walk == Walk::kPieces) take(textscan::pieces(buf.data(), ','));
      if (walk == Walk::kFields) take(textscan::fields(buf.data(), ','));
      EXPECT_EQ(escaped(buf.text()), escaped(model_buf.text()));
      EXPECT_TRUE(buf.fill_intact());
    }
  }
}

// The token walk scans the window behind the one it stands in as it steps
// into that one: a walk left by `break` at any token, of texts of one to
// three windows at every start in a block, leaves the windows behind as
// they were, the tokens cut there included, whether the token it stopped
// at ends in front of a window's edge, at it, or across it.
TEST(Ranges, ATokenWalkStoppedAnywhereLeavesTheWindowsBehindAsTheyWere) {
  std::vector<std::string> texts;
  std::string shorts;
  for (int i = 0; shorts.size() < 150; ++i) {
    shorts.append(static_cast<std::size_t>(i % 3), ' ');
    shorts.append(static_cast<std::size_t>(1 + i % 5), 'a');
    shorts += ',';
  }
  texts.push_back(shorts);
  texts.push_back(shorts.substr(0, 64));
  texts.push_back(shorts.substr(0, 65));
  texts.push_back(shorts.substr(0, 128) + "   ");
  texts.push_back(std::string(63, 'x') + ", y," + std::string(62, ' ') + "z, w");
  for (const std::string &text : texts) {
    for (char delim : {',', ' '}) {
      const std::size_t count = ModelTokens(text, delim).size();
      for (std::size_t align = 0; align < 64; ++align) {
        for (std::size_t stop = 0; stop < count; ++stop) {
          SCOPED_TRACE("text \"" + text + "\", delimiter '" + delim + "', alignment " +
                       std::to_string(align) + ", stopped after " + std::to_string(stop) +
                       " tokens");
          TextBuffer buf(text, '\xA5', align);
          TextBuffer model_buf(text, '\xA5', align);
          ModelWalk model(Walk::kTokens, model_buf, delim);
          Places expected;
          std::size_t taken = 0;
          for (std::string_view token : textscan::tokens(buf.data(), delim)) {
            ASSERT_TRUE(model.step(expected));
            EXPECT_EQ(PlacesOf(token, buf), expected);
            if (taken++ == stop) break;
          }
          EXPECT_EQ(escaped(buf.text()), escaped(model_buf.text()));
          EXPECT_TRUE(buf.fill_intact());
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

// Texts whose NUL is the last byte before an inaccessible page, and texts
// that start at the first byte behind one: a block scan that read past the
// block that holds its text faults.
TEST(Ranges, StayInThePagesOfTheText) {
  textscan_test::RandomText random(20261225);
  std::mt19937 rng(20261225);
  for (std::size_t length = 0; length <= 200; ++length) {
    const char delim = length % 3 == 0 ? ' ' : ',';
    const std::string text = length % 2 == 0 ? random.text(length, delim)
                                             : ManyPieces(random, rng, delim).substr(0, length);
    SCOPED_TRACE("text \"" + escaped(text) + "\", delimiter '" + delim + "'");
    for (textscan_test::Guard guard : {textscan_test::Guard::kBehind, textscan_test::Guard::kInFront}) {
      const std::string bytes = text + '\0';
      {
        textscan_test::GuardedBuffer buf(bytes, guard);
        Pieces got;
        for (std::string_view token : textscan::tokens(buf.data(), delim)) got.emplace_back(token);
        EXPECT_EQ(got, ModelTokens(text, delim));
      }
      {
        textscan_test::GuardedBuffer buf(bytes, guard);
        Pieces got;
        for (std::string_view piece : textscan::pieces(buf.data(), delim)) got.emplace_back(piece);
        EXPECT_EQ(got, ModelSplit(text, delim, false));
      }
      {
        textscan_test::GuardedBuffer buf(bytes, guard);
        Pieces got;
        for (std::string_view field : textscan::fields(buf.data(), delim)) got.emplace_back(field);
        EXPECT_EQ(got, ModelSplit(text, delim, true));
      }
      {
        // The same text with its delimiters as '&' and its spaces as '='.
        std::string query = text;
        std::replace(query.begin(), query.end(), delim, '&');
        std::replace(query.begin(), query.end(), ' ', '=');
        textscan_test::GuardedBuffer buf(query + '\0', guard);
        Pairs got;
        for (auto [name, value] : textscan::form_pairs(buf.data())) got.emplace_back(name, value);
        EXPECT_EQ(got, ModelPairs(query));
      }
    }
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(Ranges, IteratorsWalkOnce) {
  char buf[] = "a,b,c";
  auto pieces = textscan::pieces(buf, ',');
  auto it = pieces.begin();
  EXPECT_EQ(*it, "a");
  EXPECT_EQ(it->size(), 1u);
  EXPECT_EQ(*it++, "a");  // the piece before the step
  EXPECT_EQ(*it, "b");
  // begin() again goes on from where the walk stands.
  EXPECT_TRUE(pieces.begin() == it);
  EXPECT_EQ(*pieces.begin(), "b");
  ++it;
  EXPECT_EQ(*it, "c");
  EXPECT_FALSE(it == pieces.end());
  ++it;
  EXPECT_TRUE(it == pieces.end());
  EXPECT_TRUE(pieces.begin() == pieces.end());
  EXPECT_EQ(std::strcmp(buf, "a"), 0);  // the text stays cut
}

// A copy made in the middle of a walk holds what the walk has looked at
// ahead, and goes on from the same place when it is walked instead.
TEST(Ranges, ACopyGoesOnFromWhereTheWalkStands) {
  const std::string text = "a, b,,c d,e ,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w";
  for (int taken = 0; taken < 24; ++taken) {
    SCOPED_TRACE("after " + std::to_string(taken) + " pieces");
    TextBuffer buf(text);
    TextBuffer model_buf(text);
    ModelWalk model(Walk::kTokens, model_buf, ',');
    auto range = textscan::tokens(buf.data(), ',');
    auto it = range.begin();
    Places skipped;
    for (int i = 0; i < taken && it != range.end(); ++i, ++it) model.step(skipped);
    auto copy = range;
    WalkInLockstep(copy, buf, model, model_buf, taken % 3);
  }
}

TEST(Ranges, PiecesOutliveTheRange) {
  char buf[] = "k=v&x=y";
  std::string_view last_value;
  for (auto pair : textscan::form_pairs(buf)) last_value = pair.value;
  EXPECT_EQ(last_value, "y");
  EXPECT_EQ(last_value.data(), buf + 6);
}

// clang before 15 cannot compile libstdc++ 12's views, over any range.
#if __cplusplus >= 202002L && !(defined(__clang__) && __clang_major__ < 15)
TEST(Ranges, ComposeWithViews) {
  char buf[] = "a b  c d";
  std::vector<std::string_view> out;
  for (std::string_view token : textscan::tokens(buf, ' ') | std::views::take(3)) {
    out.push_back(token);
  }
  EXPECT_EQ(out, (std::vector<std::string_view>{"a", "b", "c"}));
}
#endif

// The walk over the query string, recorded into fixed storage so that the
// test itself does not allocate between the two counts.
TEST(Ranges, AllocateNothing) {
  if (!kCountsAllocations) GTEST_SKIP() << "ThreadSanitizer's runtime owns operator new";
  char query[] = "name=J%C3%BCrgen+M&lang=de";
  char line[] = "  ls -l  /tmp";
  char list[] = "a,\"b,c\",d";
  char many[] = "a&b&c&d&e&f&g&h&i&j&k&l&m&n&o&p&q&r&s&t&u&v&w&x&y&z=%41";
  char many_words[] = "a b c d e f g h i j k l m n o p q r s t u v w x y z";
  std::array<textscan::form_pair, 4> pairs{};
  std::array<std::string_view, 8> words{};
  std::size_t n_pairs = 0;
  std::size_t n_words = 0;

  const std::size_t before = allocations;
  for (auto [name, value] : textscan::form_pairs(query)) {
    if (n_pairs < pairs.size()) pairs[n_pairs++] = {name, value};
  }
  for (std::string_view word : textscan::tokens(line, ' ')) {
    if (n_words < words.size()) words[n_words++] = word;
  }
  for (std::string_view field : textscan::fields(list, ',')) {
    if (n_words < words.size()) words[n_words++] = field;
  }
  for (std::string_view piece : textscan::pieces(list + 8, ',')) {
    if (n_words < words.size()) words[n_words++] = piece;
  }
  // More pieces than one look ahead takes.
  std::size_t n_long = 0;
  for (auto pair : textscan::form_pairs_strict(many)) n_long += pair.name.size();
  for (std::string_view token : textscan::tokens(many_words, ' ')) n_long += token.size();
  const std::size_t after = allocations;

  EXPECT_EQ(after, before);
  ASSERT_EQ(n_pairs, 2u);
  EXPECT_EQ(pairs[0].name, "name");
  EXPECT_EQ(pairs[0].value, "J\xC3\xBCrgen M");
  EXPECT_EQ(pairs[1].name, "lang");
  EXPECT_EQ(pairs[1].value, "de");
  ASSERT_EQ(n_words, 7u);
  EXPECT_EQ(words[0], "ls");
  EXPECT_EQ(words[2], "/tmp");
  EXPECT_EQ(words[4], "\"b,c\"");
  EXPECT_EQ(words[6], "d");
  EXPECT_EQ(n_long, 52u);

  // The counter counts: a std::string of this size is on the heap.
  const std::size_t counted = allocations;
  std::string heap(1000, 'x');
  EXPECT_GT(allocations, counted);
}

}  // namespace
