/*
 * Cuts paths into parts, reads numbers, reports the byte order and does power-of-two arithmetic.
 * The path cutters share one separator search and one allocation helper, so a missing part still
 * comes back as a new empty text. The two integer functions both start from a value with every bit
 * below its highest one filled in. The forced byte order is the only state kept between calls.
 */
#include "Files/Support/Support_Various.h"

#include <cstdlib>
#include <cstring>

#include "Files/Base/MemoryManager.h"

namespace {

// Each shift doubles the run of ones, so five steps fill 32 bits: binary 10000 goes through 11000
// and 11110 to 11111. 0 stays 0.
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

// The last '/' or '\\' of the text, or null. Both separators are ASCII, and
// ASCII bytes never occur inside a UTF-8 multi-byte sequence, so a byte search
// finds the same place a character search would.
const char* LastSeparator(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* backslash = std::strrchr(path, '\\');
  return backslash != nullptr && (slash == nullptr || backslash > slash) ? backslash : slash;
}

}  // namespace

char* ExtractFilePath(const char* path, bool includeSeparator) {
  if (path == nullptr) return NewText("", 0);
  const char* separator = LastSeparator(path);
  if (separator == nullptr) return NewText("", 0);
  size_t length = static_cast<size_t>(separator - path) + (includeSeparator ? 1 : 0);
  return NewText(path, length);
}

char* ExtractFileName(const char* name) {
  if (name == nullptr) return NewText("", 0);
  const char* separator = LastSeparator(name);
  const char* start = separator != nullptr ? separator + 1 : name;
  return NewText(start, std::strlen(start));
}

char* ExtractFileExt(const char* name) {
  if (name == nullptr) return NewText("", 0);
  const char* separator = LastSeparator(name);
  const char* dot = std::strrchr(separator != nullptr ? separator : name, '.');
  return dot != nullptr ? NewText(dot, std::strlen(dot)) : NewText("", 0);
}

char* ExtractFileDrive(const char*) { return NewText("", 0); }

bool IsPathDelimiter(const char* text, int index) {
  // The sign is tested before the cast, since a negative index would turn into a huge size_t.
  if (text == nullptr || index <= 0 || static_cast<size_t>(index) >= std::strlen(text)) return false;
  return text[index] == '/' || text[index] == '\\';
}

char* ExcludeTrailingPathDelimiter(char* text) {
  if (text == nullptr) return text;
  const size_t length = std::strlen(text);
  if (length >= 2 && (text[length - 1] == '/' || text[length - 1] == '\\')) text[length - 1] = '\0';
  return text;
}

double MyStrToFloat(const char* text) {
  if (text == nullptr) return 0.0;
  char copy[64];
  size_t length = 0;
  for (; text[length] != '\0'; ++length) {
    // Tested before the store, so at most 63 bytes are copied and one is left for the terminator.
    if (length == sizeof copy - 1) return 0.0;  // 64 bytes or more
    copy[length] = text[length] == ',' ? '.' : text[length];
  }
  if (length == 0) return 0.0;
  copy[length] = '\0';
  return std::atof(copy);
}

namespace {
int s_forcedBigEndian = -1;
}  // namespace

void Support_ForceBigEndian(int answer) { s_forcedBigEndian = answer < 0 ? -1 : answer != 0; }

bool IsBigEndian() {
  if (s_forcedBigEndian >= 0) return s_forcedBigEndian != 0;
  const uint16_t probe = 1;
  unsigned char first;
  // The value 1 has its non-zero byte first on a little-endian host and last on a big-endian one.
  std::memcpy(&first, &probe, 1);
  return first == 0;
}

// Subtracting 1 first keeps exact powers: 8 becomes 7 and returns to 8, while 9 becomes 8, smears
// to 15 and gives 16. For 0 both steps wrap, ending at 0.
uint32_t NextPowerOfTwo(uint32_t v) { return SmearBelowHighestBit(v - 1) + 1; }

uint32_t FastLog2(uint32_t v) {
  static const uint32_t kBitPosition[32] = {0, 9,  1,  10, 13, 21, 2,  29, 11, 14, 16, 18, 22, 25, 3, 30,
                                            8, 12, 20, 28, 15, 17, 24, 7,  19, 27, 23, 6,  26, 5,  4, 31};
  // A smeared value is one of 32 non-zero patterns, and the product's top five bits differ for
  // each. For 2 or 3 the smear is 3, the index 2 and the answer 1. Table order and multiplier
  // belong together.
  return kBitPosition[(SmearBelowHighestBit(v) * 0x07C4ACDDu) >> 27];
}
