// The library against the reference model on one text: each routine runs on
// the caller's bytes, the model on a copy of them, and the two must give the
// same results (as offsets), leave the cursor in the same place and leave
// every byte of the region the same, the bytes around the text included.
//
// The checks return a description of the first difference, or an empty
// string, so that they serve GoogleTest, worker threads and fuzzers alike.
#ifndef TEXTSCAN_REFERENCE_DIFFERENTIAL_H_
#define TEXTSCAN_REFERENCE_DIFFERENTIAL_H_

#include <cstddef>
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

}  // namespace differential_detail

// Runs `r` with `delim` (the counted character for count_char, unused by
// form_decode) through the library on `region` and through the model on a
// copy. next_token walks the text to its end, one call past the last token.
inline std::string agree(Routine r, Region region, char delim) {
  using differential_detail::differ;
  using differential_detail::offset;
  std::vector<char> copy(region.data, region.data + region.size);
  char *lib = region.data;
  char *model = copy.data();
  char *lib_text = lib + region.text;
  char *model_text = model + region.text;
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
  }
  for (std::size_t i = 0; i < region.size; ++i) {
    if (lib[i] != model[i]) {
      return differ(r, "byte " + std::to_string(i) + " of the region is",
                    static_cast<unsigned char>(lib[i]), static_cast<unsigned char>(model[i]));
    }
  }
  return {};
}

}  // namespace textscan_test

#endif  // TEXTSCAN_REFERENCE_DIFFERENTIAL_H_
