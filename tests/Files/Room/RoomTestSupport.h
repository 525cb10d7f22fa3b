#pragma once

#include <memory>
#include <string>

#include "Files/Camera/CameraManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/ReportNames.h"
#include "Files/Code/ScriptException.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Room/RoomList.h"
#include "Files/Room/RoomSeams.h"
#include "Files/Script/CodeBinding.h"
#include "tests/Files/Room/LayerTestSupport.h"
#include "tests/common/ChunkDriver.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/RoomWriter.h"

namespace room_test {

// Loads ROOM chunks written by the writer through the real chunk loader; the
// layer fixture's room serves as a runtime room. Code entries 0-39 have
// compiled functions.
class RoomTest : public layer_test::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    m_compiled.Install();
    g_wadVersion = 15;
  }
  void TearDown() override {
    CLayerManager::CleanRoomLayers(Room());
    m_room.reset();
    Room_Free();
    ClearChunkLoaders();
    ReportNames_SetRoomSource(nullptr);
    Room_SetFirstRoomTest(nullptr);
    Room_SetSeams(nullptr);
    Code_FreeEntries();
    CodeBinding_Reset();
    CameraManager_Reset();
    g_DoneFirstRoomCreation = false;
    m_room = std::make_unique<CRoom>();
    LayerTest::TearDown();
  }

  // The file: a header with the room order (when given), then the rooms.
  bool Load(const gamedata::RoomListSpec& spec, int version = 15, std::vector<uint32_t> order = {}) {
    gamedata::GameDataWriter writer;
    gamedata::WriteRooms(writer, spec);
    m_file = std::make_unique<runner_test::Image>(writer.Finish());
    g_wadVersion = version;
    Room_Init();
    const bool loaded = runner_test::DriveChunks(*m_file);
    if (!order.empty()) SetOrder(order);
    return loaded;
  }
  static void SetOrder(const std::vector<uint32_t>& order) {
    gamedata::HeaderSpec header;
    header.roomOrder = order;
    gamedata::GameDataWriter writer;
    gamedata::WriteHeader(writer, header);
    const std::vector<uint8_t> bytes = writer.Finish();
    ASSERT_TRUE(Room_LoadOrder(bytes.data() + 16, ReadU32LE(bytes.data() + 12)));
  }
  // The message of the error a load raises ("" when none).
  std::string LoadError(const gamedata::RoomListSpec& spec) {
    try {
      EXPECT_FALSE(Load(spec));
    } catch (const QJKZLException& exception) {
      return exception.message();
    }
    return "";
  }

  static std::vector<int> LayerIdsOf(CRoom* room) {
    std::vector<int> ids;
    for (CLayer* l = room->m_pLayersFirst; l != nullptr; l = l->m_pNext) ids.push_back(l->m_id);
    return ids;
  }
  static gamedata::RoomSpec NamedRoom(const char* name) {
    gamedata::RoomSpec room;
    room.name = name;
    return room;
  }

  std::unique_ptr<runner_test::Image> m_file;
  object_test::CompiledEvents m_compiled;
};

}  // namespace room_test
