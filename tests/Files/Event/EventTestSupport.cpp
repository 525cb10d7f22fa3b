/*
 * Builds the small game the event tests run on: object and timeline chunks are written into an
 * image in memory, loaded through the ordinary loaders, and tied by code index to the functions in
 * the table below. When a test dispatches an event, the function that runs adds what it saw to
 * Calls() and RunningNames(), and the test compares those logs. Error text and exit codes reach
 * the fixture through replaced hooks. Logs and hooks are global, so SetUp clears and installs them
 * and TearDown puts the hooks back.
 */
#include "tests/Files/Event/EventTestSupport.h"

#include "Files/Base/RunningObject.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Event/EventInit.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Script/Script.h"
#include "Files/TimeLine/TimeLineTable.h"
#include "tests/common/GameTablesTeardown.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/TimelineWriter.h"

namespace event_test {

namespace {

// Set from SetUp to TearDown and null otherwise; the hooks are plain functions and reach the
// running fixture's members through these.
std::string* g_form = nullptr;
int* g_exitCode = nullptr;

int CaptureForm(const char* text, bool) {
  if (g_form != nullptr) *g_form += text;
  return 1;
}
// Returns to its caller, unlike the std::exit it stands in for, so a test can go on and look at
// the code.
void RecordExit(int code) {
  if (g_exitCode != nullptr) *g_exitCode = code;
}

// Reads the current event values while the event runs, so a Call shows the declaring object, not
// the instance's own. A missing instance is logged as id -1.
void Log(const char* what, CInstance* self, CInstance* other) {
  const char* running = Memory_RunningObjectName();
  RunningNames().push_back(running != nullptr ? running : "(none)");
  Calls().push_back(Call{what, Current_Object, Current_Event_Type, Current_Event_Number,
                         self != nullptr ? self->i_id : -1, other != nullptr ? other->i_id : -1});
}

void ParentCreate(CInstance* self, CInstance* other) { Log("parent create", self, other); }
void ParentStep(CInstance* self, CInstance* other) { Log("parent step", self, other); }
// event_inherited: the parent of the object that declared the running event.
void ChildStep(CInstance* self, CInstance* other) {
  Log("child step", self, other);
  // Current_Object is the declaring object, kChild, even when a grandchild runs this, so the
  // parent found is kParent. Starting from the instance's own object would find kChild again and
  // re-enter this function.
  Perform_Event_Object(self, other, Object_Data(Current_Object)->m_ParentIndex, Current_Event_Type,
                       Current_Event_Number, false);
  Log("child step after inherited", self, other);
}
void ParentUser0(CInstance* self, CInstance* other) { Log("parent user 0", self, other); }
void ParentUser1(CInstance* self, CInstance* other) { Log("parent user 1", self, other); }
void ParentAlarm(CInstance* self, CInstance* other) { Log("parent alarm", self, other); }
void ParentCleanUp(CInstance* self, CInstance* other) { Log("parent clean-up", self, other); }
void ParentDestroy(CInstance* self, CInstance* other) { Log("parent destroy", self, other); }
void ParentDraw(CInstance* self, CInstance* other) { Log("parent draw", self, other); }
// With the limit at 40 the dispatcher's own cap is met first and reports an error; with the limit
// at kMaxEventNesting the function stops by itself and no error appears.
void Recurse(CInstance* self, CInstance*) {
  const int depth = Event_NestingDepth();
  if (depth > DeepestRecursion()) DeepestRecursion() = depth;
  if (depth < RecursionLimit()) Perform_Event(self, self, 7, 10);
}
void RoomChangerStep(CInstance* self, CInstance* other) {
  Log("room changer step", self, other);
  // The request stays pending after the event returns, which is what makes the gates hold back
  // later dispatches.
  New_Room = kRequestedRoom;
}
void Collision(CInstance* self, CInstance* other) { Log("collision", self, other); }
void ParentPreCreate(CInstance* self, CInstance* other) { Log("parent pre-create", self, other); }
void Moment(CInstance* self, CInstance* other) { Log("moment", self, other); }
RValue& ScriptMoment(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  Log("script moment", self, other);
  return result;
}

// The table field has the script signature, but event functions take only self and other. The
// stored pointer has to be cast back to that type before it is called.
template <typename F>
PFUNC_QJC AsEntry(F* function) {
  return reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(function));
}

// The position here is the code index used in SetUp: E(3, 0, 2) on obj_child runs ChildStep, and
// index 12 is Moment. Add new functions at the end, since inserting one shifts those behind it.
QJCompiledFunction g_functions[] = {
    {"kzl_Object_obj_parent_Create_0", AsEntry(ParentCreate), nullptr},
    {"kzl_Object_obj_parent_Step_0", AsEntry(ParentStep), nullptr},
    {"kzl_Object_obj_child_Step_0", AsEntry(ChildStep), nullptr},
    {"kzl_Object_obj_parent_Other_10", AsEntry(ParentUser0), nullptr},
    {"kzl_Object_obj_parent_Alarm_0", AsEntry(ParentAlarm), nullptr},
    {"kzl_Object_obj_parent_CleanUp_0", AsEntry(ParentCleanUp), nullptr},
    {"kzl_Object_obj_parent_Destroy_0", AsEntry(ParentDestroy), nullptr},
    {"kzl_Object_obj_parent_Draw_0", AsEntry(ParentDraw), nullptr},
    {"kzl_Object_obj_recursive_Other_10", AsEntry(Recurse), nullptr},
    {"kzl_Object_obj_roomchanger_Step_0", AsEntry(RoomChangerStep), nullptr},
    {"kzl_Object_obj_parent_Collision_obj_other", AsEntry(Collision), nullptr},
    {"kzl_Object_obj_parent_PreCreate_0", AsEntry(ParentPreCreate), nullptr},
    {"kzl_Timeline_tl_one_0", AsEntry(Moment), nullptr},
    {"kzl_Object_obj_parent_Other_11", AsEntry(ParentUser1), nullptr},
};
QJCompiledFunction g_script = {"kzl_Script_scr_moment", ScriptMoment, nullptr};

// A code of -1 gives an event that exists but runs nothing; noAction gives one without any action.
gamedata::EventSpec E(int type, int subtype, int code, bool noAction = false) {
  gamedata::EventSpec spec;
  spec.type = type;
  spec.subtype = subtype;
  spec.codeIndex = code;
  spec.noAction = noAction;
  return spec;
}

gamedata::ObjectSpec O(const char* name, int parent, std::vector<gamedata::EventSpec> events) {
  gamedata::ObjectSpec spec;
  spec.name = name;
  spec.parentIndex = parent;
  spec.events = std::move(events);
  return spec;
}

}  // namespace

