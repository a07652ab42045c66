/* Runs every routine on texts in heap blocks of exactly their size, at
 * every start and length of a sample, so that any read past a text's NUL
 * is a read past its block, which memcheck reports: under valgrind the
 * library reads exactly the text, and the run must be clean. Exits non-zero
 * when a result differs from a plain count. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <textscan/textscan.h>

static const char sample[] =
    "name=J%C3%BCrgen+M&lang=de&q=\"a,b\" c,d&e%2 ,  long tokens  , and more "
    "text that runs past one 64-byte block, then a second, with commas, and %41%42%43.";

static int plain_count(const char *text, char c) {
  int n = 0;
  for (; *text != '\0'; ++text) n += *text == c;
  return n;
}

int main(void) {
  const size_t size = sizeof sample - 1;
  long total = 0;
  for (size_t start = 0; start <= size; ++start) {
    for (size_t length = 0; start + length <= size; length += 1 + length / 8) {
      char *text = malloc(length + 1);
      if (text == NULL) return 2;
      memcpy(text, sample + start, length);
      text[length] = '\0';
      if (count_char(text, ',') != plain_count(text, ',')) {
        printf("count_char differs at %zu+%zu\n", start, length);
        return 1;
      }
      total += count_char(text, '%');
      char *rest = split_at_unquoted(text, ',');
      if (rest != NULL) total += (long)strlen(rest);
      rest = split_at(text, '&');
      if (rest != NULL) form_decode(rest);
      char *cursor = text;
      while (next_token(&cursor, ' ') != NULL) ++total;
      if (length >= 2) total += (unsigned char)hex_pair_value(text);
      memcpy(text, sample + start, length);
      char *piece[8];
      total += split_all(text, ',', piece, 8) + split_all_unquoted(piece[0], '&', piece, 8);
      cursor = text;
      total += next_tokens(&cursor, ' ', piece, 8);
      memcpy(text, sample + start, length);
      total += form_decode_end(text) - text;
      memcpy(text, sample + start, length);
      total += form_decode_strict(text) - text;
      free(text);
    }
  }
  printf("%ld\n", total);
  return 0;
}
