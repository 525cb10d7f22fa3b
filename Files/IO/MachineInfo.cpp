// The OS version and the machine description.
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "Files/Base/StrBuilderQJ.h"
#include "Files/IO/GLStrings.h"
#include "Files/IO/SystemInfo.h"

namespace {

// "model name" of /proc/cpuinfo, and the count of distinct physical cores.
struct Processor {
  std::string brand;
  int physical = 0;
};

Processor ReadProcessor() {
  Processor processor;
  std::ifstream file("/proc/cpuinfo");
  std::set<std::pair<std::string, std::string>> cores;
  std::string line;
  // Holds the latest "physical id", which /proc/cpuinfo lists before "core id" in a processor's
  // block, so a core is paired with its own package.
  std::string package;
  while (std::getline(file, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    // Skips the colon and the blank after it; a line that ends at the colon gives an empty value,
    // where substr would throw for a start past the end.
    const std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
    if (key == "model name" && processor.brand.empty()) processor.brand = value;
    if (key == "physical id") package = value;
    // Hardware threads of one core repeat the same pair, so the set counts cores: 16 threads on 8
    // cores leave 8 pairs.
    if (key == "core id") cores.insert({package, value});
  }
  processor.physical = static_cast<int>(cores.size());
  return processor;
}

}  // namespace

double GetVersionM() {
  utsname names{};
  if (uname(&names) != 0) return 0;
  unsigned major = 0, minor = 0, patch = 0;
  std::sscanf(names.release, "%u.%u.%u", &major, &minor, &patch);
  // Release "5.15.3" gives 83886080 + 61440 + 3 = 83947523. Parts that sscanf can't read stay 0,
  // and the masks keep minor and patch within 12 bits each.
  return static_cast<double>((static_cast<uint64_t>(major) << 24) + ((minor << 12) & 0xFFF000u) +
                             (patch & 0xFFFu));
}

std::string GetOSSpecificJSON() {
  const Processor processor = ReadProcessor();
  const int logical = static_cast<int>(std::thread::hardware_concurrency());
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf answers -1 on failure, which must not enter the product: unknown memory is reported as
  // 0.
  const unsigned long long memory = pages > 0 && pageSize > 0 ? static_cast<unsigned long long>(pages) *
                                                                    static_cast<unsigned long long>(pageSize)
                                                              : 0;
  utsname names{};
  uname(&names);

  QJStrBuilderQJ json;
  json.AddFormat("\"cpu\":\"%s\",", processor.brand.c_str());
  // Without core ids the logical count stands in for the physical one, so 16 threads are written
  // as "16,16".
  json.AddFormat("\"cpuN\":\"%d,%d\",", processor.physical > 0 ? processor.physical : logical, logical);
  json.AddFormat("\"phyM\":\"0x%016llx\",", memory);
  json.AddFormat("\"w64\":\"%s\",", names.machine);
  const std::string monitors = GetMonitorInfo();
  if (!monitors.empty()) json.AddFormat("\"mon\":\"%s\",", monitors.c_str());
  const PlatformGLStrings gl = Platform_GLStrings();
  if (!gl.vendor.empty()) json.AddFormat("\"glV\":\"%s\",", gl.vendor.c_str());
  if (!gl.renderer.empty()) json.AddFormat("\"glR\":\"%s\",", gl.renderer.c_str());
  if (!gl.version.empty()) json.AddFormat("\"glVer\":\"%s\",", gl.version.c_str());
  return json.c_str();
}
