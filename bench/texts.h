// The texts the benchmark runs on. Each generator is deterministic for a
// seed and gives exactly `n` bytes (no NUL inside) unless it says otherwise;
// random ones draw every choice from the seed, so that texts of different
// seeds differ everywhere and a branch predictor cannot learn a pattern
// from one to the next.
#ifndef TEXTSCAN_BENCH_TEXTS_H_
#define TEXTSCAN_BENCH_TEXTS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// ---- fixed texts, as the long-standing cases use them ------------------------

// One token: n - 1 letters and a ',' as the last character.
std::string one_token(std::size_t n);

// A quoted section holding a ',' every 64 bytes, then the cut: ",".
std::string one_quoted_section(std::size_t n);

// Tokens of `len` letters, each followed by ','.
std::string fixed_tokens(std::size_t n, std::size_t len);

// Random printable text in which about one character in 16 is a ','.
std::string counted(std::size_t n, std::uint32_t seed = 7);

// Random printable text with no '+' or '%' in which a share `escapes` of the
// characters start an escape: half of them a '+', half a '%' and two hex
// digits of either case.
std::string encoded(std::size_t n, double escapes, std::uint32_t seed = 11);

// ---- texts as users pass them ------------------------------------------------

// Tokens of random length 1 to 15 (letters and digits), each followed by ','.
std::string random_tokens(std::size_t n, std::uint32_t seed);

// Shell-like command lines: commands, options, paths and arguments joined
// by ' ', now and then by two spaces, lines joined by " | " or " && ".
std::string command_lines(std::size_t n, std::uint32_t seed);

// CSV lines without quotes: numbers, names, dates, codes, empty fields and
// fields with a space in front, joined by ','; lines end with '\n'.
std::string csv_lines(std::size_t n, std::uint32_t seed);

// CSV records whose fields are also quoted: names with an embedded ",",
// text with doubled quotes, empty quoted fields. Every quote is closed.
std::string csv_records(std::size_t n, std::uint32_t seed);

// One quoted section, holding ',' at random places, in every `period`
// bytes, at a random place in them; outside the sections neither ',' nor
// '"'. The last character is the one ',' outside quotes.
std::string quoted_every(std::size_t n, std::size_t period, std::uint32_t seed);

// Only escapes: "%XX" with random hex digits of either case; the one or two
// bytes left over are '+'.
std::string only_escapes(std::size_t n, std::uint32_t seed);

// A query string of 20 to 300 bytes (exactly: a random length in that
// range): name=value pairs joined by '&', some of them a bare name; names
// and values are words, phrases and numbers, in several languages, encoded
// as a form is (spaces as '+', UTF-8 and reserved characters as %XX).
// No "%00", no empty pair.
std::string query_string(std::uint32_t seed);

// ---- texts for the bulk routines -------------------------------------------------

// A CSV record of a regular shape: ten fields of 4 to 16 letters and digits
// joined by ','.
std::string regular_record(std::uint32_t seed);

// Fields of 4 to 16 letters and digits joined by ',', cut to n bytes; the
// last character is not a ','.
std::string regular_fields(std::size_t n, std::uint32_t seed);

// A CSV line of a random shape: 3 to 12 fields of the kinds csv_records()
// has (quoted ones with an embedded ',' or doubled quotes among them),
// joined by ','. No '\n'; every quote is closed.
std::string random_csv_line(std::uint32_t seed);

// Tokens of 1 to 15 letters and digits, each after 0 to 2 spaces and
// followed by ','.
std::string spaced_tokens(std::size_t n, std::uint32_t seed);

// As encoded(), and one '%' in four among the escapes is malformed:
// "%zz"-like (no hex digit behind it), "%%41", "%4" and no second digit,
// or "%+".
std::string malformed_encoded(std::size_t n, double escapes, std::uint32_t seed);

// Random words of 1 to 12 letters joined by '+'.
std::string words_and_pluses(std::size_t n, std::uint32_t seed);

// `unit` repeated, whole, as often as it fits in n - tail.size(), then
// `pad` up to that, then `tail`.
std::string repeated(const std::string &unit, std::size_t n, char pad, const std::string &tail);

// n - 2 or n - 1 quotes (an even number, so that every section closes),
// then 'x' as needed and the cut ','.
std::string only_quotes(std::size_t n);

}  // namespace bench

#endif  // TEXTSCAN_BENCH_TEXTS_H_
