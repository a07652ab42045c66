// The routines that the model defines and the checks compare, by name.
#ifndef TEXTSCAN_REFERENCE_ROUTINE_H_
#define TEXTSCAN_REFERENCE_ROUTINE_H_

#include <ostream>

namespace textscan_test {

enum class Routine {
  kNextToken,
  kSplitAt,
  kSplitAtUnquoted,
  kCountChar,
  kFormDecode,
  kSplitAll,
  kSplitAllUnquoted,
  kNextTokens,
  kFormDecodeEnd,
  kFormDecodeStrict,
};

constexpr Routine kRoutines[] = {
    Routine::kNextToken,     Routine::kSplitAt,          Routine::kSplitAtUnquoted,
    Routine::kCountChar,     Routine::kFormDecode,       Routine::kSplitAll,
    Routine::kSplitAllUnquoted, Routine::kNextTokens,    Routine::kFormDecodeEnd,
    Routine::kFormDecodeStrict};

// The routines that store a run of pieces or tokens, up to a count given.
constexpr Routine kBulkRoutines[] = {Routine::kSplitAll, Routine::kSplitAllUnquoted,
                                     Routine::kNextTokens};

inline bool is_bulk(Routine r) {
  return r == Routine::kSplitAll || r == Routine::kSplitAllUnquoted || r == Routine::kNextTokens;
}

// The decoders, which take no delimiter.
inline bool is_decoder(Routine r) {
  return r == Routine::kFormDecode || r == Routine::kFormDecodeEnd ||
         r == Routine::kFormDecodeStrict;
}

inline const char *name(Routine r) {
  switch (r) {
    case Routine::kNextToken: return "next_token";
    case Routine::kSplitAt: return "split_at";
    case Routine::kSplitAtUnquoted: return "split_at_unquoted";
    case Routine::kCountChar: return "count_char";
    case Routine::kFormDecode: return "form_decode";
    case Routine::kSplitAll: return "split_all";
    case Routine::kSplitAllUnquoted: return "split_all_unquoted";
    case Routine::kNextTokens: return "next_tokens";
    case Routine::kFormDecodeEnd: return "form_decode_end";
    case Routine::kFormDecodeStrict: return "form_decode_strict";
  }
  return "?";
}

inline std::ostream &operator<<(std::ostream &os, Routine r) { return os << name(r); }

}  // namespace textscan_test

#endif  // TEXTSCAN_REFERENCE_ROUTINE_H_
