/*
 * Sets up and takes down the game state that the collision tests run on. SetUp binds one recording
 * function as compiled code, writes the objects into an image in memory and loads them from it,
 * then adds the sprites, starts the collision module and makes the first room. An event that fires
 * adds a line to the shared trace and then calls the hook, if a test has set one. Much of this
 * state is global and outlives a test, so SetUp clears the trace and hook and TearDown puts the
 * switches back.
 */
#include "tests/Files/Collision/CollisionTestSupport.h"

#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptError.h"
#include "Files/Collision/CollisionInit.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/Event/ObjectLists.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/CollisionTreeHooks.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Step/StepHooks.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"
#include "tests/common/GameTablesTeardown.h"
#include "tools/gamedata/ObjectWriter.h"

namespace collision_test {

namespace {

void RecordCollision(CInstance* self, CInstance* other) {
  Trace().push_back(std::to_string(self->i_id) + " with " + std::to_string(other->i_id));
  // Calling an empty std::function throws, so the hook is tested first.
  if (AfterEvent()) AfterEvent()(self, other);
}

// A table of one entry, which every event built by CollidesWith selects through code index 0. The
// casts give the two-argument recorder the type of a compiled script function.
QJCompiledFunction g_collisionFunctions[] = {
    {"kzl_Object_obj_collider_Collision",
     reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(RecordCollision)), nullptr},
};

gamedata::EventSpec CollidesWith(int object) {
  gamedata::EventSpec spec;
  spec.type = 4;
  // The subtype names the partner by its object index, so the specs in SetUp depend on the order
  // of the object list.
  spec.subtype = object;
  spec.codeIndex = 0;
  return spec;
}

gamedata::ObjectSpec Object(const char* name, std::vector<gamedata::EventSpec> events, bool solid = false) {
  gamedata::ObjectSpec spec;
  spec.name = name;
  spec.spriteIndex = kBoxSprite;
  spec.solid = solid;
  spec.events = std::move(events);
  return spec;
}

sprite_test::SpriteShape BoxSprite(int kind, int frames) {
  sprite_test::SpriteShape sprite;
  sprite.frames = frames;
  sprite.bbox = {0, 0, 9, 9};
  sprite.collisionKind = kind;
  return sprite;
}

// The context must be a vector of int. Returning true lets the search go on, so every hit is
// collected.
bool CollectId(CInstance* instance, void* context) {
  static_cast<std::vector<int>*>(context)->push_back(instance->i_id);
  return true;
}

}  // namespace

std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

std::function<void(CInstance*, CInstance*)>& AfterEvent() {
  static std::function<void(CInstance*, CInstance*)> after;
  return after;
}

void CollisionGame::SetUp() {
  Trace().clear();
  AfterEvent() = nullptr;
  g_fGarbageCollection = false;
  g_fQJC = true;
  QJC_StubSetFunctionTable(g_collisionFunctions, 1);
  gamedata::ObjectListSpec objects;
  objects.objects = {
      Object("obj_a", {CollidesWith(kB)}),
      Object("obj_b", {CollidesWith(kA)}),
      Object("obj_wall", {}, true),
      Object("obj_mover", {CollidesWith(kWall)}),
      Object("obj_one_sided", {CollidesWith(kTarget)}),
      Object("obj_target", {}),
      Object("obj_bystander", {}),
  };
  gamedata::GameDataWriter writer;
  gamedata::WriteObjects(writer, objects, 15);
  m_image = writer.Finish();
  g_wadVersion = 15;
  // The reader is given a bare pointer, so the image is kept in a member and its bytes stay in
  // place for the whole test.
  Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
  Object_Init();
  // The first chunk starts after the eight bytes of the outer header. Its length is at offset 4
  // and its data at offset 8.
  uint8_t* objt = m_image.data() + 8;
  ASSERT_TRUE(Object_Load(objt + 8, ReadU32LE(objt + 4), m_image.data()));
  Create_Object_Lists();
  Sprite_Init();
  sprite_test::PutSprite(kBoxSprite, BoxSprite(0, 1));
  sprite_test::PutSprite(kAnimatedMask, BoxSprite(1, 3));
  sprite_test::PutSprite(kStillMask, BoxSprite(1, 1));
  Collision_Init();
  New_Room = ROOM_CHANGE_NONE;
  // Set before the room is made, so each test numbers its instances from the same point and the
  // ids in the trace can be foreseen.
  room_maxid = 100000;
  NewRoom();
}

void CollisionGame::TearDown() {
  AfterEvent() = nullptr;
  // The room goes first, while the tables its instances refer to still exist.
  m_room.reset();
  Run_Room = nullptr;
  CleanCollisions();
  g_fast_collision_add_all_objects = false;
  Instance_SetCollisionTrees(nullptr);
  Step_ResetHooks();
  runner_test::FreeGameTables();
  FINALIZE_Sprite_Main();
  g_fGarbageCollection = true;
  ScriptErrors_Reset();
  room_maxid = kFirstInstanceId - 1;
}

CInstance* CollisionGame::Add(int object, float x, float y) {
  CInstance* instance = m_room->AddInstance(x, y, object);
  instance->i_flags |= INSTANCE_CREATED;
  return instance;
}

std::vector<std::string> CollisionGame::TakeTrace() {
  std::vector<std::string> lines;
  // The swap empties the trace as well, so each call returns only the lines added since the last
  // one.
  lines.swap(Trace());
  return lines;
}

void CollisionGame::NewRoom() {
  // The assignment destroys the old room and its instances, so pointers from earlier Add calls are
  // dead afterwards.
  m_room = std::make_unique<CRoom>();
  Run_Room = m_room.get();
  CleanCollisions();
}

std::vector<int> CollisionGame::InTree(int domain, float x0, float y0, float x1, float y1, bool refresh) {
  if (refresh) UpdateTree();
  std::vector<int> ids;
  const float min[2] = {x0, y0}, max[2] = {x1, y1};
  GetCollisionTreeForDomain(static_cast<CollisionDomain>(domain))->Search(min, max, CollectId, &ids);
  return ids;
}

}  // namespace collision_test
