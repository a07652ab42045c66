// The check of a decoder on one text that the decoder tests share: the
// bytes it leaves, in a buffer of fill bytes and against inaccessible pages.
#ifndef TEXTSCAN_TESTS_DECODE_CHECK_H_
#define TEXTSCAN_TESTS_DECODE_CHECK_H_

#include <cstddef>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "guarded_buffer.h"
#include "text_buffer.h"

namespace textscan_test {

// Runs `decode` on `text`, which it decodes in place to `decoded`: the
// decoded bytes and their NUL, and behind it the old bytes, up to the old
// NUL. `decode` takes the text's address and may check what the decoder
// returns. The text starts at the start of a 64-byte block and 62 bytes
// into one, between fill bytes that would decode if the decoder ran past
// the NUL or looked in front of the text, which must stay as they are;
// then it ends at the last byte before an inaccessible page, and starts at
// the first byte behind one.
template <class Decode>
void check_decodes_in_place(Decode &&decode, std::string_view text, std::string_view decoded) {
  SCOPED_TRACE("text \"" + escaped(text) + "\"");
  const std::string old = std::string(text) + '\0';
  const std::string after = std::string(decoded) + '\0' + old.substr(decoded.size() + 1);
  for (std::size_t align : {0u, 62u}) {
    SCOPED_TRACE("aligned at " + std::to_string(align));
    TextBuffer buf(text, '%', align);
    decode(buf.data());
    EXPECT_EQ(escaped(buf.text()), escaped(after));
    EXPECT_TRUE(buf.fill_intact());
  }
  for (Guard guard : {Guard::kBehind, Guard::kInFront}) {
    SCOPED_TRACE(guard == Guard::kBehind ? "ending at a guard page" : "behind a guard page");
    GuardedBuffer guarded(old, guard);
    decode(guarded.data());
    EXPECT_EQ(escaped(guarded.bytes()), escaped(after));
  }
}

}  // namespace textscan_test

#endif  // TEXTSCAN_TESTS_DECODE_CHECK_H_
