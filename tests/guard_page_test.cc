// Every routine on texts of every length from 0 to 300 that end right before
// an inaccessible page, at every alignment: with no fill between the NUL and
// the page a read one byte too far faults; with 1 to 63 fill bytes between
// them the start takes every alignment modulo 64, and a block read too far
// still faults once it reaches the page. The same texts also start right
// after an inaccessible page, or 1 to 63 fill bytes behind it, where a read
// in front of the text faults once it reaches back into the page. Each call
// is also checked against the model, the fill bytes included; the bulk
// routines are called with every count of differential.h's maxes_for().
// Without mmap the buffer is an exact-size heap block, whose ends
// AddressSanitizer guards instead.
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "differential.h"
#include "guarded_buffer.h"
#include "random_text.h"
#include "sweep.h"

namespace {

using textscan_test::agree;
using textscan_test::escaped;
using textscan_test::fill_for;
using textscan_test::Guard;
using textscan_test::GuardedBuffer;
using textscan_test::kMaxSweepLength;
using textscan_test::kRoutines;
using textscan_test::name;
using textscan_test::RandomText;
using textscan_test::Region;
using textscan_test::Routine;

constexpr std::size_t kMaxTail = 63;
constexpr std::size_t kLead = 16;

struct Text {
  const char *kind;
  std::string text;
  char delim;
};

// The texts of one length: random ones, and the endings and beginnings that
// a scan or a decoder gets wrong most easily.
std::vector<Text> texts_of(std::size_t size, RandomText &random) {
  std::vector<Text> t;
  const std::string plain(size, 'a');
  t.push_back({"random", random.text(size, ','), ','});
  t.push_back({"random, any delimiter", random.text(size, '\0'), random.delim()});
  t.push_back({"no delimiter", plain, ','});
  t.push_back({"spaces only", std::string(size, ' '), ','});
  t.push_back({"delimiters only", std::string(size, ','), ','});
  t.push_back({"delimiter NUL", random.text(size, '\0'), '\0'});
  if (size >= 1) {
    t.push_back({"ends in %", random.text(size - 1, ',') + '%', ','});
    t.push_back({"ends in an open quote", plain.substr(1) + '"', ','});
    t.push_back({"opens a quote first", '"' + plain.substr(1), ','});
    t.push_back({"delimiter first", ',' + plain.substr(1), ','});
    t.push_back({"delimiter last", plain.substr(1) + ',', ','});
    t.push_back({"spaces, then a token", std::string(size - 1, ' ') + 'a', ' '});
  }
  if (size >= 2) t.push_back({"ends in %4", random.text(size - 2, ',') + "%4", ','});
  if (size >= 3) {
    t.push_back({"starts with %41", "%41" + plain.substr(3), ','});
    t.push_back({"ends in %4f", random.text(size - 3, ',') + "%4f", ','});
  }
  return t;
}

std::string describe(Routine r, const Text &t, std::size_t fill, const char *where) {
  return std::string(name(r)) + ", " + t.kind + ": \"" + escaped(t.text) + "\", delimiter " +
         escaped({&t.delim, 1}) + ", " + std::to_string(fill) + " fill bytes " + where;
}

class GuardPage : public ::testing::TestWithParam<Routine> {};

TEST_P(GuardPage, TextsEndBeforeTheInaccessiblePage) {
  const Routine r = GetParam();
  GuardedBuffer guarded(std::string(kLead + kMaxSweepLength + 1 + kMaxTail, '\0'));
  RandomText random(5);
  for (std::size_t size = 0; size <= kMaxSweepLength; ++size) {
    for (const Text &t : texts_of(size, random)) {
      const std::string bytes = t.text + '\0';
      const char fill = fill_for(r, t.delim);
      for (std::size_t tail = 0; tail <= kMaxTail; ++tail) {
        const Region region = guarded.place(bytes, tail, fill);
        const std::string diff = agree(r, region, t.delim);
        ASSERT_EQ(diff, "") << describe(r, t, tail, "before the page");
      }
    }
  }
}

TEST_P(GuardPage, TextsStartBehindTheInaccessiblePage) {
  const Routine r = GetParam();
  GuardedBuffer guarded(std::string(kMaxTail + kMaxSweepLength + 1 + kLead, '\0'),
                        Guard::kInFront);
  RandomText random(7);
  for (std::size_t size = 0; size <= kMaxSweepLength; ++size) {
    for (const Text &t : texts_of(size, random)) {
      const std::string bytes = t.text + '\0';
      const char fill = fill_for(r, t.delim);
      for (std::size_t lead = 0; lead <= kMaxTail; ++lead) {
        const Region region = guarded.place_behind(lead, bytes, fill);
        const std::string diff = agree(r, region, t.delim);
        ASSERT_EQ(diff, "") << describe(r, t, lead, "behind the page");
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Routines, GuardPage, ::testing::ValuesIn(kRoutines),
                         [](const ::testing::TestParamInfo<Routine> &param) {
                           return std::string(name(param.param));
                         });

}  // namespace
