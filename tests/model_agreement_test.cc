// The library against the plain reference model: the same results, the same
// cursor, the same whole buffer, fill included, on texts at every start
// alignment modulo 64 and of every length around the block sizes a fast
// path works in (16, 32, 64 bytes).
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "differential.h"
#include "random_text.h"
#include "sweep.h"
#include "text_buffer.h"

namespace {

using textscan_test::agree;
using textscan_test::count_pieces;
using textscan_test::kBulkRoutines;
using textscan_test::escaped;
using textscan_test::fill_for;
using textscan_test::kMaxSweepLength;
using textscan_test::kRoutines;
using textscan_test::maxes_for;
using textscan_test::name;
using textscan_test::RandomText;
using textscan_test::Routine;
using textscan_test::TextBuffer;

// What the routine is called with, the text, and where it starts.
std::string describe(Routine r, const std::string &text, char delim, std::size_t align) {
  return std::string(name(r)) + " on \"" + escaped(text) + "\" (" + std::to_string(text.size()) +
         " bytes at " + std::to_string(align) + " mod 64), delimiter " + escaped({&delim, 1});
}

std::string run(Routine r, const std::string &text, char delim, std::size_t align) {
  TextBuffer buf(text, fill_for(r, delim), align);
  return agree(r, buf.region(), delim);
}

// Lengths 0 to kMaxSweepLength (300), and one below, at and above every
// multiple of 16 from there up to 4 KiB.
std::vector<std::size_t> lengths() {
  std::vector<std::size_t> n;
  for (std::size_t i = 0; i <= kMaxSweepLength; ++i) n.push_back(i);
  for (std::size_t k = (kMaxSweepLength / 16 + 1) * 16; k <= 4096; k += 16) {
    n.push_back(k - 1);
    n.push_back(k);
    n.push_back(k + 1);
  }
  return n;
}

class ModelAgreement : public ::testing::TestWithParam<Routine> {};

// Every length of the list, each at an alignment of its own.
TEST_P(ModelAgreement, EveryLength) {
  const Routine r = GetParam();
  RandomText random(11 + static_cast<unsigned>(r));
  std::size_t align = 0;
  for (std::size_t size : lengths()) {
    for (int round = 0; round < 3; ++round, align = (align + 37) % 64) {
      const char delim = random.delim();
      const std::string text = random.text(size, delim);
      const std::string diff = run(r, text, delim, align);
      ASSERT_EQ(diff, "") << describe(r, text, delim, align);
    }
  }
}

// Lengths next to one, two, three and four blocks, at every alignment.
TEST_P(ModelAgreement, BlockLengthsAtEveryAlignment) {
  const Routine r = GetParam();
  RandomText random(23 + static_cast<unsigned>(r));
  for (std::size_t block : {std::size_t{16}, std::size_t{32}, std::size_t{64}}) {
    for (std::size_t k = 1; k <= 4; ++k) {
      for (std::size_t size = k * block - 2; size <= k * block + 2; ++size) {
        for (std::size_t align = 0; align < 64; ++align) {
          const char delim = random.delim();
          const std::string text = random.text(size, delim);
          const std::string diff = run(r, text, delim, align);
          ASSERT_EQ(diff, "") << describe(r, text, delim, align);
        }
      }
    }
  }
}

// Random lengths up to 4 KiB at random alignments.
TEST_P(ModelAgreement, RandomTexts) {
  const Routine r = GetParam();
  RandomText random(37 + static_cast<unsigned>(r));
  for (int round = 0; round < 3000; ++round) {
    const char delim = random.delim();
    const std::string text = random.text(random.size(), delim);
    const std::size_t align = random.pick(64);
    const std::string diff = run(r, text, delim, align);
    ASSERT_EQ(diff, "") << describe(r, text, delim, align);
  }
}

// The byte that matters to a routine, and the delimiter it is called with.
struct Hit {
  char ch;
  char delim;
};

std::vector<Hit> hits_for(Routine r) {
  switch (r) {
    case Routine::kNextToken: return {{',', ','}, {' ', ' '}, {' ', ','}};
    case Routine::kSplitAt: return {{',', ','}, {'\xff', '\xff'}};
    case Routine::kSplitAtUnquoted: return {{',', ','}, {'"', ','}, {'"', '"'}};
    case Routine::kCountChar: return {{'x', 'x'}, {'\x80', '\x80'}};
    case Routine::kFormDecode: return {{'%', '\0'}, {'+', '\0'}};
    case Routine::kSplitAll: return {{',', ','}, {'\xff', '\xff'}};
    case Routine::kSplitAllUnquoted: return {{',', ','}, {'"', ','}, {'"', '"'}};
    case Routine::kNextTokens: return {{',', ','}, {' ', ' '}, {' ', ','}};
    case Routine::kFormDecodeEnd: return {{'%', '\0'}, {'+', '\0'}};
    case Routine::kFormDecodeStrict: return {{'%', '\0'}, {'+', '\0'}};
  }
  return {};
}

// One byte that matters, at every place of a text of ordinary bytes that
// spans more than two 64-byte blocks, at every alignment: the first hit in each
// lane of a block and on each side of a block boundary.
TEST_P(ModelAgreement, OneHitAtEveryPlaceAndAlignment) {
  const Routine r = GetParam();
  const std::vector<Hit> hits = hits_for(r);
  const std::size_t size = 150;
  for (const Hit &hit : hits) {
    for (std::size_t at = 0; at < size; ++at) {
      std::string text(size, 'a');
      text[at] = hit.ch;
      for (std::size_t align = 0; align < 64; ++align) {
        const std::string diff = run(r, text, hit.delim, align);
        ASSERT_EQ(diff, "") << describe(r, text, hit.delim, align);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Routines, ModelAgreement, ::testing::ValuesIn(kRoutines),
                         [](const ::testing::TestParamInfo<Routine> &param) {
                           return std::string(name(param.param));
                         });

// The bulk routines, at every count from -1 to one past the number of
// pieces, on fresh bytes for each count.
std::string run_every_max(Routine r, const std::string &text, char delim, std::size_t align,
                          char fill) {
  const int pieces = count_pieces(r, text.c_str(), delim);
  for (int max = -1; max <= pieces + 1; ++max) {
    TextBuffer buf(text, fill, align);
    const std::string diff = agree(r, buf.region(), delim, max);
    if (!diff.empty()) return diff;
  }
  return {};
}

class BulkAgreement : public ::testing::TestWithParam<Routine> {};

// Every length from 0 to 300 at every alignment, each count of maxes_for().
TEST_P(BulkAgreement, EveryLengthAtEveryAlignment) {
  const Routine r = GetParam();
  RandomText random(41 + static_cast<unsigned>(r));
  for (std::size_t size = 0; size <= kMaxSweepLength; ++size) {
    for (std::size_t align = 0; align < 64; ++align) {
      const char delim = random.delim();
      const std::string text = random.text(size, delim);
      const std::string diff = run(r, text, delim, align);
      ASSERT_EQ(diff, "") << describe(r, text, delim, align);
    }
  }
}

// A pattern of stops placed by where each byte falls in its 64-byte block
// (its lane, the address modulo 64), so that pieces begin and end on both
// sides of every block edge at every alignment. `stop` stands for the
// delimiter.
struct Pattern {
  const char *kind;
  char (*at_lane)(std::size_t lane, std::size_t pos);
};

constexpr char kStop = '\x01';

const Pattern kPatterns[] = {
    // Stops on both sides of each 16-byte edge, the 32- and 64-byte ones
    // among them.
    {"stops at block edges",
     [](std::size_t lane, std::size_t) { return lane % 16 == 15 || lane % 16 == 0 ? kStop : 'a'; }},
    // Pieces of one byte.
    {"every other byte a stop", [](std::size_t, std::size_t pos) { return pos % 2 ? kStop : 'b'; }},
    // A run of 16 stops across each 64-byte edge.
    {"runs of stops across block edges",
     [](std::size_t lane, std::size_t) { return lane >= 56 || lane < 8 ? kStop : 'c'; }},
    // Spaces before the edge, tokens and stops after it.
    {"runs of spaces across block edges",
     [](std::size_t lane, std::size_t) {
       return lane >= 40 || lane < 3 ? ' ' : lane % 8 == 4 ? kStop : 'd';
     }},
    // A quote opened in the last byte of each block and closed in the
    // sixth of the next, stops everywhere in between.
    {"quotes open across block edges",
     [](std::size_t lane, std::size_t) {
       return lane == 63 || lane == 5 ? '"' : lane % 4 == 2 ? kStop : 'e';
     }},
    // "" on each 64-byte edge: a section closed and the next opened at once.
    {"doubled quotes on block edges",
     [](std::size_t lane, std::size_t) {
       return lane == 63 || lane == 0 ? '"' : lane % 4 == 1 ? kStop : 'f';
     }},
    // One quote on the first block edge inside the text, never closed.
    {"a quote never closed",
     [](std::size_t lane, std::size_t pos) {
       return lane == 0 && pos > 0 && pos <= 64 ? '"' : lane % 3 == 0 ? kStop : 'g';
     }},
};

std::string pattern_text(const Pattern &p, std::size_t size, std::size_t align, char delim) {
  std::string text(size, 'x');
  for (std::size_t pos = 0; pos < size; ++pos) {
    const char ch = p.at_lane((align + pos) % 64, pos);
    text[pos] = ch == kStop ? delim : ch;
  }
  // The delimiter NUL stops nothing, and no byte of the text may be NUL.
  for (char &ch : text) {
    if (ch == '\0') ch = 'z';
  }
  return text;
}

TEST_P(BulkAgreement, EveryMaxWithStopsAtBlockEdges) {
  const Routine r = GetParam();
  for (const Pattern &p : kPatterns) {
    for (char delim : {',', ' ', '"', '\0', '\xff'}) {
      for (std::size_t size : {std::size_t{64}, std::size_t{150}}) {
        for (std::size_t align = 0; align < 64; ++align) {
          const std::string text = pattern_text(p, size, align, delim);
          // Fill bytes that tempt a cut behind the NUL, or a quote's
          // reach from in front of the text.
          for (char fill : {fill_for(r, delim), '"'}) {
            const std::string diff = run_every_max(r, text, delim, align, fill);
            ASSERT_EQ(diff, "") << p.kind << ": " << describe(r, text, delim, align)
                                << ", fill " << escaped({&fill, 1});
          }
        }
      }
    }
  }
}

TEST_P(BulkAgreement, EveryMaxOnRandomTexts) {
  const Routine r = GetParam();
  RandomText random(43 + static_cast<unsigned>(r));
  for (int round = 0; round < 2000; ++round) {
    const char delim = random.delim();
    const std::string text = random.text(random.pick(kMaxSweepLength + 1), delim);
    const std::size_t align = random.pick(64);
    const std::string diff = run_every_max(r, text, delim, align, fill_for(r, delim));
    ASSERT_EQ(diff, "") << describe(r, text, delim, align);
  }
}

INSTANTIATE_TEST_SUITE_P(Routines, BulkAgreement, ::testing::ValuesIn(kBulkRoutines),
                         [](const ::testing::TestParamInfo<Routine> &param) {
                           return std::string(name(param.param));
                         });

}  // namespace
