// Small helpers the built-in files share: arguments padded to the count a
// handler reads, and results made from byte ranges.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "Files/Code/QJMemory.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Function/BuiltinResult.h"

// The first N arguments, missing ones reading as undefined. The registry does
// not hold callers to the registered count, so a handler that reads a fixed
// number of arguments reads them through this rather than past the array.
template <int N>
class PaddedArguments {
 public:
  PaddedArguments(int count, RValue* given) {
    if (count >= N) {
      m_arguments = given;
      return;
    }
    for (int i = 0; i < N; ++i) {
      if (i < count) {
        m_padded[i] = given[i];  // a view: nothing is released through it
      } else {
        RValue_SetUndefined(&m_padded[i]);
      }
    }
    m_arguments = m_padded;
  }
  PaddedArguments(const PaddedArguments&) = delete;
  PaddedArguments& operator=(const PaddedArguments&) = delete;

  operator RValue*() const { return m_arguments; }

 private:
  RValue* m_arguments;
  RValue m_padded[N];
};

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
