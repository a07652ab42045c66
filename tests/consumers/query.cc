// Cuts a form-encoded query string into decoded name/value pairs, in place.
#include <cstdio>

#include <textscan/textscan.hpp>

int main() {
  char query[] = "name=J%C3%BCrgen+M&lang=de";
  // The views point into `query`, which the loop rewrites.
  for (auto [name, value] : textscan::form_pairs(query)) {
    std::printf("%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                static_cast<int>(value.size()), value.data());
  }
}
