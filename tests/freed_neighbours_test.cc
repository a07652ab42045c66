// Texts in exact-size heap blocks, with the blocks beside them freed: the
// block reads of the fast paths take in bytes of those neighbours, which a
// sanitizer build must not report as a use of freed or foreign memory, and
// which must decide nothing. Each call is checked against the model.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "differential.h"
#include "random_text.h"
#include "text_buffer.h"

namespace {

using textscan_test::agree;
using textscan_test::escaped;
using textscan_test::kRoutines;
using textscan_test::name;
using textscan_test::RandomText;
using textscan_test::Region;
using textscan_test::Routine;

TEST(FreedNeighbours, HeapTextsBesideFreedBlocks) {
  constexpr std::size_t kBlocks = 64;
  RandomText random(6);
  for (std::size_t size = 0; size <= 100; ++size) {
    for (Routine r : kRoutines) {
      const char delim = textscan_test::is_decoder(r) ? '\0' : random.delim();
      std::vector<std::unique_ptr<char[]>> blocks;
      std::vector<std::string> texts;
      for (std::size_t i = 0; i < kBlocks; ++i) {
        texts.push_back(random.text(size, delim));
        blocks.emplace_back(new char[size + 1]);
        texts.back().copy(blocks.back().get(), size);
        blocks.back()[size] = '\0';
      }
      for (std::size_t i = 0; i < kBlocks; i += 2) blocks[i].reset();
      for (std::size_t i = 1; i < kBlocks; i += 2) {
        const std::string diff = agree(r, Region{blocks[i].get(), size + 1, 0}, delim);
        ASSERT_EQ(diff, "") << name(r) << ": \"" << escaped(texts[i]) << "\", delimiter "
                            << escaped({&delim, 1});
      }
    }
  }
}

}  // namespace
