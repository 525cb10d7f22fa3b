// String built-ins that read a string without editing it: codes, lengths,
// access by character or byte position, search, counting, prefix and suffix.
#include <cstring>
#include <string_view>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Math/StringBuiltins.h"
#include "Files/Support/UTF8.h"

namespace {

// The character at `position` (from 1), reached by stepping position - 1
// characters when position is 2 or more. Null when the text ends during the
// stepping; the terminator itself when position is one past the last
// character.
const char* CharacterAt(const char* text, int32_t position) {
  const char* p = text;
  for (int32_t i = 1; i < position; ++i) {
    if (*p == 0) return nullptr;
    utf8_next_char(&p);
  }
  return p;
}

// Steps start - 1 characters (start of 2 or more), stopping at the
// terminator; *counter becomes the character position reached.
const char* SearchStart(const char* text, int32_t start, int32_t* counter) {
  const char* p = text;
  int32_t reached = 1;
  while (reached < start && *p != 0) {
    utf8_next_char(&p);
    ++reached;
  }
  *counter = reached;
  return p;
}

// Forward search of sub from p (character position counter); 0 when none.
// No comparison starts beyond the last byte position where sub still fits.
int32_t SearchForward(std::string_view text, const char* p, int32_t counter, std::string_view sub) {
  const char* lastStart = text.data() + (text.size() - sub.size());
  // One byte, the usual case (a space, a line feed), needs no call per step.
  const bool oneByte = sub.size() == 1;
  while (p <= lastStart) {
    if (oneByte ? *p == sub[0] : std::memcmp(p, sub.data(), sub.size()) == 0) return counter;
    if (*p == 0) break;
    utf8_next_char(&p);
    ++counter;
  }
  return 0;
}

// The lead byte of the character before p, or null when p is the first.
const char* PreviousCharacter(const char* text, const char* p) {
  if (p <= text) return nullptr;
  --p;
  while (p > text && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) --p;
  return p;
}

// Backward search of sub from p (character position counter); 0 when none.
// The comparison stops at the terminator, so sub never matches past the end.
int32_t SearchBackward(const char* text, const char* p, int32_t counter, std::string_view sub) {
  while (p != nullptr) {
    if (std::strncmp(p, sub.data(), sub.size()) == 0) return counter;
    p = PreviousCharacter(text, p);
    --counter;
  }
  return 0;
}

// Arguments 0 and 1 as texts (NUL-terminated views), in that order.
struct TwoTexts {
  std::string_view first;
  std::string_view second;
};
TwoTexts ReadTwoTexts(RValue* arguments) { return {QJGetString(arguments, 0), QJGetString(arguments, 1)}; }

}  // namespace

double QJKZL_StringByteAt(const char* text, int32_t position) {
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  if (length == 0) return 0;  // no byte to read
  size_t index = 1;
  if (position >= 2) index = static_cast<size_t>(position) > length ? length : static_cast<size_t>(position);
  return static_cast<unsigned char>(text[index - 1]);
}

void F_Chr(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  const uint32_t code = static_cast<uint32_t>(QJGetInt32(arguments, 0));
  char bytes[4];
  SetStringResult(result, bytes, static_cast<size_t>(utf8_set_char(bytes, code)));
}

void F_AnsiChar(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  const char byte = static_cast<char>(QJGetInt32(arguments, 0) & 0xFF);
  SetStringResult(result, &byte, 1);
}

void F_Ord(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  SetRealResult(result, utf8_get_char(QJGetString(arguments, 0)));
}

void F_StringLength(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  SetRealResult(result, utf8_strlen(QJGetString(arguments, 0)));
}

void F_StringByteLength(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  SetRealResult(result, static_cast<double>(std::strlen(QJGetString(arguments, 0))));
}