std::vector<std::string>& RunningNames() {
  static std::vector<std::string> names;
  return names;
}

std::vector<Call>& Calls() {
  static std::vector<Call> calls;
  return calls;
}

int& DeepestRecursion() {
  static int deepest = 0;
  return deepest;
}

// The default lies above kMaxEventNesting, so a test that wants recursion without an error must
// lower it.
int& RecursionLimit() {
  static int limit = 40;
  return limit;
}

void EventGame::SetUp() {
  Calls().clear();
  RunningNames().clear();
  DeepestRecursion() = 0;
  RecursionLimit() = 40;
  g_form = &m_form;
  g_exitCode = &m_exitCode;
  g_pShowErrorForm = CaptureForm;
  g_pExitProcess = RecordExit;
  g_fQJC = true;
  QJC_StubSetFunctionTable(g_functions, int(sizeof g_functions / sizeof g_functions[0]));
  m_scriptIndex = Script_StubAdd(&g_script, false);

  gamedata::ObjectListSpec objects;
  // The order must match the enum in the header, because kParent and the others serve as indices
  // into this list.
  objects.objects = {
      O("obj_parent", -1,
        {E(0, 0, 0), E(1, 0, 6), E(2, 0, 4), E(2, 1, -1), E(3, 0, 1), E(4, kOther, 10), E(7, 10, 3),
         E(7, 11, 13), E(8, 0, 7), E(12, 0, 5), E(14, 0, 11)}),
      O("obj_child", kParent, {E(3, 0, 2)}),
      O("obj_other", -1, {E(3, 0, -1), E(2, 3, 0, true), E(4, kParent, 10)}),
      O("obj_recursive", -1, {E(7, 10, 8)}),
      O("obj_roomchanger", -1, {E(3, 0, 9), E(7, 11, 9)}),
      O("obj_collider", -1, {E(4, kOther, 10)}),
      O("obj_grandchild", kChild, {}),
  };
  gamedata::TimelineListSpec timelines;
  timelines.timelines.push_back(gamedata::TimelineSpec{"tl_one", {{0, 12}, {5, 12}}});
  gamedata::GameDataWriter writer;
  gamedata::WriteObjects(writer, objects, 15);
  gamedata::WriteTimelines(writer, timelines);
  m_image = writer.Finish();
  g_wadVersion = 15;
  Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
  Object_Init();
  TimeLine_Init();
  Event_Init();
  // The two chunks follow the 8 container bytes in writing order.
  uint8_t* objt = m_image.data() + 8;
  // A chunk has its size at offset 4 and its data at offset 8, so after a first chunk of size 100
  // the second starts 108 bytes further on.
  const uint32_t objtSize = ReadU32LE(objt + 4);
  uint8_t* tmln = objt + 8 + objtSize;
  ASSERT_TRUE(Object_Load(objt + 8, objtSize, m_image.data()));
  ASSERT_TRUE(TimeLine_Load(tmln + 8, ReadU32LE(tmln + 4), m_image.data()));
  New_Room = -1;
  Run_Room = &m_room;
}

void EventGame::TearDown() {
  Run_Room = nullptr;
  New_Room = -1;
  // The instances are linked into the lists of their objects, so they go before the object tables
  // are freed.
  for (CInstance* instance : m_made) delete instance;
  m_made.clear();
  TimeLine_Init();
  Script_StubClear();
  runner_test::FreeGameTables();
  ErrorReport_Reset();
  g_pShowErrorForm = ShowErrorFormOnStandardError;
  g_pExitProcess = std::exit;
  g_form = nullptr;
  g_exitCode = nullptr;
  Current_Object = Current_Event_Type = Current_Event_Number = 0;
}

// The fixture owns the result through m_made, so tests must not delete it. Passing false for
// created leaves INSTANCE_CREATED off, as for an instance still being created.
CInstance* EventGame::Make(int object, int id, bool created) {
  CInstance* instance = CInstance::Alloc(0, 0, id, object, true);
  instance->SetID(id, true);
  if (created) instance->i_flags |= INSTANCE_CREATED;
  m_made.push_back(instance);
  return instance;
}

void EventGame::Activate(const std::vector<CInstance*>& instances) {
  while (m_room.m_Active.first() != nullptr) m_room.m_Active.Remove(m_room.m_Active.first());
  // The given order becomes the room order that the dispatch and with tests rely on; an empty
  // vector leaves an empty room.
  for (CInstance* instance : instances) m_room.m_Active.Append(instance);
  Run_Room = &m_room;
}

}  // namespace event_test
