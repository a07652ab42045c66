// The baselines the library is measured against, each written as the job
// that it is compared on (see runners.h): the same work on the same bytes,
// done with the C library, the C++ library or a peer library, the way a
// user of that library would do it. They are inline, so that a baseline
// costs no call the library's own job does not cost too.
//
// Peers are optional: TEXTSCAN_BENCH_URIPARSER, TEXTSCAN_BENCH_CURL,
// TEXTSCAN_BENCH_ABSL and TEXTSCAN_BENCH_LIBCSV say which ones the build
// found.
#ifndef TEXTSCAN_BENCH_BASELINES_H_
#define TEXTSCAN_BENCH_BASELINES_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include <string.h>  // strchrnul() with glibc

#ifdef TEXTSCAN_BENCH_URIPARSER
#include <uriparser/Uri.h>
#endif
#ifdef TEXTSCAN_BENCH_CURL
#include <curl/curl.h>
#endif
#ifdef TEXTSCAN_BENCH_ABSL
#include <absl/strings/str_split.h>
#include <absl/strings/string_view.h>
#endif
#ifdef TEXTSCAN_BENCH_LIBCSV
#include <csv.h>
#endif

namespace bench {

// ---- reference points that do another job ----------------------------------

// strlen() over the text: reading the bytes and nothing more.
struct StrlenJob {
  template <class Sink>
  void operator()(char *p, std::size_t, Sink &sink) const {
    sink.value(std::strlen(p));
  }
};

// memcpy() of the text and its NUL, given the length, into another buffer.
struct MemcpyJob {
  std::shared_ptr<std::string> to;
  explicit MemcpyJob(std::size_t most) : to(std::make_shared<std::string>(most + 1, '\0')) {}
  template <class Sink>
  void operator()(char *p, std::size_t n, Sink &sink) const {
    std::memcpy(&(*to)[0], p, n + 1);
    sink.value(0);
  }
};

// The end of the text or its first c, as strchrnul() gives it.
inline char *find_or_end(char *p, char c) {
#ifdef __GLIBC__
  return strchrnul(p, c);
#else
  const char set[2] = {c, '\0'};
  return p + std::strcspn(p, set);
#endif
}

// ---- token walks -------------------------------------------------------------

// next_token() with the C library: skip the spaces, find the delimiter (or
// the end) with strchrnul(), cut there.
template <class Sink>
void strchrnul_walk(char *p, char delim, Sink &sink) {
  for (;;) {
    while (*p == ' ') ++p;
    if (*p == '\0') return;
    char *token = p;
    char *end = find_or_end(p, delim);
    if (*end != '\0') {
      *end = '\0';
      p = end + 1;
    } else {
      p = end;
    }
    sink.token(token);
  }
}

#ifdef TEXTSCAN_BENCH_ABSL
// The same tokens as string_views from absl::StrSplit, given the length:
// spaces in front of a token are dropped, and an empty last token (the text
// ended with the delimiter, or with spaces) is no token. With delimiter ' '
// the empty pieces between spaces are skipped.
template <class Sink>
void absl_walk(const char *p, std::size_t n, char delim, Sink &sink) {
  const absl::string_view text(p, n);
  auto one = [&](absl::string_view piece) {
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    if (piece.empty() && piece.data() == text.data() + text.size()) return;
    sink.token(piece.data(), piece.size());
  };
  if (delim == ' ') {
    for (absl::string_view piece : absl::StrSplit(text, ' ', absl::SkipEmpty())) one(piece);
  } else {
    for (absl::string_view piece : absl::StrSplit(text, delim)) one(piece);
  }
}
#endif

#ifdef __GLIBC__
// next_token() with strsep(): strsep() hands out every piece between two
// delimiters, so the spaces in front of a piece are skipped here and what
// next_token() would not return dropped: an empty last piece (the text
// ended with the delimiter, or with spaces) and, with delimiter ' ', the
// empty pieces between two spaces. strsep() cuts as next_token() does.
template <class Sink>
void strsep_token_walk(char *p, char delim, Sink &sink) {
  const char set[2] = {delim, '\0'};
  for (char *cursor = p; cursor != nullptr;) {
    char *t = strsep(&cursor, set);
    while (*t == ' ') ++t;
    if (*t == '\0' && (cursor == nullptr || delim == ' ')) continue;
    sink.token(t);
  }
}

// strtok_r() with the characters of `set` as delimiters. It does another
// job than next_token(): it merges runs of delimiters (no empty token) and
// skips delimiters in front of a token, not spaces. Called with ' ' it does
// next_token(' ')'s job exactly; with ", " it gives next_token(',')'s
// tokens only on text without empty tokens and without spaces inside a
// token, which is how the texts it is checked on are made.
template <class Sink>
void strtok_walk(char *p, const char *set, Sink &sink) {
  char *save = nullptr;
  for (char *t = strtok_r(p, set, &save); t != nullptr; t = strtok_r(nullptr, set, &save)) {
    sink.token(t);
  }
}

#endif

// ---- pieces, as split_at() cuts them -----------------------------------------

#ifdef __GLIBC__
// Every piece with strsep(), which cuts exactly as split_at() does.
template <class Sink>
void strsep_walk(char *p, char delim, Sink &sink) {
  const char set[2] = {delim, '\0'};
  for (char *cursor = p; cursor != nullptr;) sink.token(strsep(&cursor, set));
}
#endif

// Every piece with strchrnul() to the next delimiter, which is cut.
template <class Sink>
void strchrnul_pieces(char *p, char delim, Sink &sink) {
  for (;;) {
    char *end = find_or_end(p, delim);
    const bool last = *end == '\0';
    *end = '\0';
    sink.token(p);
    if (last) return;
    p = end + 1;
  }
}

#ifdef TEXTSCAN_BENCH_ABSL
// The same pieces as string_views from absl::StrSplit, given the length;
// nothing is cut.
template <class Sink>
void absl_pieces(const char *p, std::size_t n, char delim, Sink &sink) {
  for (absl::string_view piece : absl::StrSplit(absl::string_view(p, n), delim)) {
    sink.token(piece.data(), piece.size());
  }
}
#endif

// ---- quote-aware cuts --------------------------------------------------------

// split_at_unquoted() with the C library: strcspn() to the next delimiter or
// quote, strchr() to the quote that closes a section.
inline char *strcspn_cut(char *p, char delim) {
  const char set[3] = {delim, '"', '\0'};
  for (;;) {
    p += std::strcspn(p, set);
    if (*p == '\0') return nullptr;
    if (*p == delim) {
      *p = '\0';
      return p + 1;
    }
    p = std::strchr(p + 1, '"');
    if (p == nullptr) return nullptr;
    ++p;
  }
}

#ifdef TEXTSCAN_BENCH_LIBCSV
// libcsv's parser over the text given its length, one parser kept from text
// to text as a user keeps it (csv_fini() readies it for the next). It does
// more than split_all_unquoted(): it copies every field into its own buffer,
// byte by byte through its state machine, drops the quotes around a quoted
// section and turns each doubled quote into one, trims spaces and tabs
// around an unquoted field, and ends a record at a line break. So its
// fields are textscan's only where none of that applies (no quote, space or
// line break), and elsewhere it is a point of reference, not a baseline.
class LibcsvJob {
 public:
  LibcsvJob()
      : parser_(new csv_parser, [](csv_parser *parser) {
          csv_free(parser);
          delete parser;
        }) {
    csv_init(parser_.get(), 0);
  }
  template <class Sink>
  void operator()(char *p, std::size_t n, Sink &sink) const {
    csv_parse(parser_.get(), p, n, &field<Sink>, nullptr, &sink);
    csv_fini(parser_.get(), &field<Sink>, nullptr, &sink);
  }

