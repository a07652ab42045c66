// Each variant of the library's internal scans and of its form decoders
// (each of the table of variants, byte loops included, and the one the
// library picks) against the reference model, the byte loops as much as
// the vector scans, at every start offset in a 64-byte block and every
// length up to a few blocks, with needles planted in front of the text and
// behind its NUL, and with the NUL as the last byte before an inaccessible
// page. The model
// gives each scan's answer: find_either() is first_of(), count_to_end()
// count_char(), cut_unquoted() split_at_unquoted(), and the decoders are
// form_decode_end() and form_decode_strict(). Each test runs once per
// variant, which its name ends in (FastPath/Scan.CountsLongRunsOfMatches/avx2);
// a variant that this processor cannot run is skipped.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "guarded_buffer.h"
#include "processor.h"
#include "scan.h"
#include "sweep.h"
#include "textscan_model.h"
#include "variants.h"

namespace {

using textscan_test::escaped;
using textscan_test::GuardedBuffer;
using textscan_test::kMaxSweepLength;

// Every variant of the table, and the dispatching names as the first.
std::vector<textscan_detail::Variant> variants() {
  std::vector<textscan_detail::Variant> v = {textscan_detail::kDispatched};
  v.insert(v.end(), std::begin(textscan_detail::kVariants), std::end(textscan_detail::kVariants));
  return v;
}

struct FindVariant {
  const char *name;
  const char *(*find)(const char *, char, char) noexcept;
  int (*count)(const char *, char) noexcept;
  char *(*cut)(char *, char) noexcept;
  bool (*runs)();  // whether this processor can run the variant
};

std::vector<FindVariant> find_variants() {
  std::vector<FindVariant> v;
  for (const textscan_detail::Variant &x : variants())
    v.push_back(
        {x.name, x.scans.find_either, x.scans.count_to_end, x.scans.cut_unquoted, x.usable});
  return v;
}

// The scans of one variant: FastPath/Scan.<test>/<variant>.
class Scan : public ::testing::TestWithParam<FindVariant> {
 protected:
  void SetUp() override {
    if (!GetParam().runs()) GTEST_SKIP() << "this processor cannot run " << GetParam().name;
  }
};

template <typename Variant>
std::string variant_name(const ::testing::TestParamInfo<Variant> &info) {
  return info.param.name;
}

std::ostream &operator<<(std::ostream &os, const FindVariant &v) { return os << v.name; }

// Where a quote-aware cut of `text` at `delim` falls: the delimiter that it
// overwrote, which is put back, or the terminating NUL where it made none.
const char *cut_place(char *(*cut)(char *, char), char *text, char delim) {
  char *rest = cut(text, delim);
  if (rest == nullptr) return text + std::strlen(text);
  rest[-1] = delim;
  return rest - 1;
}

// Random text of the needles 'a', 'b', '"' and other bytes, none of them
// NUL. The density of needles varies from text to text, so that some hold
// a quote at every other byte and some none at all.
std::string random_text(std::mt19937 &rng, std::size_t size) {
  std::string s(size, 'x');
  const unsigned density = 1 + rng() % 64;  // one needle in `density` bytes
  for (char &ch : s) {
    const unsigned r = static_cast<unsigned>(rng());
    if (r % density == 0) {
      ch = "ab\""[(r >> 8) % 3];
    } else {
      ch = static_cast<char>(1 + (r >> 10) % 255);
      if (ch == 'a' || ch == 'b' || ch == '"') ch = 'x';
    }
  }
  return s;
}

TEST_P(Scan, AgreesAtEveryOffsetAndLength) {
  const FindVariant &v = GetParam();
  std::mt19937 rng(5);
  // A 64-byte aligned region: the text starts at `offset` in it, behind
  // needles, and is followed by its NUL and more needles: delimiters and
  // quotes in turn, so that bytes behind a NUL that ends an unclosed
  // section would close it and cut.
  std::vector<char> region(64 + 64 + kMaxSweepLength + 1 + 128);
  char *base = region.data() + (64 - reinterpret_cast<std::uintptr_t>(region.data()) % 64);
  for (std::size_t offset = 0; offset < 64; ++offset) {
    for (std::size_t length = 0; length <= kMaxSweepLength; ++length) {
      const std::string text = random_text(rng, length);
      for (std::size_t i = 0; i < region.size(); ++i) region[i] = i % 2 != 0 ? '"' : 'a';
      char *p = base + offset;
      std::memcpy(p, text.c_str(), length + 1);
      const char *expected = textscan_model::first_of(p, 'a', 'b');
      ASSERT_EQ(v.find(p, 'a', 'b'), expected) << "offset " << offset << ", length " << length;
      ASSERT_EQ(v.find(p, '\0', '\0'), p + length) << "offset " << offset << ", length " << length;
      ASSERT_EQ(v.count(p, 'a'), textscan_model::count_char(p, 'a'))
          << "offset " << offset << ", length " << length;
      ASSERT_EQ(cut_place(v.cut, p, 'a'), cut_place(textscan_model::split_at_unquoted, p, 'a'))
          << "offset " << offset << ", length " << length;
    }
  }
}

TEST_P(Scan, StopsAtTheLastByteBeforeAnInaccessiblePage) {
  const FindVariant &v = GetParam();
  std::mt19937 rng(6);
  for (std::size_t length = 0; length <= kMaxSweepLength; ++length) {
    for (int round = 0; round < 4; ++round) {
      // No needle in the first round: every scan runs to the NUL.
      const std::string text = round == 0 ? std::string(length, 'x') : random_text(rng, length);
      GuardedBuffer buf(text + '\0');
      char *p = buf.data();
      ASSERT_EQ(v.find(p, 'a', 'b'), textscan_model::first_of(p, 'a', 'b')) << "length " << length;
      ASSERT_EQ(v.count(p, 'a'), textscan_model::count_char(p, 'a')) << "length " << length;
      ASSERT_EQ(cut_place(v.cut, p, 'a'), cut_place(textscan_model::split_at_unquoted, p, 'a'))
          << "length " << length;
    }
  }
}

// Quoted sections opening and closing at every position of the windows a
// scan looks at, the state carried from window to window, and sections
// that are never closed. Delimiters stand in every third byte from the
// opening quote on, inside the section and behind it, so that the first
// one that counts comes after the closing quote. Behind a lead of 384
// plain bytes the sections lie where the scan has passed its first blocks
// and goes on through the masks, block by block.
TEST_P(Scan, QuotedSectionsAtEveryPosition) {
  const FindVariant &v = GetParam();
  std::vector<char> region(64 + 64 + 384 + 256);
  char *base = region.data() + (64 - reinterpret_cast<std::uintptr_t>(region.data()) % 64);
  for (std::size_t lead : {0u, 384u}) {
    for (std::size_t offset : {0u, 13u, 63u}) {
      for (std::size_t length : {70u, 130u, 200u}) {
        for (std::size_t open = 0; open < length; ++open) {
          // close == length: the section is never closed.
          for (std::size_t close = open + 1; close <= length; ++close) {
            std::string text(lead + length, 'x');
            for (std::size_t i = lead + open + 1; i < lead + length; i += 3) text[i] = 'a';
            text[lead + open] = '"';
            if (close < length) text[lead + close] = '"';
            std::memset(region.data(), '"', region.size());
            char *p = base + offset;
            std::memcpy(p, text.c_str(), text.size() + 1);
            ASSERT_EQ(cut_place(v.cut, p, 'a'),
                      cut_place(textscan_model::split_at_unquoted, p, 'a'))
                << "lead " << lead << ", offset " << offset << ", length " << length
                << ", quotes at " << open << " and " << close;
          }
        }
      }
    }
  }
}

// Texts longer than the sweeps, where the quote-aware scan goes on in
// pairs of blocks, each text ending at the last byte before an inaccessible
// page, so that a pair that reached into it would fault: the texts end in
// either block of a pair and in the last block of a page, and their cuts
// lie in either block of a pair.
TEST_P(Scan, LongTextsEndBeforeAnInaccessiblePage) {
  const FindVariant &v = GetParam();
  std::mt19937 rng(7);
  for (std::size_t length = kMaxSweepLength + 1; length <= 1200; ++length) {
    for (int round = 0; round < 3; ++round) {
      // No needle in the first round; then random needles, and the last
      // round has a cut at a random place behind the first 300 bytes.
      std::string text = round == 0 ? std::string(length, 'x') : random_text(rng, length);
      if (round == 2) {
        for (char &ch : text) {
          if (ch == 'a') ch = 'b';
        }
        text[kMaxSweepLength + rng() % (length - kMaxSweepLength)] = 'a';
      }
      GuardedBuffer buf(text + '\0');
      ASSERT_EQ(cut_place(v.cut, buf.data(), 'a'),
                cut_place(textscan_model::split_at_unquoted, buf.data(), 'a'))
          << "length " << length << ", round " << round;
      ASSERT_EQ(v.find(buf.data(), 'a', '"'), textscan_model::first_of(buf.data(), 'a', '"'))
          << "length " << length << ", round " << round;
    }
  }
}

// Long texts: the byte counters of the vector count are emptied every 63
// blocks, and every byte of a block can match.
TEST_P(Scan, CountsLongRunsOfMatches) {
  const FindVariant &v = GetParam();
  for (std::size_t length : {4032u, 4033u, 64u * 64u * 3u + 17u, 100000u}) {
    std::string text(length, 'a');
    text[length / 2] = 'b';
    EXPECT_EQ(static_cast<std::size_t>(v.count(text.c_str(), 'a')), length - 1)
        << "length " << length;
    EXPECT_EQ(v.find(text.c_str() + 1, 'b', 'b'), text.c_str() + length / 2);
  }
}

INSTANTIATE_TEST_SUITE_P(FastPath, Scan, ::testing::ValuesIn(find_variants()),
                         variant_name<FindVariant>);

// A decoder and the model it must match, byte for byte and in the end it
// returns (the address of the decoded text's NUL): decode_in_place() as
// form_decode_end(), decode_in_place_strict() as form_decode_strict().
struct DecodeVariant {
  std::string name;
  char *(*decode)(char *) noexcept;
  char *(*model)(char *);
  bool (*runs)();  // whether this processor can run the variant
};

std::vector<DecodeVariant> decode_variants() {
  std::vector<DecodeVariant> v;
  for (const textscan_detail::Variant &x : variants()) {
    v.push_back({x.name, x.scans.decode_in_place, textscan_model::form_decode_end, x.usable});
    v.push_back({std::string("strict_") + x.name, x.scans.decode_in_place_strict,
                 textscan_model::form_decode_strict, x.usable});
  }
  return v;
}

std::ostream &operator<<(std::ostream &os, const DecodeVariant &v) { return os << v.name; }

// A decoder of one variant: FastPath/Decode.<test>/<variant>, the strict
// ones named strict_<variant>.
class Decode : public ::testing::TestWithParam<DecodeVariant> {
 protected:
  void SetUp() override {
    if (!GetParam().runs()) GTEST_SKIP() << "this processor cannot run " << GetParam().name;
  }
};

// Form-encoded text: plain bytes, '+', escapes with hexadecimal pairs of
// both cases, and the odd '%' whose pair holds a '%', a '+' or any byte, or
// a character next to the digits' ranges ("%/0", "%9:", "%@F", "%G1", "%`a",
// "%fg"), which the strict decoder keeps. The density of escapes varies
// from text to text.
std::string random_form(std::mt19937 &rng, std::size_t size) {
  static const char kDigits[] = "0123456789abcdefABCDEF";
  std::string s;
  const unsigned density = 1 + rng() % 16;  // one escape or '+' in `density` characters
  while (s.size() < size) {
    const unsigned r = static_cast<unsigned>(rng());
    if (r % density != 0) {
      char ch = static_cast<char>(1 + (r >> 8) % 255);
      if (ch == '%' || ch == '+') ch = 'x';
      s += ch;
    } else if ((r >> 8) % 2 == 0) {
      s += '+';
    } else if ((r >> 9) % 8 > 1) {
      s += '%';
      s += kDigits[(r >> 12) % 22];
      s += kDigits[(r >> 17) % 22];
    } else if ((r >> 9) % 8 == 1) {
      static const char kNextToDigits[] = "/:@G`g";
      const char beside = kNextToDigits[(r >> 12) % 6], digit = kDigits[(r >> 17) % 22];
      s += '%';
      s += (r >> 22) % 2 == 0 ? beside : digit;
      s += (r >> 22) % 2 == 0 ? digit : beside;
    } else {
      s += '%';
      s += "%+\x80z"[(r >> 12) % 4];
    }
  }
  s.resize(size);
  return s;
}

// The texts that break vector decoders, each placed so that its first
// character falls at every offset from a block's start. The second line
// holds escapes that the strict decoder keeps, the digit first or second,
// and a valid one behind a kept one.
// clang-format off
const char *const kDecodeTraps[] = {
    "%41",   "%4",  "%",    "%%41", "%2%41", "%%%",   "%%",    "%00",  "a%00b",
    "%+1",   "%%+", "+%+",  "%\x80\x80", "%2%2%2%2%2", "+%41+", "%4%",   "%%%%%%%%%%%%%%%%%%%",
    "%zz",   "%4z", "%z4",  "%/0",  "%9:",   "%@1",   "%fG",   "%`a",  "%gF",  "%%%4F%f", "%4%00",
};
// clang-format on

// Runs the decoder of `v` on the text at `text` and its model on the same
// bytes at `expected`, and says where the ends they return differ, if they
// do.
std::string ends_differ(const DecodeVariant &v, char *text, char *expected) {
  const char *model_end = v.model(expected);
  const char *end = v.decode(text);
  if (end - text == model_end - expected) return {};
  return "end " + std::to_string(end - text) + ", not " + std::to_string(model_end - expected);
}

// Compares `decode` with the model on `text` placed at `offset` of a
// 64-byte aligned region of needles, which must stay as they are around it.
std::string decode_differs(const DecodeVariant &v, const std::string &text, std::size_t offset,
                           char fill) {
  std::vector<char> region(64 + 64 + text.size() + 1 + 128, fill);
  const std::size_t start = 64 - reinterpret_cast<std::uintptr_t>(region.data()) % 64 + offset;
  text.copy(region.data() + start, text.size());
  region[start + text.size()] = '\0';
  std::vector<char> expected = region;
  const std::string end = ends_differ(v, region.data() + start, expected.data() + start);
  if (!end.empty()) return end;
  for (std::size_t i = 0; i < region.size(); ++i) {
    if (region[i] != expected[i]) {
      return "byte " + std::to_string(static_cast<long>(i) - static_cast<long>(start)) +
             " of the text";
    }
  }
  return {};
}

TEST_P(Decode, AgreesAtEveryOffsetAndLength) {
  const DecodeVariant &v = GetParam();
  std::mt19937 rng(7);
  for (std::size_t offset = 0; offset < 64; ++offset) {
    for (std::size_t length = 0; length <= kMaxSweepLength; ++length) {
      const std::string text = random_form(rng, length);
      for (char fill : {'%', '+'}) {
        ASSERT_EQ(decode_differs(v, text, offset, fill), "")
            << "offset " << offset << ", length " << length << ", fill " << fill;
      }
    }
  }
}

// Each trap behind 0 to 200 characters of plain text or of escapes, at the
// text's end and with more text behind it, at several start offsets: so
// that it straddles every boundary of the decoder's 14-character chunks,
// 16- and 32-byte registers and 62-character windows, and ends the text
// in every position of them; and at the end of a text that ends right
// before an inaccessible page.
TEST_P(Decode, EscapesAcrossEveryBoundary) {
  const DecodeVariant &v = GetParam();
  for (const char *trap : kDecodeTraps) {
    for (std::size_t at = 0; at <= 200; ++at) {
      for (const char *around : {"a", "%41"}) {
        std::string text;
        while (text.size() < at) text += around;
        text.resize(at);
        text += trap;
        {
          GuardedBuffer buf(text + '\0');
          std::string expected = text + '\0';
          ASSERT_EQ(ends_differ(v, buf.data(), &expected[0]), "")
              << "\"" << trap << "\" at " << at << ", after \"" << around << "\", at a page's end";
          ASSERT_EQ(buf.bytes(), expected)
              << "\"" << trap << "\" at " << at << ", after \"" << around << "\", at a page's end";
        }
        for (std::size_t offset : {0u, 1u, 2u, 15u, 31u, 63u}) {
          ASSERT_EQ(decode_differs(v, text, offset, '%'), "")
              << "\"" << trap << "\" at " << at << ", after \"" << around << "\", offset "
              << offset;
          ASSERT_EQ(decode_differs(v, text + std::string(100, 'b'), offset, '%'), "")
              << "\"" << trap << "\" at " << at << ", after \"" << around << "\", offset " << offset
              << ", text going on";
        }
      }
    }
  }
}

TEST_P(Decode, StopsAtTheLastByteBeforeAnInaccessiblePage) {
  const DecodeVariant &v = GetParam();
  std::mt19937 rng(8);
  for (std::size_t length = 0; length <= kMaxSweepLength; ++length) {
    std::vector<std::string> texts = {std::string(length, 'x'), std::string(length, '%'),
                                      random_form(rng, length), random_form(rng, length)};
    if (length >= 1) texts.push_back(random_form(rng, length - 1) + '%');
    if (length >= 2) texts.push_back(random_form(rng, length - 2) + "%4");
    for (const std::string &text : texts) {
      GuardedBuffer buf(text + '\0');
      std::string expected = text + '\0';
      ASSERT_EQ(ends_differ(v, buf.data(), &expected[0]), "")
          << "length " << length << ": \"" << escaped(text) << "\"";
      ASSERT_EQ(buf.bytes(), expected) << "length " << length << ": \"" << escaped(text) << "\"";
    }
  }
}

// Short texts of plain characters with one '+', escape or broken escape
// at each place, or none, and '%' or '+' filling the bytes behind the NUL:
// the first look decides from what lies in front of the NUL alone, at the
// edges of the 16- and 32-byte registers, at several offsets and at a
// page's end.
TEST_P(Decode, ShortTextsWithOneMarkAtEachPlace) {
  const DecodeVariant &v = GetParam();
  for (std::size_t length = 0; length <= 66; ++length) {
    for (const char *mark : {"", "+", "%41", "%", "%4", "%%41"}) {
      for (std::size_t at = 0; at + std::strlen(mark) <= length; ++at) {
        std::string text(length, 'q');
        text.replace(at, std::strlen(mark), mark);
        for (std::size_t offset : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 63u}) {
          for (char fill : {'%', '+'}) {
            ASSERT_EQ(decode_differs(v, text, offset, fill), "")
                << "\"" << text << "\", offset " << offset << ", fill " << fill;
          }
        }
        GuardedBuffer buf(text + '\0');
        std::string expected = text + '\0';
        ASSERT_EQ(ends_differ(v, buf.data(), &expected[0]), "")
            << "\"" << text << "\" at a page's end";
        ASSERT_EQ(buf.bytes(), expected) << "\"" << text << "\" at a page's end";
        if (*mark == '\0') break;
      }
    }
  }
}

