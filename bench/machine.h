// The machine a table was measured on, as the system reports it: the
// processor's name, its caches, the processors online and those the run may
// use, the system, the compiler and the C library. Where the system does not
// say, "unknown".
#ifndef TEXTSCAN_BENCH_MACHINE_H_
#define TEXTSCAN_BENCH_MACHINE_H_

#include <string>
#include <utility>
#include <vector>

namespace bench {

// (what, as reported), for example ("processor", "AMD EPYC").
std::vector<std::pair<std::string, std::string>> machine();

// The processors this process may run on, where fewer than those online
// ("3", "2-3, 5"); empty when it may run on any, or where that is unknown.
std::string pinned_to();

}  // namespace bench

#endif  // TEXTSCAN_BENCH_MACHINE_H_
