// Player-token texts: a token is accepted exactly when it has 36 characters,
// all hexadecimal digits or hyphens, 32 of them digits; the bytes it gives
// read back as the digits in order.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Files/Multiplayer/Session/PlayerToken.h"

namespace {

#define FUZZ_CHECK(condition)                                                             \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (false)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rollback_session;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string digits;
  bool symbols_ok = size == 36;
  for (char c : text) {
    if (c == '-') continue;
    if (ascii_to_nibble(c) == 255) symbols_ok = false;
    digits += c;
  }
  const bool valid = symbols_ok && digits.size() == 32;
  const auto bytes = string_to_uuid_bytes(text);
  FUZZ_CHECK(bytes.has_value() == valid);
  if (bytes) {
    for (size_t i = 0; i < 16; ++i) {
      FUZZ_CHECK(ascii_to_nibble(digits[2 * i]) == ((*bytes)[i] >> 4));
      FUZZ_CHECK(ascii_to_nibble(digits[2 * i + 1]) == ((*bytes)[i] & 15));
    }
  }
  return 0;
}