// Texts that start up to 80 bytes in front of a page boundary and go on
// into the next page, so that windows and chunks meet the boundary at each
// of their bytes, with the NUL before or behind it.
TEST_P(Decode, CrossesAPageBoundaryAtEveryPlace) {
  const DecodeVariant &v = GetParam();
  std::mt19937 rng(9);
  // The buffer's first byte lies 512 bytes in front of a page boundary.
  GuardedBuffer guarded(std::string(4096 + 512, 'x'));
  constexpr std::size_t kBoundary = 512;
  for (std::size_t start = kBoundary - 80; start < kBoundary; ++start) {
    for (std::size_t length : {1u, 15u, 16u, 17u, 40u, 63u, 64u, 65u, 100u, 200u}) {
      for (const std::string &text : {random_form(rng, length), std::string(length, 'a')}) {
        const std::string bytes = text + '\0';
        const textscan_test::Region region =
            guarded.place(bytes, guarded.bytes().size() - start - bytes.size(), '%');
        std::string expected(region.data, region.size);
        ASSERT_EQ(ends_differ(v, region.data + region.text, &expected[region.text]), "")
            << "start " << start << ", length " << length;
        ASSERT_EQ(guarded.bytes(), expected) << "start " << start << ", length " << length;
      }
    }
  }
}

