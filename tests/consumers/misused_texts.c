/* A program with one of the bugs that valgrind must find in a user's
 * program, chosen by its argument: a routine given a freed text, a text
 * without its NUL, or a text it reads past the end of. Each is a heap block
 * of exactly the bytes written into it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <textscan/textscan.h>

int main(int argc, char **argv) {
  const char *bug = argc > 1 ? argv[1] : "";
  int result = 0;
  if (strcmp(bug, "freed") == 0) {
    char *text = malloc(64);
    if (text == NULL) return 2;
    char *volatile kept = text; /* out of the compiler's sight, as in a real bug */
    strcpy(text, "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z");
    free(text);
    result = count_char(kept, ',');
  } else if (strcmp(bug, "unterminated") == 0) {
    char *text = malloc(48);
    if (text == NULL) return 2;
    memset(text, 'x', 48); /* no NUL */
    result = split_at_unquoted(text, ',') != NULL;
    free(text);
  } else if (strcmp(bug, "past-end") == 0) {
    char *text = malloc(1);
    if (text == NULL) return 2;
    text[0] = '4'; /* one character where the pair needs two */
    result = hex_pair_value(text);
    free(text);
  } else {
    fprintf(stderr, "usage: misused_texts freed|unterminated|past-end\n");
    return 2;
  }
  printf("%d\n", result);
  return 0;
}
