// textscan-demo: takes one token from a fixed sample with next_token() and
// prints the buffer, the token and the rest of the text with their lengths.
// It reads no argument, environment variable, file or input.

#include <cstdio>
#include <cstring>

#include <textscan/textscan.h>

namespace {

int length(const char *text) { return static_cast<int>(std::strlen(text)); }

}  // namespace

int main(int argc, char *argv[], char *envp[]) {
  (void)argc;
  (void)argv;
  (void)envp;

  static const char sample[] = "20 ( $8 )";
  char buf[508];

  std::size_t n = 0;
  for (; sample[n] != '\0'; ++n) buf[n] = sample[n];
  buf[n] = '\0';
  std::printf("buf %s (%d)\n", buf, length(buf));

  char *cursor = buf;
  const char *token = next_token(&cursor, '(');
  if (token != nullptr) std::printf("tok %s (%d)\t", token, length(token));
  if (cursor != nullptr) std::printf("inp %s (%d)\n", cursor, length(cursor));
  return 0;
}
