// A text in a buffer of its own, at a chosen alignment, between runs of fill
// bytes that no routine may touch.
#ifndef TEXTSCAN_TESTS_TEXT_BUFFER_H_
#define TEXTSCAN_TESTS_TEXT_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "region.h"

namespace textscan_test {

class TextBuffer {
 public:
  // Fill bytes behind the NUL: more than one 64-byte block, so that a scan
  // that runs a whole block too far meets them.
  static constexpr std::size_t kFill = 128;
  // Fill bytes in front of the text, at least.
  static constexpr std::size_t kLead = 64;

  // The text starts at an address that is `align` modulo `modulus` (a
  // power of two: 64 for a place in a block, 4096 for one in a page).
  explicit TextBuffer(std::string_view text, char fill = '\xA5', std::size_t align = 0,
                      std::size_t modulus = 64)
      : size_(text.size()), fill_(fill), bytes_(kLead + modulus - 1 + text.size() + 1 + kFill, fill) {
    const auto at = reinterpret_cast<std::uintptr_t>(bytes_.data() + kLead);
    lead_ = kLead + ((align - at) & (modulus - 1));
    text.copy(bytes_.data() + lead_, size_);
    bytes_[lead_ + size_] = '\0';
    bytes_.resize(lead_ + size_ + 1 + kFill);
  }

  char *data() { return bytes_.data() + lead_; }

  // Offset of `p` from the start, or -1 for a null pointer.
  std::ptrdiff_t offset(const char *p) const {
    return p == nullptr ? -1 : p - (bytes_.data() + lead_);
  }

  // The text's bytes up to and including its terminating NUL.
  std::string_view text() const { return {bytes_.data() + lead_, size_ + 1}; }

  // The fill bytes in front of the text and behind its NUL are unchanged.
  bool fill_intact() const {
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
      if ((i < lead_ || i > lead_ + size_) && bytes_[i] != fill_) return false;
    }
    return true;
  }

  // The whole buffer, fill included.
  Region region() { return {bytes_.data(), bytes_.size(), lead_}; }

 private:
  std::size_t size_;
  char fill_;
  std::vector<char> bytes_;
  std::size_t lead_ = 0;
};

// Printable form of a byte string for failure messages: "a\0b" -> "a\x00b".
inline std::string escaped(std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += ch;
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace textscan_test

#endif  // TEXTSCAN_TESTS_TEXT_BUFFER_H_
