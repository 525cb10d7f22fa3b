// A writer-made game with a sequence played in the test's process: room 0
// lists the sequence and places an element of it, the layers give both a
// sequence instance whose "event_create" runs, the built-ins read and
// destroy them, and the asset lookup knows the sequence by name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Files/Code/AssetLookup.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/EventData.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/Layer/LayerHandlers.h"
#include "Files/GameFlow/InstanceCommands.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "RunnerTestSupport.h"
#include "tests/common/graphics/RecordingGraphics.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SequenceWriter.h"

namespace sequence_game_test {
namespace {

namespace fs = std::filesystem;

// Filled by the event functions below in the order they run. Tests empty it between stages so that
// a comparison sees one stage only.
std::vector<std::string> g_trace;

void Create(RValue& result, CInstance*, CInstance*, int, RValue*) {
  g_trace.push_back("create");
  RValue_SetReal(&result, 0);
}
void Destroy(RValue& result, CInstance*, CInstance*, int, RValue*) {
  g_trace.push_back("destroy");
  RValue_SetReal(&result, 0);
}
void CleanUp(RValue& result, CInstance*, CInstance*, int, RValue*) {
  g_trace.push_back("clean_up");
  RValue_SetReal(&result, 0);
}

// The loops in the tests count with this global so that the callbacks can stamp their lines with
// the step they ran in.
int g_step = 0;

// Reads one entry of a map as text. A missing map or key gives a marker in angle brackets instead
// of a crash, so the failure shows in the compared line. Numbers are cut to whole ones, which
// turns an element id of 5.0 into "5".
std::string MapText(int map, const char* key) {
  CDS_Map* found = GetDsMap(map);
  if (found == nullptr) return "<no map>";
  RValue k{};
  QJCreateString(&k, key);
  MapStore* entry = found->Find(&k);
  // Only the lookup needs the key; the entry found belongs to the map and stays valid after this.
  FREE_RValue(&k);
  if (entry == nullptr) return "<none>";
  if (entry->m_value.Kind() == VALUE_STRING) return entry->m_value.pRefString->get();
  return std::to_string(int(entry->m_value.val));
}

// The map of the message is reachable through g_EventData only while the event runs, so its values
// are turned into text here and not later.
void Broadcast(RValue& result, CInstance*, CInstance*, int, RValue*) {
  const int map = g_EventData;
  g_trace.push_back(std::to_string(g_step) + " " + MapText(map, "event_type") + " " +
                    MapText(map, "element_id") + " " + MapText(map, "message"));
  RValue_SetReal(&result, 0);
}
void Moment(RValue& result, CInstance*, CInstance*, int, RValue*) {
  g_trace.push_back(std::to_string(g_step) + " moment");
  RValue_SetReal(&result, 0);
}
// Carries no step number because the test only counts these lines.
void StepMethod(RValue& result, CInstance*, CInstance*, int, RValue*) {
  g_trace.push_back("step");
  RValue_SetReal(&result, 0);
}

// Each test gets a fresh runner and a folder whose name holds the process id, so test processes
// running side by side don't share files.
class SequenceGame : public ::testing::Test {
 protected:
  void SetUp() override {
    runner_test::ResetAll();
    g_trace.clear();
    m_dir = fs::temp_directory_path() / ("sequence_game_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    // A failed ASSERT leaves a test before its Quit, so the runner is reset here as well.
    runner_test::ResetAll();
    fs::remove_all(m_dir);
  }
  fs::path m_dir;
};

// Calls a built-in directly with numeric arguments and no self or other. The number is taken out
// before the result is freed.
double Call(void (*handler)(RValue&, CInstance*, CInstance*, int, RValue*), std::vector<double> numbers) {
  std::vector<RValue> args(numbers.size());
  for (size_t i = 0; i < numbers.size(); ++i) RValue_SetReal(&args[i], numbers[i]);
  RValue result;
  RValue_SetUndefined(&result);
  handler(result, nullptr, nullptr, int(args.size()), args.data());
  // A result that is not a real becomes -12345, a value no check here expects, so a handler that
  // leaves the result undefined fails the comparison.
  const double value = result.Kind() == VALUE_REAL ? result.val : -12345;
  FREE_RValue(&result);
  return value;
}

TEST_F(SequenceGame, RoomSequencesPlayAndRunTheirEventsByName) {
  gamedata::GameDataWriter w;
  gamedata::HeaderSpec h;
  h.width = 320;
  h.height = 240;
  h.roomOrder = {0};
  gamedata::WriteHeader(w, h);
  w.AddChunk("GLOB").U32(0);
  gamedata::SequenceSpec demo;
  demo.name = "seq_demo";
  demo.length = 60;
  // The numbers choose the event: 0 create, 1 destroy, 2 clean up. The functions are given by name
  // and must be registered under exactly these names.
  demo.events = {{0, "test_seq_demo_create", false},
                 {1, "test_seq_demo_destroy", false},
                 {2, "test_seq_demo_clean_up", false}};
  gamedata::WriteSequences(w, {demo});
  gamedata::RoomListSpec rooms;
  rooms.rooms.resize(1);
  rooms.rooms[0].name = "rm_seq";
  // The room lists the sequence itself, and the layer below places it a second time as "el". That
  // is why two "create" lines are expected later.
  rooms.rooms[0].sequences = {0};
  gamedata::LayerSpec assets;
  assets.name = "Assets";
  assets.id = 1;
  assets.kind = gamedata::kAssetLayer;
  assets.depth = 100;
  gamedata::LayerSequenceSpec element;
  element.name = "el";
  element.sequenceIndex = 0;
  element.x = 100;
  element.y = 50;
  assets.sequences = {element};
  rooms.rooms[0].layers = {assets};
  gamedata::WriteRooms(w, rooms);
  w.PlaceStringTable();
  const std::string game = (m_dir / "game.ios").string();
  ASSERT_TRUE(gamedata::WriteFile(game, w.Finish()));

  ScopedRecordingGraphics graphics;
  runner_test::ConsoleCapture console;
  ProcessCommandLine(("-game \"" + game + "\" -headless").c_str());
  ASSERT_TRUE(BeginToEnd());
  // The functions are added between the two start-up calls, so the names exist before the second
  // call loads the sequence that refers to them.
  Function_Add("test_seq_demo_create", Create, 0, false);
  Function_Add("test_seq_demo_destroy", Destroy, 0, false);
  Function_Add("test_seq_demo_clean_up", CleanUp, 0, false);
  ASSERT_TRUE(BeginToEnd()) << console.Text();
  // Several steps show that "create" runs once for an element and not again on each step.
  for (int i = 0; i < 3; ++i) MainLoop_Process();

  ASSERT_NE(Run_Room, nullptr) << console.Text();
  // The file declares only the layer "Assets"; this one is made for the sequence in the room's own
  // list and should hold just that element.
  CLayer* layer = CLayerManager::GetLayerFromName(Run_Room, "Sequence");
  ASSERT_NE(layer, nullptr);
  int count = 0;
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) ++count;
  EXPECT_EQ(count, 1);
  CLayerElementBase* placed = CLayerManager::GetElementFromName(Run_Room, "el");
  ASSERT_NE(placed, nullptr);
  // The casts below are valid only for this element type, so the test stops here if it differs.
  ASSERT_EQ(placed->m_type, eLayerElementType_Sequence);
  EXPECT_EQ(static_cast<CLayerSequenceElement*>(placed)->m_x, 100);
  EXPECT_EQ(static_cast<CLayerSequenceElement*>(placed)->m_y, 50);
  EXPECT_EQ(Call(F_LayerSequenceGetLength, {double(placed->m_id)}), 60);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"create", "create"})) << "once per element";
  int kind = -1;
  // The return value is the asset's index, and the kind comes back through the pointer.
  EXPECT_EQ(ResourceGetTypeIndex("seq_demo", &kind), 0);
  EXPECT_EQ(kind, ASSET_SEQUENCE);
  // Drops the two "create" lines so the next comparison holds only what destroying causes.
  g_trace.clear();
  // The element is gone after this call, so placed must not be read again.
  Call(F_LayerSequenceDestroy, {double(placed->m_id)});
  EXPECT_EQ(g_trace, (std::vector<std::string>{"destroy", "clean_up"}));
  Quit();
  EXPECT_EQ(g_SequenceManager.numSequences, 0);
  EXPECT_EQ(g_SequenceManager.numInstances, 0);
}

