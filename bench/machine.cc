/*
 * Builds a description of the host as label and value pairs, and separately tells which processors
 * the process is confined to. Each value comes from its own helper in the unnamed namespace, with
 * the platform's branch picked by the preprocessor and "unknown" as the answer when a source
 * yields nothing. The helpers keep no state between calls, so each call asks the system again. The
 * online processor count feeds both the list and the affinity check.
 */
#include "machine.h"

#include <fstream>
#include <sstream>

#if defined(__linux__)
#include <sched.h>
#endif
#if defined(__unix__) || defined(__APPLE__)
#include <sys/utsname.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define TEXTSCAN_BENCH_CPUID 1
#endif

namespace bench {
namespace {

std::string trimmed(const std::string &s) {
  const std::size_t a = s.find_first_not_of(" \t\n");
  // Blank input has to leave here: substr() throws when its start is npos.
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\n") - a + 1);
}

// A file that cannot be opened gives "", just like a blank first line; caches() relies on this to
// skip absent entries.
std::string first_line(const std::string &path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return trimmed(line);
}

// Bytes as "48 KiB" or "32 MiB".
std::string bytes(unsigned long long n) {
  // A larger unit is used only when it divides n exactly, so nothing is rounded: 1310720 is not a
  // whole number of MiB and prints as "1280 KiB".
  if (n >= (1ull << 20) && n % (1ull << 20) == 0) return std::to_string(n >> 20) + " MiB";
  if (n >= (1ull << 10) && n % (1ull << 10) == 0) return std::to_string(n >> 10) + " KiB";
  return std::to_string(n) + " B";
}

// /proc/cpuinfo's "model name", else the CPUID brand string.
std::string processor() {
  std::ifstream cpu("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpu, line)) {
    if (line.compare(0, 10, "model name") == 0 && line.find(':') != std::string::npos) {
      const std::string name = trimmed(line.substr(line.find(':') + 1));
      if (!name.empty()) return name;
    }
  }
#ifdef TEXTSCAN_BENCH_CPUID
  unsigned regs[12];
  // The brand string spans leaves 0x80000002 to 0x80000004, 16 bytes each, which fill the 48 bytes
  // of regs. Checking the highest leaf first ensures that regs is never read unset.
  if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) >= 0x80000004u) {
    for (unsigned i = 0; i < 3; ++i) {
      __get_cpuid(0x80000002u + i, &regs[4 * i], &regs[4 * i + 1], &regs[4 * i + 2],
                  &regs[4 * i + 3]);
    }
    std::string brand(reinterpret_cast<const char *>(regs), sizeof regs);
    // Cuts the NUL padding; with no NUL, find() gives npos and all 48 bytes stay.
    brand = trimmed(brand.substr(0, brand.find('\0')));
    if (!brand.empty()) return brand;
  }
#endif
  return "unknown";
}

