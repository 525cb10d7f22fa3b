/*
 * Reads and writes UTF-8 characters and builds comparison, search, counting and character classes
 * on top. One decoder serves the extracting and peeking functions, and the comparisons and the
 * space test go through those, so a character cut off by the terminator reads the same in each.
 * Counting and the backward search look at continuation bytes instead of lead bytes. Case and
 * letter questions are settled here for ASCII and passed to utf8proc's tables above it.
 */
#include "Files/Support/UTF8.h"

#include <utf8proc.h>

#include <cstring>

namespace {

// Length from the lead byte alone.
inline int LeadLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // Four-byte leads have bit 5 set too, so they must be picked out before the test for three: 0xF0
  // gives 4, 0xE2 gives 3 and 0xC3 gives 2.
  if ((lead & 0xF8) == 0xF0) return 4;
  return (lead & 0x20) ? 3 : 2;
}

inline bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

inline uint32_t Decode(const unsigned char* p, int* used) {
  const unsigned char lead = p[0];
  const int length = LeadLength(lead);
  // Bytes the text does not have stay 0 here, so the formulas below need no special case for a
  // cut-off character.
  unsigned char b[3] = {0, 0, 0};
  int present = 1;
  for (; present < length && p[present] != 0; ++present) b[present - 1] = p[present];
  *used = present;
  switch (length) {
    case 1:
      return lead;
    case 2:
      return (uint32_t(lead & 0x1F) << 6) | (b[0] & 0x3F);
    case 3:
      // E2 82 AC gives 0x2000, 0x80 and 0x2C, together 0x20AC. Cut off after E2 82 it gives
      // 0x2080, with 2 bytes used.
      return (uint32_t(lead & 0x0F) << 12) | (uint32_t(b[0] & 0x3F) << 6) | (b[1] & 0x3F);
    default:
      return (uint32_t(lead & 0x07) << 18) | (uint32_t(b[0] & 0x3F) << 12) | (uint32_t(b[1] & 0x3F) << 6) |
             (b[2] & 0x3F);
  }
}

inline const unsigned char* Bytes(const char* p) { return reinterpret_cast<const unsigned char*>(p); }

// One bit per byte (the low bit) for continuation bytes: bit 7 set, bit 6 clear.
inline uint64_t ContinuationBits(uint64_t word) { return (word >> 7) & ~(word >> 6) & 0x0101010101010101ull; }

// A word load that may alias the text's bytes.
typedef uint64_t __attribute__((may_alias)) AliasedWord;

// Taking 1 from a zero byte sets its top bit, and ~word rules out bytes that had that bit already.
// A borrow may also mark a byte above a zero one, but without any zero byte the result is 0.
inline bool HasZeroByte(uint64_t word) {
  return ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0;
}

constexpr uint32_t kSharpS = 0xDF;

const utf8proc_property_t* Property(uint32_t codepoint) {
  // Out of range: the table's default record, which maps nothing.
  return utf8proc_get_property(codepoint <= 0x10FFFF ? static_cast<utf8proc_int32_t>(codepoint) : -1);
}

}  // namespace

int utf8_char_size(uint32_t codepoint) {
  if (codepoint < 0x80) return 1;
  if (codepoint < 0x800) return 2;
  if (codepoint < 0x10000) return 3;
  return 4;
}

// At the terminator this returns 0 and still moves one byte, past the end of the text, so a loop
// must stop when it gets 0.
uint32_t utf8_extract_char(const char** cursor) {
  int used = 0;
  const uint32_t codepoint = Decode(Bytes(*cursor), &used);
  *cursor += used;
  return codepoint;
}

uint32_t utf8_extract_char(char** cursor) {
  int used = 0;
  const uint32_t codepoint = Decode(Bytes(*cursor), &used);
  *cursor += used;
  return codepoint;
}

uint32_t utf8_get_char(const char* p) {
  int used = 0;
  return Decode(Bytes(p), &used);
}

void utf8_add_char(char** cursor, uint32_t codepoint) { *cursor += utf8_set_char(*cursor, codepoint); }

