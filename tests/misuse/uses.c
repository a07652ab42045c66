/* Uses of textscan.h from C99, right and wrong. Built as it is, the file
 * must compile without a warning; built with -DMISUSE_<NAME>, the block of
 * that name must not compile where null warnings are errors
 * (tests/misuse.cmake says with which diagnostic). */
#include <stddef.h>
#include <stdio.h>

#include <textscan/textscan.h>

int main(void) {
  char line[] = "a b";
  char *cursor = line;
  char *none = NULL;
  int seen = 0;
  while (next_token(&cursor, ' ') != NULL) ++seen;
  /* The parameters that accept null, given null. */
  seen += next_token(&none, ',') == NULL;
  seen += split_at(NULL, ',') == NULL;
  seen += split_at_unquoted(NULL, ',') == NULL;
  seen += count_char(NULL, ',');
  form_decode(NULL);
  seen += hex_pair_value("4a");
  {
    char csv[] = "a,\"b,c\"";
    char *piece[4];
    seen += split_all(csv, ',', piece, 4) + split_all_unquoted(NULL, ',', piece, 4);
    seen += next_tokens(&none, ',', piece, 4);
  }

#if defined(MISUSE_NULL_CURSOR)
  seen += next_token(NULL, ',') != NULL;
#elif defined(MISUSE_NULL_PAIR)
  seen += hex_pair_value(NULL);
#elif defined(MISUSE_NULL_PIECES)
  seen += split_all(line, ' ', NULL, 4);
#elif defined(MISUSE_NULL_FIELDS)
  seen += split_all_unquoted(line, ' ', NULL, 4);
#elif defined(MISUSE_NULL_TOKENS)
  seen += next_tokens(&cursor, ' ', NULL, 4);
#elif defined(MISUSE_NULL_TOKENS_CURSOR)
  {
    char *token[4];
    seen += next_tokens(NULL, ' ', token, 4);
  }
#endif
  printf("%d\n", seen);
  return 0;
}