// A play-once sequence of 30 frames at 30 frames a second in a 60-fps game:
// its head moves half a frame a step, the messages of the keyframe at 20
// are broadcast one map each, the moment at 25 runs its function, and once
// finished the instance gets no step method.
TEST_F(SequenceGame, HeadsCrossMessagesAndMomentsAndFinish) {
  gamedata::GameDataWriter w;
  gamedata::HeaderSpec h;
  h.width = 320;
  h.height = 240;
  h.roomOrder = {0};
  gamedata::WriteHeader(w, h);
  w.AddChunk("GLOB").U32(0);
  gamedata::SequenceSpec seq;
  seq.name = "seq_events";
  seq.length = 30;
  // Event 6 is found under "event_async_system" once loaded. The test borrows its function from
  // there for the broadcast event.
  seq.events = {{3, "test_seq_events_step", false}, {6, "test_seq_events_broadcast", false}};
  gamedata::SequenceKeyframeSpec message;
  // At half a frame a step the head stands on frame 20 after 40 steps, and the message goes out in
  // step 41. The moment at 25 follows in step 51 by the same count.
  message.key = 20;
  message.length = 0;
  gamedata::SequenceKeySpec texts;
  // Two texts in one key give two separate broadcasts, in this order.
  texts.messages = {"hit", "again"};
  message.channels = {texts};
  seq.messageKeyframes = {message};
  gamedata::SequenceKeyframeSpec moment;
  moment.key = 25;
  moment.length = 0;
  gamedata::SequenceKeySpec call;
  // A moment names its function, which is registered further down like the event functions.
  call.function = "test_seq_events_moment";
  moment.channels = {call};
  seq.momentKeyframes = {moment};
  gamedata::WriteSequences(w, {seq});
  gamedata::RoomListSpec rooms;
  rooms.rooms.resize(1);
  rooms.rooms[0].name = "rm_seq";
  gamedata::LayerSpec assets;
  assets.name = "Assets";
  assets.id = 1;
  assets.kind = gamedata::kAssetLayer;
  assets.depth = 100;
  gamedata::LayerSequenceSpec element;
  element.name = "el";
  element.sequenceIndex = 0;
  assets.sequences = {element};
  rooms.rooms[0].layers = {assets};
  gamedata::WriteRooms(w, rooms);
  w.PlaceStringTable();
  const std::string game = (m_dir / "game.ios").string();
  ASSERT_TRUE(gamedata::WriteFile(game, w.Finish()));

  ScopedRecordingGraphics graphics;
  runner_test::ConsoleCapture console;
  ProcessCommandLine(("-game \"" + game + "\" -headless").c_str());
  ASSERT_TRUE(BeginToEnd());
  Function_Add("test_seq_events_step", StepMethod, 0, false);
  Function_Add("test_seq_events_broadcast", Broadcast, 0, false);
  Function_Add("test_seq_events_moment", Moment, 0, false);
  ASSERT_TRUE(BeginToEnd()) << console.Text();
  // Scripts would set the broadcast method; the file binds only the others.
  CSequence* sequence = g_SequenceManager.GetSequenceFromID(0);
  ASSERT_NE(sequence, nullptr);
  // Checked first because the next line dereferences the value found.
  ASSERT_NE(sequence->FindValue("event_async_system"), nullptr);
  sequence->Add("event_broadcast_message", *sequence->FindValue("event_async_system"), 0);

  std::vector<std::string> events;
  int steps = 0;
  // The sequence ends at step 60. The ten further steps would reveal step methods or events that
  // still run after the end.
  for (g_step = 1; g_step <= 70; ++g_step) {
    MainLoop_Process();
    ASSERT_NE(Run_Room, nullptr) << g_step << console.Text();
    // Steps are counted and other lines kept apart, so the expected list stays short and still
    // shows the exact order of events.
    for (const std::string& line : g_trace)
      if (line == "step") {
        ++steps;
      } else {
        events.push_back(line);
      }
    // Without this the lines of earlier steps would be counted again in the next pass.
    g_trace.clear();
  }
  ASSERT_NE(Run_Room, nullptr);
  CLayerElementBase* placed = CLayerManager::GetElementFromName(Run_Room, "el");
  ASSERT_NE(placed, nullptr) << Run_Room->m_pName << " " << events.size() << " " << steps;
  auto* element_ = static_cast<CLayerSequenceElement*>(placed);
  const std::string id = std::to_string(placed->m_id);
  // The element knows its running instance only by index; the manager turns that into the object.
  CSequenceInstance* instance = g_SequenceManager.GetInstanceFromID(element_->m_instanceIndex);
  ASSERT_NE(instance, nullptr);
  EXPECT_TRUE(instance->finished);
  // The head stops on the length itself and does not run past it.
  EXPECT_EQ(instance->headPosition, 30);
  EXPECT_EQ(events, (std::vector<std::string>{"41 sequence event " + id + " hit",
                                              "41 sequence event " + id + " again", "51 moment"}));
  // The id of the last message map does not linger once its event is over.
  EXPECT_EQ(g_EventData, -1);
  // The end is reached in step 60's update, before its step methods.
  EXPECT_EQ(steps, 59) << "a finished instance gets no step method";
  Quit();
}

