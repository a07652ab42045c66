// Each variant of the bulk cuts (byte loop, SSE2, SSSE3, AVX2, NEON, and
// the one the library picks) against the walks of the reference model: the same
// count, the same pieces, the same cursor, and every byte of the buffer
// around the text the same. The texts start at every offset in a 64-byte
// block and have every length up to a few blocks, with stops planted at
// the edges of blocks, quoted sections open across blocks or never
// closed, and runs of delimiters and of spaces; each is cut with every
// `max` from 1 to past its number of pieces. Then texts that end at the
// last byte before an inaccessible page or start at the first byte behind
// one. The tests are named FastPath/Bulk.<test>/<variant>; a variant that
// this processor cannot run is skipped.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "guarded_buffer.h"
#include "scan.h"
#include "sweep.h"
#include "textscan_model.h"
#include "variants.h"

namespace {

using textscan_test::escaped;
using textscan_test::kMaxSweepLength;

using CutAll = int (*)(char *, char, char **, int) noexcept;
using CutTokens = int (*)(char **, char, char **, int) noexcept;
using BlockStops = textscan_detail_block (*)(const char *, char, int, std::uint64_t) noexcept;
using WindowCuts = textscan_detail_cuts (*)(const char *, char, int, std::uint64_t) noexcept;

struct BulkVariant {
  const char *name;
  CutAll cut_all;
  CutAll cut_all_unquoted;
  CutTokens cut_tokens;
  BlockStops block_stops;
  WindowCuts window_cuts;
  bool (*runs)();  // whether this processor can run the variant
};

// Every variant of the table, and the dispatching names as the first.
std::vector<BulkVariant> bulk_variants() {
  std::vector<BulkVariant> v;
  const auto add = [&v](const textscan_detail::Variant &x) {
    v.push_back({x.name, x.scans.cut_all, x.scans.cut_all_unquoted, x.scans.cut_tokens,
                 x.scans.block_stops, x.scans.window_cuts, x.usable});
  };
  add(textscan_detail::kDispatched);
  for (const textscan_detail::Variant &x : textscan_detail::kVariants) add(x);
  return v;
}

std::ostream &operator<<(std::ostream &os, const BulkVariant &v) { return os << v.name; }

class Bulk : public ::testing::TestWithParam<BulkVariant> {
 protected:
  void SetUp() override {
    if (!GetParam().runs()) GTEST_SKIP() << "this processor cannot run " << GetParam().name;
  }
};

// The kernels under test, each beside the model's walk that it must match.
enum class Kernel { kSplit, kUnquoted, kTokens };

// What a cut gives: the count, then each piece and (for tokens) the cursor
// as offsets from the region's base.
struct Outcome {
  int n = 0;
  std::vector<std::ptrdiff_t> places;

  bool operator==(const Outcome &o) const { return n == o.n && places == o.places; }
  std::string str() const {
    std::string out = std::to_string(n) + " pieces, at";
    for (std::ptrdiff_t p : places) out += " " + std::to_string(p);
    return out;
  }
};

// Runs `kernel` of `v` (or, with `v` null, the model) on the text at
// `text`, with room for `max` pieces.
Outcome run(const BulkVariant *v, Kernel kernel, char *base, char *text, char delim, int max,
            std::vector<char *> &pieces) {
  pieces.assign(static_cast<std::size_t>(max) + 1, nullptr);
  Outcome out;
  char *cursor = text;
  switch (kernel) {
    case Kernel::kSplit:
      out.n = v != nullptr ? v->cut_all(text, delim, pieces.data(), max)
                           : textscan_model::split_all(text, delim, pieces.data(), max);
      break;
    case Kernel::kUnquoted:
      out.n = v != nullptr ? v->cut_all_unquoted(text, delim, pieces.data(), max)
                           : textscan_model::split_all_unquoted(text, delim, pieces.data(), max);
      break;
    case Kernel::kTokens:
      out.n = v != nullptr ? v->cut_tokens(&cursor, delim, pieces.data(), max)
                           : textscan_model::next_tokens(&cursor, delim, pieces.data(), max);
      break;
  }
  // The slot behind the last piece too: nothing may be stored there.
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (static_cast<int>(i) < out.n || pieces[i] != nullptr)
      out.places.push_back(pieces[i] == nullptr ? -1 : pieces[i] - base);
  }
  if (kernel == Kernel::kTokens) out.places.push_back(cursor - base);
  return out;
}

