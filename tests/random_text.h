// Seeded random texts made of the bytes the routines act on: spaces,
// delimiters, double quotes, '+', '%', hexadecimal digits of both cases,
// bytes 0x80 to 0xFF and long runs of one byte, either densely mixed or as a
// few such bytes at random places in a run of ordinary ones, so that the
// first delimiter or escape may lie far in.
#ifndef TEXTSCAN_TESTS_RANDOM_TEXT_H_
#define TEXTSCAN_TESTS_RANDOM_TEXT_H_

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>

namespace textscan_test {

class RandomText {
 public:
  explicit RandomText(unsigned seed) : rng_(seed) {}

  // A text of `size` bytes, none of them NUL, with `delim` among the bytes
  // it is made of.
  std::string text(std::size_t size, char delim) {
    switch (pick(4)) {
      case 0: return sparse(size, delim);
      case 1: return runs(size, delim);
      default: return dense(size, delim);
    }
  }

  // The delimiters the routines are called with: the usual ones, NUL, the
  // characters with a meaning of their own, and any byte.
  char delim() {
    static const char kDelims[] = {',', ' ', '"', '\0', '%', '+', '=', '&', '\xff', '\x80'};
    if (pick(4) == 0) return static_cast<char>(pick(256));
    return kDelims[pick(sizeof kDelims)];
  }

  // Mostly short texts, some of a few KiB.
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
  char special(char delim) {
    static const char kSpecial[] = " \"+%0123456789abcdefABCDEFzG\t";
    if (delim != '\0' && pick(3) == 0) return delim;
    switch (pick(6)) {
      case 0: return static_cast<char>(0x80 + pick(0x80));
      case 1: return static_cast<char>(1 + pick(0xFF));
      default: return kSpecial[pick(sizeof kSpecial - 1)];
    }
  }

  std::string dense(std::size_t size, char delim) {
    std::string s;
    while (s.size() < size) {
      const char ch = special(delim);
      const std::size_t run = pick(16) == 0 ? 1 + pick(40) : 1;
      s.append(std::min(run, size - s.size()), ch);
    }
    return s;
  }

  // Long runs of one byte each.
  std::string runs(std::size_t size, char delim) {
    std::string s;
    while (s.size() < size) s.append(std::min(1 + pick(200), size - s.size()), special(delim));
    return s;
  }

  // Ordinary bytes (never a delimiter the routines are usually given), with
  // up to four others at random places.
  std::string sparse(std::size_t size, char delim) {
    static const char kPlain[] = "ghijklmnopqrstuvwxyHIJKLMNOPQRSTUVWXY/.-_";
    std::string s;
    const bool high = pick(2) == 0;
    for (std::size_t i = 0; i < size; ++i) {
      char ch = high && pick(2) == 0 ? static_cast<char>(0xC0 + pick(0x3E))
                                     : kPlain[pick(sizeof kPlain - 1)];
      if (ch == delim) ch = 'g' == delim ? 'h' : 'g';
      s += ch;
    }
    if (size == 0) return s;
    for (std::size_t n = pick(5); n > 0; --n) {
      char ch = special(delim);
      if (ch == '\0') ch = '%';
      s[pick(size)] = ch;
    }
    return s;
  }

  std::mt19937 rng_;
};

}  // namespace textscan_test

#endif  // TEXTSCAN_TESTS_RANDOM_TEXT_H_