// The buffer needs room for up to 4 bytes. Nothing is rejected: a surrogate value is written as
// three bytes like its neighbours.
int utf8_set_char(char* buffer, uint32_t x) {
  unsigned char* out = reinterpret_cast<unsigned char*>(buffer);
  if (x < 0x80) {
    out[0] = static_cast<unsigned char>(x);
    return 1;
  }
  if (x < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | x >> 6);
    out[1] = static_cast<unsigned char>(0x80 | (x & 0x3F));
    return 2;
  }
  if (x < 0x10000) {
    // 0x20AC is split into 4, 6 and 6 bits, 0x2, 0x02 and 0x2C, and written as E2 82 AC.
    out[0] = static_cast<unsigned char>(0xE0 | x >> 12);
    out[1] = static_cast<unsigned char>(0x80 | (x >> 6 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (x & 0x3F));
    return 3;
  }
  // The mask keeps the lead within F0 to F7, which the decoder reads as four bytes long.
  out[0] = static_cast<unsigned char>(0xF0 | (x >> 18 & 0x07));
  out[1] = static_cast<unsigned char>(0x80 | (x >> 12 & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | (x >> 6 & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (x & 0x3F));
  return 4;
}

// The word loop reads the whole aligned word that holds the terminator. An
// aligned word never straddles a page, so those bytes are always mapped, but
// they may lie beyond the text's allocation: the address sanitizer is told
// not to check this one function.
__attribute__((no_sanitize_address)) int32_t utf8_strlen(const char* text) {
  const unsigned char* p = Bytes(text);
  const unsigned char* start = p;
  int64_t continuations = 0;
  // Byte by byte up to an 8-byte boundary.
  while ((reinterpret_cast<uintptr_t>(p) & 7) != 0) {
    if (*p == 0) return static_cast<int32_t>((p - start) - continuations);
    continuations += IsContinuation(*p);
    ++p;
  }
  for (;;) {
    const uint64_t word = *reinterpret_cast<const AliasedWord*>(p);
    // The word with the terminator is left to the byte loop below, since bytes behind the NUL must
    // not be counted.
    if (HasZeroByte(word)) break;
    // Sum the eight marker bits into the top byte with one multiplication.
    continuations += (ContinuationBits(word) * 0x0101010101010101ull) >> 56;
    p += 8;
  }
  for (; *p != 0; ++p) continuations += IsContinuation(*p);
  // The bytes C3 A9 21 are 3 with one continuation byte, so 2 characters.
  return static_cast<int32_t>((p - start) - continuations);
}

char* utf8_strcpy(char* dst, const char* src) { return std::strcpy(dst, src); }

int32_t utf8_strcmp(const char* a, const char* b) {
  for (;;) {
    const int32_t ca = static_cast<int32_t>(utf8_extract_char(&a));
    const int32_t cb = static_cast<int32_t>(utf8_extract_char(&b));
    // If either text ends first the values differ, so neither cursor is used again after passing
    // its terminator. "ab" against "abc" gives 0 - 99, or -99.
    if (ca == 0 || ca != cb) return ca - cb;
  }
}

int32_t utf8_strncmp(const char* a, const char* b, int32_t n) {
  int32_t equal = 0;
  // "abc" against "abd" gives 0 for n of 2, as the loop ends after two equal pairs, and -1 for n
  // of 3.
  do {
    const int32_t ca = static_cast<int32_t>(utf8_extract_char(&a));
    const int32_t cb = static_cast<int32_t>(utf8_extract_char(&b));
    if (ca == 0 || ca != cb) return ca - cb;
    ++equal;
  } while (equal < n);
  return 0;
}

int32_t utf8_stricmp(const char* a, const char* b) {
  for (;;) {
    const uint32_t ca = utf8_fold_lower(utf8_extract_char(&a));
    const uint32_t cb = utf8_fold_lower(utf8_extract_char(&b));
    // A mismatch is 1 whichever side is greater, so the result cannot order texts. Characters are
    // folded one to one, so a sharp s does not equal "ss".
    if (ca != cb) return 1;
    if (ca == 0) return 0;
  }
}

const char* utf8_strstr(const char* text, const char* sub) {
  const int32_t textCount = utf8_strlen(text);
  const int32_t subCount = utf8_strlen(sub);
  const char* position = text;
  for (int32_t i = 0; i < textCount && *position != 0; ++i) {
    // The count ends the comparison before sub's terminator, which would otherwise have to match
    // too. An empty sub gives a count of 0, but one pair is still compared, such as 'a' against 0,
    // and that differs.
    if (utf8_strncmp(position, sub, subCount) == 0) return position;
    utf8_next_char(&position);
  }
  return nullptr;
}

const char* utf8_strrchr(const char* text, char c1, char c2) {
  const size_t length = std::strlen(text);
  if (length > 0x7FFFFFFF) return nullptr;
  // Sign extension makes a byte from 0x80 up negative, and no decoded character is negative, so
  // such an argument finds nothing.
  const int32_t s1 = static_cast<signed char>(c1);
  const int32_t s2 = static_cast<signed char>(c2);
  const char* position = text + length;
  for (;;) {
    const int32_t c = static_cast<int32_t>(utf8_get_char(position));
    if (c == s1 || c == s2) return position;
    if (position == text) return nullptr;
    // One byte back, then on over continuation bytes to a character's start: in 61 C3 A9 2F the
    // search goes from offset 3 to 2 and on to 1.
    --position;
    while (position > text && IsContinuation(static_cast<unsigned char>(*position))) --position;
    // The first byte may itself be a continuation byte: it still starts the
    // text's first character.
  }
}

bool utf8_is_space_codepoint(uint32_t c) {
  if (c >= 0x09 && c <= 0x0D) return true;
  // Tabs and line breaks have returned already, so the blank is the only ASCII value left that
  // counts; 0 does not.
  if (c < 0x80) return c == 0x20;
  if (c >= 0x2000 && c <= 0x200D) return true;
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x180E:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x2060:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return false;
  }
}

bool utf8_is_space(const char* p) { return utf8_is_space_codepoint(utf8_get_char(p)); }

uint32_t utf8_tolower(uint32_t codepoint) {
  // Tested before the cast, as a value above 0x7FFFFFFF would turn negative. The decoder itself
  // can give values up to 0x1FFFFF.
  if (codepoint > 0x10FFFF) return codepoint;
  return static_cast<uint32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(codepoint)));
}

