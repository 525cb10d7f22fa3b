/*
 * C-string helpers: integer to text in a chosen radix, case conversion in place, and a heap copy
 * that the caller owns.
 */
#include "Files/Base/TextUtils.h"

#include <algorithm>
#include <cctype>
#include <cstring>

char* _itoa(int value, char* buffer, int radix) {
  // Indexed by 35 + remainder, so negative remainders pick the same digit as
  // positive ones and the most negative value needs no negation.
  static const char kDigits[] = "zyxwvutsrqponmlkjihgfedcba9876543210123456789abcdefghijklmnopqrstuvwxyz";
  char* end = buffer;
  if (radix >= 2 && radix <= 36) {
    const int original = value;
    // Digits come out lowest first and the sign last, so the final reverse puts them in reading
    // order, and do-while makes 0 yield one digit. For -255 in radix 16 both remainders are -15,
    // stored as "ff-" and reversed to "-ff".
    do {
      const int remainder = value % radix;
      *end++ = kDigits[35 + remainder];
      value /= radix;
    } while (value != 0);
    if (original < 0) *end++ = '-';
  }
  *end = '\0';
  std::reverse(buffer, end);
  return buffer;
}

char* strlwr(char* text) {
  for (char* c = text; *c != '\0'; ++c) {
    if (std::isupper(static_cast<unsigned char>(*c))) *c = char(std::tolower(static_cast<unsigned char>(*c)));
  }
  return text;
}

char* strupr(char* text) {
  for (char* c = text; *c != '\0'; ++c) {
    if (std::islower(static_cast<unsigned char>(*c))) *c = char(std::toupper(static_cast<unsigned char>(*c)));
  }
  return text;
}

char* NewTextCopy(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}
