// How a case runs: the texts it runs on, laid out as a routine meets them,
// and the loops that time a job over them.
//
// A job is a callable job(char *text, std::size_t length, Sink &sink) that
// does one unit of a workload on one text (one call, or a walk over all its
// tokens) and hands what it finds to the sink. Timed runs give it a sink that
// only keeps the results alive; the setup gives it one that records them, so
// that each baseline can be checked once against the library, with the very
// code that is timed.
#ifndef TEXTSCAN_BENCH_RUNNERS_H_
#define TEXTSCAN_BENCH_RUNNERS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

// ---- sinks ---------------------------------------------------------------------

// Keeps the results alive at the least cost: pointers and lengths summed into
// one value that the optimizer must produce.
class Blackhole {
 public:
  void token(const char *t) { acc_ += reinterpret_cast<std::uintptr_t>(t); }
  void token(const char *t, std::size_t n) { acc_ += reinterpret_cast<std::uintptr_t>(t) + n; }
  void absent() { ++acc_; }
  void value(std::size_t v) { acc_ += v; }
  // The text at p, rewritten in place, or n bytes of a new one.
  void decoded(const char *p) { acc_ += reinterpret_cast<std::uintptr_t>(p); }
  void decoded(const char *p, std::size_t n) { acc_ += reinterpret_cast<std::uintptr_t>(p) + n; }
  ~Blackhole() { benchmark::DoNotOptimize(acc_); }

 private:
  std::uintptr_t acc_ = 0;
};

// Records the results, for the check against the library.
class Recorder {
 public:
  struct Item {
    std::string bytes;
    bool whole = false;  // a text decoded in place: the whole old extent, NUL kept
  };

  // The length of the text the next job runs on.
  void start(std::size_t length) { length_ = length; }
  void token(const char *t) { items_.push_back({t, false}); }
  void token(const char *t, std::size_t n) { items_.push_back({std::string(t, n), false}); }
  void absent() { items_.push_back({"(none)", false}); }
  void value(std::size_t v) { items_.push_back({std::to_string(v), false}); }
  void decoded(const char *p) { items_.push_back({std::string(p, length_ + 1), true}); }
  void decoded(const char *p, std::size_t n) { items_.push_back({std::string(p, n), false}); }

  const std::vector<Item> &items() const { return items_; }

  // Whether two recordings say the same. A text decoded in place is known
  // only up to its old NUL: it agrees with a decoded text of known length
  // when it begins with those bytes and a NUL follows them.
  static bool same(const Recorder &a, const Recorder &b, std::string *why) {
    if (a.items_.size() != b.items_.size()) {
      *why =
          std::to_string(a.items_.size()) + " results against " + std::to_string(b.items_.size());
      return false;
    }
    for (std::size_t i = 0; i < a.items_.size(); ++i) {
      const Item &x = a.items_[i], &y = b.items_[i];
      bool ok;
      if (x.whole == y.whole) {
        ok = x.bytes == y.bytes;
      } else {
        const Item &w = x.whole ? x : y, &k = x.whole ? y : x;
        ok = k.bytes.size() < w.bytes.size() && w.bytes.compare(0, k.bytes.size(), k.bytes) == 0 &&
             w.bytes[k.bytes.size()] == '\0';
      }
      if (!ok) {
        *why = "result " + std::to_string(i) + ": \"" + x.bytes.substr(0, 60) + "\" against \"" +
               y.bytes.substr(0, 60) + "\"";
        return false;
      }
    }
    return true;
  }

 private:
  std::vector<Item> items_;
  std::size_t length_ = 0;
};

// ---- texts laid out --------------------------------------------------------

// Distinct texts, one after the other, each with its NUL.
struct Pool {
  std::string bytes;
  std::vector<std::size_t> at, length;

  void add(const std::string &text) {
    at.push_back(bytes.size());
    length.push_back(text.size());
    bytes.append(text.c_str(), text.size() + 1);
  }
  std::size_t size() const { return at.size(); }
  // Bytes of text per job, on average over the pool.
  double mean_length() const {
    return static_cast<double>(bytes.size() - size()) / static_cast<double>(size());
  }
};

// Texts from `make(seed)` with seeds 1, 2, ... until they fill `fill` bytes
// (at least one).
inline Pool pool_of(const std::function<std::string(std::uint32_t)> &make,
                    std::size_t fill = 64 << 10) {
  Pool p;
  for (std::uint32_t seed = 1; p.size() == 0 || p.bytes.size() < fill; ++seed) p.add(make(seed));
  return p;
}

