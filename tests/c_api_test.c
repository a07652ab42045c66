/* The header as a C99 program sees it: every routine called through C
 * linkage. Exits non-zero on the first wrong result. */
#include <stdio.h>
#include <string.h>

#include <textscan/textscan.h>

#define CHECK(cond)                                             \
  do {                                                          \
    if (!(cond)) {                                              \
      printf("%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      return 1;                                                 \
    }                                                           \
  } while (0)

int main(void) {
  char line[] = "  ls -l";
  char *cursor = line;
  CHECK(strcmp(next_token(&cursor, ' '), "ls") == 0);
  CHECK(strcmp(next_token(&cursor, ' '), "-l") == 0);
  CHECK(next_token(&cursor, ' ') == NULL);

  char pair[] = "k=\"a=b\"";
  CHECK(strcmp(split_at(pair, '='), "\"a=b\"") == 0);
  char quoted[] = "\"a=b\"=c";
  CHECK(strcmp(split_at_unquoted(quoted, '='), "c") == 0);
  CHECK(split_at(NULL, '=') == NULL);

  CHECK(count_char("a,b,c", ',') == 2);
  CHECK(count_char(NULL, ',') == 0);

  CHECK(hex_pair_value("4a") == 'J');
  char form[] = "J%C3%BCrgen+M";
  form_decode(form);
  CHECK(strcmp(form, "J\xC3\xBCrgen M") == 0);
  form_decode(NULL);

  puts("c api: ok");
  return 0;
}
