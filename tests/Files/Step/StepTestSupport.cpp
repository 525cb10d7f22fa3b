/*
 * Builds the small game that the step tests run on and records what happens in it. SetUp writes
 * objects and a timeline into an in-memory image, loads them through the game's own loaders, and
 * ties each code index to a native function. While a step runs, these functions append lines to
 * the list behind Trace(), and after RecordHooks the step's hooks append to the same list, so a
 * test can read the order of events and phases from one place. Spawn() and Churn() carry settings
 * from a test to the event functions, and SetUp resets both.
 */
#include "tests/Files/Step/StepTestSupport.h"

#include "Files/Base/GameTimer.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptError.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Event/ObjectLists.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Instance/RoomHooks.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Script/Script.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"
#include "Files/TimeLine/TimeLineTable.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"
#include "tests/common/GameTablesTeardown.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/TimelineWriter.h"

namespace step_test {

namespace {

// The event type and number come from globals, so the line is right only while that event is being
// dispatched. Alarm 0 of instance 100001 gives "alarm 2,0 #100001".
std::string Line(const char* what, CInstance* self) {
  return std::string(what) + " " + std::to_string(Current_Event_Type) + "," +
         std::to_string(Current_Event_Number) + " #" + std::to_string(self->i_id);
}

void Record(CInstance* self, CInstance*) {
  const char* what = "event";
  switch (Current_Event_Type) {
    case 2:
      what = "alarm";
      break;
    case 3:
      what = Current_Event_Number == 1 ? "begin step" : Current_Event_Number == 2 ? "end step" : "step";
      break;
    case 7:
      what = "other";
      break;
    case 8:
      what = "draw";
      break;
    case 100000:
      what = "moment";
      break;
  }
  Trace().push_back(Line(what, self));
}

// Records before it spawns, so the event's own line comes first. The check on made limits a rule
// to one actor, however often the event comes round again.
void SpawnerEvent(CInstance* self, CInstance* other) {
  Record(self, other);
  SpawnRule& rule = Spawn();
  if (Current_Event_Type == rule.type && Current_Event_Number == rule.subtype && rule.made == nullptr)
    rule.made = Run_Room->AddInstance(0, 0, kActor);
}

void ChangerBeginStep(CInstance* self, CInstance* other) {
  Record(self, other);
  New_Room = 3;
}

// Destroying here means setting the mark and raising the shared count together. The instance
// itself still exists when this returns.
void SelfEnderStep(CInstance* self, CInstance* other) {
  Record(self, other);
  self->i_flags |= INSTANCE_MARKED;
  ++CInstance::ms_markedCount;
}

// Adds no trace line of its own, unlike the other event functions; the callback decides what is
// recorded.
void ChurnerStep(CInstance* self, CInstance*) {
  if (Churn() != nullptr) Churn()(self);
}

// The trip through void* drops the signature, so the compiler can't check a new event function.
// Give it the same (self, other) parameters as the ones above.
template <typename F>
PFUNC_QJC AsEntry(F* function) {
  return reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(function));
}

// Code index i runs g_functions[i].
enum : int {
  kRecord = 0,
  kSpawnerCode = 1,
  kChangerCode = 2,
  kSelfEnderCode = 3,
  kMomentCode = 4,
  kChurnerCode = 5,
};
// Found by position, so entries must stay in the order of the enum above. Record is listed twice,
// at 0 and 4, which gives timeline moments a code index of their own.
QJCompiledFunction g_functions[] = {
    {"kzl_Object_obj_actor_Step_0", AsEntry(Record), nullptr},
    {"kzl_Object_obj_spawner_Step_0", AsEntry(SpawnerEvent), nullptr},
    {"kzl_Object_obj_changer_Step_1", AsEntry(ChangerBeginStep), nullptr},
    {"kzl_Object_obj_selfender_Step_0", AsEntry(SelfEnderStep), nullptr},
    {"kzl_Timeline_tl_test_0", AsEntry(Record), nullptr},
    {"kzl_Object_obj_churner_Step_0", AsEntry(ChurnerStep), nullptr},
};

gamedata::EventSpec E(int type, int subtype, int code) {
  gamedata::EventSpec spec;
  spec.type = type;
  spec.subtype = subtype;
  spec.codeIndex = code;
  return spec;
}

// The parent stays at its default here, so a child object has to be given its parent afterwards,
// as SetUp does for kHeir.
gamedata::ObjectSpec O(const char* name, std::vector<gamedata::EventSpec> events) {
  gamedata::ObjectSpec spec;
  spec.name = name;
  spec.events = std::move(events);
  return spec;
}

// The hooks take no arguments, so each phase needs its own function to carry its name into the
// trace.
void HookKeyboard() { Trace().push_back("hook keyboard"); }
void HookMouse() { Trace().push_back("hook mouse"); }
void HookJoystick() { Trace().push_back("hook joystick"); }
void HookTimeSources() { Trace().push_back("hook time sources"); }
void HookNetworking() { Trace().push_back("hook networking"); }
void HookAsync() { Trace().push_back("hook asynchronous"); }
void HookCollisions() { Trace().push_back("hook collisions"); }
void HookDraw() { Trace().push_back("hook draw"); }
void HookCollect() { Trace().push_back("hook collect"); }
void HookForce() { Trace().push_back("hook force render states"); }
void HookLoad() { Trace().push_back("hook check load game"); }
void HookInput() { Trace().push_back("hook start input"); }
void HookSeqBegin() { Trace().push_back("hook sequences begin step"); }
void HookEffects() { Trace().push_back("hook effects and sequences step"); }
void HookMessages() { Trace().push_back("hook sprite messages"); }
void HookSeqEnd() { Trace().push_back("hook sequences end step"); }
void HookParticles() { Trace().push_back("hook particles"); }
void HookWallpaper() { Trace().push_back("hook wallpaper"); }
void HookTextures() { Trace().push_back("hook texture loads"); }

// Only the per-step layer animation is a phase of the step.
class RecordingLayers final : public RoomLayerManager {
 public:
  void UpdateLayers(CRoom*) override { Trace().push_back("hook layers"); }
};
// Lives as long as the program, so the pointer that RecordHooks passes on stays valid until
// TearDown replaces it with null.
RecordingLayers g_recordingLayers;

}  // namespace