 private:
  template <class Sink>
  static void field(void *bytes, std::size_t n, void *sink) {
    static_cast<Sink *>(sink)->token(bytes != nullptr ? static_cast<const char *>(bytes) : "", n);
  }
  std::shared_ptr<csv_parser> parser_;
};
#endif

// ---- counting ------------------------------------------------------------------

// std::count, given the length.
template <class Sink>
void std_count(const char *p, std::size_t n, char c, Sink &sink) {
  sink.value(static_cast<std::size_t>(std::count(p, p + n, c)));
}

// memchr() from one c to the next, given the length.
template <class Sink>
void memchr_count(const char *p, std::size_t n, char c, Sink &sink) {
  const char *end = p + n;
  std::size_t count = 0;
  while (const void *hit = std::memchr(p, c, static_cast<std::size_t>(end - p))) {
    ++count;
    p = static_cast<const char *>(hit) + 1;
  }
  sink.value(count);
}

// ---- form decoding ---------------------------------------------------------------

#ifdef TEXTSCAN_BENCH_URIPARSER
// uriparser's in-place unescape, '+' as a space, line breaks as they are.
template <class Sink>
void uriparser_decode(char *p, Sink &sink) {
  const char *end = uriUnescapeInPlaceExA(p, URI_TRUE, URI_BR_DONT_TOUCH);
  sink.decoded(p, static_cast<std::size_t>(end - p));
}
#endif

#ifdef TEXTSCAN_BENCH_CURL
// curl_easy_unescape() decodes "%XX" only, into a new allocation, so a
// form's '+' is turned into a space first (in place, before any escape is
// decoded, so that an escaped '+' stays one); the allocation and its
// curl_free() belong to the job. The text's length is given.
template <class Sink>
void curl_decode(char *p, std::size_t n, Sink &sink) {
  for (std::size_t i = 0; i < n; ++i) p[i] = p[i] == '+' ? ' ' : p[i];
  int length = 0;
  char *out = curl_easy_unescape(nullptr, p, static_cast<int>(n), &length);
  sink.decoded(out, static_cast<std::size_t>(length));
  curl_free(out);
}
#endif

// ---- query strings -----------------------------------------------------------

// A query string cut into pairs and each pair into name and value with
// strchrnul(), both decoded with `decode(text, length, sink)`.
template <class Decode, class Sink>
void cut_query_and(char *p, Decode decode, Sink &sink) {
  for (;;) {
    char *end = find_or_end(p, '&');
    const bool last = *end == '\0';
    *end = '\0';
    char *eq = find_or_end(p, '=');
    if (*eq != '\0') {
      *eq = '\0';
      decode(p, static_cast<std::size_t>(eq - p), sink);
      decode(eq + 1, static_cast<std::size_t>(end - eq - 1), sink);
    } else {
      decode(p, static_cast<std::size_t>(eq - p), sink);
      sink.absent();
    }
    if (last) return;
    p = end + 1;
  }
}

#ifdef TEXTSCAN_BENCH_URIPARSER
// uriparser's query list: pairs cut, copied into allocations and decoded.
template <class Sink>
void uriparser_dissect(const char *p, std::size_t n, Sink &sink) {
  UriQueryListA *list = nullptr;
  int count = 0;
  if (uriDissectQueryMallocExA(&list, &count, p, p + n, URI_TRUE, URI_BR_DONT_TOUCH) !=
      URI_SUCCESS) {
    return;
  }
  for (const UriQueryListA *q = list; q != nullptr; q = q->next) {
    sink.token(q->key);
    if (q->value != nullptr) {
      sink.token(q->value);
    } else {
      sink.absent();
    }
  }
  uriFreeQueryListA(list);
}
#endif

}  // namespace bench

#endif  // TEXTSCAN_BENCH_BASELINES_H_
