// Registration of the string built-ins within the maths group. The group's
// order gives every built-in its registry index, so these are called at their
// place in InitMathFunctions.
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Math/StringBuiltins.h"

// Separate from AddStringFunctions, so the caller can register string at another point in the
// order than the run of names below.
void AddStringConversionFunction() { Function_Add("string", F_String, -1, true); }

// Adding, removing or moving a line shifts the index of each built-in registered later, and
// is_instanceof finds built-in names in the_functions by such an index. The count given here
// agrees with the PaddedArguments size in handlers such as F_StringCopy, where both are 3.
void AddStringFunctions() {
  Function_Add("string_format", F_StringFormat, 3, true);
  Function_Add("chr", F_Chr, 1, true);
  // Code 233 shows the difference from chr: chr encodes it as the two UTF-8 bytes C3 A9, while
  // this keeps the low eight bits as the single byte E9.
  Function_Add("ansi_char", F_AnsiChar, 1, true);
  Function_Add("ord", F_Ord, 1, true);
  Function_Add("string_length", F_StringLength, 1, true);
  Function_Add("string_pos", F_StringPos, 2, true);
  Function_Add("string_pos_ext", F_StringPosExt, 3, true);
  Function_Add("string_last_pos", F_StringLastPos, 2, true);
  Function_Add("string_last_pos_ext", F_StringLastPosExt, 3, true);
  Function_Add("string_copy", F_StringCopy, 3, true);
  Function_Add("string_char_at", F_StringCharAt, 2, true);
  Function_Add("string_ord_at", F_StringOrdAt, 2, true);
  Function_Add("string_byte_length", F_StringByteLength, 1, true);
  // Positions out of range are clamped: for a three-byte text, 0 reads the first byte and 9 the
  // last. string_set_byte_at raises an error for both instead.
  Function_Add("string_byte_at", F_StringByteAt, 2, true);
  Function_Add("string_set_byte_at", F_StringSetByteAt, 3, true);
  Function_Add("string_delete", F_StringDelete, 3, true);
  Function_Add("string_insert", F_StringInsert, 3, true);
  Function_Add("string_lower", F_StringLower, 1, true);
  Function_Add("string_upper", F_StringUpper, 1, true);
  Function_Add("string_repeat", F_StringRepeat, 2, true);
  Function_Add("string_letters", F_StringLetters, 1, true);
  Function_Add("string_digits", F_StringDigits, 1, true);
  Function_Add("string_lettersdigits", F_StringLettersDigits, 1, true);
  Function_Add("string_replace", F_StringReplace, 3, true);
  Function_Add("string_replace_all", F_StringReplaceAll, 3, true);
  Function_Add("string_count", F_StringCount, 2, true);
  Function_Add("string_hash_to_newline", F_StringHashToNewline, 1, true);
  Function_Add("string_ext", F_StringExt, 2, true);
  // The trims are registered with one argument but read the count they get.
  Function_Add("string_trim_start", F_StringTrimStart, 1, true);
  Function_Add("string_trim_end", F_StringTrimEnd, 1, true);
  Function_Add("string_trim", F_StringTrim, 1, true);
  // The text comes first here and the prefix second, the reverse of string_pos and string_count.
  Function_Add("string_starts_with", F_StringStartsWith, 2, true);
  Function_Add("string_ends_with", F_StringEndsWith, 2, true);
  Function_Add("string_split", F_StringSplit, -1, true);
  Function_Add("string_split_ext", F_StringSplitExt, -1, true);
  Function_Add("string_join", F_StringJoin, -1, true);
  Function_Add("string_join_ext", F_StringJoinExt, -1, true);
  Function_Add("string_concat", F_StringConcat, -1, true);
  Function_Add("string_concat_ext", F_StringConcatExt, -1, true);
  Function_Add("string_foreach", F_StringForEach, -1, true);
}
