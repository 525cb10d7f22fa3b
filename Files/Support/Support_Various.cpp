#include "Files/Support/Support_Various.h"

#include <cstring>

#include "Files/Base/MemoryManager.h"

namespace {

uint32_t SmearBelowHighestBit(uint32_t v) {
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return v;
}

char* NewText(const char* text, size_t length) {
  auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

}  // namespace

char* ExtractFilePath(const char* path, bool includeSeparator) {
  if (path == nullptr) return NewText("", 0);
  // Both separators are ASCII, and ASCII bytes never occur inside a UTF-8
  // multi-byte sequence, so a byte search finds the same place a character
  // search would.
  const char* slash = std::strrchr(path, '/');
  const char* backslash = std::strrchr(path, '\\');
  const char* separator = slash;
  if (backslash != nullptr && (separator == nullptr || backslash > separator)) separator = backslash;
  if (separator == nullptr) return NewText("", 0);
  size_t length = static_cast<size_t>(separator - path) + (includeSeparator ? 1 : 0);
  return NewText(path, length);
}

bool IsBigEndian() {
  const uint16_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 0;
}

uint32_t NextPowerOfTwo(uint32_t v) { return SmearBelowHighestBit(v - 1) + 1; }

uint32_t FastLog2(uint32_t v) {
  static const uint32_t kBitPosition[32] = {0, 9,  1,  10, 13, 21, 2,  29, 11, 14, 16, 18, 22, 25, 3, 30,
                                            8, 12, 20, 28, 15, 17, 24, 7,  19, 27, 23, 6,  26, 5,  4, 31};
  return kBitPosition[(SmearBelowHighestBit(v) * 0x07C4ACDDu) >> 27];
}
