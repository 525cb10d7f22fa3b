// Small helpers the built-in files share: arguments padded to the count a
// handler reads (PaddedArguments), and results made from byte ranges.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "Files/Code/PaddedArguments.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Common/BuiltinResult.h"

// result becomes a new string of those bytes (a NUL among them ends the text).
inline void SetStringResult(RValue& result, const char* bytes, size_t length) {
  char* text = static_cast<char*>(QJAlloc(length + 1));
  if (length > 0) std::memcpy(text, bytes, length);
  text[length] = '\0';
  RefString* record = RefString::Adopt(text, static_cast<uint32_t>(strnlen(text, length)));
  FREE_RValue(&result);
  RValue_SetString(&result, record);
}

// result becomes a string that takes over text, a memory-manager block
// holding `length` bytes and a terminator.
inline void AdoptStringResult(RValue& result, char* text, size_t length) {
  RefString* record = RefString::Adopt(text, static_cast<uint32_t>(length));
  FREE_RValue(&result);
  RValue_SetString(&result, record);
}

inline void SetStringResult(RValue& result, const char* text) {
  SetStringResult(result, text, std::strlen(text));
}
inline void SetStringResult(RValue& result, const std::string& text) {
  SetStringResult(result, text.data(), text.size());
}

inline void SetBoolResult(RValue& result, bool truth) {
  FREE_RValue(&result);
  RValue_SetBool(&result, truth);
}
