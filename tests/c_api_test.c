/* The header as a C99 program sees it: every routine called through C
 * linkage. Exits non-zero on the first wrong result. */
#include <stdio.h>
#include <string.h>

#include <textscan/textscan.h>

/* The do/while wrapper makes the macro one statement, safe before a semicolon. Its return leaves
   the calling function, so it belongs in functions returning int, here main(). */
#define CHECK(cond)                                             \
  do {                                                          \
    if (!(cond)) {                                              \
      printf("%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      return 1;                                                 \
    }                                                           \
  } while (0)

int main(void) {
  /* The texts are arrays, not pointers to literals, because the routines write NULs into them. */
  char line[] = "  ls -l";
  char *cursor = line;
  CHECK(strcmp(next_token(&cursor, ' '), "ls") == 0);
  CHECK(strcmp(next_token(&cursor, ' '), "-l") == 0);
  CHECK(next_token(&cursor, ' ') == NULL);

  char pair[] = "k=\"a=b\"";
  CHECK(strcmp(split_at(pair, '='), "\"a=b\"") == 0);
  /* The '=' inside the quotes is skipped, so the cut falls on the one behind the closing quote. */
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

  char csv[] = "id,\"Smith, J\",42";
  char *field[4];
  CHECK(split_all_unquoted(csv, ',', field, 4) == 3);
  CHECK(strcmp(field[1], "\"Smith, J\"") == 0 && strcmp(field[2], "42") == 0);
  char list[] = "a,b,c";
  /* With room for two pieces, the second keeps its comma uncut. */
  CHECK(split_all(list, ',', field, 2) == 2);
  CHECK(strcmp(field[0], "a") == 0 && strcmp(field[1], "b,c") == 0);
  CHECK(split_all(NULL, ',', field, 4) == 0);
  CHECK(split_all_unquoted(list, ',', field, 0) == 0);

  char words[] = "  cp -r  a ";
  cursor = words;
  CHECK(next_tokens(&cursor, ' ', field, 2) == 2);
  CHECK(strcmp(field[0], "cp") == 0 && strcmp(field[1], "-r") == 0);
  CHECK(next_tokens(&cursor, ' ', field, 4) == 1 && strcmp(field[0], "a") == 0);
  /* The second call cuts at the space at offset 10 and then finds no further token, leaving the
     cursor on the NUL at 11. */
  CHECK(cursor == words + 11);
  cursor = NULL;
  CHECK(next_tokens(&cursor, ' ', field, 4) == 0 && cursor == NULL);

  char nul[] = "a%00b+c";
  /* Comparing six bytes covers the decoded NUL at offset 1 and the terminator at 5; strcmp() would
     stop at the first. */
  CHECK(form_decode_end(nul) == nul + 5 && memcmp(nul, "a\0b c", 6) == 0);
  CHECK(form_decode_end(NULL) == NULL);
  /* "%zz" and the '%' before "%41" stay as they are, "%41" becomes 'A', and each '+' a space:
     eight characters. */
  char strict[] = "%zz+%%41%+";
  CHECK(form_decode_strict(strict) == strict + 8 && strcmp(strict, "%zz %A% ") == 0);
  CHECK(form_decode_strict(NULL) == NULL);

  puts("c api: ok");
  return 0;
}
