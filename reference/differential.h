// The library against the reference model on one text: each routine runs on
// the caller's bytes, the model on a copy of them, and the two must give the
// same results (as offsets), leave the cursor in the same place and leave
// every byte of the region the same, the bytes around the text included.
// The bulk routines must also store the same pieces, and nothing into the
// slots of their array behind the count they return.
//
// The checks return a description of the first difference, or an empty
// string, so that they serve GoogleTest, worker threads and fuzzers alike.
#ifndef TEXTSCAN_REFERENCE_DIFFERENTIAL_H_
#define TEXTSCAN_REFERENCE_DIFFERENTIAL_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <textscan/textscan.h>

#include "region.h"
#include "routine.h"
#include "textscan_model.h"

namespace textscan_test {

namespace differential_detail {

inline long long offset(const char *base, const char *p) {
  return p == nullptr ? -1 : static_cast<long long>(p - base);
}

inline std::string differ(Routine r, const std::string &what, long long lib, long long model) {
  return std::string(name(r)) + ": " + what + " " + std::to_string(lib) + ", model " +
         std::to_string(model);
}

// Slots behind the `max` that a bulk routine is given, which it must never
// store into.
constexpr std::size_t kGuardSlots = 4;

// The array a bulk routine stores into: room for `max` pointers and the
// guard slots, every slot holding the address of a byte of its own, which
// no piece can be.
class Slots {
 public:
  explicit Slots(int max)
      : slots_(static_cast<std::size_t>(std::max(max, 0)) + kGuardSlots, &unset_) {}
  Slots(const Slots &) = delete;
  Slots &operator=(const Slots &) = delete;

  char **data() { return slots_.data(); }
  void reset() { std::fill(slots_.begin(), slots_.end(), &unset_); }

  // The first difference between the `n` pieces stored here and the ones in
  // `model`, as offsets from each one's base, or an untouched slot behind
  // the `n` here that is not; `at` names the call.
  template <class At>
  std::string compare(Routine r, const char *base, const Slots &model, const char *model_base,
                      int n, At at) const {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (i < static_cast<std::size_t>(n)) {
        const long long l = offset(base, slots_[i]);
        const long long m = offset(model_base, model.slots_[i]);
        if (l != m) return differ(r, at() + " slot " + std::to_string(i) + " points at", l, m);
      } else if (slots_[i] != &unset_) {
        return differ(r,
                      at() + " slot " + std::to_string(i) +
                          ", behind the count, was written: points at",
                      offset(base, slots_[i]), -1);
      }
    }
    return {};
  }

 private:
  char unset_ = 0;
  std::vector<char *> slots_;
};

}  // namespace differential_detail

// The number of pieces or tokens the model's walk gives on `text` with no
// limit, a bulk routine `r` with `delim`; the text is left as it was.
inline int count_pieces(Routine r, const char *text, char delim) {
  std::vector<char> copy(text, text + std::strlen(text) + 1);
  // A text of n characters has at most n + 1 pieces.
  std::vector<char *> pieces(copy.size());
  const int max = static_cast<int>(copy.size());
  switch (r) {
    case Routine::kSplitAll: return textscan_model::split_all(copy.data(), delim, pieces.data(), max);
    case Routine::kSplitAllUnquoted:
      return textscan_model::split_all_unquoted(copy.data(), delim, pieces.data(), max);
    case Routine::kNextTokens: {
      char *cursor = copy.data();
      return textscan_model::next_tokens(&cursor, delim, pieces.data(), max);
    }
    default: return 0;
  }
}

// The counts a bulk routine is tried with on a text of `pieces` pieces:
// none, the smallest ones, half, one short of all, all and one more.
inline std::vector<int> maxes_for(int pieces) {
  std::vector<int> maxes = {-1, 0, 1, 2, 3, pieces / 2, pieces - 1, pieces, pieces + 1};
  std::sort(maxes.begin(), maxes.end());
  maxes.erase(std::unique(maxes.begin(), maxes.end()), maxes.end());
  return maxes;
}