// Copies of a pool laid out one after the other, as often as fits in 256 KiB
// (at least once). Routines that rewrite their text take a fresh copy each
// time, and all copies are restored, untimed, once every one is used. The
// restore is over long before a copy is read again.
class Copies {
 public:
  explicit Copies(const Pool &pool) : pool_(pool) {
    const std::size_t times = std::max<std::size_t>(1, (256 << 10) / pool.bytes.size());
    for (std::size_t i = 0; i < times; ++i) pristine_ += pool.bytes;
    bytes_ = pristine_;
    count_ = times * pool.size();
  }

  // The next fresh text and its length.
  std::pair<char *, std::size_t> next(benchmark::State &state) {
    if (used_ == count_) {
      state.PauseTiming();
      std::memcpy(&bytes_[0], pristine_.data(), bytes_.size());
      used_ = next_ = copy_ = 0;
      state.ResumeTiming();
    }
    // Counted up, not divided out of used_: the two divisions took 2 to 3 ns
    // a call, a tenth of a 64-byte text's time, on both sides of each ratio.
    const std::size_t i = next_;
    char *const text = &bytes_[copy_ + pool_.at[i]];
    if (++next_ == pool_.size()) {
      next_ = 0;
      copy_ += pool_.bytes.size();
    }
    ++used_;
    return {text, pool_.length[i]};
  }

 private:
  const Pool &pool_;
  std::string pristine_, bytes_;
  // used_ of count_ texts taken; the next is text next_ of the copy at copy_.
  std::size_t count_ = 0, used_ = 0, next_ = 0, copy_ = 0;
};

using Bench = std::function<void(benchmark::State &)>;

inline void set_bytes(benchmark::State &state, double per_iteration) {
  state.SetBytesProcessed(
      static_cast<std::int64_t>(static_cast<double>(state.iterations()) * per_iteration));
}

// A job that leaves its text as it found it (it writes nothing, or puts back
// what it writes), over the pool's texts in turn. A text is read again only
// after the whole pool: a load that reads a byte stored a moment before
// stalls the processor, which says nothing of the routine.
template <class Job>
Bench scan_pool(std::shared_ptr<Pool> pool, Job job) {
  return [pool = std::move(pool), job](benchmark::State &state) mutable {
    std::size_t i = 0;
    for (auto _ : state) {
      char *p = &pool->bytes[pool->at[i]];
      const std::size_t n = pool->length[i];
      if (++i == pool->size()) i = 0;
      benchmark::DoNotOptimize(p);
      {
        Blackhole sink;
        job(p, n, sink);
      }
      benchmark::ClobberMemory();
    }
    set_bytes(state, pool->mean_length());
  };
}

// A job that rewrites its text, on a fresh copy each time.
template <class Job>
Bench rewrite_pool(std::shared_ptr<Pool> pool, Job job) {
  return [pool = std::move(pool), job](benchmark::State &state) mutable {
    Copies copies(*pool);
    for (auto _ : state) {
      auto [p, n] = copies.next(state);
      benchmark::DoNotOptimize(p);
      {
        Blackhole sink;
        job(p, n, sink);
      }
      benchmark::ClobberMemory();
    }
    set_bytes(state, pool->mean_length());
  };
}

// A function of the text that writes nothing, or one '\0' that it puts back
// at once, over copies of one text that fill 4 KiB (the long-standing cases
// run so): a copy is read again only long after its last store.
template <class F>
Bench scan_same(const std::string &text, F f) {
  const std::size_t count = std::max<std::size_t>(1, 4096 / (text.size() + 1));
  return [texts = std::vector<std::string>(count, text), f](benchmark::State &state) mutable {
    std::size_t i = 0;
    for (auto _ : state) {
      char *p = &texts[i][0];
      if (++i == texts.size()) i = 0;
      benchmark::DoNotOptimize(p);
      benchmark::DoNotOptimize(f(p));
      benchmark::ClobberMemory();
    }
    set_bytes(state, static_cast<double>(texts[0].size()));
  };
}

// What the job finds on each text of the pool, each on a fresh copy.
template <class Job>
std::vector<Recorder> record(const Pool &pool, Job job) {
  std::string bytes = pool.bytes;
  std::vector<Recorder> r(pool.size());
  for (std::size_t i = 0; i < pool.size(); ++i) {
    r[i].start(pool.length[i]);
    job(&bytes[pool.at[i]], pool.length[i], r[i]);
  }
  return r;
}

}  // namespace bench

#endif  // TEXTSCAN_BENCH_RUNNERS_H_
