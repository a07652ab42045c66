/* Cuts a CSV line into its fields in one call, in place. */
#include <stdio.h>

#include <textscan/textscan.h>

int main(void) {
  char line[] = "42,\"Smith, J\",,London";
  char *field[8];
  int n = split_all_unquoted(line, ',', field, 8); /* 4: the quoted comma does not cut */
  for (int i = 0; i < n; ++i) printf("%d: %s\n", i, field[i]);
  return 0;
}
