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
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Layer/LayerHandlers.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Sequence/SequenceManager.h"
#include "RunnerTestSupport.h"
#include "tests/common/graphics/RecordingGraphics.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SequenceWriter.h"

namespace sequence_game_test {
namespace {

namespace fs = std::filesystem;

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

class SequenceGame : public ::testing::Test {
 protected:
  void SetUp() override {
    runner_test::ResetAll();
    g_trace.clear();
    m_dir = fs::temp_directory_path() / ("sequence_game_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    runner_test::ResetAll();
    fs::remove_all(m_dir);
  }
  fs::path m_dir;
};

double Call(void (*handler)(RValue&, CInstance*, CInstance*, int, RValue*), std::vector<double> numbers) {
  std::vector<RValue> args(numbers.size());
  for (size_t i = 0; i < numbers.size(); ++i) RValue_SetReal(&args[i], numbers[i]);
  RValue result;
  RValue_SetUndefined(&result);
  handler(result, nullptr, nullptr, int(args.size()), args.data());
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
  demo.events = {{0, "test_seq_demo_create", false},
                 {1, "test_seq_demo_destroy", false},
                 {2, "test_seq_demo_clean_up", false}};
  gamedata::WriteSequences(w, {demo});
  gamedata::RoomListSpec rooms;
  rooms.rooms.resize(1);
  rooms.rooms[0].name = "rm_seq";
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
  Function_Add("test_seq_demo_create", Create, 0, false);
  Function_Add("test_seq_demo_destroy", Destroy, 0, false);
  Function_Add("test_seq_demo_clean_up", CleanUp, 0, false);
  ASSERT_TRUE(BeginToEnd()) << console.Text();
  for (int i = 0; i < 3; ++i) MainLoop_Process();

  ASSERT_NE(Run_Room, nullptr);
  CLayer* layer = CLayerManager::GetLayerFromName(Run_Room, "Sequence");
  ASSERT_NE(layer, nullptr);
  int count = 0;
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) ++count;
  EXPECT_EQ(count, 1);
  CLayerElementBase* placed = CLayerManager::GetElementFromName(Run_Room, "el");
  ASSERT_NE(placed, nullptr);
  ASSERT_EQ(placed->m_type, eLayerElementType_Sequence);
  EXPECT_EQ(static_cast<CLayerSequenceElement*>(placed)->m_x, 100);
  EXPECT_EQ(static_cast<CLayerSequenceElement*>(placed)->m_y, 50);
  EXPECT_EQ(Call(F_LayerSequenceGetLength, {double(placed->m_id)}), 60);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"create", "create"})) << "once per element";
  int kind = -1;
  EXPECT_EQ(ResourceGetTypeIndex("seq_demo", &kind), 0);
  EXPECT_EQ(kind, ASSET_SEQUENCE);
  g_trace.clear();
  Call(F_LayerSequenceDestroy, {double(placed->m_id)});
  EXPECT_EQ(g_trace, (std::vector<std::string>{"destroy", "clean_up"}));
  Quit();
  EXPECT_EQ(g_SequenceManager.numSequences, 0);
  EXPECT_EQ(g_SequenceManager.numInstances, 0);
}

}  // namespace
}  // namespace sequence_game_test
