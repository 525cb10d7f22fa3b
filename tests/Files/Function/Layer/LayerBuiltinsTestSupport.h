// A running room with the layer group registered: built-ins are called by
// name as the registry calls them, their console lines recorded.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Font/TextLayout.h"
#include "Files/Room/RoomList.h"
#include "tests/Files/Code/ObjectSweepForTest.h"
#include "tests/Files/Code/ObjectTestSupport.h"
#include "tests/Files/Code/ValueTestSupport.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Files/Room/LayerTestSupport.h"

namespace layer_builtins_test {

inline RValue LayerRef(int id) {
  RValue value;
  RValue_SetRef(&value, REFTYPE_LAYER, id);
  return value;
}

inline RValue Ref(uint32_t type, int id) {
  RValue value;
  RValue_SetRef(&value, type, id);
  return value;
}

inline RValue Str(const char* text) {
  RValue value;
  RValue_SetUndefined(&value);
  QJCreateString(&value, text);
  return value;
}

// Same kind and the same payload (reals compared as numbers).
inline bool SameValue(const RValue& a, const RValue& b) {
  if (a.Kind() != b.Kind()) return false;
  if (a.Kind() == VALUE_REAL || a.Kind() == VALUE_BOOL) return a.val == b.val;
  if (a.Kind() == VALUE_UNDEFINED) return true;
  return a.v64 == b.v64;
}

inline RValue Undefined() {
  RValue value;
  RValue_SetUndefined(&value);
  return value;
}

inline RValue Bool(bool truth) {
  RValue value;
  RValue_SetBool(&value, truth);
  return value;
}

class LayerBuiltinsTest : public layer_test::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    EnsureTestObjectContainer();
    FINALIZE_Code_Function();
    CLayerManager::InitLayerFunctions();
    CLayerManager::m_nTargetRoom = -1;
    Run_Room = Room();
  }
  void TearDown() override {
    g_fSuppressErrors = false;
    for (RValue& value : m_kept) FREE_RValue(&value);
    m_kept.clear();
    FINALIZE_Code_Function();
    CLayerManager::m_nTargetRoom = -1;
    CLayerManager::m_ForceDepth = false;
    CLayerManager::m_ForcedDepth = 0.0f;
    {
      // Deleted now: a later test's collection must not meet it after the
      // object table it refers to is gone.
      Setting<bool> direct(g_fGarbageCollection, false);
      CLayerManager::ForgetScriptInstance();
    }
    g_InstanceChangeDepth.Clear();
    for (int i = 0; i < Room_Number(); ++i) CLayerManager::CleanRoomLayers(Room_Data(i));
    for (CRoom*& running : Run_Room_List)
      if (running == Room()) running = nullptr;  // the fixture's own
    Room_Free();
    Run_Room = nullptr;
    // UI layers measure their texts with the built-in font, which lives on
    // this test's texture table; a later suite's fresh table must not
    // inherit it.
    FINALIZE_Graphics_Text();
    LayerTest::TearDown();
  }

  // Calls the registered built-in with the arguments (taken over) and a
  // result that starts as `seed`; both are released after the test.
  const RValue& Call(const char* name, std::vector<RValue> args = {}, RValue seed = Number(12345)) {
    for (const RValue& value : args) m_kept.push_back(value);
    m_kept.push_back(seed);
    CallRegisteredInto(name, args, m_kept.back());
    return m_kept.back();
  }

  // The script error the call raises, "" when none.
  std::string ErrorOf(const char* name, std::vector<RValue> args = {}) {
    return ScriptErrorOf([&] { Call(name, std::move(args)); });
  }

  double Real(const char* name, std::vector<RValue> args = {}) {
    const RValue& result = Call(name, std::move(args));
    EXPECT_EQ(result.Kind(), VALUE_REAL) << name;
    return result.val;
  }

  // The id of a layer handle result (checking its tag).
  static int HandleId(const RValue& value) {
    EXPECT_EQ(value.Kind(), VALUE_REF);
    EXPECT_EQ(RefTypeOf(value.v64), uint32_t(REFTYPE_LAYER));
    return RefIndexOf(value.v64);
  }

  // An instance the id map finds, freed by the fixture.
  CInstance* Live(int object, int id) {
    CInstance* instance = Make(object, 0, 0, id, false);
    instance->SetID(id, true);
    return instance;
  }

  // A template room appended to the room list; its index.
  static int Template() { return Room_Add(); }

  std::deque<RValue> m_kept;  // stable: tests keep references to results
};

}  // namespace layer_builtins_test
