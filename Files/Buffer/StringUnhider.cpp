/*
 * XORs a text bytewise with one key into the next of a per-thread ring of buffers, so threads
 * never overwrite each other's results.
 */
#include "Files/Buffer/StringUnhider.h"

#include <cstddef>

namespace {
constexpr std::size_t kBufferLength = 4096;
thread_local char g_DecodeStringBuffer[4][kBufferLength];
thread_local int g_DecodeStringIndex = 0;
}  // namespace

char* DecodeString(const char* text) {
  char* out = g_DecodeStringBuffer[g_DecodeStringIndex];
  // The mask wraps 3 back to 0 and needs a power-of-two buffer count.
  g_DecodeStringIndex = (g_DecodeStringIndex + 1) & 3;
  std::size_t i = 0;
  if (text != nullptr) {
    for (; text[i] != '\0' && i < kBufferLength - 1; ++i) {
      out[i] = static_cast<char>(static_cast<unsigned char>(text[i]) ^ kStringHideKey);
    }
  }
  out[i] = '\0';
  return out;
}
