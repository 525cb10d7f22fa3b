// File-panel filters: any text, and every type parsed is non-empty and free
// of the separators.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "desktop/FileFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string filter(reinterpret_cast<const char*>(data), size);
  const auto types = parseFilterString(filter);
  if (types) {
    for (const std::string& type : *types)
      if (type.empty() || type.find('|') != std::string::npos || type.find(';') != std::string::npos)
        std::abort();
  }
  return 0;
}
