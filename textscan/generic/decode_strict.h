// The vector decoders by the web's rules (decode_in_place_strict()), over
// the windows and helpers of generic/decode.h.
//
// Here a '%' starts an escape only where two hexadecimal digits follow it,
// and a '%' is no digit, so no escape lies inside another: the escapes of
// a window are its '%' bits where the two bits behind are digits, whatever
// the order, and every window decodes in the register. A '%' that starts
// no escape, and a '%' too near the text's NUL, are kept as they are, which
// the NUL, no digit either, makes happen by itself.
//
// The run decoder (SSE2) decodes a window in its registers and moves the
// runs between the escapes' pairs together on the stack (below). The
// compacting decoder (SSSE3, AVX2, NEON) is generic/decode.h's loop
// (decode_compacting()) over the rules below (StrictRules), with the same
// page safety: no load reaches into a page that the text does not touch,
// and nothing is written behind the decoded text's NUL.
#ifndef TEXTSCAN_GENERIC_DECODE_STRICT_H_
#define TEXTSCAN_GENERIC_DECODE_STRICT_H_

#include <cstddef>
#include <cstdint>

#include "generic/decode.h"
#include "generic/scans.h"
#include "scan.h"

namespace textscan_detail {
namespace {

// A window decoded in place, which both decoders do (strict_window(), for
// any vector type), then the run decoder and the compacting one (for the
// vector types of decode_compacting()).

// The byte constants of the strict decoders: those of the form decoder
// that they share, and those of the digits.
template <class T>
struct StrictConstants {
  using reg = typename T::reg;
  FormConstants<T> form;  // percent, plus, space, zero_digit, high_nibble
  reg case_bit, letter_a, ten;
  // Added with unsigned saturation to the distance from '0' (from 'a'),
  // they set the top bit exactly where it is 10 (6) or more.
  reg digit_room, letter_room;
};

template <class T>
TEXTSCAN_UNCHECKED_READS inline StrictConstants<T> strict_constants() {
  return {form_constants<T>(), T::splat(0x20),      T::splat('a'),
          T::splat(10),        T::splat(0x80 - 10), T::splat(0x80 - 6)};
}

// The constants in registers, for loops.
template <class T>
TEXTSCAN_UNCHECKED_READS inline StrictConstants<T> in_registers(const StrictConstants<T> &c) {
  return {in_registers(c.form), T::hold(c.case_bit),   T::hold(c.letter_a),
          T::hold(c.ten),       T::hold(c.digit_room), T::hold(c.letter_room)};
}

template <class T>
TEXTSCAN_UNCHECKED_READS inline const FormConstants<T> &form_of(const StrictConstants<T> &c) {
  return c.form;
}

template <class V>
TEXTSCAN_UNCHECKED_READS inline StrictConstants<typename V::Narrow> narrowed(
    const StrictConstants<V> &c) {
  return {narrowed(c.form),     V::group16(c.case_bit, 0),   V::group16(c.letter_a, 0),
          V::group16(c.ten, 0), V::group16(c.digit_room, 0), V::group16(c.letter_room, 0)};
}

// The digits of a register: each byte's value as a hexadecimal digit where
// it is one (anything where not), and a byte whose top bit is set where it
// is not. A digit's value is the smaller of its distance from '0' and 10
// more than its distance from 'a' with the case bit set, modulo 256: each
// is the value where the byte is a digit of its kind, and the other then
// lies at 16 or above.
template <class T>
struct StrictDigits {
  typename T::reg value, not_digit;
};

template <class T>
TEXTSCAN_UNCHECKED_READS inline StrictDigits<T> strict_digits(typename T::reg x,
                                                              const StrictConstants<T> &c) {
  const typename T::reg from_0 = T::sub(x, c.form.zero_digit);
  const typename T::reg from_a = T::sub(T::or_(x, c.case_bit), c.letter_a);
  return {T::min(from_0, T::add(from_a, c.ten)),
          T::and_(T::add_saturated(from_0, c.digit_room), T::add_saturated(from_a, c.letter_room))};
}

// A register decoded, from its digits and those of the register behind it:
// an escape's value at its '%', a space for '+', every other byte as it
// is. `escapes` gets all ones where an escape starts.
template <class T>
TEXTSCAN_UNCHECKED_READS inline typename T::reg decode_strict(typename T::reg x,
                                                              const StrictDigits<T> &digits,
                                                              const StrictDigits<T> &next,
                                                              typename T::reg &escapes,
                                                              const StrictConstants<T> &c) {
  const typename T::reg values = pair_values<T>(digits.value, next.value, c.form.high_nibble);
  const typename T::reg not_pair =
      T::or_(T::template shift_in<1>(digits.not_digit, next.not_digit),
             T::template shift_in<2>(digits.not_digit, next.not_digit));
  escapes = T::and_not(T::eq(x, c.form.percent), T::top_bit_set(not_pair));
  return T::select(escapes, values, spaced(x, c.form));
}

// The 64 bytes of a window decoded in place, and the bits of the escapes
// that start in it. The escapes of its last two bytes are found as if the
// window were followed by zero bytes, no digits: the callers leave those
// bytes out, or the window holds the text's NUL, past which no escape
// reaches.

template <class V>
TEXTSCAN_UNCHECKED_READS inline InPlace<V> strict_window(const Window<V> &window,
                                                         const StrictConstants<V> &c) {
  constexpr std::size_t kLanes = Window<V>::kLanes;
  StrictDigits<V> digits[kLanes + 1];
  for (std::size_t i = 0; i < kLanes; ++i) digits[i] = strict_digits(window.lane[i], c);
  digits[kLanes] = {V::zero(), V::zero()};
  InPlace<V> s;
  s.escape_starts = 0;
  for (std::size_t i = 0; i < kLanes; ++i) {
    typename V::reg escapes;
    s.bytes[i] = decode_strict(window.lane[i], digits[i], digits[i + 1], escapes, c);
    s.escape_starts |= std::uint64_t{V::bits(escapes)} << (i * V::kWidth);
  }
  return s;
}

// The run decoder, for 16-byte registers without byte shuffles to compact
// with (SSE2). A window is decoded in place in its registers, as the
// compacting decoder does (strict_window()): each escape's value at its
// '%', a space for '+', every other byte as it is; stored on the stack,
// the runs of bytes between the escapes' pairs are moved together there, a
// run or two of 16 bytes each; and the decoded bytes are copied to the
// text exactly. So every byte written is final, and nothing
// is written where the text has not been read.
//
// The window's first 62 characters are decoded, and the pair of an escape
// among them that reaches behind the 62; the next window starts behind
// what was decoded. The window that holds the NUL is decoded to it. Near
// the end of a page, where the window would reach into a page the text
// does not touch, the byte loop takes the last characters.
template <class V>
TEXTSCAN_UNCHECKED_READS inline std::uint64_t decode_strict_in_place(const Window<V> &window,
                                                                     char *decoded) {
  const InPlace<V> s = strict_window(window, strict_constants<V>());
  for (std::size_t i = 0; i < Window<V>::kLanes; ++i) V::store(decoded + i * V::kWidth, s.bytes[i]);
  return s.escape_starts;
}

// Decodes the window at `r`, loaded as `window`, up to its character
// `limit` (62, or the NUL's place) and the pair of an escape there that
// reaches behind it, writing at `w`. Returns how many characters it read
// and how many bytes it wrote.
struct Runs {
  unsigned read, written;
};

template <class V>
TEXTSCAN_UNCHECKED_READS inline Runs decode_strict_runs(const Window<V> &window, char *w,
                                                        unsigned limit) {
  // A run is moved in 32 bytes from its start, which reach 31 bytes behind
  // the window's.
  alignas(16) char decoded[kBlock + 32];
  alignas(16) char packed[kBlock + 32];
  std::uint64_t escape_starts =
      decode_strict_in_place(window, decoded) & ((std::uint64_t{1} << limit) - 1);
  unsigned from = 0, n = 0;
  // Each run ends at an escape's value and is moved in 32 bytes; a longer
  // one, which a text of few escapes has, in more.
  auto move_run = [&](unsigned to) {
    const unsigned length = to - from;
    for (unsigned i = 0; i < length; i += 32) {
      V::store(packed + n + i, V::load(decoded + from + i));
      V::store(packed + n + i + 16, V::load(decoded + from + i + 16));
    }
    n += length;
  };
  for (; escape_starts != 0; escape_starts &= escape_starts - 1) {
    const unsigned at = lowest(escape_starts);
    move_run(at + 1);
    from = at + 3;
  }
  if (from < limit) {
    move_run(limit);
    from = limit;
  }
  copy_exactly<V>(w, packed, n);
  return {from, n};
}

template <class V>
TEXTSCAN_UNCHECKED_READS char *decode_form_strict_runs(char *text) {
  const char *r = text;
  char *w = text;
  const typename V::reg nul = V::zero(), percent = V::splat('%');
  while (end_before_next_page<V>(r) == nullptr) {
    const Window<V> window(r);
    const std::uint64_t nuls = window.equal(nul);
    if (nuls != 0) return w + decode_strict_runs(window, w, lowest(nuls)).written;
    if (window.equal(percent) == 0) {
      copy_window(window, w, form_constants<V>());
      r += kBlock;
      w += kBlock;
    } else {
      const Runs runs = decode_strict_runs(window, w, kWindowAdvance);
      r += runs.read;
      w += runs.written;
    }
  }
  return decode_rest_strict_bytewise(r, w);
}

// A text whose NUL lies 64 to 127 characters from its start, the 128 bytes
// at `text` in its page, decoded with no loop and written straight into
// the text; returns the decoded text's end. The 64 characters in front of
// the NUL are one window, behind which no digits follow; the characters in
// front of that window are decoded a lane of V at a time, each lane with
// the digits of the lane behind it, and the digits of an escape among them
// that lie in the window are left out of it. Every load lies in the 128
// bytes. Every store ends within the text: each 16 bytes are stored at or
// in front of the first character they come from, and at or in front of
// the window's start, which lies 64 characters in front of the NUL. The
// window's last 16 kept bytes are merged into the 16 bytes at their place,
// loaded before any store; every other store starts at or in front of that
// place, and the window's first 48 characters keep at least 16 bytes, which
// cover what the stores in front of the window put behind their own. So
// each byte a store puts behind its own is written over or gets its old
// value back, and nothing behind the decoded text's NUL changes.
template <class V>
TEXTSCAN_NOINLINE TEXTSCAN_UNCHECKED_READS char *decode_strict_two_windows(char *text,
                                                                           unsigned length) {
  using N = typename V::Narrow;
  using reg = typename V::reg;
  constexpr unsigned kWidth = V::kWidth;
  constexpr std::size_t kLanes = Window<V>::kLanes;
  const StrictConstants<V> c = strict_constants<V>();
  const unsigned front = length - static_cast<unsigned>(kBlock);
  // The window in front of the NUL: behind it no digits.
  const Window<V> window(text + front);
  StrictDigits<V> digits[kLanes + 1];
  for (std::size_t i = 0; i < kLanes; ++i) digits[i] = strict_digits(window.lane[i], c);
  digits[kLanes] = {V::zero(), V::eq(V::zero(), V::zero())};
  InPlace<V> last;
  last.escape_starts = 0;
  for (std::size_t i = 0; i < kLanes; ++i) {
    reg escapes;
    last.bytes[i] = decode_strict(window.lane[i], digits[i], digits[i + 1], escapes, c);
    last.escape_starts |= std::uint64_t{V::bits(escapes)} << (i * kWidth);
  }
  // The characters in front of the window, a lane of V at a time, each
  // with the digits of the lane behind it.
  const unsigned lanes = (front + kWidth - 1) / kWidth;
  reg bytes[kLanes];
  std::uint64_t starts = 0;
  StrictDigits<V> here = strict_digits(V::load(text), c);
  for (unsigned i = 0; i < lanes; ++i) {
    const StrictDigits<V> next = strict_digits(V::load(text + (i + 1) * kWidth), c);
    reg escapes;
    bytes[i] = decode_strict(V::load(text + i * kWidth), here, next, escapes, c);
    starts |= std::uint64_t{V::bits(escapes)} << (i * kWidth);
    here = next;
  }
  const std::uint64_t chars = bits_from_to(0, front);
  starts &= chars;
  const std::uint64_t pairs = starts << 1 | starts << 2;
  const std::uint64_t kept = chars & ~pairs;
  // The digits in the window of an escape in front of it.
  const auto carried =
      static_cast<unsigned>((pairs >> front & 1) | ((starts << 1) >> front & 1) << 1);
  const Decoded<N> decoded =
      compacted_window(last, ~(last.escape_starts << 1 | last.escape_starts << 2 | carried));
  const auto in_front = static_cast<unsigned>(V::popcount(kept));
  const unsigned last_at = decoded.count[0] + decoded.count[1] + decoded.count[2];
  char *const place = text + in_front + last_at;
  const typename N::reg old = N::load(place);
  const typename N::reg merged =
      N::select(N::load(reinterpret_cast<const char *>(kFirstBytes) + 16 - decoded.count[3]),
                decoded.bytes[3], old);
  char *w = text;
  for (unsigned i = 0; i < lanes; ++i) {
    const auto lane_kept = static_cast<std::uint32_t>(kept >> (i * kWidth));
    const reg compacted = compact<V>(bytes[i], lane_kept);
    for (unsigned g = 0; g < kWidth / 16; ++g) {
      N::store(w, V::group16(compacted, g));
      w += V::count16(lane_kept >> (16 * g) & 0xFFFFu);
    }
  }
  for (unsigned i = 0; i < 3; ++i) {
    N::store(w, decoded.bytes[i]);
    w += decoded.count[i];
  }
  N::store(place, merged);
  char *const end = place + decoded.count[3];
  *end = '\0';
  return end;
}

// The rules of the web's decoding for the compacting decoder's loop
// (decode_compacting()): a '%' starts an escape where two digits follow
// it, so no escapes overlap, and the NUL, no digit, ends the escapes in
// front of it.
struct StrictRules {
  template <class T>
  TEXTSCAN_UNCHECKED_READS static StrictConstants<T> constants() {
    return strict_constants<T>();
  }

