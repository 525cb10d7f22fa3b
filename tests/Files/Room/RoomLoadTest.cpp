/*
 * Loads small game files written in memory and checks what the room reader makes of them: slots,
 * record fields, views with their cameras, physics, stored instances and the room order. The flags
 * word and the file version decide which parts are read, so those tests run tables of cases. Hooks
 * passed to Room_SetSeams count the calls that would build sequences or a physics world. The later
 * tests feed refused or damaged data and expect the load to fail, with an error text where one is
 * checked.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Files/Camera/Camera.h"
#include "Files/Code/ScriptError.h"
#include "tests/Files/Room/RoomTestSupport.h"

namespace {

using gamedata::RoomListSpec;
using gamedata::RoomSpec;
using room_test::RoomTest;

uint32_t FileWord(const uint8_t* at) { return ReadU32LE(at); }

TEST_F(RoomTest, ChunkSlotsNamesAndRecordFieldsLoad) {
  RoomSpec first = NamedRoom("rm_title");
  first.caption = "Title";
  first.width = 1920;
  first.height = 1080;
  first.speed = 60;
  first.persistent = true;
  first.creationCode = 7;
  gamedata::RoomViewSpec view;
  view.visible = true;
  view.xview = 10;
  view.yview = 20;
  view.wview = 320;
  view.hview = 240;
  view.xport = 1;
  view.wport = 640;
  view.hport = 480;
  view.hborder = 5;
  view.object = 3;
  first.views = {view, gamedata::RoomViewSpec()};
  // A ninth view is outside the format: the reader fills views 0-7 only.
  RoomSpec last = NamedRoom("rm_battle");
  last.views.assign(9, view);
  RoomListSpec list;
  list.rooms = {first, NamedRoom("rm_gone"), last};
  // An absent room still takes up its index, so rm_battle stays at 2. This is why Room_Number
  // answers 3 while CountRooms finds 2.
  list.absent = {false, true, false};
  ASSERT_TRUE(Load(list));

  ASSERT_EQ(Room_Number(), 3);
  EXPECT_FALSE(Room_Exists(1));
  EXPECT_EQ(Room_Data(1), nullptr);
  EXPECT_STREQ(Room_Name(1), "<undefined>");
  EXPECT_STREQ(Room_Name(0), "rm_title");
  EXPECT_STREQ(Room_Name(2), "rm_battle");
  EXPECT_EQ(CountRooms(), 2);
  // The error report names rooms through the room list.
  EXPECT_STREQ(Report_RoomName(2), "rm_battle");
  EXPECT_STREQ(Report_RoomName(1), "<undefined>");

  CRoom* room = Room_Data(0);
  ASSERT_NE(room, nullptr);
  EXPECT_STREQ(room->m_pCaption, "Title");
  EXPECT_EQ(room->m_width, 1920);
  EXPECT_EQ(room->m_height, 1080);
  EXPECT_EQ(room->m_speed, 60);
  EXPECT_TRUE(room->m_persistent);
  ASSERT_NE(room->m_pCreationCode, nullptr);
  EXPECT_EQ(room->m_pCreationCode->m_index, 7u);
  EXPECT_STREQ(room->m_pCreationCodeText, "");
  EXPECT_EQ(Room_Data(2)->m_pCreationCode, nullptr);

  const CViewKZ& v = room->m_Views[0];
  EXPECT_TRUE(v.visible);
  EXPECT_EQ(v.xview, 10.0f);
  EXPECT_EQ(v.yview, 20.0f);
  EXPECT_EQ(v.wview, 320.0f);
  EXPECT_EQ(v.hview, 240.0f);
  EXPECT_EQ(v.xport, 1);
  EXPECT_EQ(v.wport, 640);
  EXPECT_EQ(v.hborder, 5);
  EXPECT_EQ(v.object, 3);
  EXPECT_EQ(v.angle, 0.0f);
  // Every view record, visible or not, gets a camera of its own.
  ASSERT_NE(v.cameraID, -1);
  ASSERT_NE(room->m_Views[1].cameraID, -1);
  EXPECT_NE(room->m_Views[1].cameraID, v.cameraID);
  // View slots without a record keep the camera id -1.
  EXPECT_EQ(room->m_Views[2].cameraID, -1);
  CCamera* camera = g_CM.GetCamera(v.cameraID);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetViewX(), 10.0f);
  EXPECT_EQ(camera->GetViewWidth(), 320.0f);
  for (int i = 0; i < kRoomViewCount; ++i) EXPECT_NE(Room_Data(2)->m_Views[i].cameraID, -1) << i;
  // Cameras made later are told apart from the rooms' view cameras.
  EXPECT_EQ(g_CM.RoomCameraMark(), Room_Data(2)->m_Views[7].cameraID);
}

TEST_F(RoomTest, FlagsWordGatesLayersSequencesAndCreationOrder) {
  struct Case {
    uint32_t flags;
    bool layers, sequences, order, views, clearPorts, clearDisplay;
  };
  // The low bits are switches: 1 turns views on, 2 clears the viewport background, and 4 turns
  // clearing of the display buffer off. The upper half works in steps: 0x10000 brings none of the
  // lists, 0x20000 brings layers, and 0x40000 adds sequences and the creation order while keeping
  // layers, although bit 0x20000 is not set.
  const Case cases[] = {
      {0x20001, true, false, false, true, false, true},
      {0x40000 | 0x7, true, true, true, true, true, false},
      {0x10002, false, false, false, false, true, true},
  };
  // Static, so that the hook's lambda can count without a capture.
  static int sequenceLists = 0;
  RoomSeams seams;
  seams.buildRoomSequences = [](CRoom*, const uint8_t*) { ++sequenceLists; };
  Room_SetSeams(&seams);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    sequenceLists = 0;
    RoomSpec spec = NamedRoom("rm");
    spec.flags = c.flags;
    // The ids are in descending order on purpose: finding 100003 in second place shows that the
    // list is kept as written and not sorted.
    spec.creationOrder = {100005, 100003};
    gamedata::LayerSpec layer;
    layer.name = "Instances";
    layer.id = 3;
    spec.layers = {layer};
    RoomListSpec list;
    list.rooms = {spec};
    ASSERT_TRUE(Load(list));
    CRoom* room = Room_Data(0);
    EXPECT_EQ(room->m_LayerCount, c.layers ? 1 : 0);
    EXPECT_EQ(sequenceLists, c.sequences ? 1 : 0);
    // An assertion, because the item read below needs a list with two entries.
    ASSERT_EQ(room->m_CreationOrder.count, c.order ? 2 : 0);
    if (c.order) {
      EXPECT_EQ(room->m_CreationOrder.items[1], 100003);
    }
    EXPECT_EQ(room->m_enableViews, c.views);
    EXPECT_EQ(room->m_clearViewportBackground, c.clearPorts);
    EXPECT_EQ(room->m_clearDisplayBuffer, c.clearDisplay);
  }
}

TEST_F(RoomTest, PhysicsSettingsFromVersionSixTruncatingGravity) {
  struct Case {
    int version;
    float gx, gy;
    bool world;
    int32_t wantX, wantY;
  };
  // Gravity is cut towards zero and not rounded: 9.8 becomes 9, -0.5 becomes 0 and -3.7 becomes
  // -3. Version 5 ignores the physics fields, so the same kind of input leaves zeros and no world.
  const Case cases[] = {
      {6, 9.8f, -0.5f, true, 9, 0},
      {15, -3.7f, 12.2f, true, -3, 12},
      {5, 9.8f, 9.8f, false, 0, 0},
      // Beyond the integer range: held at its ends, not undefined.
      {6, 1.4e11f, -1.4e11f, true, INT32_MAX, INT32_MIN},
  };
  static int worlds = 0;
  RoomSeams seams;
  // Counts the request and answers null, so the test needs no real physics world.
  seams.createPhysicsWorld = [](const CRoom*) {
    ++worlds;
    return static_cast<CPhysicsWorld*>(nullptr);
  };
  Room_SetSeams(&seams);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    worlds = 0;
    RoomSpec spec = NamedRoom("rm");
    // Set for each case, version 5 included, so only the file version can account for the missing
    // world there.
    spec.physics = true;
    spec.gravityX = c.gx;
    spec.gravityY = c.gy;
    spec.pixToMeters = 0.25f;
    RoomListSpec list;
    list.rooms = {spec};
    ASSERT_TRUE(Load(list, c.version));
    CRoom* room = Room_Data(0);
    EXPECT_EQ(room->m_physicsWorld, c.world);
    EXPECT_EQ(room->m_physicsGravityX, c.wantX);
    EXPECT_EQ(room->m_physicsGravityY, c.wantY);
    EXPECT_EQ(room->m_physicsPixToMeters, c.world ? 0.25f : 0.0f);
    EXPECT_EQ(worlds, c.world ? 1 : 0);
  }
}

TEST_F(RoomTest, StoredInstancesStayInTheFileWithCodeEntriesPatchedIn) {
  RoomSpec spec = NamedRoom("rm");
  gamedata::RoomInstanceSpec a;
  a.x = 32;
  a.y = -8;
  a.objectIndex = instance_test::kSolid;
  a.id = 100007;
  a.creationCode = 12;
  a.preCreationCode = -1;
  a.colour = 0x80FF0000;
  a.xscale = 2;
  gamedata::RoomInstanceSpec hole;
  hole.absent = true;
  spec.instances = {a, hole};
  RoomSpec empty = NamedRoom("rm_empty");
  RoomListSpec list;
  list.rooms = {spec, empty};
  ASSERT_TRUE(Load(list));

  const RoomStorage* storage = Room_Data(0)->m_pStorageInstances;
  ASSERT_NE(storage, nullptr);
  ASSERT_EQ(storage->count, 2);
  // A missing entry keeps its place as a null record, so whoever walks the list has to test each
  // one.
  EXPECT_EQ(storage->records[1], nullptr);
  const RoomStoredInstance* stored = storage->records[0];
  ASSERT_NE(stored, nullptr);
  // The record is used where it lies in the loaded file, which is why the code entries can be
  // written into it.
  EXPECT_TRUE(MemoryInWad(stored));
  EXPECT_EQ(stored->x, 32);
  EXPECT_EQ(stored->y, -8);
  EXPECT_EQ(stored->id, 100007);
  EXPECT_EQ(stored->colour & 0xFFFFFF, 0xFF0000u);
  // The alpha byte 0x80 is 128 and sits above the 24 colour bits.
  EXPECT_EQ(stored->colour >> 24, 128u);
  ASSERT_NE(Code_GetEntry(stored->creationCode), nullptr);
  // The file held the function index 12. Loading replaces it with the id of a code entry, and that
  // entry remembers the 12.
  EXPECT_EQ(Code_GetEntry(stored->creationCode)->m_index, 12u);
  // -1 still makes an entry, one that holds no code.
  EXPECT_NE(stored->preCreationCode, -1);
  EXPECT_EQ(Code_GetEntry(stored->preCreationCode), nullptr);

  // No instances: no list, and the record's list field is cleared in the file.
  CRoom* bare = Room_Data(1);
  EXPECT_EQ(bare->m_pStorageInstances, nullptr);
  // Offset 0x30 of the record is the field for the stored instance list.
  EXPECT_EQ(FileWord(bare->m_pRoomRecord + 0x30), 0u);
}

TEST_F(RoomTest, OldBackgroundAndTileListsAreRefused) {
  RoomSpec backgrounds = NamedRoom("rm");
  backgrounds.oldBackgroundCount = 1;
  RoomListSpec list;
  list.rooms = {backgrounds};
  // Finding the text at position 0 means that the message begins with it.
  EXPECT_EQ(LoadError(list).find("Background found"), 0u);
  RoomSpec tiles = NamedRoom("rm");
  tiles.oldTileCount = 2;
  list.rooms = {tiles};
  EXPECT_EQ(LoadError(list).find("Room tiles found\n"), 0u);
  // With errors suppressed the load still fails.
  g_fSuppressErrors = true;
  EXPECT_FALSE(Load(list));
  EXPECT_TRUE(Code_Error_Occured);
}

TEST_F(RoomTest, CodeIndexWithoutACompiledFunctionRefusesTheFile) {
  runner_test::ConsoleCapture console;
  RoomSpec spec = NamedRoom("rm");
  spec.creationCode = 40;
  RoomListSpec list;
  list.rooms = {spec};
  EXPECT_FALSE(Load(list));
  // The room's own code is made harmless, so the second failure can only come from the placed
  // instance's index 99.
  spec.creationCode = -1;
  gamedata::RoomInstanceSpec placed;
  placed.id = 100001;
  placed.preCreationCode = 99;
  spec.instances = {placed};
  list.rooms = {spec};
  EXPECT_FALSE(Load(list));
  EXPECT_TRUE(console.Has("rm refers to code entry 99"));
}

// Offsets that leave the file fail the load and leave nothing unowned.
TEST_F(RoomTest, OffsetsOutsideTheFileFailTheLoad) {
  RoomSpec spec = NamedRoom("rm");
  spec.instances = {gamedata::RoomInstanceSpec()};
  spec.views = {gamedata::RoomViewSpec()};
  gamedata::LayerSpec layer;
  layer.kind = 2;
  layer.instanceIds = {1, 2};
  spec.layers = {layer};
  RoomListSpec list;
  list.rooms = {spec};
  // The intact file has to load first; after that, each failure below is due to the one word that
  // was changed.
  ASSERT_TRUE(Load(list));
  // The chunk's data start at byte 16 with the room count, followed by the offset of the first
  // record.
  const uint32_t record = FileWord(m_file->data() + 16 + 4);
  // Each list field of the record in turn points past the end of the file.
  for (uint32_t field : {0x00u, 0x04u, 0x2Cu, 0x30u, 0x38u, 0x5Cu}) {
    SCOPED_TRACE(field);
    // Each round starts from the intact image, so one field at a time is wrong.
    runner_test::Image broken = *m_file;
    // Four bytes past the end of the file, so nothing can be read at that offset.
    WriteU32LE(broken.data() + record + field, broken.size() + 4);
    // Clears what the load before left behind, so that each damaged file is read into an empty
    // room list.
    Room_Init();
    EXPECT_FALSE(runner_test::DriveChunks(broken));
  }
  runner_test::Image shortChunk = *m_file;
  WriteU32LE(shortChunk.data() + 16, 1000);  // a count past the chunk
  Room_Init();
  EXPECT_FALSE(runner_test::DriveChunks(shortChunk));
  Room_Init();
}

TEST_F(RoomTest, RoomOrderLiesWhereTheHeaderFormatPutsIt) {
  struct Case {
    uint8_t format;
    uint32_t countByte;
  };
  // The fields in front of the order grow with the header format, so its count moves from 0x2C in
  // format 7 to 0x80 in format 15. Formats 8 and 9 share one place.
  const Case cases[] = {{7, 0x2C},  {8, 0x64},  {9, 0x64},  {10, 0x68},
                        {11, 0x70}, {12, 0x78}, {13, 0x7C}, {15, 0x80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format));
    gamedata::HeaderSpec header;
    header.version = c.format;
    header.roomOrder = {4, 2, 7};
    gamedata::GameDataWriter writer;
    gamedata::WriteHeader(writer, header);
    const std::vector<uint8_t> bytes = writer.Finish();
    const uint8_t* chunk = bytes.data() + 16;
    // Checks the writer first; otherwise a writer and a reader with the same wrong offset would
    // agree with each other.
    EXPECT_EQ(FileWord(chunk + c.countByte), 3u);
    ASSERT_TRUE(Room_LoadOrder(chunk, ReadU32LE(bytes.data() + 12)));
    EXPECT_EQ(Room_First(), 4);
    EXPECT_EQ(Room_Last(), 7);
    // A header cut before the end of the order is refused and leaves no order.
    EXPECT_FALSE(Room_LoadOrder(chunk, c.countByte + 8));
    EXPECT_EQ(Room_First(), -1);
  }
}

}  // namespace
