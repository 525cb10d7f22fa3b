/*
 * Builds and takes down the small game in which the instance tests run. SetUp writes four objects
 * into an in-memory game image, loads the object table back from it, ties the child's events to
 * compiled functions, and makes an empty room current. The event functions share one path: a line
 * goes into Trace, then OnEvent is called, so a test can watch an event or act from inside it.
 * Much of this state is global and outlives a test, so SetUp and TearDown reset it on both sides.
 */
#include "tests/Files/GameFlow/InstanceCommandsFixture.h"

#include "Files/Code/Collector.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Collision/CollisionInit.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/Event/ObjectLists.h"
#include "Files/GameFlow/MotionCommands.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/CollisionTreeHooks.h"
#include "Files/Object/Event.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Step/StepHooks.h"
#include "tests/Files/Code/ObjectSweepForTest.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"
#include "tests/common/GameTablesTeardown.h"
#include "tools/gamedata/ObjectWriter.h"

namespace commands_test {

namespace {

// The line is stored before the callback runs. If the callback destroys the instance during
// Create, "create 100001" therefore still comes ahead of "destroy 100001".
void Record(const char* what, int type, CInstance* self) {
  Trace().push_back(std::string(what) + " " + std::to_string(self->i_id));
  if (OnEvent()) OnEvent()(type, self);
}

void PreCreate(CInstance* self, CInstance*) { Record("precreate", EVENT_PRE_CREATE, self); }
void Create(CInstance* self, CInstance*) { Record("create", EVENT_CREATE, self); }
void Destroy(CInstance* self, CInstance*) { Record("destroy", EVENT_DESTROY, self); }
void CleanUp(CInstance* self, CInstance*) { Record("cleanup", EVENT_CLEANUP, self); }

template <class F>
PFUNC_QJC Compiled(F* function) {
  return reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(function));
}

// The order matches the code indices that SetUp gives the child's events, 0 for Pre-Create up to 3
// for Clean Up. The count passed to QJC_StubSetFunctionTable has to follow any change here.
QJCompiledFunction g_functions[] = {
    {"kzl_Object_obj_child_PreCreate_0", Compiled(PreCreate), nullptr},
    {"kzl_Object_obj_child_Create_0", Compiled(Create), nullptr},
    {"kzl_Object_obj_child_Destroy_0", Compiled(Destroy), nullptr},
    {"kzl_Object_obj_child_CleanUp_0", Compiled(CleanUp), nullptr},
};

gamedata::EventSpec On(int type, int code) {
  gamedata::EventSpec spec;
  spec.type = type;
  spec.codeIndex = code;
  return spec;
}

gamedata::ObjectSpec Object(const char* name, int parent = -1, bool solid = false) {
  gamedata::ObjectSpec spec;
  spec.name = name;
  spec.spriteIndex = kBoxSprite;
  spec.parentIndex = parent;
  spec.solid = solid;
  return spec;
}

}  // namespace

// The function-local static is shared by all tests in the program, so lines left by one test would
// reach the next if SetUp did not clear them.
std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

std::function<void(int, CInstance*)>& OnEvent() {
  static std::function<void(int, CInstance*)> after;
  return after;
}

void CommandsGame::SetUp() {
  // The game makes the container before any instance: an instance's static
  // object takes the cached object prototype, which the container keeps.
  EnsureTestObjectContainer();
  Trace().clear();
  OnEvent() = nullptr;
  g_fGarbageCollection = false;
  g_fQJC = true;
  QJC_StubSetFunctionTable(g_functions, 4);
  gamedata::ObjectListSpec objects;
  gamedata::ObjectSpec child = Object("obj_child", kParent);
  child.events = {On(EVENT_PRE_CREATE, 0), On(EVENT_CREATE, 1), On(EVENT_DESTROY, 2), On(EVENT_CLEANUP, 3)};
  // An object's position in this list is its index, so the order must match kParent, kChild, kWall
  // and kPlain.
  objects.objects = {Object("obj_parent"), child, Object("obj_wall", -1, true), Object("obj_plain")};
  gamedata::GameDataWriter writer;
  gamedata::WriteObjects(writer, objects, 15);
  // The bytes are kept in a member because the image is handed on as a raw pointer and must
  // outlive this function.
  m_image = writer.Finish();
  g_wadVersion = 15;
  Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
  Object_Init();
  // The first chunk starts 8 bytes into the image. Its length is read at offset 4 within it and
  // its data begins at offset 8, which is byte 16 of the image.
  uint8_t* objt = m_image.data() + 8;
  ASSERT_TRUE(Object_Load(objt + 8, ReadU32LE(objt + 4), m_image.data()));
  Create_Object_Lists();
  Sprite_Init();
  sprite_test::SpriteShape box;
  box.bbox = {0, 0, 9, 9};
  sprite_test::PutSprite(kBoxSprite, box);
  Collision_Init();
  MotionCommands_InstallPlacementTests(true);
  New_Room = ROOM_CHANGE_NONE;
  // The first instance a test adds gets the next id, 100001, which the expected traces spell out.
  room_maxid = 100000;
  m_room = std::make_unique<CRoom>();
  Run_Room = m_room.get();
  CleanCollisions();
}

void CommandsGame::TearDown() {
  // Callbacks may capture locals of the test body by reference. Those are gone by now, so the
  // callback is dropped before anything else is torn down.
  OnEvent() = nullptr;
  MotionCommands_InstallPlacementTests(false);
  m_room.reset();
  Run_Room = nullptr;
  CleanCollisions();
  // A query over all objects leaves this set. Carried over, it would tell the next test that its
  // instances are already filed.
  g_fast_collision_add_all_objects = false;
  Instance_SetCollisionTrees(nullptr);
  Step_ResetHooks();
  runner_test::FreeGameTables();
  FINALIZE_Sprite_Main();
  g_fGarbageCollection = true;
  // Tests switch this on and leave it on, relying on this reset.
  g_fSuppressErrors = false;
  ScriptErrors_Reset();
  room_maxid = kFirstInstanceId - 1;
}

CInstance* CommandsGame::Add(int object, float x, float y) {
  CInstance* instance = m_room->AddInstance(x, y, object);
  instance->i_flags |= INSTANCE_CREATED;
  return instance;
}

// Swapping empties the shared trace, so each call returns just the lines recorded since the
// previous one.
std::vector<std::string> CommandsGame::TakeTrace() {
  std::vector<std::string> lines;
  lines.swap(Trace());
  return lines;
}

// The error unwinds f, so statements after the failing call do not run. An exception of another
// type passes through to the test framework.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const QJKZLException& exception) {
    return exception.message();
  }
  return "";
}

}  // namespace commands_test