void F_StringCharAt(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  const char* text = QJGetString(arguments, 0);
  const char* p = CharacterAt(text, QJGetInt32(arguments, 1));
  if (p == nullptr || *p == 0) {
    SetStringResult(result, "", 0);
    return;
  }
  SetStringResult(result, p, static_cast<size_t>(utf8_char_size(p)));
}

void F_StringOrdAt(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  const char* text = QJGetString(arguments, 0);
  const char* p = CharacterAt(text, QJGetInt32(arguments, 1));
  SetRealResult(result, p == nullptr ? -1.0 : static_cast<double>(utf8_get_char(p)));
}

void F_StringCopy(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  const char* text = QJGetString(arguments, 0);
  const char* first = CharacterAt(text, QJGetInt32(arguments, 1));
  const int32_t count = QJGetInt32(arguments, 2);
  if (first == nullptr) {
    SetStringResult(result, "", 0);
    return;
  }
  const char* end = first;
  for (int32_t i = 0; i < count && *end != 0; ++i) utf8_next_char(&end);
  SetStringResult(result, first, static_cast<size_t>(end - first));
}

void F_StringByteAt(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  const char* text = QJGetString(arguments, 0);
  SetRealResult(result, QJKZL_StringByteAt(text, QJGetInt32(arguments, 1)));
}

void F_StringSetByteAt(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  const char* text = QJGetString(arguments, 0);
  const int32_t position = QJGetInt32(arguments, 1);
  const int32_t byte = QJGetInt32(arguments, 2);
  const size_t length = std::strlen(text);
  char* copy = QJStrDup(text);
  QJScopedBlock owner(&copy);
  if (position < 1 || static_cast<size_t>(position) > length) {
    QJError("string_set_byte_at : index beyond end of string");
  } else {
    copy[position - 1] = static_cast<char>(byte & 0xFF);
  }
  SetStringResult(result, copy);
}

void F_StringPos(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  const auto [sub, text] = ReadTwoTexts(arguments);
  SetRealResult(result, sub.size() > text.size() ? 0 : SearchForward(text, text.data(), 1, sub));
}

void F_StringPosExt(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  const auto [sub, text] = ReadTwoTexts(arguments);
  const int32_t start = QJGetInt32(arguments, 2);
  if (sub.size() > text.size() || start < 0) {
    SetRealResult(result, 0);
    return;
  }
  int32_t counter = 1;
  const char* p = SearchStart(text.data(), start, &counter);
  SetRealResult(result, SearchForward(text, p, counter, sub));
}

void F_StringLastPos(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  const auto [sub, text] = ReadTwoTexts(arguments);
  if (sub.size() > text.size() || text.empty()) {
    SetRealResult(result, 0);
    return;
  }
  const char* last = PreviousCharacter(text.data(), text.data() + text.size());
  SetRealResult(result, SearchBackward(text.data(), last, utf8_strlen(text.data()), sub));
}

void F_StringLastPosExt(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  const auto [sub, text] = ReadTwoTexts(arguments);
  const int32_t start = QJGetInt32(arguments, 2);
  if (sub.size() > text.size() || start < 0) {
    SetRealResult(result, 0);
    return;
  }
  // Starts 0 and 1 both test the first character; 0 then reports a match there as 0.
  int32_t counter = start;
  const char* p = start < 2 ? text.data() : SearchStart(text.data(), start, &counter);
  SetRealResult(result, SearchBackward(text.data(), p, counter, sub));
}

void F_StringCount(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  const auto [sub, text] = ReadTwoTexts(arguments);
  int32_t count = 0;
  for (const char* p = text.data(); *p != 0; utf8_next_char(&p))
    count += std::strncmp(p, sub.data(), sub.size()) == 0;
  SetRealResult(result, count);
}

void F_StringStartsWith(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  const auto [text, prefix] = ReadTwoTexts(arguments);
  SetBoolResult(result, text.starts_with(prefix));
}

void F_StringEndsWith(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  const auto [text, suffix] = ReadTwoTexts(arguments);
  SetBoolResult(result, text.ends_with(suffix));
}
