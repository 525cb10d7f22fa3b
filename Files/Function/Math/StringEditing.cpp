// String built-ins that return an edited copy: deleting and inserting by
// character position, repeating, case, letters and digits, replacing, '#' to
// line breaks and trimming.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Math/StringBuiltins.h"
#include "Files/Support/TextOps.h"
#include "Files/Support/UTF8.h"

// Entry i + 1 minus entry i is the byte length of character i. "aé" gives 0, 1, 3, since the
// second character takes two bytes.
std::vector<size_t> CharacterStarts(const char* text) {
  const int32_t count = utf8_strlen(text);
  std::vector<size_t> starts;
  starts.reserve(size_t(count) + 1);
  const char* p = text;
  for (int32_t i = 0; i < count; ++i) {
    starts.push_back(static_cast<size_t>(p - text));
    if (*p != 0) utf8_next_char(&p);
  }
  starts.push_back(static_cast<size_t>(p - text));
  return starts;
}

namespace {

// A memory-manager block holding first, then second, then the text from
// last on, and a terminator: an edited copy made in one allocation (a long
// text is copied once, not into a string and again into the result).
// length receives the joined text's length.
char* JoinedBlock(std::string_view first, std::string_view second, const char* last, size_t& length) {
  const size_t tail = std::strlen(last);
  length = first.size() + second.size() + tail;
  char* block = static_cast<char*>(QJAlloc(length + 1));
  char* out = block;
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes. memcpy returns its destination, so adding the size moves out past the copied part.
  if (!first.empty()) out = static_cast<char*>(std::memcpy(out, first.data(), first.size())) + first.size();
  if (!second.empty())
    out = static_cast<char*>(std::memcpy(out, second.data(), second.size())) + second.size();
  // The one extra byte is the terminator of last, so last must point into a terminated text.
  std::memcpy(out, last, tail + 1);
  return block;
}

// Builds a new text instead of changing bytes in place, because the mapped character may take more
// or fewer bytes than the one it replaces. The reserved size is therefore only a starting point.
template <typename MapCase>
void ChangeCase(RValue& result, const char* text, MapCase map) {
  std::string out;
  out.reserve(std::strlen(text));
  const char* p = text;
  while (*p != 0) {
    // Reading the character also moves p past it, which is what ends the loop.
    const uint32_t mapped = map(utf8_extract_char(&p));
    char bytes[4];
    out.append(bytes, static_cast<size_t>(utf8_set_char(bytes, mapped)));
  }
  SetStringResult(result, out.data(), out.size());
}

// Keeps the characters whose class test passes; a multi-byte character is
// judged by the value of its lead byte.
template <typename Keep>
void KeepCharacters(RValue& result, const char* text, Keep keep) {
  std::string out;
  out.reserve(std::strlen(text));
  const char* p = text;
  while (*p != 0) {
    const size_t size = static_cast<size_t>(utf8_char_size(p));
    // A kept character is copied with all its bytes and a dropped one is skipped whole, so no
    // character is cut in two.
    if (keep(static_cast<unsigned char>(*p), size > 1)) out.append(p, size);
    p += size;
  }
  SetStringResult(result, out.data(), out.size());
}

void Replace(RValue& result, int argumentCount, RValue* given, bool all) {
  PaddedArguments<3> arguments(argumentCount, given);
  const char* text = QJGetString(arguments, 0);
  const char* substring = QJGetString(arguments, 1);
  const char* replacement = QJGetString(arguments, 2);
  char* out = nullptr;
  // The block comes back through out and passes on to the result, so it is not freed here.
  StringReplace(text, &out, substring, replacement, all);
  AdoptStringResult(result, out, std::strlen(out));
}

// Trim tests for the opposite end: the start is trimmed unless the value is kEnd, the end unless
// it is kStart. That way kBoth needs no case of its own.
enum class TrimEnds { kStart, kEnd, kBoth };

// The trim strings of the array argument; false (after the error) when an
// element is not a string. Empty strings are left out: they would match
// everywhere and remove nothing.
bool TrimStrings(RValue* arguments, const char* name, std::vector<std::string_view>* strings) {
  RefDynamicArrayOfRValue* array = QJGetArray(arguments, 1);
  if (array == nullptr) return false;
  for (int32_t i = 0; i < array->m_length; ++i) {
    const RValue& element = array->m_Array[i];
    // One element of another kind stops the whole call: nothing is trimmed and Trim leaves its
    // result undefined.
    if (element.Kind() != VALUE_STRING) {
      QJError("%s :: argument1 should be an array of strings", name);
      return false;
    }
    const char* text = RValue_StringText(&element);
    // An empty string would also keep TrimStart and TrimEnd looping for ever, since each pass
    // would count as a removal. The views borrow the array's texts, so they are good only while
    // the array is unchanged.
    if (text != nullptr && text[0] != 0) strings->emplace_back(text);
  }
  return true;
}

// After each removal the search begins again with the first string, so the order in the array
// matters: "abc" with "a", "ab" becomes "bc", but with "ab", "a" it becomes "c".
std::string_view TrimStart(std::string_view text, const std::vector<std::string_view>& strings) {
  for (bool removed = true; removed;) {
    removed = false;
    for (const std::string_view& s : strings) {
      // substr stops at the end of the text, so a string longer than what is left simply compares
      // unequal.
      if (text.substr(0, s.size()) == s) {
        text.remove_prefix(s.size());
        removed = true;
        break;
      }
    }
  }
  return text;
}

// The same search from the other end: "file.txt.bak" with ".txt", ".bak" loses ".bak", then
// ".txt", and leaves "file".
std::string_view TrimEnd(std::string_view text, const std::vector<std::string_view>& strings) {
  for (bool removed = true; removed;) {
    removed = false;
    for (const std::string_view& s : strings) {
      // The size test must come first: the unsigned subtraction would wrap for a longer string,
      // and substr throws for a start beyond the end.
      if (s.size() <= text.size() && text.substr(text.size() - s.size()) == s) {
        text.remove_suffix(s.size());
        removed = true;
        break;
      }
    }
  }
  return text;
}

void Trim(RValue& result, int argumentCount, RValue* arguments, TrimEnds ends, const char* name,
          const char* countMessage) {
  // Set first, so each error return below leaves undefined as the result.
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
  if (argumentCount != 1 && argumentCount != 2) {
    QJError("%s", countMessage);
    return;
  }
  std::string_view text = QJGetString(arguments, 0);
  if (argumentCount == 1) {
    size_t cut = 0;
    // cut is the number of bytes to drop in front; it stays 0 when only the end is trimmed.
    if (ends != TrimEnds::kEnd) String_Trim_Start(text.data(), &cut);
    text.remove_prefix(cut);
    // Taken after the front is cut, so the end is trimmed only within what is left. The view still
    // reaches the text's terminator at this point.
    size_t length = text.size();
    if (ends != TrimEnds::kStart) String_Trim_End(text.data(), &length);
    SetStringResult(result, text.data(), length);
    return;
  }
  std::vector<std::string_view> strings;
  if (!TrimStrings(arguments, name, &strings)) return;
  // The start goes first, and the end sees only what remains: "abc" with "ab", "bc" becomes "c",
  // not "a".
  if (ends != TrimEnds::kEnd) text = TrimStart(text, strings);
  if (ends != TrimEnds::kStart) text = TrimEnd(text, strings);
  SetStringResult(result, text.data(), text.size());
}

}  // namespace

