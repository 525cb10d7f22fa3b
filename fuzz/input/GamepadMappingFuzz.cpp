// Controller mapping text from any bytes: a line that parses writes a text
// that parses back into the same mapping, and a whole file of such lines
// adds no more mappings than it has lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Files/Input/GamepadMapping.h"

namespace {

bool Same(const SGamepadMapping& a, const SGamepadMapping& b) {
  if (std::strcmp(a.guid, b.guid) != 0 || std::strcmp(a.name, b.name) != 0 || a.platform != b.platform) {
    return false;
  }
  for (int id = 0; id < GP_USER_COUNT; ++id) {
    if (!(a.entries[id] == b.entries[id])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<SGamepadMapping> first(SGamepadMapping::CreateFromString(text.c_str()));
  if (first != nullptr) {
    std::unique_ptr<char[]> written(first->ToString());
    std::unique_ptr<SGamepadMapping> second(SGamepadMapping::CreateFromString(written.get()));
    if (second == nullptr || !Same(*first, *second)) std::abort();
  }
  size_t lines = 1;
  for (const char c : text) lines += (c == '\n' || c == '\r' || c == '\0') ? 1 : 0;
  const int added = SGamepadMapping::CreateFromFileAsString(text.data(), static_cast<int>(size));
  if (added < 0 || static_cast<size_t>(added) > lines) std::abort();
  SGamepadMapping::ClearDatabase();
  return 0;
}
