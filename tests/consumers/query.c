/* Cuts a form-encoded query string into decoded name/value pairs, in place. */
#include <stdio.h>

#include <textscan/textscan.h>

int main(void) {
  char query[] = "name=J%C3%BCrgen+M&lang=de";
  char *next = query;
  while (next != NULL) {
    char *name = next;
    next = split_at(name, '&');        /* NULL after the last pair */
    char *value = split_at(name, '='); /* NULL when there is no '=' */
    form_decode(name);
    if (value != NULL) form_decode(value);
    printf("%s: %s\n", name, value != NULL ? value : "");
  }
  return 0;
}
