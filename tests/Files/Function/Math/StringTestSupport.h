// Calling built-ins by name through the registry, as compiled code does, and
// reading their results.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Math/StringBuiltins.h"
#include "tests/Files/Code/ValueTestSupport.h"

// Registers the built-ins once for the whole test program.
inline void EnsureBuiltinsRegistered(void (*init)(), const char* probe) {
  if (Function_FindBuiltin(probe) < 0) init();
}

inline QJRValue CallBuiltin(const char* name, const std::vector<QJRValue>& arguments) {
  const int index = Function_FindBuiltin(name);
  EXPECT_GE(index, 0) << name;
  std::vector<RValue*> pointers;
  for (const QJRValue& argument : arguments) pointers.push_back(const_cast<QJRValue*>(&argument));
  QJRValue result;
  if (index < 0) return result;
  QJKZL_CallLegacyFunction(nullptr, nullptr, result, static_cast<int>(pointers.size()), index,
                           pointers.data());
  return result;
}

inline QJRValue CallBuiltin(const char* name, std::initializer_list<QJRValue> arguments) {
  return CallBuiltin(name, std::vector<QJRValue>(arguments));
}

// A built-in call and the value it must give: kind and value both compared
// (a string by its text).
struct BuiltinCase {
  const char* name;
  std::vector<QJRValue> arguments;
  QJRValue expected;
};

inline void ExpectCases(const std::vector<BuiltinCase>& cases) {
  for (const BuiltinCase& c : cases) {
    std::string trace = c.name;
    for (const QJRValue& a : c.arguments) trace.append(" ").append(TextForm(a));
    SCOPED_TRACE(trace);
    const QJRValue result = CallBuiltin(c.name, c.arguments);
    ASSERT_EQ(result.Kind(), c.expected.Kind());
    if (c.expected.Kind() == VALUE_STRING) {
      EXPECT_EQ(std::string(RValue_StringText(&result)), std::string(RValue_StringText(&c.expected)));
    } else {
      EXPECT_EQ(result.val, c.expected.val);
    }
  }
}

// The text of a string result; "<kind n>" for any other kind.
inline std::string Text(const RValue& value) {
  if (value.Kind() != VALUE_STRING) return "<kind " + std::to_string(value.Kind()) + ">";
  const char* text = RValue_StringText(&value);
  return text != nullptr ? text : "";
}

// The number of a real result; NaN for any other kind.
inline double Real(const RValue& value) { return value.Kind() == VALUE_REAL ? value.val : std::nan(""); }

// The string elements of an array result, "#<number>" for numbers.
inline std::vector<std::string> Elements(const RValue& value) {
  std::vector<std::string> out;
  if (value.Kind() != VALUE_ARRAY || value.pRefArray == nullptr) return {"<not an array>"};
  for (int32_t i = 0; i < value.pRefArray->m_length; ++i) {
    const RValue& element = value.pRefArray->m_Array[i];
    out.push_back(element.Kind() == VALUE_REAL ? std::string("#").append(TextForm(element)) : Text(element));
  }
  return out;
}

class StringBuiltins : public ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    EnsureTestObjectContainer();
    EnsureBuiltinsRegistered(
        [] {
          AddStringConversionFunction();
          AddStringFunctions();
        },
        "string_length");
  }
  void TearDown() override {
    NurseryReset();
    ValueTest::TearDown();
  }
};
