// The UTF-8 helpers on arbitrary bytes: each text sits in a block exactly its
// size, so a step past the terminator is a sanitizer report. The word-wise
// count must equal a byte-by-byte count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Support/TextOps.h"
#include "Files/Support/UTF8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Two texts split at the first zero byte of the input.
  const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t firstLength = zero ? static_cast<size_t>(zero - data) : size;
  std::vector<char> first(data, data + firstLength);
  first.push_back('\0');
  std::vector<char> second;
  if (zero != nullptr) {
    for (const uint8_t* p = zero + 1; p < data + size && *p != 0; ++p)
      second.push_back(static_cast<char>(*p));
  }
  second.push_back('\0');
  const char* a = first.data();
  const char* b = second.data();

  int32_t bytewise = 0;
  for (const char* p = a; *p; ++p) bytewise += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
  if (utf8_strlen(a) != bytewise) std::abort();

  for (const char* p = a; *p != 0;) {
    const char* before = p;
    utf8_extract_char(&p);
    if (p <= before || p > a + firstLength) std::abort();
    utf8_is_space(before);
  }
  utf8_strcmp(a, b);
  utf8_strncmp(a, b, static_cast<int32_t>(firstLength % 7) - 1);
  utf8_stricmp(a, b);
  utf8_strstr(a, b);
  utf8_strrchr(a, '/', '\\');
  size_t cut = 0;
  String_Trim_Start(a, &cut);
  String_Trim_End(a, &cut);
  StringExpandPlaceholders(a, {b, b});
  String_Split(a, {b, ","}, (firstLength & 1) != 0, 3);
  char* replaced = nullptr;
  StringReplace(a, &replaced, b, "x", true);
  MemoryManager::Free(replaced);
  return 0;
}
