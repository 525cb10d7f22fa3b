// A minimal instance world for variable-access tests: instances are plain
// script objects of the instance kind with an id, an object index, flags and
// a position that the test's x built-in reads and moves.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/InstanceAccess.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"
#include "tests/Files/Code/ObjectTestSupport.h"
#include "tests/common/TestReportNames.h"

// Lookups go through records, keyed by instance pointer, while walks follow order, which keeps
// creation order. The containers are public so that a test can set up odd states directly, such as
// an instance that is only in a step list.
class TestWorld final : public InstanceWorld {
 public:
  struct Record {
    int id;
    int objectIndex;
    uint32_t flags;
    double x;
  };

  // Registers the new object in both records and order. The world keeps plain pointers and frees
  // no instance itself.
  QJObjectBase* Add(int id, int objectIndex, uint32_t flags = 0) {
    QJObjectBase* instance = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_INSTANCE, false);
    records[instance] = Record{id, objectIndex, flags, 0.0};
    order.push_back(instance);
    return instance;
  }
  // Stores the name pointer without copying the text, so the string must outlive the world. A
  // parent of -1 means the object has none.
  void DefineObject(int index, const char* name, int parent = -1) {
    test_report_names::Name(test_report_names::Kind::Object, index, name);
    names[index] = name;
    parents[index] = parent;
  }
  // Throws std::out_of_range for an instance that was not added, unlike the overrides below, which
  // answer with defaults.
  Record& Of(QJObjectBase* instance) { return records.at(instance); }

  // Searches in creation order, so with duplicate ids the oldest instance wins.
  QJObjectBase* FindById(int id) override {
    for (QJObjectBase* instance : order)
      if (records[instance].id == id) return instance;
    return nullptr;
  }
  // The count check comes first because operator[] would insert an empty record for an unknown
  // pointer.
  int Id(QJObjectBase* instance) override { return records.count(instance) ? records[instance].id : -1; }
  uint32_t Flags(QJObjectBase* instance) override {
    return records.count(instance) ? records[instance].flags : 0;
  }
  int ObjectIndex(QJObjectBase* instance) override {
    return records.count(instance) ? records[instance].objectIndex : -1;
  }
  const char* ObjectName(int index) override {
    auto it = names.find(index);
    return it == names.end() ? nullptr : it->second;
  }
  bool ObjectExists(int index) override { return names.count(index) != 0; }
  bool ObjectIsOrDescends(int object, int ancestor) override {
    // Climbs the parent chain, and an object counts as its own descendant. With parents 3 -> 2 ->
    // 1, object 3 matches 1 on the third pass. The guard ends the walk after 100 steps if the
    // parents form a loop.
    for (int guard = 0; object >= 0 && guard < 100; ++guard) {
      if (object == ancestor) return true;
      auto it = parents.find(object);
      object = it == parents.end() ? -1 : it->second;
    }
    return false;
  }
  bool ObjectManaged(int index) override { return managed.count(index) != 0; }
  void ForEachOfObject(int index, InstanceVisitor visit, void* context) override {
    // Walks a copy, so a visitor may add instances without invalidating the loop; those added
    // meanwhile are not visited.
    for (QJObjectBase* instance : std::vector<QJObjectBase*>(order)) {
      // The && order matters: visit runs only for a matching instance, and its false result ends
      // the whole walk.
      if (outsideObjectLists.count(instance) == 0 &&
          ObjectIsOrDescends(records[instance].objectIndex, index) && !visit(instance, context))
        return;
    }
  }
  void ForEachChanged(InstanceVisitor visit, void* context) override {
    // Walks the live list, so a visitor must not change it; ForEachActivating works the same way.
    for (QJObjectBase* instance : changed)
      if (!visit(instance, context)) return;
  }
  void ForEachActivating(InstanceVisitor visit, void* context) override {
    for (QJObjectBase* instance : activating)
      if (!visit(instance, context)) return;
  }
  bool HasRoom() override { return room; }
  // Takes every added instance whatever its object, including those in outsideObjectLists.
  void ForEachInRoom(InstanceVisitor visit, void* context) override {
    if (!room) return;
    for (QJObjectBase* instance : std::vector<QJObjectBase*>(order))
      if (!visit(instance, context)) return;
  }

  std::map<QJObjectBase*, Record> records;
  std::vector<QJObjectBase*> order;
  std::map<int, const char*> names;
  std::map<int, int> parents;
  // Used as a set: ObjectManaged looks only for the key, not at the bool.
  std::map<int, bool> managed;
  // Instances that are only in the step lists, not in their object's list.
  std::map<QJObjectBase*, bool> outsideObjectLists;
  std::vector<QJObjectBase*> changed;
  std::vector<QJObjectBase*> activating;
  bool room = true;
};

// The x handlers are plain functions without a context argument, so they reach the current world
// through this pointer. It is valid only between SetUp and TearDown.
inline TestWorld* g_testWorld = nullptr;

// The x built-in as the instance layer will serve it: the instance's position.
inline bool TestGetX(CInstance* self, int, RValue* value) {
  // The instance handed over as CInstance is the script object that Add returned, so the cast only
  // undoes the type.
  auto* instance = reinterpret_cast<QJObjectBase*>(self);
  RValue_SetReal(value, g_testWorld->Of(instance).x);
  return true;
}
inline bool TestSetX(CInstance* self, int, RValue* value) {
  // Reads val without looking at the value's kind, so tests must assign a real number.
  g_testWorld->Of(reinterpret_cast<QJObjectBase*>(self)).x = value->val;
  return true;
}

class VariableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestObjectContainer();
    // The built-in table must be filled before Variable_BuiltIn_Replace can swap the handlers of
    // x.
    INITIALIZE_Variable_BuiltIn();
    Code_Variable_Reset();
    g_testWorld = &world;
    Instance_SetWorld(&world);
    Variable_BuiltIn_Replace("x", TestGetX, TestSetX);
    // These flags are globals that outlive a test, so an error left by one test must not reach the
    // next.
    g_fIndexOutOfRange = false;
    g_fInstanceNotFound = false;
    g_fSuppressErrors = false;
    // Format versions above 14 name run-time members from the instance table.
    g_subFunctionsOption = true;
    // Both counts are set before the global object and the global variables are created.
    g_nGlobalVariables = 4;
    g_nInstanceVariables = 4;
    Variable_CreateGlobalObject(nullptr);
    Variable_Global_Init();
  }
  void TearDown() override {
    Instance_SetWorld(nullptr);
    g_testWorld = nullptr;
    Variable_Global_Forget();
    Variable_Global_ReleaseDeclarations();
    g_nGlobalVariables = 0;
    g_nInstanceVariables = 0;
    HeaderFields_Reset();
    test_report_names::Clear();
    // Runs last, once the world is uninstalled and the globals have been let go.
    SweepUnreachableForTest();
  }

  // The message of the script error fn raises, "" when none.
  template <typename Fn>
  static std::string ErrorOf(Fn fn) {
    // Only script exceptions are caught; another exception type passes through and fails the test.
    try {
      fn();
    } catch (const QJKZLException& exception) {
      return exception.message();
    }
    return "";
  }

  // Allocates on first use and returns the same id for the same name afterwards.
  static int Id(const char* name) { return Code_Variable_FindAlloc_Slot_From_Name(nullptr, name); }

  // GoogleTest builds a new fixture object for each test, so every test starts with an empty
  // world.
  TestWorld world;
};
