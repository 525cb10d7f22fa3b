// Fuzz input read as built-in arguments: texts, numbers, small integers,
// arrays of them, bools and undefined.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/CompiledCalls.h"
#include "Files/Code/NumberParse.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptException.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

class Input {
 public:
  Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  // A text of up to 255 bytes, as given (no terminator inside it).
  std::string Text() {
    const size_t length = Byte();
    std::string text;
    while (text.size() < length && m_at < m_size) {
      const char c = static_cast<char>(m_data[m_at++]);
      if (c != 0) text.push_back(c);
    }
    return text;
  }
  double Number() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | Byte();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    // Keep lengths and widths small enough for a fast run: a script asking
    // for a gigabyte of text gets it, but the fuzzer has no use for that.
    return std::isfinite(value) ? std::fmod(value, 2000.0) : value;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

inline QJRValue Argument(Input& input, int depth) {
  switch (input.Byte() % 7) {
    case 0: {
      // Texts are read as numbers where a count is wanted: bound them as
      // the reals are bounded, or one "string_repeat" asks for gigabytes.
      std::string text = input.Text();
      bool notReal = false;
      bool notInteger = false;
      const double real = ConvertStringToDouble(text.c_str(), false, &notReal);
      const int64_t integer = ConvertStringToInt64(text.c_str(), false, &notInteger);
      if ((!notReal && !(std::fabs(real) < 2000.0)) || (!notInteger && (integer > 2000 || integer < -2000))) {
        text = "x";
      }
      return QJRValue(text.c_str());
    }
    case 1:
      return QJRValue(input.Number());
    case 2:
      return QJRValue(static_cast<double>(static_cast<int8_t>(input.Byte())));
    case 3: {
      if (depth > 0) return QJRValue();
      const int count = input.Byte() % 5;
      RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(count);
      for (int i = 0; i < count; ++i) {
        QJRValue element = Argument(input, depth + 1);
        RValue_Assign(&array->m_Array[i], &element);
      }
      QJRValue value;
      value.kind = VALUE_ARRAY;
      value.pRefArray = array;
      return value;
    }
    case 4:
      return QJRValue(input.Byte() % 2 == 0);
    case 5:
      return QJRValue(static_cast<int>(input.Byte()));
    default:
      return QJRValue();
  }
}

// One fuzz input: a byte choosing the built-in among targets, a byte giving
// the argument count (0 to maxCount), then the arguments makeArgument reads.
// Script errors are answers; what the call made is swept afterwards.
template <typename MakeArgument>
void CallBuiltinWithInput(const std::vector<int>& targets, const uint8_t* data, size_t size,
                          MakeArgument makeArgument, int maxCount = 5) {
  // Engine objects a call makes once (the method and exception prototypes)
  // register with the container; without it from the first call on, the
  // sweep below frees them while their statics still point at them.
  EnsureTestObjectContainer();
  Input input(data, size);
  const int index = targets[input.Byte() % targets.size()];
  const int count = input.Byte() % (maxCount + 1);
  {
    std::vector<QJRValue> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(makeArgument(input));
    std::vector<RValue*> pointers;
    for (QJRValue& argument : arguments) pointers.push_back(&argument);
    QJRValue result;
    try {
      QJKZL_CallLegacyFunction(nullptr, nullptr, result, count, index, pointers.data());
    } catch (const QJKZLException&) {
    }
  }
  NurseryReset();
  SweepUnreachableForTest();
}
