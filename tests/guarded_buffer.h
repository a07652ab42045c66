// Bytes placed so that the last of them is the last byte before an
// inaccessible page, or so that the first of them is the first byte after
// one: a routine that reads or writes one byte too far, or one byte in front
// of its text, faults. Where there is neither mmap nor VirtualAlloc, the
// bytes get an exact-size heap block, which AddressSanitizer guards instead.
#ifndef TEXTSCAN_TESTS_GUARDED_BUFFER_H_
#define TEXTSCAN_TESTS_GUARDED_BUFFER_H_

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "text_buffer.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>
#define TEXTSCAN_TEST_HAVE_MMAP 1
#elif defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#define TEXTSCAN_TEST_HAVE_VIRTUAL_ALLOC 1
#endif

namespace textscan_test {

// Where the inaccessible page lies: behind the bytes or in front of them.
enum class Guard { kBehind, kInFront };

class GuardedBuffer {
 public:
  explicit GuardedBuffer(std::string_view bytes, Guard guard = Guard::kBehind)
      : size_(bytes.size()) {
#ifdef TEXTSCAN_TEST_HAVE_MMAP
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t open = (size_ + page - 1) / page * page;
    map_size_ = open + page;
    void *map =
        mmap(nullptr, map_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) std::abort();
    map_ = static_cast<char *>(map);
    char *const inaccessible = guard == Guard::kBehind ? map_ + open : map_;
    if (mprotect(inaccessible, page, PROT_NONE) != 0) std::abort();
    data_ = guard == Guard::kBehind ? map_ + open - size_ : map_ + page;
#elif defined(TEXTSCAN_TEST_HAVE_VIRTUAL_ALLOC)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const std::size_t page = info.dwPageSize;
    const std::size_t open = (size_ + page - 1) / page * page;
    map_size_ = open + page;
    void *map = VirtualAlloc(nullptr, map_size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (map == nullptr) std::abort();
    map_ = static_cast<char *>(map);
    char *const inaccessible = guard == Guard::kBehind ? map_ + open : map_;
    DWORD old_protection;
    if (!VirtualProtect(inaccessible, page, PAGE_NOACCESS, &old_protection)) std::abort();
    data_ = guard == Guard::kBehind ? map_ + open - size_ : map_ + page;
#else
    (void)guard;
    map_ = static_cast<char *>(std::malloc(size_ == 0 ? 1 : size_));
    if (map_ == nullptr) std::abort();
    data_ = map_;
#endif
    if (size_ != 0) std::memcpy(data_, bytes.data(), size_);
  }

  ~GuardedBuffer() {
#ifdef TEXTSCAN_TEST_HAVE_MMAP
    munmap(map_, map_size_);
#elif defined(TEXTSCAN_TEST_HAVE_VIRTUAL_ALLOC)
    VirtualFree(map_, 0, MEM_RELEASE);
#else
    std::free(map_);
#endif
  }

  GuardedBuffer(const GuardedBuffer &) = delete;
  GuardedBuffer &operator=(const GuardedBuffer &) = delete;

  char *data() { return data_; }
  std::string_view bytes() const { return {data_, size_}; }

  // Offset of `p` from the start, or -1 for a null pointer.
  std::ptrdiff_t offset(const char *p) const { return p == nullptr ? -1 : p - data_; }

  // Rewrites the whole buffer: `bytes` followed by `tail` fill bytes end at
  // the guard, and fill bytes stand in front of them. Moving the bytes back
  // by `tail` changes the alignment of their start while the guard stays.
  Region place(std::string_view bytes, std::size_t tail, char fill) {
    if (bytes.size() + tail > size_) std::abort();
    return place_at(size_ - tail - bytes.size(), bytes, fill);
  }

  // The same for a guard in front: `lead` fill bytes stand between the
  // guard and `bytes`, fill bytes behind them.
  Region place_behind(std::size_t lead, std::string_view bytes, char fill) {
    if (lead + bytes.size() > size_) std::abort();
    return place_at(lead, bytes, fill);
  }

 private:
  Region place_at(std::size_t at, std::string_view bytes, char fill) {
    std::memset(data_, fill, size_);
    if (!bytes.empty()) std::memcpy(data_ + at, bytes.data(), bytes.size());
    return {data_, size_, at};
  }

  std::size_t size_;
  std::size_t map_size_ = 0;
  char *map_ = nullptr;
  char *data_ = nullptr;
};

}  // namespace textscan_test

#endif  // TEXTSCAN_TESTS_GUARDED_BUFFER_H_