std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

SpawnRule& Spawn() {
  static SpawnRule rule;
  return rule;
}

ChurnEvent& Churn() {
  static ChurnEvent event = nullptr;
  return event;
}

void StepGame::SetUp() {
  Trace().clear();
  Spawn() = SpawnRule();
  Churn() = nullptr;
  g_fGarbageCollection = false;
  g_fQJC = true;
  QJC_StubSetFunctionTable(g_functions, int(sizeof g_functions / sizeof g_functions[0]));
  gamedata::ObjectListSpec objects;
  std::vector<gamedata::EventSpec> actor = {
      E(2, 0, kRecord), E(3, 0, kRecord), E(3, 1, kRecord), E(3, 2, kRecord),  E(7, 0, kRecord),
      E(7, 1, kRecord), E(7, 7, kRecord), E(7, 8, kRecord), E(7, 40, kRecord), E(7, 50, kRecord)};
  // An object's index is its place in this list, so the order must match kActor to kHeir in the
  // header.
  objects.objects = {
      O("obj_actor", actor),
      O("obj_spawner",
        {E(3, 0, kSpawnerCode), E(3, 1, kSpawnerCode), E(3, 2, kSpawnerCode), E(7, 8, kSpawnerCode)}),
      O("obj_changer", {E(3, 1, kChangerCode)}),
      O("obj_selfender", {E(3, 0, kSelfEnderCode)}),
      O("obj_churner", {E(3, 0, kChurnerCode)}),
      O("obj_heir", {}),
  };
  objects.objects[kHeir].parentIndex = kActor;
  gamedata::TimelineListSpec timelines;
  timelines.timelines.push_back(
      gamedata::TimelineSpec{"tl_test", {{0, kMomentCode}, {5, kMomentCode}, {10, kMomentCode}}});
  gamedata::GameDataWriter writer;
  gamedata::WriteObjects(writer, objects, 15);
  gamedata::WriteTimelines(writer, timelines);
  // Held in a member because the loaders get pointers into it. Resizing it during a test would
  // leave them dangling.
  m_image = writer.Finish();
  // Must be the same number that WriteObjects was given above, so that reader and writer agree on
  // the format.
  g_wadVersion = 15;
  Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
  Object_Init();
  TimeLine_Init();
  // The first chunk starts at offset 8, with its size at +4 and its data at +8. With 100 bytes of
  // objects, the data fills 16 to 115 and the timeline chunk starts at 116. This relies on
  // timelines being written straight after objects.
  uint8_t* objt = m_image.data() + 8;
  const uint32_t objtSize = ReadU32LE(objt + 4);
  uint8_t* tmln = objt + 8 + objtSize;
  // A failed ASSERT leaves SetUp at once; the test body is then skipped but TearDown still runs.
  ASSERT_TRUE(Object_Load(objt + 8, objtSize, m_image.data()));
  ASSERT_TRUE(TimeLine_Load(tmln + 8, ReadU32LE(tmln + 4), m_image.data()));
  Create_Object_Lists();
  New_Room = ROOM_CHANGE_NONE;
  room_maxid = 100000;
  m_room = std::make_unique<CRoom>();
  Run_Room = m_room.get();
}