// The broadcast-message event of obj_listener, a compiled event function:
// records what it heard; the first one heard makes another listener.
bool g_madeListener = false;
// An event function returns nothing and receives only self and other. The instance id at the end
// of the line tells the two listeners apart.
void ListenerHeard(CInstance* self, CInstance*) {
  const int map = g_EventData;
  g_trace.push_back(std::to_string(g_step) + " " + MapText(map, "event_type") + " " +
                    MapText(map, "element_id") + " " + MapText(map, "message") + " #" +
                    std::to_string(self->i_id));
  // Without this guard each listener that hears a message would make one more.
  if (g_madeListener) return;
  g_madeListener = true;
  // The leading 1 is the index of obj_listener in the object list.
  Command_Create_Depth(1, 0, 0, 0, nullptr, nullptr);
}

// Stores a function of another signature in the table's pointer type. The entry works only where
// the runner calls it as what it really is, here an event with two instances.
template <typename F>
PFUNC_QJC Compiled(F* function) {
  return reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(function));
}

// "seq_move" (60 frames at 30 a second, played once) placed at (100, 50)
// drives obj_marker along a position track from 0 to 120 and broadcasts
// "hit" and "again" at frame 20, which obj_listener (placed in the room)
// hears; the listener it makes on hearing "hit" hears only "again".
TEST_F(SequenceGame, AnInstanceTrackMovesItsInstanceAndAMessageReachesAListener) {
  gamedata::GameDataWriter w;
  gamedata::HeaderSpec h;
  h.width = 320;
  h.height = 240;
  h.roomOrder = {0};
  h.maxInstanceId = 100001;  // the listener placed in the room
  gamedata::WriteHeader(w, h);
  w.AddChunk("GLOB").U32(0);
  gamedata::ObjectListSpec objects;
  objects.objects.resize(2);
  objects.objects[0].name = "obj_marker";
  objects.objects[1].name = "obj_listener";
  gamedata::EventSpec heard;
  // This type and subtype belong to the function "kzl_Object_obj_listener_Other_76", and code
  // index 0 is its place in the compiled table set below.
  heard.type = 7;
  heard.subtype = 76;
  heard.codeIndex = 0;
  objects.objects[1].events = {heard};
  gamedata::WriteObjects(w, objects, h.version);

  gamedata::SequenceSpec seq;
  seq.name = "seq_move";
  seq.length = 60;
  gamedata::SequenceKeyframeSpec message;
  message.key = 20;
  message.length = 0;
  gamedata::SequenceKeySpec hit;
  hit.messages = {"hit", "again"};
  message.channels = {hit};
  seq.messageKeyframes = {message};
  gamedata::SequenceTrackSpec marker;
  marker.kind = "GMInstanceTrack";
  marker.name = "obj_marker";
  gamedata::SequenceKeyframeSpec shown;
  shown.key = 0;
  shown.length = 60;
  gamedata::SequenceKeySpec object;
  object.index = 0;
  // The channel names the object by index, so 0 stands for obj_marker.
  shown.channels = {object};
  marker.keyframes = {shown};
  gamedata::SequenceTrackSpec position;
  position.kind = "GMRealTrack";
  position.name = "position";
  position.builtin = 14;
  // With this setting the values between two keys are blended, which the check at step 30 depends
  // on.
  position.interpolation = 1;
  // From 0 to 120 over 60 frames is two pixels a frame, and at half a frame a step that makes one
  // pixel a step.
  for (const auto& [at, x] : {std::pair{0.0f, 0.0f}, std::pair{60.0f, 120.0f}}) {
    gamedata::SequenceKeyframeSpec keyframe;
    keyframe.key = at;
    gamedata::SequenceKeySpec value;
    value.value = x;
    keyframe.channels = {value};
    position.keyframes.push_back(keyframe);
  }
  // The position track sits inside the instance track, so it moves that track's instance and
  // nothing else.
  marker.subTracks = {position};
  seq.tracks = {marker};
  gamedata::WriteSequences(w, {seq});

  gamedata::RoomListSpec rooms;
  rooms.rooms.resize(1);
  rooms.rooms[0].name = "rm_seq";
  gamedata::RoomInstanceSpec listener;
  listener.id = 100001;
  listener.objectIndex = 1;
  rooms.rooms[0].instances = {listener};
  gamedata::LayerSpec instances;
  instances.name = "Instances";
  instances.id = 2;
  instances.kind = 2;
  instances.depth = 0;
  // Has to repeat the id of the instance in the room's list, since the layer refers to it by id
  // alone.
  instances.instanceIds = {100001};
  gamedata::LayerSpec assets;
  assets.name = "Assets";
  assets.id = 1;
  assets.kind = gamedata::kAssetLayer;
  assets.depth = 100;
  gamedata::LayerSequenceSpec element;
  element.name = "el";
  element.sequenceIndex = 0;
  element.x = 100;
  element.y = 50;
  assets.sequences = {element};
  rooms.rooms[0].layers = {instances, assets};
  gamedata::WriteRooms(w, rooms);
  w.PlaceStringTable();
  const std::string game = (m_dir / "game.ios").string();
  ASSERT_TRUE(gamedata::WriteFile(game, w.Finish()));

  ScopedRecordingGraphics graphics;
  runner_test::ConsoleCapture console;
  ProcessCommandLine(("-game \"" + game + "\" -headless").c_str());
  ASSERT_TRUE(BeginToEnd());
  // The game has no code chunk: its one event function is bound by index.
  g_madeListener = false;
  // Static, so the table stays valid even when a failed ASSERT leaves the test before
  // CodeBinding_Reset.
  static QJCompiledFunction table[1] = {
      {"kzl_Object_obj_listener_Other_76", Compiled(ListenerHeard), nullptr}};
  // Set before the second start-up call, which loads the objects whose event refers to it.
  QJC_StubSetFunctionTable(table, 1);
  ASSERT_TRUE(BeginToEnd()) << console.Text();

  // Gives the marker only if exactly one exists; none or a duplicate gives null and fails the
  // check that follows.
  auto markerNow = [] {
    CObjectKZ* marker = Object_Data(0);
    return marker != nullptr && marker->m_AllInstances.count() == 1 ? marker->m_AllInstances.head()->item
                                                                    : nullptr;
  };
  std::vector<std::string> heardLines;
  // 60 frames at half a frame a step take 120 steps, so the sequence finishes with the last one.
  for (g_step = 1; g_step <= 120; ++g_step) {
    MainLoop_Process();
    ASSERT_NE(Run_Room, nullptr) << g_step << console.Text();
    heardLines.insert(heardLines.end(), g_trace.begin(), g_trace.end());
    g_trace.clear();
    if (g_step == 30) {
      CInstance* at30 = markerNow();
      ASSERT_NE(at30, nullptr);
      // Frame 15 is reached at step 30: the track gives 30, and the element's own x of 100 is
      // added. The y stays at the element's 50.
      EXPECT_FLOAT_EQ(at30->i_x, 130);
      EXPECT_FLOAT_EQ(at30->i_y, 50);
      EXPECT_TRUE(at30->Is(INSTANCE_IN_SEQUENCE));
    }
  }
  CLayerElementBase* placed = CLayerManager::GetElementFromName(Run_Room, "el");
  ASSERT_NE(placed, nullptr);
  CObjectKZ* listeners = Object_Data(1);
  // The placed listener comes first in the list and the one made during the game last, which head
  // and tail below rely on.
  ASSERT_EQ(listeners->m_AllInstances.count(), 2);
  const std::string first = std::to_string(listeners->m_AllInstances.head()->item->i_id);
  const std::string made = std::to_string(listeners->m_AllInstances.tail()->item->i_id);
  const std::string line = "41 sequence event " + std::to_string(placed->m_id);
  EXPECT_EQ(first, "100001");
  EXPECT_EQ(heardLines, (std::vector<std::string>{line + " hit #" + first, line + " again #" + first,
                                                  line + " again #" + made}));
  EXPECT_EQ(Call(F_LayerSequenceIsFinished, {double(placed->m_id)}), 1);
  CInstance* end = markerNow();
  ASSERT_NE(end, nullptr);
  // The marker keeps its final place, 100 plus 120, after the sequence lets go of it and the flag
  // is cleared.
  EXPECT_FLOAT_EQ(end->i_x, 220);
  EXPECT_FLOAT_EQ(end->i_y, 50);
  EXPECT_FALSE(end->Is(INSTANCE_IN_SEQUENCE));
  Quit();
  // Unbinds the table, which would otherwise stay set for the tests that follow.
  CodeBinding_Reset();
}

}  // namespace
}  // namespace sequence_game_test
