// A small game for the built-ins that act on instances: a grandparent,
// parent and child object (only the grandparent and the child have a Create
// event), compiled event functions that call built-ins through the registry,
// and a room whose active list the test fills.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/Base/Setting.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptError.h"
#include "Files/Event/EventInit.h"
#include "Files/Function/Misc/MiscFunctions.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/CodeBinding.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/common/GameTablesTeardown.h"
#include "tools/gamedata/ObjectWriter.h"

namespace misc_game {

// The values are positions in the object list that SetUp writes, and kGrand and kParent also serve
// there as parent indices. Reordering the list means changing these too.
enum : int { kGrand = 0, kParent = 1, kChild = 2, kLoner = 3 };

// What the event functions saw, one line each.
inline std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

// Releases the arguments of a call, also when the call raises.
struct ArgumentsRelease {
  std::vector<RValue>& arguments;
  ~ArgumentsRelease() {
    for (RValue& value : arguments) FREE_RValue(&value);
  }
};

// Calls a registered built-in as compiled code does, taking over the
// arguments; the caller owns the result.
inline RValue CallAs(const char* name, CInstance* self, CInstance* other,
                     std::vector<RValue> arguments = {}) {
  // Declared ahead of `running`, so its destructor runs after that one, once the call has ended
  // either way.
  ArgumentsRelease release{arguments};
  const int index = Function_FindBuiltin(name);
  EXPECT_GE(index, 0) << name;
  RValue result;
  // A built-in that creates a string releases what the result held, so the result needs a defined
  // kind before the call.
  RValue_SetUndefined(&result);
  Setting<RFunction*> running(g_pFunction, &the_functions[index]);
  the_functions[index].f_routine(result, self, other, int(arguments.size()), arguments.data());
  return result;
}

inline RValue Real(double number) {
  RValue value;
  RValue_SetReal(&value, number);
  return value;
}

// The object and event are read when the line is logged. With kChild current during event 0,0, the
// first line of ChildCreate becomes "child create as obj_child (0,0)".
inline void Log(const char* what) {
  Trace().push_back(std::string(what) + " as " + Object_Name(Current_Object) + " (" +
                    std::to_string(Current_Event_Type) + "," + std::to_string(Current_Event_Number) + ")");
}

inline void GrandCreate(CInstance* self, CInstance* other) {
  Log("grand create");
  CallAs("event_inherited", self, other);  // the grandparent has no parent
}
// obj_parent has no Create event, so the inherited call has to pass over it to reach GrandCreate.
// The second log line records which object and event are current once that call is back.
inline void ChildCreate(CInstance* self, CInstance* other) {
  Log("child create");
  CallAs("event_inherited", self, other);
  Log("child create after inherited");
}
inline void GrandUser3(CInstance*, CInstance*) { Log("grand user 3"); }
// Logs before raising, so the trace shows the event was entered even though it never finishes.
inline void GrandUser0Raises(CInstance*, CInstance*) {
  Log("grand user 0");
  QJError("user 0 failed");
}
// The map the asynchronous event handed over as async_load.
inline int g_seenAsyncLoad = -2;
// Takes the map number while the event runs, because a test can look only afterwards. The copy
// stays until the next asynchronous event, in later tests as well.
inline void GrandAsync(CInstance*, CInstance*) {
  g_seenAsyncLoad = g_HTTP_AsyncLoad;
  Log("grand async");
}

inline void GrandNoMoreLives(CInstance*, CInstance*) { Log("grand no more lives"); }
inline void GrandNoMoreHealth(CInstance*, CInstance*) { Log("grand no more health"); }

// Going through void* lets a function of another type than PFUNC_QJC stand in the table.
template <typename F>
PFUNC_QJC AsEntry(F* function) {
  return reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(function));
}

// The order matters: the third number of each event in SetUp is a position in this table. For
// example, {7, 13, 2} on obj_grand leads to entry 2, GrandUser3, whose name ends in Other_13.
inline QJCompiledFunction g_functions[] = {
    {"kzl_Object_obj_grand_Create_0", AsEntry(GrandCreate), nullptr},
    {"kzl_Object_obj_child_Create_0", AsEntry(ChildCreate), nullptr},
    {"kzl_Object_obj_grand_Other_13", AsEntry(GrandUser3), nullptr},
    {"kzl_Object_obj_grand_Other_10", AsEntry(GrandUser0Raises), nullptr},
    {"kzl_Object_obj_grand_Other_62", AsEntry(GrandAsync), nullptr},
    {"kzl_Object_obj_grand_Other_6", AsEntry(GrandNoMoreLives), nullptr},
    {"kzl_Object_obj_grand_Other_9", AsEntry(GrandNoMoreHealth), nullptr},
};