// The room goes first, while the object tables still exist, and Run_Room is cleared because it
// only borrowed the pointer. After a failed SetUp m_room may be null, and resetting it then does
// nothing.
void StepGame::TearDown() {
  m_room.reset();
  Run_Room = nullptr;
  New_Room = ROOM_CHANGE_NONE;
  Step_ResetHooks();
  Step_Reset();
  Room_SetLayerManager(nullptr);
  TimeLine_Init();
  runner_test::FreeGameTables();
  FINALIZE_Sprite_Main();
  Audio_Reset();
  DrawColour_Reset();
  GameTimer_Reset();
  g_fGarbageCollection = true;
  ScriptErrors_Reset();
  room_maxid = kFirstInstanceId - 1;
}

// AddInstance takes the object last, not first. The created flag is set by hand here, while an
// actor made by SpawnerEvent doesn't get it from that function.
CInstance* StepGame::Add(int object, float x, float y) {
  CInstance* instance = m_room->AddInstance(x, y, object);
  instance->i_flags |= INSTANCE_CREATED;
  return instance;
}

void StepGame::RecordHooks() {
  StepHooks& hooks = Step_Hooks();
  hooks.forceRenderStates = HookForce;
  hooks.checkLoadGame = HookLoad;
  hooks.startInput = HookInput;
  hooks.sequencesBeginStep = HookSeqBegin;
  hooks.networking = HookNetworking;
  hooks.timeSources = HookTimeSources;
  hooks.keyboard = HookKeyboard;
  hooks.joystick = HookJoystick;
  hooks.mouse = HookMouse;
  hooks.effectsAndSequencesStep = HookEffects;
  hooks.spriteMessages = HookMessages;
  hooks.asyncEvents = HookAsync;
  hooks.collisions = HookCollisions;
  hooks.sequencesEndStep = HookSeqEnd;
  hooks.particles = HookParticles;
  hooks.wallpaper = HookWallpaper;
  hooks.textureLoads = HookTextures;
  hooks.drawRoom = HookDraw;
  hooks.collect = HookCollect;
  Room_SetLayerManager(&g_recordingLayers);
}

// Swapping with an empty vector hands over the lines and clears the trace in one go.
std::vector<std::string> StepGame::TakeTrace() {
  std::vector<std::string> lines;
  lines.swap(Trace());
  return lines;
}

}  // namespace step_test