// The number of pieces the model's walk finds in `text`, the length of
// which is `length`: at most one more than its characters.
int pieces_in(Kernel kernel, const std::string &text, char delim) {
  std::string copy = text;
  std::vector<char *> pieces;
  return run(nullptr, kernel, &copy[0], &copy[0], delim, static_cast<int>(text.size()) + 2, pieces)
      .n;
}

// Compares the variant with the model on `text` placed `offset` bytes into
// a 64-byte aligned region of `fill` bytes, with every `max` from 1 to past
// the number of pieces; empty when they agree, the first difference
// otherwise.
std::string differs(const BulkVariant &v, Kernel kernel, const std::string &text,
                    std::size_t offset, char delim, const std::string &fill) {
  const int most = pieces_in(kernel, text, delim) + 1;
  std::vector<char> region(64 + 64 + text.size() + 1 + 128);
  char *base = region.data() + (64 - reinterpret_cast<std::uintptr_t>(region.data()) % 64);
  for (std::size_t i = 0; i < region.size(); ++i) region[i] = fill[i % fill.size()];
  text.copy(base + offset, text.size());
  base[offset + text.size()] = '\0';
  const std::vector<char> start = region;
  std::vector<char> expected;
  std::vector<char *> pieces;
  for (int max = 1; max <= most; ++max) {
    expected = start;
    char *expected_base = expected.data() + (base - region.data());
    const Outcome want =
        run(nullptr, kernel, expected_base, expected_base + offset, delim, max, pieces);
    region = start;
    const Outcome got = run(&v, kernel, base, base + offset, delim, max, pieces);
    if (!(got == want)) return "max " + std::to_string(max) + ": " + got.str() + ", not " + want.str();
    if (region != expected) {
      for (std::size_t i = 0; i < region.size(); ++i) {
        if (region[i] != expected[i]) {
          return "max " + std::to_string(max) + ": byte " +
                 std::to_string(static_cast<long>(i) - (base + offset - region.data())) +
                 " of the text";
        }
      }
    }
  }
  return {};
}

// Random text for `kernel`: plain bytes (any but NUL) and the bytes that
// matter to it, `delim`, quotes, spaces, with a density that varies from
// text to text, some of them in runs; then, in some texts, `delim` planted
// at the characters that lie at the edges of 64-byte blocks when the text
// starts at `offset`, or, for the quote-aware cut, a quote opened late and
// never closed.
std::string random_text(std::mt19937 &rng, Kernel kernel, std::size_t size, std::size_t offset,
                        char delim) {
  std::string special(1, delim);
  if (kernel == Kernel::kUnquoted) special += "\"\"";
  if (kernel == Kernel::kTokens) special += "   ";
  if (delim == '\0') special = " ";
  std::string s(size, 'x');
  const unsigned density = 1 + rng() % 16;  // one special byte in `density`
  const bool in_runs = rng() % 3 == 0;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned r = static_cast<unsigned>(rng());
    if (r % density == 0) {
      const char ch = special[(r >> 8) % special.size()];
      const std::size_t run_length = in_runs ? 1 + (r >> 12) % 9 : 1;
      for (std::size_t j = 0; j < run_length && i < size; ++j, ++i) s[i] = ch;
      --i;
    } else {
      char ch = static_cast<char>(1 + (r >> 10) % 255);
      if (special.find(ch) != std::string::npos || ch == '"' || ch == ' ') ch = 'x';
      s[i] = ch;
    }
  }
  switch (rng() % 4) {
    case 0:
      if (delim == '\0') break;
      for (std::size_t i = 0; i < size; ++i) {
        const std::size_t in_block = (offset + i) % 64;
        if (in_block == 0 || in_block == 63) s[i] = delim;
      }
      break;
    case 1:
      if (kernel == Kernel::kUnquoted && size != 0) {
        const std::size_t open = rng() % size;
        for (std::size_t i = open + 1; i < size; ++i) {
          if (s[i] == '"') s[i] = delim;
        }
        s[open] = '"';
      }
      break;
    default:
      break;
  }
  return s;
}

