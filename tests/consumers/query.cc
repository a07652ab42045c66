// Cuts a form-encoded query string into decoded name/value pairs, in place.
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include <textscan/textscan.h>

using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;

// The views point into `query`, which the call rewrites.
Pairs parse_query(char *query) {
  Pairs pairs;
  for (char *next = query; next != nullptr;) {
    char *name = next;
    next = split_at(name, '&');
    char *value = split_at(name, '=');
    form_decode(name);
    if (value != nullptr) form_decode(value);
    pairs.emplace_back(name, value != nullptr ? value : "");
  }
  return pairs;
}

int main() {
  char query[] = "name=J%C3%BCrgen+M&lang=de";
  for (auto [name, value] : parse_query(query)) {
    std::printf("%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                static_cast<int>(value.size()), value.data());
  }
}
