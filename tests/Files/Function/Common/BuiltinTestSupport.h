// Calls built-ins of the function library by name, as the registry does,
// and reads their results.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Base/QJRandom.h"
#include "Files/Code/Compare.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Math/MathFunctions.h"
#include "Files/Function/Misc/DateBuiltins.h"
#include "Files/Support/DateTime.h"
#include "tests/Files/Code/ValueTestSupport.h"

inline RValue Text(const char* text) {
  RValue value;
  RValue_SetUndefined(&value);  // QJCreateString releases what it overwrites
  QJCreateString(&value, text);
  return value;
}

// Calls the registered built-in `name` as the registry does (the current
// function set for its messages), writing into `result` as it was given.
inline void CallRegisteredInto(const char* name, std::vector<RValue>& args, RValue& result) {
  const int index = Function_FindBuiltin(name);
  EXPECT_GE(index, 0) << name;
  if (index < 0) return;
  RFunction* saved = g_pFunction;
  g_pFunction = &the_functions[index];
  try {
    the_functions[index].f_routine(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
  } catch (...) {
    g_pFunction = saved;
    throw;
  }
  g_pFunction = saved;
}

// The same from an undefined result, returned for the caller to release.
inline RValue CallRegistered(const char* name, std::vector<RValue>& args) {
  RValue result;
  RValue_SetUndefined(&result);
  CallRegisteredInto(name, args, result);
  return result;
}

// Registers the math group and the date names; every test starts from the
// default epsilon, seed guard, time-zone switch and generator state.
class BuiltinTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    FINALIZE_Code_Function();
    InitMathFunctions();
    AddDateFunctions();
    g_KZLMathEpsilon = 0.00001;
    g_randomSeedGuard = false;
    Date_Reset();
    InitRandom(0);
  }
  void TearDown() override {
    for (RValue& value : m_kept) FREE_RValue(&value);
    m_kept.clear();
    FINALIZE_Code_Function();
    g_KZLMathEpsilon = 0.00001;
    g_randomSeedGuard = false;
    Date_Reset();
    ObjectTest::TearDown();
  }

  // Calls the built-in with the arguments (taken over and released after the
  // test) and returns its result, also kept until the test ends.
  const RValue& Call(const char* name, std::vector<RValue> args = {}) {
    for (const RValue& value : args) m_kept.push_back(value);
    m_kept.push_back(CallRegistered(name, args));
    return m_kept.back();
  }

  double Real(const char* name, std::initializer_list<double> numbers) {
    std::vector<RValue> args;
    for (double n : numbers) args.push_back(Number(n));
    return Call(name, args).val;
  }

  std::string String(const char* name, std::initializer_list<double> numbers) {
    std::vector<RValue> args;
    for (double n : numbers) args.push_back(Number(n));
    const RValue& result = Call(name, args);
    EXPECT_EQ(result.Kind(), VALUE_STRING);
    return RValue_StringText(&result);
  }

 private:
  std::vector<RValue> m_kept;
};

// Exactly the same double, telling -0 from 0 and matching NaN with NaN.
inline bool SameDouble(double a, double b) {
  if (a != a && b != b) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}