// Texts whose NUL lies 60 to 132 characters behind where decoding starts
// (a '+' or '%' behind 0, 1 or 31 plain characters): a window and the
// characters behind it up to 64 more, one step for a decoder that takes
// them so, across the edges of that step. Each shape puts `n` characters
// behind the start, the last 64 of them in the window in front of the NUL
// and the `n` - 64 in front of that window (`front`): an escape whose
// digits fall into the window by one or two, or whose '%' is its first
// character; escapes only, so that the decoded text is a third as long;
// no escape at all, so that nothing shrinks; an escape or a kept '%' in
// the last characters; random text. At every offset of a 64-byte block,
// with needles around the text, and with the text placed so that the 128
// bytes from the start end at an inaccessible page, or a byte before or
// behind it.
TEST_P(Decode, TextsOfOneWindowAndUpTo64CharactersMore) {
  const DecodeVariant &v = GetParam();
  std::mt19937 rng(10);
  auto plain = [](std::size_t n) { return '+' + std::string(n - 1, 'a'); };
  auto with_at = [&](std::size_t n, std::size_t at, const char *what) {
    std::string s = plain(n);
    if (at > 0 && at < n) s.replace(at, std::string(what).size(), what);
    s.resize(n);
    return s;
  };
  for (std::size_t n = 60; n <= 132; ++n) {
    const std::size_t front = n > 64 ? n - 64 : 0;
    std::string escapes;
    while (escapes.size() < n) escapes += "%4f";
    escapes.resize(n);
    const std::string shapes[] = {
        with_at(n, front - 2, "%4F"),  with_at(n, front - 1, "%4F"),
        with_at(n, front, "%4F"),      with_at(n, front - 1, "%4z"),
        with_at(n, front - 2, "%%41"), escapes,
        "+a" + escapes.substr(2),      plain(n),
        with_at(n, n - 3, "%41"),      with_at(n, n - 2, "%4"),
        with_at(n, n - 1, "%"),        with_at(n, n - 4, "%%41"),
        '%' + random_form(rng, n - 1), '+' + random_form(rng, n - 1),
    };
    for (const std::string &shape : shapes) {
      for (std::size_t prefix : {0u, 1u, 31u}) {
        const std::string text = std::string(prefix, 'p') + shape;
        for (std::size_t offset = 0; offset < 64; ++offset) {
          ASSERT_EQ(decode_differs(v, text, offset, '%'), "")
              << "\"" << escaped(text) << "\", offset " << offset;
        }
        GuardedBuffer guarded(std::string(4096, 'x'));
        for (int beside : {-1, 0, 1}) {
          // The text's bytes, its NUL and `tail` bytes of fill end at the
          // page: its start lies 128 + beside bytes in front of it.
          const std::size_t bytes = text.size() + 1;
          const long tail = 128 + static_cast<long>(prefix) + beside - static_cast<long>(bytes);
          if (tail < 0) continue;
          const textscan_test::Region region =
              guarded.place(text + '\0', static_cast<std::size_t>(tail), '%');
          std::string expected(region.data, region.size);
          ASSERT_EQ(ends_differ(v, region.data + region.text, &expected[region.text]), "")
              << "\"" << escaped(text) << "\", " << tail << " bytes before the page";
          ASSERT_EQ(guarded.bytes(), expected)
              << "\"" << escaped(text) << "\", " << tail << " bytes before the page";
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FastPath, Decode, ::testing::ValuesIn(decode_variants()),
                         variant_name<DecodeVariant>);

#if defined(TEXTSCAN_AVX2) || defined(TEXTSCAN_SSSE3)
// Where no ifunc binds the scans (Windows), each call picks its variant
// from the processor description that the compiler's runtime fills in
// before main. It must be filled in by then: read as it stands (before
// anything here has the runtime fill it in), it says what a fresh look
// says. Where ifuncs bind the scans, each resolver has had the runtime
// fill it in while the program was loaded, and nothing here can tell
// whether the runtime would have by main: the test is skipped.
TEST(FastPath, ProcessorIsDescribedBeforeMain) {
#ifdef TEXTSCAN_BINDS_AT_LOAD
  GTEST_SKIP() << "the ifunc resolvers described the processor while the program was loaded";
#else
#ifdef TEXTSCAN_AVX2
  const bool described = textscan_detail::cpu_described_avx2();
#endif
#ifdef TEXTSCAN_SSSE3
  const bool described_ssse3 = textscan_detail::cpu_described_ssse3();
  EXPECT_EQ(described_ssse3, textscan_detail::cpu_runs_ssse3());
#endif
#ifdef TEXTSCAN_AVX2
  EXPECT_EQ(described, textscan_detail::cpu_runs_avx2());
#endif
#endif
}
#endif

}  // namespace
