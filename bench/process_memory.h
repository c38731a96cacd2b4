// The process's resident memory, as the memory benchmarks read it: the
// current and the peak resident size from /proc/self/status, and a reset of
// the peak to the current size (Linux 4.0 and later).
//   ResetPeak(); const std::size_t before = StatusBytes("VmRSS");
//   ... work ...; const std::size_t peak = StatusBytes("VmHWM");
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace ferrowick::bench {

// Bytes of a line such as "VmHWM:   1234 kB" of /proc/self/status; 0 when the
// key is missing.
inline std::size_t StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key + ":", 0) == 0) return std::stoul(line.substr(key.size() + 1)) * 1024;
  }
  return 0;
}

// Sets the peak resident size back to the current one.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace ferrowick::bench