// Runs `r` with `delim` (the counted character for count_char, unused by
// the decoders) through the library on `region` and through the model on a
// copy. next_token walks the text to its end, one call past the last token;
// next_tokens does the same `max` tokens a call. The single routines ignore
// `max`.
inline std::string agree(Routine r, Region region, char delim, int max) {
  using differential_detail::differ;
  using differential_detail::offset;
  using differential_detail::Slots;
  std::vector<char> copy(region.data, region.data + region.size);
  char *lib = region.data;
  char *model = copy.data();
  char *lib_text = lib + region.text;
  char *model_text = model + region.text;
  const auto with_max = [max] { return "max " + std::to_string(max) + ":"; };
  switch (r) {
    case Routine::kNextToken: {
      char *lib_cursor = lib_text;
      char *model_cursor = model_text;
      // A text of n characters has at most n + 1 tokens; a walk that goes on
      // longer never ends.
      for (std::size_t call = 0; call <= region.size + 1; ++call) {
        const long long lib_token = offset(lib, next_token(&lib_cursor, delim));
        const long long model_token =
            offset(model, textscan_model::next_token(&model_cursor, delim));
        const std::string at = "call " + std::to_string(call) + ":";
        if (lib_token != model_token) return differ(r, at + " token at", lib_token, model_token);
        if (offset(lib, lib_cursor) != offset(model, model_cursor)) {
          return differ(r, at + " cursor at", offset(lib, lib_cursor), offset(model, model_cursor));
        }
        if (model_token == -1) break;
      }
      break;
    }
    case Routine::kSplitAt: {
      const long long l = offset(lib, split_at(lib_text, delim));
      const long long m = offset(model, textscan_model::split_at(model_text, delim));
      if (l != m) return differ(r, "remainder at", l, m);
      break;
    }
    case Routine::kSplitAtUnquoted: {
      const long long l = offset(lib, split_at_unquoted(lib_text, delim));
      const long long m = offset(model, textscan_model::split_at_unquoted(model_text, delim));
      if (l != m) return differ(r, "remainder at", l, m);
      break;
    }
    case Routine::kCountChar: {
      const int l = count_char(lib_text, delim);
      const int m = textscan_model::count_char(model_text, delim);
      if (l != m) return differ(r, "count", l, m);
      break;
    }
    case Routine::kFormDecode:
      form_decode(lib_text);
      textscan_model::form_decode(model_text);
      break;
    case Routine::kFormDecodeEnd: {
      const long long l = offset(lib, form_decode_end(lib_text));
      const long long m = offset(model, textscan_model::form_decode_end(model_text));
      if (l != m) return differ(r, "end at", l, m);
      break;
    }
    case Routine::kFormDecodeStrict: {
      const long long l = offset(lib, form_decode_strict(lib_text));
      const long long m = offset(model, textscan_model::form_decode_strict(model_text));
      if (l != m) return differ(r, "end at", l, m);
      break;
    }
    case Routine::kSplitAll:
    case Routine::kSplitAllUnquoted: {
      Slots lib_pieces(max);
      Slots model_pieces(max);
      const bool quoted = r == Routine::kSplitAllUnquoted;
      const int l = quoted ? split_all_unquoted(lib_text, delim, lib_pieces.data(), max)
                           : split_all(lib_text, delim, lib_pieces.data(), max);
      const int m =
          quoted ? textscan_model::split_all_unquoted(model_text, delim, model_pieces.data(), max)
                 : textscan_model::split_all(model_text, delim, model_pieces.data(), max);
      if (l != m) return differ(r, with_max() + " pieces", l, m);
      std::string diff = lib_pieces.compare(r, lib, model_pieces, model, l, with_max);
      if (!diff.empty()) return diff;
      break;
    }
    case Routine::kNextTokens: {
      Slots lib_tokens(max);
      Slots model_tokens(max);
      char *lib_cursor = lib_text;
      char *model_cursor = model_text;
      for (std::size_t call = 0; call <= region.size + 1; ++call) {
        lib_tokens.reset();
        model_tokens.reset();
        const int l = next_tokens(&lib_cursor, delim, lib_tokens.data(), max);
        const int m = textscan_model::next_tokens(&model_cursor, delim, model_tokens.data(), max);
        const auto at = [&] { return with_max() + " call " + std::to_string(call) + ":"; };
        if (l != m) return differ(r, at() + " tokens", l, m);
        std::string diff = lib_tokens.compare(r, lib, model_tokens, model, l, at);
        if (!diff.empty()) return diff;
        if (offset(lib, lib_cursor) != offset(model, model_cursor)) {
          return differ(r, at() + " cursor at", offset(lib, lib_cursor),
                        offset(model, model_cursor));
        }
        if (m == 0) break;
      }
      break;
    }
  }
  for (std::size_t i = 0; i < region.size; ++i) {
    if (lib[i] != model[i]) {
      return differ(r, (is_bulk(r) ? with_max() + " byte " : "byte ") + std::to_string(i) +
                           " of the region is",
                    static_cast<unsigned char>(lib[i]), static_cast<unsigned char>(model[i]));
    }
  }
  return {};
}

// agree() with the counts of maxes_for() for a bulk routine, each on the
// region's bytes as they were; a single routine runs once.
inline std::string agree(Routine r, Region region, char delim) {
  if (!is_bulk(r)) return agree(r, region, delim, 0);
  const std::vector<char> original(region.data, region.data + region.size);
  for (int max : maxes_for(count_pieces(r, region.data + region.text, delim))) {
    std::copy(original.begin(), original.end(), region.data);
    std::string diff = agree(r, region, delim, max);
    if (!diff.empty()) return diff;
  }
  return {};
}

}  // namespace textscan_test

#endif  // TEXTSCAN_REFERENCE_DIFFERENTIAL_H_
