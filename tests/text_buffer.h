// A text in a buffer of its own, followed by its NUL and a run of fill bytes
// that no routine may touch.
#ifndef TEXTSCAN_TESTS_TEXT_BUFFER_H_
#define TEXTSCAN_TESTS_TEXT_BUFFER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace textscan_test {

class TextBuffer {
 public:
  static constexpr std::size_t kFill = 16;

  explicit TextBuffer(std::string_view text, char fill = '\xA5')
      : size_(text.size()), fill_(fill), bytes_(text.begin(), text.end()) {
    bytes_.push_back('\0');
    bytes_.insert(bytes_.end(), kFill, fill);
  }

  char *data() { return bytes_.data(); }

  // Offset of `p` from the start, or -1 for a null pointer.
  std::ptrdiff_t offset(const char *p) const { return p == nullptr ? -1 : p - bytes_.data(); }

  // The text's bytes up to and including its terminating NUL.
  std::string_view text() const { return {bytes_.data(), size_ + 1}; }

  bool fill_intact() const {
    for (std::size_t i = size_ + 1; i < bytes_.size(); ++i) {
      if (bytes_[i] != fill_) return false;
    }
    return true;
  }

 private:
  std::size_t size_;
  char fill_;
  std::vector<char> bytes_;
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
