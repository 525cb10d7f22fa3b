// Helpers shared by the value-model tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Code/TextForm.h"
#include "tests/Files/Code/ObjectTestSupport.h"

// The message of the script error fn raises, or "" when it raises none.
inline std::string ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const QJKZLException& e) {
    return e.message();
  }
  return "";
}

inline std::string TextForm(const RValue& value) {
  char* start = nullptr;
  char* position = nullptr;
  int capacity = 0;
  QJScopedBlock owner(&start);
  STRING_RValue(&position, &start, &capacity, &value);
  return std::string(start, static_cast<size_t>(position - start));
}

inline RValue Raw(uint32_t kind, int64_t payload = 0, uint32_t flags = 0) {
  RValue value;
  value.v64 = payload;
  value.flags = flags;
  value.kind = kind;
  return value;
}

inline RValue Number(double number) {
  RValue value = Raw(VALUE_REAL);
  value.val = number;
  return value;
}

inline RValue BoolValue(double payload) {
  RValue value = Raw(VALUE_BOOL);
  value.val = payload;
  return value;
}

inline RValue Int32Value(int32_t number) {
  RValue value = Raw(VALUE_INT32);
  value.v32 = number;
  return value;
}

// A QJRValue array value of the given elements (copied in).
inline QJRValue ArrayOf(std::initializer_list<QJRValue> elements) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(static_cast<int32_t>(elements.size()));
  int i = 0;
  for (const QJRValue& element : elements) RValue_Assign(&array->m_Array[i++], &element);
  QJRValue value;
  value.kind = VALUE_ARRAY;
  value.pRefArray = array;  // the record's first count is this value's
  return value;
}

// Resets the runtime state tests touch and frees arrays made by a test.
class ValueTest : public ::testing::Test {
 protected:
  // Engine objects a case makes on first use (prototypes, cached methods)
  // must land in the container, or the sweep frees them under their cache.
  void SetUp() override { EnsureTestObjectContainer(); }
  void TearDown() override {
    ScriptErrors_Reset();
    SweepUnreachableForTest();
  }
};