// What fills the region around a text: the bytes that a cut reading past
// the NUL, or in front of the text, would act on.
std::string fill_for(Kernel kernel, char delim) {
  std::string fill(1, delim == '\0' ? ',' : delim);
  if (kernel == Kernel::kUnquoted) fill += '"';
  if (kernel == Kernel::kTokens) fill += ' ';
  return fill;
}

struct Case {
  Kernel kernel;
  char delim;
};

// The kernels with the delimiters they take: split_all() hands '"' to the
// plain cut, and next_tokens() takes ' ' and '\0' too.
const Case kCases[] = {
    {Kernel::kSplit, ','},    {Kernel::kSplit, '"'},    {Kernel::kSplit, '\xff'},
    {Kernel::kUnquoted, ','}, {Kernel::kUnquoted, '\xff'}, {Kernel::kTokens, ','},
    {Kernel::kTokens, ' '},   {Kernel::kTokens, '\0'},
};

const char *name_of(Kernel kernel) {
  switch (kernel) {
    case Kernel::kSplit: return "split_all";
    case Kernel::kUnquoted: return "split_all_unquoted";
    case Kernel::kTokens: return "next_tokens";
  }
  return "";
}

// Every offset and length, each text cut at one of the kernel's
// delimiters in turn.
void sweep(const BulkVariant &v, Kernel kernel, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<char> delims;
  for (const Case &c : kCases) {
    if (c.kernel == kernel) delims.push_back(c.delim);
  }
  std::size_t turn = 0;
  for (std::size_t offset = 0; offset < 64; ++offset) {
    for (std::size_t length = 0; length <= kMaxSweepLength; ++length) {
      const char delim = delims[turn++ % delims.size()];
      const std::string text = random_text(rng, kernel, length, offset, delim);
      ASSERT_EQ(differs(v, kernel, text, offset, delim, fill_for(kernel, delim)), "")
          << name_of(kernel) << ", delimiter '" << escaped(std::string(1, delim)) << "', offset "
          << offset << ", length " << length << ": \"" << escaped(text) << "\"";
    }
  }
}

TEST_P(Bulk, SplitAllAgreesWithTheWalk) { sweep(GetParam(), Kernel::kSplit, 11); }
TEST_P(Bulk, SplitAllUnquotedAgreesWithTheWalk) { sweep(GetParam(), Kernel::kUnquoted, 12); }
TEST_P(Bulk, NextTokensAgreesWithTheWalk) { sweep(GetParam(), Kernel::kTokens, 13); }

// next_tokens() on lines that fill the window at their first character or
// end one byte short of it or behind it, and that end at or behind the
// second window, at every offset and with each of its delimiters: lines
// ending in a delimiter, in a token, in a run of spaces; starting with
// spaces; all spaces, all delimiters, one token. Each is cut with every
// `max`, so that the cuts of a window reach `max` at each of them.
TEST_P(Bulk, NextTokensOnLinesOfWholeWindows) {
  struct Shape {
    const char *unit;  // repeated; ',' stands for the delimiter
    const char *tail;  // the line's last characters
  };
  const Shape shapes[] = {{"ab,", ","}, {"ab,", "x"},   {"a,", "   "}, {"  ab,", "b"},
                          {" ", " "},   {",", ","},     {"x", "x"},    {"a b,", ","}};
  const std::size_t lengths[] = {63, 64, 65, 127, 128, 129};
  for (const char delim : {',', ' ', '\0'}) {
    for (const Shape &shape : shapes) {
      for (const std::size_t length : lengths) {
        const std::string tail = shape.tail;
        std::string text;
        while (text.size() + tail.size() < length) text += shape.unit;
        text.resize(length - tail.size());
        text += tail;
        // '\0' takes no delimiter: ',' stays a plain character there.
        if (delim != '\0') {
          for (char &ch : text) {
            if (ch == ',') ch = delim;
          }
        }
        for (std::size_t offset = 0; offset < 64; ++offset) {
          ASSERT_EQ(differs(GetParam(), Kernel::kTokens, text, offset, delim,
                            fill_for(Kernel::kTokens, delim)),
                    "")
              << "delimiter '" << escaped(std::string(1, delim)) << "', offset " << offset
              << ": \"" << escaped(text) << "\"";
        }
      }
    }
  }
}

