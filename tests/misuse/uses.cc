// Uses of textscan.hpp and textscan.h from C++, right and wrong. Built as it
// is, the file must compile without a warning; built with -DMISUSE_<NAME>,
// the block of that name must not compile (tests/misuse.cmake says with
// which diagnostic).
#include <textscan/textscan.hpp>

#ifndef MISUSE_INCLUDE_ONLY
#include <cstdio>
#include <string>
#include <string_view>

int main() {
  char buf[] = "a, b";
  std::string owned = "k=v&x";
  std::size_t seen = 0;
  // A range-for keeps its temporary range alive for the loop.
  for (std::string_view piece : textscan::pieces(buf, ',')) seen += piece.size();
  for (auto pair : textscan::form_pairs(owned.data())) seen += pair.name.size();
  auto tokens = textscan::tokens(nullptr, ',');
  for (auto it = tokens.begin(); it != tokens.end(); ++it) ++seen;
  // The parameters that accept null, given null.
  char *none = nullptr;
  seen += next_token(&none, ',') == nullptr;
  seen += split_at(nullptr, ',') == nullptr;
  seen += split_at_unquoted(nullptr, ',') == nullptr;
  seen += static_cast<std::size_t>(count_char(nullptr, ','));
  form_decode(nullptr);

#if defined(MISUSE_LITERAL)
  for (std::string_view token : textscan::tokens("a,b", ',')) seen += token.size();
#elif defined(MISUSE_CONST_POINTER)
  const char *text = buf;
  for (std::string_view field : textscan::fields(text, ',')) seen += field.size();
#elif defined(MISUSE_CONST_ARRAY)
  const char query[] = "a=b";
  for (auto pair : textscan::form_pairs(query)) seen += pair.value.size();
#elif defined(MISUSE_CONST_STRING)
  const std::string line = "a b";
  for (std::string_view token : textscan::tokens(line.data(), ' ')) seen += token.size();
#elif defined(MISUSE_TEMPORARY_BEGIN)
  auto it = textscan::pieces(buf, ',').begin();  // the range ends with the statement
  ++it;
#elif defined(MISUSE_NULL_CURSOR)
  seen += next_token(nullptr, ',') != nullptr;
#elif defined(MISUSE_NULL_PAIR)
  seen += static_cast<unsigned char>(hex_pair_value(nullptr));
#endif
  std::printf("%zu\n", seen);
  return 0;
}
#else
int main() { return 0; }
#endif
