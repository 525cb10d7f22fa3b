// The string built-ins: characters, positions and search; editing, case,
// character classes, replacement and trimming; conversion, placeholders,
// splitting, joining and iteration. InitMathFunctions registers them through
// the two Add functions at the end.
//
// Positions count characters from 1; only the byte functions count bytes.
// Text arguments are read with QJGetString, so any value with a text form is
// accepted (string_length(12345) is 5). A handler never reads an argument
// beyond the count it was called with: a missing one reads as undefined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct RValue;
class CInstance;

// The byte offset of each character, then the text's end: as many
// characters as string_length counts (bytes that are not continuation bytes),
// each as long as its lead byte says. Stray continuation bytes make the
// characters run out early; the ones left start at the end (empty).
std::vector<size_t> CharacterStarts(const char* text);

#define STRING_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)

// Characters, positions and search.
STRING_BUILTIN(F_Chr);
STRING_BUILTIN(F_AnsiChar);
STRING_BUILTIN(F_Ord);
STRING_BUILTIN(F_StringLength);
STRING_BUILTIN(F_StringPos);
STRING_BUILTIN(F_StringPosExt);
STRING_BUILTIN(F_StringLastPos);
STRING_BUILTIN(F_StringLastPosExt);
STRING_BUILTIN(F_StringCopy);
STRING_BUILTIN(F_StringCharAt);
STRING_BUILTIN(F_StringOrdAt);
STRING_BUILTIN(F_StringByteLength);
STRING_BUILTIN(F_StringByteAt);
STRING_BUILTIN(F_StringSetByteAt);
STRING_BUILTIN(F_StringCount);
STRING_BUILTIN(F_StringStartsWith);
STRING_BUILTIN(F_StringEndsWith);

// Editing, case, classes, replacement and trimming.
STRING_BUILTIN(F_StringDelete);
STRING_BUILTIN(F_StringInsert);
STRING_BUILTIN(F_StringLower);
STRING_BUILTIN(F_StringUpper);
STRING_BUILTIN(F_StringRepeat);
STRING_BUILTIN(F_StringLetters);
STRING_BUILTIN(F_StringDigits);
STRING_BUILTIN(F_StringLettersDigits);
STRING_BUILTIN(F_StringReplace);
STRING_BUILTIN(F_StringReplaceAll);
STRING_BUILTIN(F_StringHashToNewline);
STRING_BUILTIN(F_StringTrimStart);
STRING_BUILTIN(F_StringTrimEnd);
STRING_BUILTIN(F_StringTrim);

// Conversion, formatting, placeholders, splitting, joining and iteration.
STRING_BUILTIN(F_String);
STRING_BUILTIN(F_StringFormat);
STRING_BUILTIN(F_StringExt);
STRING_BUILTIN(F_StringSplit);
STRING_BUILTIN(F_StringSplitExt);
STRING_BUILTIN(F_StringJoin);
STRING_BUILTIN(F_StringJoinExt);
STRING_BUILTIN(F_StringConcat);
STRING_BUILTIN(F_StringConcatExt);
STRING_BUILTIN(F_StringForEach);

#undef STRING_BUILTIN

// "string_byte_at" for compiled code: the byte at the clamped 1-based
// position; 0 for an empty or null text.
double QJKZL_StringByteAt(const char* text, int32_t position);
// The text form of value as "string" gives it, in a new memory-manager
// block the caller frees.
char* QJKZL_string(const RValue& value);

// Register "string" (among the conversions, after "bool") and the string
// functions from "string_format" to "string_foreach", in their order.
void AddStringConversionFunction();
void AddStringFunctions();