// Lines that end in the first two windows from their first character, the
// ones cut without the walk: stops planted at and around the edge of those
// windows, counted from the line's start (for next_tokens() its delimiter
// ',' and spaces), a first window with one cut or none, quoted sections
// open across it or never closed, a window without cuts, every byte a
// delimiter; each line ends at every place from the first window's end to
// past the second one's, and lies at every offset in a block.
TEST_P(Bulk, LinesOfTwoWindowsAgreeWithTheWalk) {
  struct Line {
    const char *what;
    std::vector<std::pair<std::size_t, char>> planted;  // place in the line, character
  };
  const std::vector<Line> lines = {
      {"delimiters at the windows' edges",
       {{0, ','}, {62, ','}, {63, ','}, {64, ','}, {65, ','}, {126, ','}}},
      {"cuts in the second window only", {{64, ','}, {70, ','}, {90, ','}}},
      {"cuts in the first window only", {{3, ','}, {20, ','}, {63, ','}}},
      {"one cut in the first window, between spaces",
       {{19, ' '}, {20, ','}, {21, ' '}, {22, ' '}, {64, ' '}, {90, ','}}},
      {"one cut, at the first window's last byte", {{0, ' '}, {63, ','}, {64, ' '}}},
      {"a section from the first window into the second",
       {{10, ','}, {60, '"'}, {62, ','}, {64, ','}, {66, '"'}, {70, ','}}},
      {"a section opened at the first window's last byte, never closed",
       {{5, ','}, {63, '"'}, {64, ','}, {100, ','}}},
      {"a section in each window",
       {{1, '"'}, {2, ','}, {3, '"'}, {4, ','}, {80, '"'}, {81, ','}, {82, '"'}, {83, ','}}},
      {"a record of fields of 4 to 16 bytes",
       {{9, ','}, {15, ','}, {31, ','}, {40, ','}, {52, ','}, {57, ','}, {73, ','}, {84, ','}}},
  };
  const BulkVariant &v = GetParam();
  for (Kernel kernel : {Kernel::kSplit, Kernel::kUnquoted, Kernel::kTokens}) {
    for (const Line &line : lines) {
      for (std::size_t length = 60; length <= 132; ++length) {
        std::string text(length, 'x');
        for (const auto &at : line.planted) {
          if (at.first < length) text[at.first] = at.second;
        }
        for (std::size_t offset = 0; offset < 64; ++offset) {
          ASSERT_EQ(differs(v, kernel, text, offset, ',', fill_for(kernel, ',')), "")
              << name_of(kernel) << ", " << line.what << ", offset " << offset << ", length "
              << length;
        }
      }
    }
    // Every byte a delimiter: more cuts in a window than any loop's unrolling.
    for (std::size_t length = 60; length <= 132; length += 4) {
      for (std::size_t offset = 0; offset < 64; offset += 7) {
        ASSERT_EQ(differs(v, kernel, std::string(length, ','), offset, ',', fill_for(kernel, ',')),
                  "")
            << name_of(kernel) << ", all delimiters, offset " << offset << ", length " << length;
      }
    }
  }
}

