// Text operations behind the string built-ins and the debug messages:
// replacing, trimming white space, numbered placeholders, splitting at
// delimiters and fixed-width numbers. Texts are NUL-terminated UTF-8 stepped
// by the rules of UTF8.h; substring tests compare bytes but only at character
// starts, so a match never begins inside a multi-byte character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Appends `length` bytes of text (all of it when length is SIZE_MAX) at *write
// in a growable memory-manager buffer of `capacity` bytes starting at *start,
// keeping room for a terminator (written). Growth is to the larger of twice
// the capacity and what is needed; start, write and capacity follow a move.
void AppendStringToBuffer(char** write, char** start, size_t* capacity, const char* text, size_t length);

// *out becomes a new memory-manager text (the caller frees it) holding source
// with its first (all false) or every (all true, left to right, never
// overlapping) occurrence of substring replaced. An empty substring gives an
// unchanged copy; a null source leaves *out unset.
void StringReplace(const char* source, char** out, const char* substring, const char* replacement, bool all);

// Byte length of the leading white space (utf8_is_space).
void String_Trim_Start(const char* text, size_t* count);
// Byte length of text without its trailing white space.
void String_Trim_End(const char* text, size_t* length);

// format with "{k}" replaced by arguments[k] for every k below the argument
// count, "{{" and "}}" turned into single braces, and every other brace text
// kept. No arguments: the format unchanged. A null format gives "".
std::string StringExpandPlaceholders(const char* format, const std::vector<const char*>& arguments);

// The pieces of text between delimiters. Empty delimiters and delimiters that
// would run past the end are never tried; at each character start the first
// matching delimiter (in the given order) ends a piece. An empty piece is
// dropped when removeEmpty is set but still counts as a split, and splitting
// stops after maxSplits splits, the rest becoming the last piece. With no
// delimiter that can be tried at all, the whole text is the one piece.
std::vector<std::string_view> String_Split(std::string_view text,
                                           const std::vector<std::string_view>& delimiters, bool removeEmpty,
                                           int64_t maxSplits);

// value with exactly `decimals` digits after the point (none when 0),
// right-aligned in at least total + decimals + 1 characters (the 1 only with
// decimals); negative total or decimals count as 0. Independent of the
// process locale and of any length limit.
std::string String_FormatNumber(double value, int32_t total, int32_t decimals);
