/*
 * Builds and tears down the small game that the physics tests run in. SetUp writes object
 * definitions to an image in memory, loads them as game data and makes a room with a world
 * current; tests then add instances through the fixture's helpers. A collision event reaches
 * Collide through the function table, which appends a Hit to the list behind Hits() and then runs
 * the hook behind OnCollision(). That list and hook, like the runner's globals, outlive a single
 * test, so SetUp resets them before anything can collide.
 */
#include "tests/Files/Physics/PhysicsTestSupport.h"

#include "Files/Base/GameTimer.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptError.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Event/ObjectLists.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/PhysicsHooks.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Physics/PhysicsChecks.h"
#include "Files/Physics/PhysicsInstall.h"
#include "Files/Room/RoomSeams.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Script/Script.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"
#include "tests/common/GameTablesTeardown.h"
#include "tools/gamedata/ObjectWriter.h"

namespace physics_test {

namespace {

// The detour through void* drops the handler's signature, so the compiler can't notice a table
// entry whose parameters don't fit the call.
template <typename F>
PFUNC_QJC AsEntry(F* function) {
  return reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(function));
}

// Reads the contact while the event is running, and uses the world without a null check, so the
// room must have one. The Hit is stored before the hook runs, so a hook already finds it at the
// end of Hits().
void Collide(CInstance* self, CInstance* other) {
  Hit hit;
  hit.self = self->i_id;
  hit.other = other->i_id;
  hit.subtype = Current_Event_Number;
  CPhysicsWorld* world = Physics_CurrentWorld();
  hit.points = world->GetCurrentContactPointCount(self);
  hit.hasPoint0 = world->GetCurrentContactPosition(self, 0, &hit.x0, &hit.y0);
  hit.hasNormal0 = world->GetCurrentContactNormal(self, 0, &hit.nx0, &hit.ny0);
  Hits().push_back(hit);
  if (OnCollision()) OnCollision()(self, other);
}

// Position matters: Collision() gives its events codeIndex 0, which is this entry.
QJCompiledFunction g_functions[] = {
    {"kzl_Object_obj_physics_Collision", AsEntry(Collide), nullptr},
};

gamedata::EventSpec Collision(int with) {
  gamedata::EventSpec spec;
  spec.type = 4;
  spec.subtype = with;
  spec.codeIndex = 0;
  return spec;
}

gamedata::ObjectSpec Object(std::string name, std::vector<int> collidesWith) {
  gamedata::ObjectSpec spec;
  spec.name = std::move(name);
  for (int with : collidesWith) spec.events.push_back(Collision(with));
  return spec;
}

// A physics object drawn with sprite 0: a box of these half extents.
gamedata::ObjectSpec PhysicsObject(std::string name, std::vector<int> collidesWith, float halfWidth,
                                   float halfHeight, float density) {
  gamedata::ObjectSpec spec = Object(std::move(name), std::move(collidesWith));
  spec.spriteIndex = 0;
  spec.usesPhysics = true;
  spec.shape = 1;
  spec.density = density;
  spec.restitution = 0;
  spec.linearDamping = 0;
  spec.angularDamping = 0;
  spec.points = {
      {-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight}, {-halfWidth, halfHeight}};
  return spec;
}

}  // namespace

std::vector<Hit>& Hits() {
  static std::vector<Hit> hits;
  return hits;
}

std::function<void(CInstance*, CInstance*)>& OnCollision() {
  static std::function<void(CInstance*, CInstance*)> run;
  return run;
}

void PhysicsGame::SetUp() {
  Hits().clear();
  OnCollision() = nullptr;
  g_fGarbageCollection = false;
  g_fQJC = true;
  Physics_SetDebugMode(false);
  QJC_StubSetFunctionTable(g_functions, int(sizeof g_functions / sizeof g_functions[0]));
  gamedata::ObjectListSpec objects;
  objects.objects = {
      PhysicsObject("obj_box", {kBox, kGround}, 10, 10, 1),
      PhysicsObject("obj_ground", {kBox}, 320, 10, 0),
      Object("obj_plain", {}),
      Object("obj_a", {kB}),
      Object("obj_b", {kA}),
      Object("obj_parent", {kA, kB}),
      Object("obj_child", {kA, kB}),
  };
  objects.objects[kChild].parentIndex = kParent;
  // These must follow the seven named objects, because an object's index is its place in the list:
  // i = 0 lands at 7, which is kFirstKind, and collides with 7.
  for (int i = 0; i < kKindCount; ++i)
    objects.objects.push_back(Object("obj_kind_" + std::to_string(i), {kFirstKind + i}));
  gamedata::GameDataWriter writer;
  gamedata::WriteObjects(writer, objects, 15);
  // The image is handed over by address below, so it is kept in the fixture and must not be
  // resized or replaced during a test.
  m_image = writer.Finish();
  g_wadVersion = 15;
  Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
  Object_Init();
  // Skips the 8-byte file header, which puts objt on the chunk's name; the length is at objt + 4
  // and the content at objt + 8.
  uint8_t* objt = m_image.data() + 8;
  ASSERT_TRUE(Object_Load(objt + 8, ReadU32LE(objt + 4), m_image.data()));
  Create_Object_Lists();
  sprite_test::PutSprite(0);
  New_Room = ROOM_CHANGE_NONE;
  room_maxid = 100000;
  g_GameTimer.SetFrameRate(60);
  Physics_Install();
  m_room = std::make_unique<CRoom>();
  Run_Room = m_room.get();
  m_room->m_pPhysicsWorld = new CPhysicsWorld(0.1f, 60);
}

void PhysicsGame::TearDown() {
  OnCollision() = nullptr;
  // The room goes while the physics hooks and the object tables are still in place, so destroying
  // its instances can use both.
  m_room.reset();
  Run_Room = nullptr;
  New_Room = ROOM_CHANGE_NONE;
  Instance_SetPhysicsHooks(nullptr);
  Room_SetSeams(nullptr);
  Physics_SetDebugMode(false);
  runner_test::FreeGameTables();
  FINALIZE_Sprite_Main();
  GameTimer_Reset();
  g_fGarbageCollection = true;
  ScriptErrors_Reset();
}

CInstance* PhysicsGame::Add(int object, float x, float y) { return m_room->AddInstance(x, y, object); }

CPhysicsFixture* PhysicsGame::BoxDefinition(float halfWidth, float halfHeight, float density) {
  CPhysicsFixture* definition = CPhysicsFixtureFactory::CreateFixture();
  // At the world's 0.1 m/px a half width of 10 px becomes 1 m.
  definition->SetBoxShape(halfWidth * World()->Scale(), halfHeight * World()->Scale());
  definition->m_density = density;
  return definition;
}

int PhysicsGame::Bind(CPhysicsFixture* definition, CInstance* instance) {
  return World()->CreateBody(definition, instance, 0, 0, false);
}

b2Body* PhysicsGame::Body(CInstance* instance) const {
  CPhysicsObject* object = instance->PhysicsObject();
  return object != nullptr ? object->m_body : nullptr;
}

ConsoleCapture::ConsoleCapture() : m_previous(dbg_csol) { dbg_csol = &m_console; }

ConsoleCapture::~ConsoleCapture() { dbg_csol = m_previous; }

int ConsoleCapture::Count(const std::string& text) const {
  int count = 0;
  // Moving on by one character counts overlapping matches too: "aa" occurs twice in "aaa".
  for (size_t at = m_console.text.find(text); at != std::string::npos; at = m_console.text.find(text, at + 1))
    ++count;
  return count;
}

}  // namespace physics_test
