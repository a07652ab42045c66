/* A plugin, built with -fvisibility=hidden, that links the static library:
 * its one exported function is plugin_count; the routines it calls stay
 * inside it. */
#include <textscan/textscan.h>

__attribute__((visibility("default"))) int plugin_count(char *text) {
  char *piece[4];
  char *cursor = text;
  int n = count_char(text, ',') + (hex_pair_value("41") == 'A');
  n += split_all(text, ';', piece, 4) + split_all_unquoted(piece[0], ':', piece, 4);
  n += next_tokens(&cursor, '.', piece, 4);
  n += next_token(&cursor, ' ') != 0;
  n += split_at(text, '=') != 0;
  n += split_at_unquoted(text, '=') != 0;
  form_decode(text);
  n += form_decode_end(text) != 0;
  n += form_decode_strict(text) != 0;
  return n;
}
