// The library against the plain reference model on seeded random texts:
// the same results, the same cursor, the same whole buffer, fill included.
#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <textscan/textscan.h>

#include "model/textscan_model.h"
#include "text_buffer.h"

namespace {

using textscan_test::escaped;

class RandomTexts {
 public:
  explicit RandomTexts(unsigned seed) : rng_(seed) {}

  // Mostly the characters the routines act on, with runs of one byte.
  std::string text(std::size_t size) {
    static const char kAlphabet[] = " ,\"+%%0123456789abcdefABCDEFzG=\t";
    std::string s;
    while (s.size() < size) {
      char ch;
      switch (pick(8)) {
        case 0: ch = static_cast<char>(0x80 + pick(0x80)); break;
        case 1: ch = static_cast<char>(1 + pick(0x7F)); break;
        default: ch = kAlphabet[pick(sizeof kAlphabet - 1)];
      }
      std::size_t run = pick(16) == 0 ? 1 + pick(40) : 1;
      s.append(std::min(run, size - s.size()), ch);
    }
    return s;
  }

  char delim() {
    static const char kDelims[] = {',', ' ', '"', '\0', '%', '+', '\xff', '\x80'};
    if (pick(4) == 0) return static_cast<char>(pick(256));
    return kDelims[pick(sizeof kDelims)];
  }

  std::size_t size() {
    switch (pick(4)) {
      case 0: return pick(8);
      case 1: return pick(4096);
      default: return pick(300);
    }
  }

  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }

 private:
  std::mt19937 rng_;
};

// The text, its NUL, then fill bytes that tempt a scan that runs too far.
std::vector<char> buffer(const std::string &text, char delim) {
  std::vector<char> b(text.begin(), text.end());
  b.push_back('\0');
  const char fill[] = {delim, '%', '"', ' ', 'a'};
  for (char f : fill) b.push_back(f);
  return b;
}

std::ptrdiff_t offset(const std::vector<char> &b, const char *p) {
  return p == nullptr ? -1 : p - b.data();
}

constexpr int kRounds = 3000;

TEST(ModelAgreement, NextTokenWalks) {
  RandomTexts random(1);
  for (int round = 0; round < kRounds; ++round) {
    const std::string text = random.text(random.size());
    const char delim = random.delim();
    SCOPED_TRACE("text \"" + escaped(text) + "\", delimiter " + escaped({&delim, 1}));
    std::vector<char> lib = buffer(text, delim), model = lib;
    char *lib_cursor = lib.data(), *model_cursor = model.data();
    for (;;) {
      char *lib_token = next_token(&lib_cursor, delim);
      char *model_token = textscan_model::next_token(&model_cursor, delim);
      ASSERT_EQ(offset(lib, lib_token), offset(model, model_token));
      ASSERT_EQ(offset(lib, lib_cursor), offset(model, model_cursor));
      if (lib_token == nullptr) break;
    }
    ASSERT_EQ(lib, model);
  }
}

TEST(ModelAgreement, Cuts) {
  RandomTexts random(2);
  for (int round = 0; round < kRounds; ++round) {
    const std::string text = random.text(random.size());
    const char delim = random.delim();
    SCOPED_TRACE("text \"" + escaped(text) + "\", delimiter " + escaped({&delim, 1}));
    {
      std::vector<char> lib = buffer(text, delim), model = lib;
      ASSERT_EQ(offset(lib, split_at(lib.data(), delim)),
                offset(model, textscan_model::split_at(model.data(), delim)));
      ASSERT_EQ(lib, model);
    }
    {
      std::vector<char> lib = buffer(text, delim), model = lib;
      ASSERT_EQ(offset(lib, split_at_unquoted(lib.data(), delim)),
                offset(model, textscan_model::split_at_unquoted(model.data(), delim)));
      ASSERT_EQ(lib, model);
    }
  }
}

TEST(ModelAgreement, CountChar) {
  RandomTexts random(3);
  for (int round = 0; round < kRounds; ++round) {
    const std::string text = random.text(random.size());
    const char c = random.delim();
    SCOPED_TRACE("text \"" + escaped(text) + "\", char " + escaped({&c, 1}));
    const std::vector<char> b = buffer(text, c);
    ASSERT_EQ(count_char(b.data(), c), textscan_model::count_char(b.data(), c));
  }
}

TEST(ModelAgreement, FormDecode) {
  RandomTexts random(4);
  for (int round = 0; round < kRounds; ++round) {
    const std::string text = random.text(random.size());
    SCOPED_TRACE("text \"" + escaped(text) + "\"");
    std::vector<char> lib = buffer(text, '%'), model = lib;
    form_decode(lib.data());
    textscan_model::form_decode(model.data());
    ASSERT_EQ(lib, model);
  }
}

}  // namespace