  static constexpr bool kOverlaps = false;
  static constexpr bool kStartsAtPercents = false;

  template <class V>
  TEXTSCAN_UNCHECKED_READS static InPlace<V> in_place(const Window<V> &window, std::uint64_t,
                                                      unsigned, const StrictConstants<V> &c) {
    return strict_window(window, c);
  }

  template <class V>
  TEXTSCAN_UNCHECKED_READS static StrictDigits<V> digits(typename V::reg x,
                                                         const StrictConstants<V> &c) {
    return strict_digits(x, c);
  }

  template <class V>
  TEXTSCAN_UNCHECKED_READS static StrictDigits<V> no_digits() {
    return {V::zero(), V::zero()};
  }

  template <class V>
  TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS static typename V::reg decode_lane(
      typename V::reg x, const StrictDigits<V> &digits, const StrictDigits<V> &next,
      std::uint64_t &starts, const StrictConstants<V> &c) {
    typename V::reg escapes;
    const typename V::reg decoded = decode_strict(x, digits, next, escapes, c);
    starts = V::bits(escapes);
    return decoded;
  }

  template <class V>
  TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS static char *write_last(
      char *w, const Window<V> &window, unsigned from, unsigned length, unsigned carried,
      const StrictConstants<V> &c) {
    return write_decoded_last(w, strict_window(window, c), from, length, carried);
  }

  // The register holds the text's NUL or ends in front of it: the bytes
  // behind it count as no digits.
  template <class T>
  TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS static InRegister<T> last_in_register(
      typename T::reg x, unsigned, unsigned, const StrictConstants<T> &c) {
    const StrictDigits<T> digits = strict_digits(x, c),
                          after = {T::zero(), T::eq(T::zero(), T::zero())};
    typename T::reg escapes;
    const typename T::reg decoded = decode_strict(x, digits, after, escapes, c);
    return {decoded, T::bits(escapes), true};
  }

  TEXTSCAN_UNCHECKED_READS static char *rest(const char *r, char *w) {
    return decode_rest_strict_bytewise(r, w);
  }

  // A text whose NUL lies 64 to 127 characters from its start.
  template <class V>
  TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS static char *two_windows(char *text,
                                                                           unsigned length) {
    return decode_strict_two_windows<V>(text, length);
  }
};

// The compacting decoder: every window in the register.
template <class V>
TEXTSCAN_UNCHECKED_READS char *decode_form_strict_compacting(char *text) {
  return decode_compacting<StrictRules, V>(text);
}

}  // namespace
}  // namespace textscan_detail

#endif  // TEXTSCAN_GENERIC_DECODE_STRICT_H_
