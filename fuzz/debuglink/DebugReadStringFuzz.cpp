// Reads fuzzed bytes as the link's strings, one after another, until the
// reader fails: a claimed length never reads past the bytes given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Files/Debug/DebugWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DbgReader in(data, size);
  std::string text;
  size_t before = in.Position();
  while (ReadString(in, text)) {
    if (in.Position() <= before || in.Position() > size || text.size() > size) std::abort();
    before = in.Position();
  }
  return 0;
}