void F_StringDelete(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  const char* text = QJGetString(arguments, 0);
  // Read as 32-bit numbers but kept in 64 bits, so negating the lowest count or adding to the
  // position cannot overflow.
  const int64_t position = QJGetInt32(arguments, 1);
  const int64_t count = QJGetInt32(arguments, 2);
  const int64_t n = utf8_strlen(text);
  // An empty text has no last character, and n - 1 below would make the start -1.
  if (n == 0) {
    SetStringResult(result, "", 0);
    return;
  }
  int64_t start = position > 0 ? position - 1 : position;
  // Positions 1 and 0 both mean the first character and -1 the last. One beyond either end is cut
  // to the nearest character, so position 9 in "hello" means the "o".
  start = start < 0 ? std::max<int64_t>(start + n, 0) : std::min(start, n - 1);
  int64_t first = start;
  int64_t last = start;  // one past the deleted characters
  // Counts forward from the start: "hello" with position 2 and count 3 has first 1 and last 4, and
  // leaves "ho".
  if (count >= 0) {
    last = start + std::min(count, n - start);
  } else {
    // A negative count deletes backwards, the character at the start included: "hello" with
    // position 4 and count -2 has first 2 and last 4, and leaves "heo".
    first = start + 1 - std::min(-count, start + 1);
    last = start + 1;
  }
  // Only the two ends are stepped to, as CharacterStarts steps (no list of
  // every character's start).
  const char* p = text;
  for (int64_t i = 0; i < first; ++i)
    if (*p != 0) utf8_next_char(&p);
  // Must be taken between the two loops: the second moves p on to where the kept rest begins.
  const size_t firstAt = static_cast<size_t>(p - text);
  for (int64_t i = first; i < last; ++i)
    if (*p != 0) utf8_next_char(&p);
  size_t length = 0;
  char* joined = JoinedBlock({text, firstAt}, {}, p, length);
  AdoptStringResult(result, joined, length);
}

