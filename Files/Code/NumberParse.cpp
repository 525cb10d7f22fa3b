/*
 * Turns text into integers, doubles and booleans, and integers back into text in a chosen radix.
 * The tryParse functions take the base from FindStart, and the integer readers join digit groups
 * through AfterUnderscores. The Convert functions wrap them and turn a failure into zero or false,
 * a flag and an optional script error. The underbar functions are a separate path whose base comes
 * from the caller. Trailing text fails tryParseInt32 in either mode, but the 64-bit and double
 * readers only when g_strictStringNumberConversion is set.
 */
#include "Files/Code/NumberParse.h"

#include <locale.h>
#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Files/Support/NumberCasts.h"
#include "Files/Code/ScriptError.h"

bool g_strictStringNumberConversion = true;

double StrtodC(const char* text, char** end) {
  // Made once on the first call and kept; the C locale fixes the decimal point, so "1.5" reads the
  // same whatever locale the process sets.
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text, end, cLocale);
}

namespace {

// After "_" only upper-case hexadecimal letters continue a number.
bool ContinuesGroup(char c, int base) {
  // A digit must be below the base, so 2 ends a binary number. Only the first character after the
  // underscores is tested: "0xFF_ab" stops at the a, while "0xFF_Ab" is read whole.
  if (c >= '0' && c <= '9') return c - '0' < base;
  return base == 16 && c >= 'A' && c <= 'F';
}

// Where a text is read and in which base.
struct Start {
  const char* digits;
  int base;
};

Start FindStart(const char* text) {
  // Prefixes count only in lower case at the very start; "0X10" and "-0x10" get base 10.
  if (text[0] == '0' && text[1] == 'x') return {text + 2, 16};
  if (text[0] == '0' && text[1] == 'b') return {text + 2, 2};
  return {text, 10};
}

// Skips a run of "_"; true when the next digit run should be read, with *end
// left at the first character after the underscores.
enum class GroupStep { kEnd, kContinue, kStop };

// Moves end past the underscores in every case, so "12_" ends at the terminator and counts as read
// whole.
GroupStep AfterUnderscores(const char*& end, int base) {
  const char* p = end;
  while (*p == '_') ++p;
  if (*p == '\0') {
    end = p;
    return GroupStep::kEnd;
  }
  if (ContinuesGroup(*p, base)) {
    end = p;
    return GroupStep::kContinue;
  }
  end = p;  // reading stops at the character after the underscores
  return GroupStep::kStop;
}

// Reads the digit groups with 64-bit wrapping arithmetic; base 10 reads the
// first run as an unsigned number (a minus sign negates it modulo 2^64).
bool ReadGrouped64(const char* digits, int base, uint64_t* value, const char** end) {
  char* stop = nullptr;
  errno = 0;
  uint64_t result = std::strtoull(digits, &stop, base);
  if (stop == digits) return false;
  const char* p = stop;
  while (*p == '_') {
    GroupStep step = AfterUnderscores(p, base);
    if (step != GroupStep::kContinue) break;
    char* runEnd = nullptr;
    uint64_t run = std::strtoull(p, &runEnd, base);
    uint64_t scale = 1;
    // The scale grows with each character of the run, leading zeros included: "1_05" becomes 1 *
    // 100 + 5 = 105.
    for (const char* d = p; d < runEnd; ++d) scale *= static_cast<uint64_t>(base);
    result = result * scale + run;
    p = runEnd;
  }
  *value = result;
  *end = p;
  return true;
}

}  // namespace

bool tryParseInt32(const char* text, int32_t* out) {
  if (text == nullptr) return false;
  Start start = FindStart(text);
  char* stop = nullptr;
  long first = std::strtol(start.digits, &stop, start.base);
  if (stop == start.digits) return false;
  int32_t value = static_cast<int32_t>(first);
  const char* p = stop;
  while (*p == '_') {
    GroupStep step = AfterUnderscores(p, start.base);
    if (step != GroupStep::kContinue) break;
    char* runEnd = nullptr;
    long run = std::strtol(p, &runEnd, start.base);
    double scaled = static_cast<double>(value) * std::pow(static_cast<double>(start.base), runEnd - p);
    // The scaled value passes through 64 bits and keeps its low 32; adding as unsigned makes
    // overflow wrap instead of being undefined.
    value = static_cast<int32_t>(static_cast<uint32_t>(TruncToInt64(scaled)) + static_cast<uint32_t>(run));
    p = runEnd;
  }
  if (*p != '\0') return false;
  *out = value;
  return true;
}

bool tryParseInt64(const char* text, int64_t* out) {
  if (text == nullptr) return false;
  Start start = FindStart(text);
  uint64_t value = 0;
  const char* end = nullptr;
  if (!ReadGrouped64(start.digits, start.base, &value, &end)) return false;
  if (g_strictStringNumberConversion && *end != '\0') return false;
  *out = static_cast<int64_t>(value);
  return true;
}