// The first processor's data cache at level 1 and its caches at levels 2
// and 3: from /sys/devices/system/cpu/cpu0/cache, else sysconf().
std::string caches() {
  std::string l1d, l2, l3;
  for (int i = 0; i < 16; ++i) {
    const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(i) + "/";
    const std::string level = first_line(dir + "level"), type = first_line(dir + "type"),
                      size = first_line(dir + "size");
    // Skips rather than stops, so a gap in the index numbers does not hide later caches.
    if (level.empty() || size.empty()) continue;
    std::istringstream in(size);
    unsigned long long n = 0;
    std::string unit;
    if (!(in >> n)) continue;
    in >> unit;
    // "48K" parses as 48 and "K", giving 48 << 10 = 49152, which bytes() prints as "48 KiB".
    // Without a known suffix the number is taken as bytes.
    n <<= unit == "K" ? 10 : unit == "M" ? 20 : unit == "G" ? 30 : 0;
    if (level == "1" && type == "Data") l1d = bytes(n);
    // Unified caches count here, as does an entry whose type could not be read; level 1 insists on
    // "Data".
    if (level == "2" && type != "Instruction") l2 = bytes(n);
    if (level == "3" && type != "Instruction") l3 = bytes(n);
  }
  std::string source = "/sys/devices/system/cpu/cpu0/cache";
#if defined(_SC_LEVEL1_DCACHE_SIZE) && defined(_SC_LEVEL2_CACHE_SIZE) && \
    defined(_SC_LEVEL3_CACHE_SIZE)
  // Runs only if all three are missing, so the sizes reported share one source.
  if (l1d.empty() && l2.empty() && l3.empty()) {
    source = "sysconf()";
    auto at = [](int name) {
      const long n = sysconf(name);
      // sysconf() returns -1 or 0 for a size it does not know; both become empty and are left out
      // below.
      return n > 0 ? bytes(static_cast<unsigned long long>(n)) : std::string();
    };
    l1d = at(_SC_LEVEL1_DCACHE_SIZE);
    l2 = at(_SC_LEVEL2_CACHE_SIZE);
    l3 = at(_SC_LEVEL3_CACHE_SIZE);
  }
#endif
  if (l1d.empty() && l2.empty() && l3.empty()) return "unknown";
  std::string r;
  for (const auto &c :
       {std::make_pair("L1d ", l1d), std::make_pair("L2 ", l2), std::make_pair("L3 ", l3)}) {
    if (c.second.empty()) continue;
    r += (r.empty() ? "" : ", ") + std::string(c.first) + c.second;
  }
  return r + " (processor 0, from " + source + ")";
}

// Zero or less means the count is unknown, and both callers test for that.
long online() {
#if defined(__unix__) || defined(__APPLE__)
  return sysconf(_SC_NPROCESSORS_ONLN);
#else
  return 0;
#endif
}

std::string processors() {
  const long n = online();
  if (n <= 0) return "unknown";
  return std::to_string(n) + (n == 1 ? " logical processor" : " logical processors") + " online";
}

std::string system_name() {
#if defined(__unix__) || defined(__APPLE__)
  struct utsname u;
  if (uname(&u) == 0) return std::string(u.sysname) + " " + u.release + " " + u.machine;
#endif
  return "unknown";
}

std::string compiler() {
#if defined(__clang__)
  const std::string name = "Clang";
#elif defined(__GNUC__)
  const std::string name = "GCC";
#elif defined(_MSC_VER)
  const std::string name = "MSVC";
#else
  const std::string name = "unknown";
#endif
#ifdef __VERSION__
  const std::string version = __VERSION__;
#elif defined(_MSC_FULL_VER)
  const std::string version = std::to_string(_MSC_FULL_VER);
#else
  const std::string version;
#endif
  // Clang's __VERSION__ names it ("Debian Clang 14.0.6"); GCC's is the number.
  if (version.find(name) != std::string::npos) return version;
  return version.empty() ? name : name + " " + version;
}

std::string c_library() {
#if defined(__GLIBC__)
  // Asks the library loaded at run time, not the headers compiled against.
  return std::string("glibc ") + gnu_get_libc_version();
#else
  return "unknown";
#endif
}

}  // namespace

std::string pinned_to() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  // Pid 0 means the calling thread.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return "";
  const long n = online();
  // Only the counts are compared: a mask with at least as many processors as are online counts as
  // unrestricted.
  if (n <= 0 || CPU_COUNT(&set) >= n) return "";
  // The processors as ranges: "2-3, 5".
  std::string r;
  for (int i = 0; i < CPU_SETSIZE; ++i) {
    if (!CPU_ISSET(i, &set)) continue;
    int last = i;
    while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set)) ++last;
    r += (r.empty() ? "" : ", ") + std::to_string(i) + (last > i ? "-" + std::to_string(last) : "");
    // Resumes after the run. With 2, 3 and 5 set, i = 2 extends last to 3 and appends "2-3", then
    // 5 appends ", 5".
    i = last;
  }
  return r;
#else
  return "";
#endif
}

std::vector<std::pair<std::string, std::string>> machine() {
  return {{"processor", processor()}, {"caches", caches()},     {"processors", processors()},
          {"system", system_name()},  {"compiler", compiler()}, {"C library", c_library()}};
}

}  // namespace bench