void F_StringInsert(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  const char* substring = QJGetString(arguments, 0);
  const char* text = QJGetString(arguments, 1);
  const int32_t position = QJGetInt32(arguments, 2);
  const char* p = text;
  // Steps over position - 1 characters: inserting "X" into "abc" at 2 gives "aXbc". A position of
  // 1 or less inserts in front, and one past the end appends, as the walk stops at the terminator.
  for (int32_t i = 1; i < position && *p != 0; ++i) utf8_next_char(&p);
  const size_t before = static_cast<size_t>(p - text);
  const std::string_view middle(substring);
  size_t length = 0;
  char* joined = JoinedBlock({text, before}, middle, p, length);
  AdoptStringResult(result, joined, length);
}

void F_StringLower(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  ChangeCase(result, QJGetString(arguments, 0), utf8_fold_lower);
}

void F_StringUpper(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  ChangeCase(result, QJGetString(arguments, 0), utf8_fold_upper);
}

void F_StringRepeat(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  const char* text = QJGetString(arguments, 0);
  const int32_t count = QJGetInt32(arguments, 1);
  std::string out;
  // A count of 0 or less gives an empty text; it must not reach the cast to size_t, which would
  // turn a negative count into a huge size.
  if (count >= 1) {
    const size_t length = std::strlen(text);
    out.reserve(length * static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) out.append(text, length);
  }
  SetStringResult(result, out.data(), out.size());
}

// The test ignores whether the character has more bytes, so utf8_is_letter's answer for the lead
// byte alone decides about the whole character.
void F_StringLetters(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  KeepCharacters(result, QJGetString(arguments, 0),
                 [](unsigned char lead, bool) { return utf8_is_letter(lead); });
}

void F_StringDigits(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  // Only 0-9 are digits, so no multi-byte character is ever kept.
  KeepCharacters(result, QJGetString(arguments, 0),
                 [](unsigned char lead, bool multiByte) { return !multiByte && utf8_is_digit(lead); });
}

void F_StringLettersDigits(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  KeepCharacters(result, QJGetString(arguments, 0),
                 [](unsigned char lead, bool) { return utf8_is_letter(lead) || utf8_is_digit(lead); });
}

void F_StringReplace(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  Replace(result, argumentCount, given, false);
}

void F_StringReplaceAll(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  Replace(result, argumentCount, given, true);
}

void F_StringHashToNewline(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  const char* text = QJGetString(arguments, 0);
  std::string out;
  out.reserve(std::strlen(text));
  // True only right after a backslash was copied. Thus "a#b" gets a line break, while a "#" after
  // a backslash stays a "#". Of two backslashes before a "#", only the second goes.
  bool afterBackslash = false;
  for (const char* p = text; *p != 0;) {
    const size_t size = static_cast<size_t>(utf8_char_size(p));
    if (*p == '#' && !afterBackslash) {
      out.append("\r\n");
    } else if (*p == '#') {
      // out cannot be empty here, since its last byte is the backslash that set the flag.
      out.back() = '#';  // the backslash before it goes
      afterBackslash = false;
    } else {
      out.append(p, size);
      afterBackslash = *p == '\\';
    }
    p += size;
  }
  SetStringResult(result, out.data(), out.size());
}

// Trim takes two texts for its errors: the function name for a bad array element and the full
// message for a wrong argument count.
void F_StringTrimStart(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  Trim(result, argumentCount, arguments, TrimEnds::kStart, "string_trim_start",
       "string_trim_start:: function expects either 1 or 2 arguments");
}

void F_StringTrimEnd(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  Trim(result, argumentCount, arguments, TrimEnds::kEnd, "string_trim_end",
       "string_trim_end :: function expects either 1 or 2 arguments");
}

void F_StringTrim(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  Trim(result, argumentCount, arguments, TrimEnds::kBoth, "string_trim",
       "string_trim :: function expects either 1 or 2 arguments");
}
