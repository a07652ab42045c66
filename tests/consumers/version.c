/* Prints the version that the installed headers give, as
 * "MAJOR.MINOR.PATCH NUMBER", for the tests to compare with the CMake
 * package's version file and with textscan.pc. */
#include <stdio.h>

#include <textscan/textscan.h>

#if TEXTSCAN_VERSION != \
    TEXTSCAN_VERSION_MAJOR * 10000 + TEXTSCAN_VERSION_MINOR * 100 + TEXTSCAN_VERSION_PATCH
#error "TEXTSCAN_VERSION is not MAJOR * 10000 + MINOR * 100 + PATCH"
#endif

int main(void) {
  printf("%d.%d.%d %d\n", TEXTSCAN_VERSION_MAJOR, TEXTSCAN_VERSION_MINOR, TEXTSCAN_VERSION_PATCH,
         TEXTSCAN_VERSION);
  return 0;
}
