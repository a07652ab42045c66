// The routines run from several threads at once, each thread on buffers of
// its own, and each call still agrees with the model. Under
// ThreadSanitizer a shared variable in the library shows up as a race.
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "differential.h"
#include "random_text.h"
#include "sweep.h"
#include "text_buffer.h"

// MinGW's win32 thread model has no std::thread before GCC 13.
#if !defined(__MINGW32__) || defined(_GLIBCXX_HAS_GTHREADS)
#include <thread>
#define TEXTSCAN_TEST_HAVE_THREADS 1
#endif

namespace {

using textscan_test::agree;
using textscan_test::escaped;
using textscan_test::fill_for;
using textscan_test::kRoutines;
using textscan_test::RandomText;
using textscan_test::TextBuffer;

#ifdef TEXTSCAN_TEST_HAVE_THREADS
// The first difference one thread met, or an empty string.
std::string scan_many(unsigned seed, const std::atomic<bool> &go) {
  RandomText random(seed);
  while (!go.load()) {
  }
  for (int round = 0; round < 400; ++round) {
    for (auto r : kRoutines) {
      const char delim = random.delim();
      const std::string text = random.text(random.size(), delim);
      TextBuffer buf(text, fill_for(r, delim), random.pick(64));
      const std::string diff = agree(r, buf.region(), delim);
      if (!diff.empty()) return diff + " on \"" + escaped(text) + "\"";
    }
  }
  return {};
}
#endif

TEST(Threads, DistinctBuffersAtOnce) {
#ifndef TEXTSCAN_TEST_HAVE_THREADS
  GTEST_SKIP() << "no std::thread in this build";
#else
  constexpr unsigned kThreads = 8;
  std::vector<std::string> diffs(kThreads);
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  for (unsigned i = 0; i < kThreads; ++i) {
    threads.emplace_back([&diffs, &go, i] { diffs[i] = scan_many(100 + i, go); });
  }
  go.store(true);
  for (std::thread &t : threads) t.join();
  for (unsigned i = 0; i < kThreads; ++i) EXPECT_EQ(diffs[i], "") << "thread " << i;
#endif
}

}  // namespace