inline gamedata::ObjectSpec ObjectOf(const char* name, int parent, std::vector<gamedata::EventSpec> events) {
  gamedata::ObjectSpec spec;
  spec.name = name;
  spec.parentIndex = parent;
  spec.events = std::move(events);
  return spec;
}

inline std::string* g_errorForm = nullptr;
// A plain function cannot carry the fixture, so the text reaches m_errorForm through g_errorForm.
// It is appended, so several errors in one test add up, and it is dropped while the pointer is
// null.
inline int CaptureErrorForm(const char* text, bool) {
  if (g_errorForm != nullptr) *g_errorForm += text;
  return 1;
}
// Stands in for std::exit, so that an error which ends the game does not end the test program.
inline void IgnoreExit(int) {}

class MiscGame : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    Trace().clear();
    FINALIZE_Code_Function();
    InitMiscFunctions();
    g_errorForm = &m_errorForm;
    g_pShowErrorForm = CaptureErrorForm;
    g_pExitProcess = IgnoreExit;
    g_fQJC = true;
    QJC_StubSetFunctionTable(g_functions, int(sizeof g_functions / sizeof g_functions[0]));
    gamedata::ObjectListSpec objects;
    objects.objects = {
        ObjectOf("obj_grand", -1, {{0, 0, 0}, {7, 13, 2}, {7, 10, 3}, {7, 62, 4}, {7, 6, 5}, {7, 9, 6}}),
        ObjectOf("obj_parent", kGrand, {}),
        ObjectOf("obj_child", kParent, {{0, 0, 1}}),
        ObjectOf("obj_loner", -1, {}),
    };
    gamedata::GameDataWriter writer;
    // The version given to the writer has to equal g_wadVersion below, so that the image is read
    // in the layout it was written in.
    gamedata::WriteObjects(writer, objects, 15);
    m_image = writer.Finish();
    g_wadVersion = 15;
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
    Object_Init();
    Event_Init();
    // Skips the image's 8-byte header to reach the first chunk. Its length is at objt + 4 and its
    // content at objt + 8, which is byte 16 of the image.
    uint8_t* objt = m_image.data() + 8;
    ASSERT_TRUE(Object_Load(objt + 8, ReadU32LE(objt + 4), m_image.data()));
    New_Room = ROOM_CHANGE_NONE;
    Run_Room = &m_room;
  }
  void TearDown() override {
    // m_room is a member and goes away with the fixture, so the global must not keep pointing at
    // it.
    Run_Room = nullptr;
    New_Room = ROOM_CHANGE_NONE;
    for (CInstance* instance : m_made) delete instance;
    m_made.clear();
    runner_test::FreeGameTables();
    FINALIZE_Code_Function();
    ErrorReport_Reset();
    g_pShowErrorForm = ShowErrorFormOnStandardError;
    g_pExitProcess = std::exit;
    g_errorForm = nullptr;
    Current_Object = Current_Event_Type = Current_Event_Number = 0;
    ObjectTest::TearDown();
  }

  // A created instance of the object, in the room's active list.
  CInstance* Make(int object) {
    // Ids follow the number of instances made so far: 100001 for the first, 100002 for the second.
    const int id = 100001 + int(m_made.size());
    CInstance* instance = CInstance::Alloc(0, 0, id, object, true);
    instance->SetID(id, true);
    // The flag is set by hand, since no Create event is performed here; a test that wants one has
    // to run it.
    instance->i_flags |= INSTANCE_CREATED;
    // m_made owns the instance and TearDown deletes it, so a test must not delete it itself.
    m_made.push_back(instance);
    m_room.m_Active.Append(instance);
    return instance;
  }

  CRoom m_room;
  std::vector<uint8_t> m_image;
  std::vector<CInstance*> m_made;
  std::string m_errorForm;
};

}  // namespace misc_game
