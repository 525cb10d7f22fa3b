/*
 * Percent-encodes a text byte by byte into a newly allocated block that passes to the caller.
 */
#include "Files/Buffer/UrlEncode.h"

#include <cstring>

#include "Files/Base/MemoryManager.h"

namespace {

// ASCII classes, independent of the process locale.
bool IsUnreserved(unsigned char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
         ch == '.' || ch == '_' || ch == '~';
}

}  // namespace

char* urlEncode(const char* text) {
  if (text == nullptr || *text == '\0') return nullptr;
  static const char kHex[] = "0123456789ABCDEF";
  const size_t length = std::strlen(text);
  // The worst case is three output bytes per input byte plus the terminator, so 5 bytes get a
  // block of 16.
  auto* out = static_cast<char*>(MemoryManager::Alloc(length * 3 + 1, __FILE__, __LINE__, false));
  if (out == nullptr) return nullptr;
  char* write = out;
  for (size_t i = 0; i < length; ++i) {
    // Unsigned, so that 0xE9 indexes kHex with 14 and 9 instead of a negative number.
    const auto ch = static_cast<unsigned char>(text[i]);
    if (IsUnreserved(ch)) {
      *write++ = static_cast<char>(ch);
    } else {
      *write++ = '%';
      *write++ = kHex[ch >> 4];
      *write++ = kHex[ch & 15];
    }
  }
  *write = '\0';
  return out;
}