uint32_t utf8_toupper(uint32_t codepoint) {
  if (codepoint > 0x10FFFF) return codepoint;
  // utf8proc maps the sharp s to the capital sharp s, which is not Unicode's
  // simple mapping: the sharp s has no single-code-point upper case.
  if (codepoint == kSharpS) return codepoint;
  return static_cast<uint32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(codepoint)));
}

uint32_t utf8_fold_lower(uint32_t codepoint) {
  // ASCII is answered without a table lookup: 'A' is 0x41 and 0x20 more is 'a'.
  if (codepoint < 0x80) return (codepoint >= 'A' && codepoint <= 'Z') ? codepoint + ('a' - 'A') : codepoint;
  return utf8_tolower(codepoint);
}

uint32_t utf8_fold_upper(uint32_t codepoint) {
  if (codepoint < 0x80) return (codepoint >= 'a' && codepoint <= 'z') ? codepoint - ('a' - 'A') : codepoint;
  return utf8_toupper(codepoint);
}

bool utf8_is_letter(uint32_t codepoint) {
  // Setting bit 5 lays A-Z over a-z, so one range serves both. The neighbours stay out: '@'
  // becomes 0x60, just below 'a', and '[' becomes 0x7B, just above 'z'.
  if (codepoint < 0x80) return (codepoint | 0x20) >= 'a' && (codepoint | 0x20) <= 'z';
  switch (Property(codepoint)->category) {
    // Only the five letter categories count, so combining marks and letter-like numbers such as
    // Roman numeral signs answer false.
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
}

// Digits of other scripts answer false, so after a yes, codepoint - '0' is a value from 0 to 9.
bool utf8_is_digit(uint32_t codepoint) { return codepoint >= '0' && codepoint <= '9'; }
