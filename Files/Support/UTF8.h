// Stepping, decoding, counting, comparing and searching NUL-terminated UTF-8
// text: the one definition of how runner text is read, used by the string
// built-ins, file names, fonts, digests and keyboard text.
//
// Nothing is validated. A character's length comes from its lead byte alone
// (below 0x80: 1; 0xF0-0xF7: 4; else bit 5 set: 3; else 2), so a stray
// continuation byte reads as a lead, and overlong or out-of-range forms decode
// to whatever their bits say (C0 80 is 0). The one check made is for the
// terminator: a character whose lead promises more bytes than remain before
// the NUL is decoded from the bytes present (missing ones count as 0) and
// stepping stops on the NUL, so no routine ever reads past the end of a text.
// Valid text is unaffected.
//
// None of these allocate or keep state.
#pragma once

#include <cstdint>

// Length of the character at p from its lead byte, shortened to stop at a NUL
// among the bytes it promises. The terminator itself is one byte long.
// Inline: every string loop steps with it.
inline int utf8_char_size(const char* p) {
  const unsigned char lead = static_cast<unsigned char>(p[0]);
  if (lead < 0x80) return 1;
  const int length = (lead & 0xF8) == 0xF0 ? 4 : (lead & 0x20) ? 3 : 2;
  for (int i = 1; i < length; ++i)
    if (p[i] == 0) return i;
  return length;
}
// Bytes the encoding of a code point takes: 1 below 0x80, 2 below 0x800, 3 up
// to 0xFFFF, else 4.
int utf8_char_size(uint32_t codepoint);

// Decodes the character at *cursor and moves the cursor past it.
uint32_t utf8_extract_char(const char** cursor);
uint32_t utf8_extract_char(char** cursor);
// Decodes the character at p without moving.
uint32_t utf8_get_char(const char* p);
// Moves the cursor past one character and returns the new position.
inline const char* utf8_next_char(const char** cursor) { return *cursor += utf8_char_size(*cursor); }
inline char* utf8_next_char(char** cursor) { return *cursor += utf8_char_size(*cursor); }

// Writes the encoding (1-4 bytes, bits above 20 dropped) at *cursor and moves
// past it; no terminator is written.
void utf8_add_char(char** cursor, uint32_t codepoint);
// Writes the encoding at buffer and returns its length.
int utf8_set_char(char* buffer, uint32_t codepoint);

// Characters in text: its bytes that are not continuation bytes (10xxxxxx).
// Counted a 64-bit word at a time once aligned.
int32_t utf8_strlen(const char* text);
// Copies src with its terminator; returns dst.
char* utf8_strcpy(char* dst, const char* src);

// Code point by code point: the difference at the first mismatch, or at the
// end of a (so 0 when both end together).
int32_t utf8_strcmp(const char* a, const char* b);
// As utf8_strcmp but 0 after n equal pairs; n of 0 or less still compares
// the first pair, so an empty a matches only an empty b.
int32_t utf8_strncmp(const char* a, const char* b, int32_t n);
// 0 when equal ignoring case (utf8_fold_lower), non-zero otherwise.
int32_t utf8_stricmp(const char* a, const char* b);

// First character position of text where sub begins; null when none and
// always null for an empty sub.
const char* utf8_strstr(const char* text, const char* sub);
// Last character of text equal to the ASCII c1 or c2 (the terminator counts,
// so 0 finds it); null when none.
const char* utf8_strrchr(const char* text, char c1, char c2);

// Whether the character at p is white space: U+0009-U+000D, U+0020, U+0085,
// U+00A0, U+1680, U+180E, U+2000-U+200D, U+2028, U+2029, U+202F, U+205F,
// U+2060, U+3000 and U+FEFF.
bool utf8_is_space(const char* p);
bool utf8_is_space_codepoint(uint32_t codepoint);

// Simple Unicode case mappings (utf8proc); values with no mapping, and values
// outside 0..0x10FFFF, come back unchanged.
uint32_t utf8_tolower(uint32_t codepoint);
uint32_t utf8_toupper(uint32_t codepoint);

// Case and class rules of the string built-ins, the same on every host
// whatever its locale: below 0x80 only A-Z and a-z have case and only 0-9 are
// digits; from 0x80 up, utf8proc's categories and simple mappings answer.
uint32_t utf8_fold_lower(uint32_t codepoint);
uint32_t utf8_fold_upper(uint32_t codepoint);
bool utf8_is_letter(uint32_t codepoint);
bool utf8_is_digit(uint32_t codepoint);