namespace {
bool ParseDoubleNoRef(const char* text, double* out, bool* readSomething) {
  Start start = FindStart(text);
  const char* end = nullptr;
  double value = 0;
  if (start.base == 10) {
    char* stop = nullptr;
    value = StrtodC(text, &stop);
    if (stop == text) return false;
    end = stop;
  } else {
    uint64_t integer = 0;
    if (!ReadGrouped64(start.digits, start.base, &integer, &end)) return false;
    // Prefixed text passes through a signed 64-bit value, so sixteen F digits after "0x" give -1.
    value = static_cast<double>(static_cast<int64_t>(integer));
  }
  *readSomething = true;
  if (g_strictStringNumberConversion && *end != '\0') return false;
  *out = value;
  return true;
}
}  // namespace

bool tryParseDouble(const char* text, double* out) {
  if (text == nullptr) return false;
  // Tells text without a leading number from a number followed by other text: only the first may
  // be tried as "ref ", so "12abc" fails at once in strict mode.
  bool readSomething = false;
  if (ParseDoubleNoRef(text, out, &readSomething)) return true;
  // A reference's text ("ref 12") reads as its number.
  if (!readSomething && std::strncmp(text, "ref ", 4) == 0) {
    return ParseDoubleNoRef(text + 4, out, &readSomething);
  }
  return false;
}

bool tryParseBool(const char* text, bool* out) {
  if (text == nullptr) return false;
  double number = 0;
  // Numbers are tried before words; the limit itself is excluded, so "0.5" and "-1" are false and
  // "1" is true.
  if (tryParseDouble(text, &number)) {
    *out = number > 0.5;
    return true;
  }
  if (strcasecmp(text, "true") == 0) {
    *out = true;
    return true;
  }
  if (strcasecmp(text, "false") == 0) {
    *out = false;
    return true;
  }
  return false;
}

// Writes failed only on failure, so the caller must clear it first; the two functions below do the
// same.
double ConvertStringToDouble(const char* text, bool report, bool* failed) {
  double value = 0;
  if (tryParseDouble(text, &value)) return value;
  *failed = true;
  if (report) QJError("unable to convert string \"%s\" to float", text ? text : "");
  return 0;
}

int64_t ConvertStringToInt64(const char* text, bool report, bool* failed) {
  int64_t value = 0;
  if (tryParseInt64(text, &value)) return value;
  *failed = true;
  if (report) QJError("unable to convert string \"%s\" to int64", text ? text : "");
  return 0;
}

bool ConvertStringToBool(const char* text, bool report, bool* failed) {
  bool value = false;
  if (tryParseBool(text, &value)) return value;
  *failed = true;
  if (report) QJError("unable to convert string \"%s\" to bool", text ? text : "");
  return false;
}

// Letters count only in upper case: base 16 takes A to F, base 8 only 0 to 7, and a base above 36
// nothing.
bool is_base_digit(char character, int base) {
  if (base <= 10) return character >= '0' && character < '0' + base;
  if (base > 36) return false;
  return (character >= '0' && character <= '9') || (character >= 'A' && character < 'A' + base - 10);
}

namespace {
// Joins digit groups by scaling in unsigned arithmetic, so overflow there wraps: in base 16
// "FF_0A" gives 255 * 256 + 10 = 65290.
template <typename T, typename Reader>
T UnderbarRead(const char* text, char** end, int base, Reader reader) {
  char* stop = nullptr;
  T value = reader(text, &stop, base);
  const char* p = stop;
  while (*p == '_') {
    while (*p == '_') ++p;
    if (*p == '\0' || !is_base_digit(*p, base)) break;
    char* runEnd = nullptr;
    T run = reader(p, &runEnd, base);
    T scale = 1;
    for (const char* d = p; d < runEnd; ++d)
      scale = static_cast<T>(static_cast<unsigned long long>(scale) * base);
    value = static_cast<T>(static_cast<unsigned long long>(value) * static_cast<unsigned long long>(scale) +
                           static_cast<unsigned long long>(run));
    p = runEnd;
  }
  if (end) *end = const_cast<char*>(p);
  return value;
}
}  // namespace

long underbar_strtol(const char* text, char** end, int base) {
  return UnderbarRead<long>(text, end, base,
                            [](const char* t, char** e, int b) { return std::strtol(t, e, b); });
}

long long underbar_strtoll(const char* text, char** end, int base) {
  return UnderbarRead<long long>(text, end, base,
                                 [](const char* t, char** e, int b) { return std::strtoll(t, e, b); });
}

char* qjitoa(int64_t value, char* buffer, int radix) {
  if (radix < 2 || radix > 36) {
    buffer[0] = '\0';
    return buffer;
  }
  char digits[66];
  int count = 0;
  bool negative = value < 0;
  // Negating as unsigned also works for the lowest int64, whose magnitude 2^63 has no signed form.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // Runs at least once so that 0 gives "0". Digits come out lowest first and are reversed below:
  // -255 in radix 16 gives "-ff".
  do {
    uint64_t digit = magnitude % static_cast<uint64_t>(radix);
    digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
    magnitude /= static_cast<uint64_t>(radix);
  } while (magnitude != 0);
  int position = 0;
  if (negative) buffer[position++] = '-';
  while (count > 0) buffer[position++] = digits[--count];
  buffer[position] = '\0';
  return buffer;
}
