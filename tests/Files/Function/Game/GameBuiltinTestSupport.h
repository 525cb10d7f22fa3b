// The instance commands' small game with the Game group registered, and
// calls of its built-ins by name with a chosen self, as the registry makes
// them.
#pragma once

#include <deque>
#include <initializer_list>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/Game/ActiveLists.h"
#include "Files/Function/Game/RoomGameBuiltins.h"
#include "tests/Files/GameFlow/InstanceCommandsFixture.h"

namespace commands_test {

// Wraps a number the way script code passes it, so that calls can list their arguments inline.
inline RValue Real(double number) {
  RValue value;
  RValue_SetReal(&value, number);
  return value;
}
inline RValue Ref(uint32_t tag, int index) {
  RValue value;
  RValue_SetRef(&value, tag, index);
  return value;
}
inline RValue ArrayOf(std::initializer_list<RValue> elements) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(int32_t(elements.size()));
  int i = 0;
  for (const RValue& element : elements) array->m_Array[i++] = element;
  RValue value;
  RValue_SetArray(&value, array);
  return value;
}

// SetUp clears the global function table before registering, so the Game group's indices start at
// 0. TearDown works in reverse: the held results are freed while the base fixture's game still
// stands, and the base goes last.
class GameBuiltins : public CommandsGame {
 protected:
  void SetUp() override {
    CommandsGame::SetUp();
    FINALIZE_Code_Function();
    InitGameFunctions();
    ActiveLists_Reset();
  }
  void TearDown() override {
    for (RValue& value : m_held) FREE_RValue(&value);
    m_held.clear();
    DataStructures_Reset();
    ActiveLists_Reset();
    FINALIZE_Code_Function();
    CommandsGame::TearDown();
  }

  // The built-in's result (kept until the test ends); script errors throw.
  RValue& Call(const char* name, CInstance* self, std::vector<RValue> arguments, CInstance* other = nullptr) {
    const int index = Function_FindBuiltin(name);
    EXPECT_GE(index, 0) << name;
    RValue result;
    RValue_SetUndefined(&result);
    // The slot is stored before the call and the routine writes straight into it, so TearDown
    // frees the result even when a script error is thrown halfway.
    m_held.push_back(result);
    // EXPECT_GE does not stop the test, so an unknown name returns undefined here instead of
    // indexing the table with a negative number.
    if (index < 0) return m_held.back();
    RFunction* saved = g_pFunction;
    g_pFunction = &the_functions[index];
    // A destructor puts g_pFunction back, because a script error leaves this method by exception
    // and would skip a plain assignment.
    struct Restore {
      RFunction* saved;
      ~Restore() { g_pFunction = saved; }
    } restore{saved};
    the_functions[index].f_routine(m_held.back(), self, other, int(arguments.size()), arguments.data());
    for (RValue& argument : arguments) FREE_RValue(&argument);
    return m_held.back();
  }
  double Number(const char* name, CInstance* self, std::vector<RValue> arguments) {
    const RValue& result = Call(name, self, std::move(arguments));
    EXPECT_EQ(result.Kind(), VALUE_REAL) << name;
    return result.val;
  }
  // The id of an instance-reference result (-4: noone).
  static int IdOf(const RValue& result) {
    EXPECT_EQ(result.Kind(), VALUE_REF);
    EXPECT_EQ(uint32_t(uint64_t(result.v64) >> 32), uint32_t(REFTYPE_INSTANCE));
    return int32_t(result.v64);
  }
  // The pool's slot holds the list and the caller just borrows the pointer; the returned index is
  // the handle that scripts pass.
  static int NewList(CDS_List** list) {
    const int index = thelists.FindFree();
    thelists.items[index] = *list = new CDS_List();
    return index;
  }
  static std::vector<int> ListIds(CDS_List* list) {
    std::vector<int> ids;
    for (int i = 0; i < list->Size(); ++i) ids.push_back(int32_t(list->GetValue(i)->v64));
    return ids;
  }

  // A deque, because push_back leaves references to existing elements valid: a result from an
  // earlier Call can still be read after later ones.
  std::deque<RValue> m_held;
};

}  // namespace commands_test
