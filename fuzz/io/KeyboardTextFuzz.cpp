// Script-given keyboard text of any bytes: the text keeps at most 1024 code
// points, reads back as text of at most 4 bytes per code point, and typing
// into it (even when full) never grows it past the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/IO/InputState.h"
#include "Files/IO/PlatformInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  IO_String_Set(text.c_str());
  if (IO_String_Length() > kInputStringMax) std::abort();
  if (std::strlen(IO_String_Get()) > size_t(kInputStringMax) * 4) std::abort();
  for (size_t i = 0; i < size && i < 64; ++i) PlatformInput_AppendText(data[i] * 0x10101u);
  if (PlatformInput().textLength > kInputStringMax) std::abort();
  IO_UpdateM();
  if (std::strlen(IO_String_Get()) > size_t(kInputStringMax) * 4) std::abort();
  return 0;
}