// Pages with an inaccessible page in front and one behind, so that a text
// can start at the first byte behind one and end at the last byte in front
// of the other.
class FencedPages {
 public:
  explicit FencedPages(std::size_t pages) {
#ifdef TEXTSCAN_TEST_HAVE_MMAP
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    size_ = (pages + 2) * page_;
    void *map = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) std::abort();
    map_ = static_cast<char *>(map);
    if (mprotect(map_, page_, PROT_NONE) != 0 ||
        mprotect(map_ + size_ - page_, page_, PROT_NONE) != 0)
      std::abort();
#elif defined(TEXTSCAN_TEST_HAVE_VIRTUAL_ALLOC)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    page_ = info.dwPageSize;
    size_ = (pages + 2) * page_;
    map_ = static_cast<char *>(
        VirtualAlloc(nullptr, size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (map_ == nullptr) std::abort();
    DWORD old_protection;
    if (!VirtualProtect(map_, page_, PAGE_NOACCESS, &old_protection) ||
        !VirtualProtect(map_ + size_ - page_, page_, PAGE_NOACCESS, &old_protection))
      std::abort();
#else
    // No pages to fence: the heap block, exact in size, is what
    // AddressSanitizer guards.
    page_ = 0;
    size_ = pages * 4096;
    map_ = static_cast<char *>(std::malloc(size_));
    if (map_ == nullptr) std::abort();
#endif
  }
  ~FencedPages() {
#ifdef TEXTSCAN_TEST_HAVE_MMAP
    munmap(map_, size_);
#elif defined(TEXTSCAN_TEST_HAVE_VIRTUAL_ALLOC)
    VirtualFree(map_, 0, MEM_RELEASE);
#else
    std::free(map_);
#endif
  }
  FencedPages(const FencedPages &) = delete;
  FencedPages &operator=(const FencedPages &) = delete;

  // The accessible bytes.
  char *begin() { return map_ + page_; }
  char *end() { return map_ + size_ - page_; }

 private:
  std::size_t page_ = 0;
  std::size_t size_ = 0;
  char *map_ = nullptr;
};

// Runs the variant and the model on the same text at `at`, in turn, and
// compares what they give and every byte from `begin` to `end`.
std::string differs_in_place(const BulkVariant &v, Kernel kernel, char *begin, char *end,
                             char *at, const std::string &text, char delim, int max) {
  std::vector<char *> pieces;
  std::memcpy(at, text.c_str(), text.size() + 1);
  const Outcome want = run(nullptr, kernel, begin, at, delim, max, pieces);
  const std::string cut(begin, end);
  std::memcpy(at, text.c_str(), text.size() + 1);
  const Outcome got = run(&v, kernel, begin, at, delim, max, pieces);
  if (!(got == want)) return "max " + std::to_string(max) + ": " + got.str() + ", not " + want.str();
  if (std::string(begin, end) != cut) return "max " + std::to_string(max) + ": the bytes differ";
  return {};
}

// Every kernel on texts that end at the last byte before an inaccessible
// page, and on texts that start at the first byte behind one, so that a
// window that reached into either page would fault; the texts are long
// enough to end in every lane of the windows, and are cut both whole and
// stopped at `max` (at 2 among others).
TEST_P(Bulk, StaysInThePagesOfTheText) {
  const BulkVariant &v = GetParam();
  std::mt19937 rng(14);
  FencedPages pages(2);
  for (const Case &c : kCases) {
    for (std::size_t length = 0; length <= kMaxSweepLength; ++length) {
      for (int round = 0; round < 3; ++round) {
        // No stop but the NUL in the first round.
        const std::string text = round == 0 ? std::string(length, 'x')
                                            : random_text(rng, c.kernel, length, 0, c.delim);
        const int most = pieces_in(c.kernel, text, c.delim);
        // Two pieces are one cut, which the splits make from a look of
        // their own at the text's first register.
        for (int max : {2, 1 + static_cast<int>(rng() % static_cast<unsigned>(most + 1)), most + 1}) {
          std::memset(pages.begin(), c.delim == '\0' ? ',' : c.delim,
                      static_cast<std::size_t>(pages.end() - pages.begin()));
          ASSERT_EQ(differs_in_place(v, c.kernel, pages.begin(), pages.end(),
                                     pages.end() - text.size() - 1, text, c.delim, max),
                    "")
              << name_of(c.kernel) << ", ending at the guard, length " << length;
          ASSERT_EQ(differs_in_place(v, c.kernel, pages.begin(), pages.end(), pages.begin(), text,
                                     c.delim, max),
                    "")
              << name_of(c.kernel) << ", starting behind the guard, length " << length;
        }
      }
    }
  }
}

// The ranges' block scan against the model: every start in a block, the
// bytes in front of the start and behind the NUL made of the bytes that
// matter (NULs, quotes, delimiters, spaces), which must count for nothing,
// each kind with each quote state coming in, and delimiters that are
// special to it ('"', ' ', '\0'); each as the aligned block from the start,
// as the 64 bytes from it (textscan_detail_ahead), which run on into the
// next block, and as the block read from the start (textscan_detail_from_p),
// whose bits behind the block's end must count for nothing. Then the last block of a page before an inaccessible one
// and the first block behind one, where a read outside the block, or
// outside the 64 bytes, faults.
TEST_P(Bulk, BlockStopsAgreeWithTheModel) {
  const BulkVariant &v = GetParam();
  std::mt19937 rng(64);
  const char kBytes[] = {'a', ',', '"', ' ', '\0', '\xA5', ';', 'a', 'a', ' ', '=', '&', '%', '+'};
  const char kDelims[] = {',', ' ', '"', '\0', '\xA5', '&', '='};
  auto check = [&](const char *p, char delim, int kind, bool quoted) {
    const textscan_detail_block got = v.block_stops(p, delim, kind, quoted ? ~std::uint64_t{0} : 0);
    const textscan_model::BlockStops want = textscan_model::block_stops(p, delim, kind, quoted);
    const bool ahead = (kind & textscan_detail_ahead) != 0;
    const std::size_t read = ahead ? 64 : 64 - reinterpret_cast<std::uintptr_t>(p) % 64;
    const std::string what = "kind " + std::to_string(kind) + ", delimiter " +
                             escaped(std::string(1, delim)) + ", quoted " +
                             std::to_string(quoted) + ", at " +
                             std::to_string(reinterpret_cast<std::uintptr_t>(p) % 64) +
                             " in the window \"" + escaped(std::string(p, read)) + "\"";
    EXPECT_EQ(got.delims, want.delims) << what;
    EXPECT_EQ(got.spaces, kind % 4 >= 2 ? want.spaces : 0) << what;
    EXPECT_EQ(got.nul, want.nul) << what;
    if (kind % 4 == 3) {
      EXPECT_EQ(got.quoted, want.escapes) << what;
    } else {
      EXPECT_EQ(got.quoted, want.quoted ? ~std::uint64_t{0} : 0) << what;
    }
    return !::testing::Test::HasFailure();
  };
  // A block and the one behind it, which the windows from the first reach.
  alignas(64) char block[128];
  for (int round = 0; round < 400; ++round) {
    // Dense in the bytes that matter, or nearly plain, and in some rounds
    // no NUL at all.
    const unsigned spread = round % 3 == 0 ? 3 : static_cast<unsigned>(sizeof kBytes);
    for (char &c : block) c = kBytes[rng() % spread == 0 ? 0 : rng() % sizeof kBytes];
    if (round % 4 == 0) {
      for (char &c : block) {
        if (c == '\0') c = '"';
      }
    }
    for (unsigned at = 0; at < 64; ++at) {
      for (char delim : kDelims) {
        for (int kind = 0; kind < 4; ++kind) {
          for (bool quoted : {false, true}) {
            if (quoted && kind != 1) continue;
            ASSERT_TRUE(check(block + at, delim, kind, quoted));
            ASSERT_TRUE(check(block + at, delim, kind | textscan_detail_ahead, quoted));
            if (kind < 3) {
              ASSERT_TRUE(check(block + at, delim, kind | textscan_detail_from_p, quoted));
            }
          }
        }
      }
    }
  }
  FencedPages pages(1);
  char *const last = pages.end() - 64;
  for (int round = 0; round < 50; ++round) {
    for (char *b : {pages.begin(), last}) {
      for (std::size_t i = 0; i < 64; ++i) b[i] = kBytes[rng() % sizeof kBytes];
      if (b == last) b[63] = '\0';  // the text ends in the page
      for (unsigned at = 0; at < 64; ++at) {
        ASSERT_TRUE(check(b + at, ',', static_cast<int>(at % 4), round % 2 == 0));
        // The 64 bytes from the start, where they lie in the page.
        if (b != last || at == 0) {
          ASSERT_TRUE(check(b + at, ',', static_cast<int>(at % 4) | textscan_detail_ahead,
                            round % 2 == 0));
          if (at % 4 < 3) {
            ASSERT_TRUE(check(b + at, ',', static_cast<int>(at % 4) | textscan_detail_from_p,
                              round % 2 == 0));
          }
        }
      }
    }
  }
}

// The window scan of pieces() and fields() against the model: every start
// in a block, the bytes behind the NUL made of the bytes that matter, which
// must count for nothing, both kinds with each quote state coming in, and
// delimiters that are special ('"', '\0'). Then the 64 bytes from each
// place of a page's last block: where they run on into the next page
// (which the text reaches: the block of the start holds no NUL from it on,
// or holds one, so that the next block must not count), and where that
// page is inaccessible and the text ends in the last byte in front of it.
TEST_P(Bulk, WindowCutsAgreeWithTheModel) {
  const BulkVariant &v = GetParam();
  std::mt19937 rng(65);
  const char kBytes[] = {'a', ',', '"', '\0', '\xA5', ';', 'a', 'a', ' '};
  const char kDelims[] = {',', '"', '\0', '\xA5', ' '};
  auto check = [&](const char *p, char delim, bool sections, bool quoted) {
    const int kind = sections ? textscan_detail_quoted : textscan_detail_plain;
    const textscan_detail_cuts got = v.window_cuts(p, delim, kind, quoted ? ~std::uint64_t{0} : 0);
    const textscan_model::WindowCuts want = textscan_model::window_cuts(p, delim, sections, quoted);
    std::size_t read = 0;
    while (read < 64 && p[read] != '\0') ++read;
    const std::string what = "kind " + std::to_string(kind) + ", delimiter " +
                             escaped(std::string(1, delim)) + ", quoted " +
                             std::to_string(quoted) + ", at " +
                             std::to_string(reinterpret_cast<std::uintptr_t>(p) % 4096) +
                             " in the page, window \"" + escaped(std::string(p, read)) + "\"";
    EXPECT_EQ(got.stops, want.stops) << what;
    EXPECT_EQ(got.end, want.end) << what;
    return !::testing::Test::HasFailure();
  };
  auto fill = [&](char *b, std::size_t n, unsigned spread, bool nul) {
    for (std::size_t i = 0; i < n; ++i) {
      b[i] = kBytes[rng() % spread == 0 ? 0 : rng() % sizeof kBytes];
      if (!nul && b[i] == '\0') b[i] = '"';
    }
  };
  alignas(64) char block[128];
  for (int round = 0; round < 300; ++round) {
    // Dense in the bytes that matter, or nearly plain, and in some rounds
    // no NUL at all.
    fill(block, sizeof block, round % 3 == 0 ? 3 : static_cast<unsigned>(sizeof kBytes),
         round % 4 != 0);
    for (unsigned at = 0; at < 64; ++at) {
      for (char delim : kDelims) {
        for (bool sections : {false, true}) {
          for (bool quoted : {false, true}) {
            if (quoted && !sections) continue;
            ASSERT_TRUE(check(block + at, delim, sections, quoted));
          }
        }
      }
    }
  }
  FencedPages pages(2);
  char *const edge = pages.begin() + 4096;
  char *const last = pages.end() - 64;
  for (int round = 0; round < 100; ++round) {
    // Across the edge: no NUL in front of it in most rounds.
    fill(edge - 64, 128, 3, round % 4 == 0);
    // Before the inaccessible page: the text ends at its last byte.
    fill(last, 64, static_cast<unsigned>(sizeof kBytes), true);
    last[63] = '\0';
    for (unsigned at = 0; at < 64; ++at) {
      for (bool sections : {false, true}) {
        ASSERT_TRUE(check(edge - 64 + at, ',', sections, round % 2 == 0));
        ASSERT_TRUE(check(last + at, ',', sections, round % 2 == 0));
      }
    }
  }
}

std::string variant_name(const ::testing::TestParamInfo<BulkVariant> &info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(FastPath, Bulk, ::testing::ValuesIn(bulk_variants()), variant_name);

}  // namespace
