// The routines that the model defines and the checks compare, by name.
#ifndef TEXTSCAN_REFERENCE_ROUTINE_H_
#define TEXTSCAN_REFERENCE_ROUTINE_H_

#include <ostream>

namespace textscan_test {

enum class Routine { kNextToken, kSplitAt, kSplitAtUnquoted, kCountChar, kFormDecode };

constexpr Routine kRoutines[] = {Routine::kNextToken, Routine::kSplitAt, Routine::kSplitAtUnquoted,
                                 Routine::kCountChar, Routine::kFormDecode};

inline const char *name(Routine r) {
  switch (r) {
    case Routine::kNextToken: return "next_token";
    case Routine::kSplitAt: return "split_at";
    case Routine::kSplitAtUnquoted: return "split_at_unquoted";
    case Routine::kCountChar: return "count_char";
    case Routine::kFormDecode: return "form_decode";
  }
  return "?";
}

inline std::ostream &operator<<(std::ostream &os, Routine r) { return os << name(r); }

}  // namespace textscan_test

#endif  // TEXTSCAN_REFERENCE_ROUTINE_H_
