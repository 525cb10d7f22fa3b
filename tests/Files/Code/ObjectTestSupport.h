// The fixture of the object tests and small helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

// Resets the runtime state the object tests touch and sweeps what they made.
class ObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestObjectContainer(); }
  void TearDown() override {
    PopContextStack(GetContextStackDepth());
    ScriptErrors_Reset();
    g_fCopyOnWriteEnabled = true;
    g_CurrentArrayOwner = 0;
    g_fIndexOutOfRange = false;
    g_fGarbageCollection = true;
    g_GCrangestart = g_GCrangeend = 0;
    SQJStackTrace::s_pStart = nullptr;
    SweepUnreachableForTest();
  }
};

// The message of the script error fn raises, or "" when it raises none.
template <typename Fn>
std::string ScriptErrorOf(Fn&& fn) {
  try {
    fn();
  } catch (const QJKZLException& e) {
    return e.message();
  }
  return "";
}

// A plain struct as compiled code makes one.
inline QJObjectBase* NewStruct() {
  QJObjectBase* object = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  return object;
}

inline RValue ObjectValue(QJObjectBase* object) {
  RValue value;
  RValue_SetObject(&value, object);
  return value;
}
