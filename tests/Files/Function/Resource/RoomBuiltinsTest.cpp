// The room resource built-ins over room definitions loaded from a data
// file: room_get_info's keys, views, tiles (decoded without overrun) and
// instances; views, cameras and the duplicated room's cameras.
#include <memory>
#include <string>
#include <vector>

#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Script/CodeBinding.h"
#include "tests/Files/Function/Resource/ResourceTestSupport.h"
#include "tests/common/ChunkDriver.h"
#include "tools/gamedata/RoomWriter.h"

namespace {

// A 2 x 2 tilemap layer whose packed cells are `packed`.
gamedata::LayerSpec TilemapLayer(int id, std::vector<uint8_t> packed) {
  // The id also makes the layer's name unique, as in "Tiles1".
  gamedata::LayerSpec layer;
  layer.name = "Tiles" + std::to_string(id);
  layer.id = id;
  layer.kind = 4;
  layer.tileset = 0;
  // Two by two gives four cells, the limit the decoder must keep to whatever run lengths the
  // packed bytes claim.
  layer.mapWidth = 2;
  layer.mapHeight = 2;
  layer.encodedCells = std::move(packed);
  // Makes the writer use the bytes above as they are, so a test can supply runs that do not match
  // the map size.
  layer.useEncodedCells = true;
  return layer;
}

// Loads two room slots through the real chunk loaders: room 0 is filled in and room 1 is an empty
// slot. The tests therefore cover a live room, an empty slot and, from index 2 on, an index past
// the table. Tests that add rooms get indices from 2 upwards.
class RoomBuiltins : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    // The camera manager is global, so cameras left by an earlier test are dropped before the
    // rooms load.
    g_CM.Clean();
    gamedata::RoomListSpec list;
    list.rooms.resize(2);
    gamedata::RoomSpec& room = list.rooms[0];
    room.name = "rm_info";
    room.width = 300;
    room.views.resize(8);
    // An instance id in the object field; the other seven views keep the default.
    room.views[1].object = 100005;
    gamedata::RoomInstanceSpec placed;
    placed.x = 12;
    placed.id = 100007;
    room.instances = {placed};
    // Runs of three 5s then one literal 9; a run of 16 over 4 cells; an
    // empty control byte, two literal words, a run of two.
    room.layers = {TilemapLayer(1, {0x82, 5, 0, 0, 0, 0x01, 9, 0, 0, 0}), TilemapLayer(2, {0x8F, 7, 0, 0, 0}),
                   TilemapLayer(3, {0x00, 0x02, 1, 0, 0, 0, 2, 0, 0, 0, 0x81, 3, 0, 0, 0})};
    list.rooms[1].name = "rm_other";
    // Room 1 is written as absent, yet still counts towards the table size of 2.
    list.absent = {false, true};
    gamedata::GameDataWriter writer;
    gamedata::WriteRooms(writer, list);
    m_file = std::make_unique<runner_test::Image>(writer.Finish());
    // Set before the chunks are driven, because the version is global state and not part of the
    // fixture.
    g_wadVersion = 15;
    Room_Init();
    CLayerManager::Init();
    ASSERT_TRUE(runner_test::DriveChunks(*m_file));
  }
  // Rooms, cameras, code entries and loaders go first, then the global image pointer is cleared,
  // all while m_file still owns the bytes. The base class frees its own tables last.
  void TearDown() override {
    Room_Free();
    g_CM.Clean();
    Code_FreeEntries();
    CodeBinding_Reset();
    ClearChunkLoaders();
    Wad_SetImage(nullptr, 0);
    ResourceTest::TearDown();
  }

  // Gives nullptr both for a missing key and for a value that is not an object, so a test can
  // check absence without checking the kind first.
  static const RValue* Member(const RValue& object, const char* key) {
    return object.Kind() == VALUE_OBJECT ? object.pObj->FindValue(key) : nullptr;
  }
  // There is no bounds check: the value must be an array and the index below its m_length.
  static const RValue& Element(const RValue& array, int index) { return array.pRefArray->m_Array[index]; }

  // Owns the file image for the whole test; it is destroyed only after TearDown has cleared the
  // global pointer.
  std::unique_ptr<runner_test::Image> m_file;
};

TEST_F(RoomBuiltins, InfoHoldsTheSettingsAndWhatTheFlagsAsk) {
  // With the room alone, every optional section is included.
  const RValue& all = Call("room_get_info", {Number(0)});
  ASSERT_EQ(all.Kind(), VALUE_OBJECT);
  for (const char* key : {"views", "layers", "instances"}) EXPECT_NE(Member(all, key), nullptr) << key;
  EXPECT_EQ(Member(all, "width")->Kind(), VALUE_INT32);
  EXPECT_EQ(Member(all, "width")->v32, 300);
  EXPECT_EQ(Member(all, "persistent")->Kind(), VALUE_BOOL);
  // -1 stands for no creation code.
  EXPECT_EQ(Member(all, "creationCode")->v32, -1);

  // With the flags off the plain settings must still be there; only the three arrays disappear.
  const RValue& settings = Call("room_get_info", {Number(0), BoolValue(0), BoolValue(0), BoolValue(0)});
  for (const char* key : {"views", "layers", "instances"}) EXPECT_EQ(Member(settings, key), nullptr) << key;
  for (const char* key : {"width", "height", "persistent", "creationCode", "physicsWorld", "physicsGravityX",
                          "physicsGravityY", "physicsPixToMeters", "enableViews", "clearViewportBackground"})
    EXPECT_NE(Member(settings, key), nullptr) << key;

  // The third flag asks for the layers and the fourth for their elements, so the layers come back
  // without an "elements" key.
  const RValue& noElements =
      Call("room_get_info", {Number(0), BoolValue(0), BoolValue(0), BoolValue(1), BoolValue(0)});
  const RValue* layers = Member(noElements, "layers");
  ASSERT_NE(layers, nullptr);
  ASSERT_EQ(layers->pRefArray->m_length, 3);
  EXPECT_EQ(Member(Element(*layers, 0), "elements"), nullptr);
  EXPECT_EQ(Member(noElements, "views"), nullptr);

  // An empty slot leaves the result alone; past the table is an error.
  const RValue& empty = Call("room_get_info", {Number(1)});
  EXPECT_EQ(empty.Kind(), VALUE_UNDEFINED);
  // The table has two slots, the empty one included, so 2 is the first index out of range.
  EXPECT_EQ(ErrorOf([&] { Call("room_get_info", {Number(2)}); }),
            "room_get_info argument 1 invalid reference to (room) - requested 2 max is 2");
}

TEST_F(RoomBuiltins, InfoViewsInstancesAndTiles) {
  const RValue& info = Call("room_get_info", {Number(0)});
  const RValue* views = Member(info, "views");
  ASSERT_EQ(views->pRefArray->m_length, 8);
  // A view that follows nothing gives an object reference with index -1.
  EXPECT_TRUE(IsRef(*Member(Element(*views, 0), "object"), REFTYPE_OBJECT, -1));
  // The same field holding 100005 is given as an instance reference, so the kind depends on the
  // value.
  EXPECT_TRUE(IsRef(*Member(Element(*views, 1), "object"), REFTYPE_INSTANCE, 100005));

  const RValue* instances = Member(info, "instances");
  ASSERT_EQ(instances->pRefArray->m_length, 1);
  EXPECT_EQ(Member(Element(*instances, 0), "x")->v32, 12);
  EXPECT_EQ(Member(Element(*instances, 0), "creation_code")->v32, -1);
  EXPECT_TRUE(IsRef(*Member(Element(*instances, 0), "id"), REFTYPE_INSTANCE, 100007));

  // A control byte with the high bit set repeats the next word, low seven bits plus one times:
  // 0x82 gives three 5s and 0x8F gives sixteen 7s, cut to the four cells. Without the high bit it
  // counts literal words: 0x01 takes one, 0x02 takes two, and 0x00 takes none, so decoding must go
  // on to the next control byte.
  const std::vector<int64_t> expected[] = {{5, 5, 5, 9}, {7, 7, 7, 7}, {1, 2, 3, 3}};
  const RValue* layers = Member(info, "layers");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const RValue* elements = Member(Element(*layers, i), "elements");
    ASSERT_EQ(elements->pRefArray->m_length, 1);
    const RValue& tilemap = Element(*elements, 0);
    // Element types are numbered apart from layer kinds: the layer was written with kind 4, its
    // tilemap element reports 5.
    EXPECT_EQ(Member(tilemap, "type")->v32, 5);
    const RValue* tiles = Member(tilemap, "tiles");
    ASSERT_NE(tiles, nullptr);
    std::vector<int64_t> cells;
    for (int c = 0; c < tiles->pRefArray->m_length; ++c) {
      // Cells are 64-bit integers, not reals, so the kind is checked before v64 is read.
      EXPECT_EQ(Element(*tiles, c).Kind(), VALUE_INT64);
      cells.push_back(Element(*tiles, c).v64);
    }
    EXPECT_EQ(cells, expected[i]);
  }
  // Turning the fifth flag off leaves out the cell data only; the element and its tileset
  // reference remain.
  const RValue& noTiles = Call(
      "room_get_info", {Number(0), BoolValue(0), BoolValue(0), BoolValue(1), BoolValue(1), BoolValue(0)});
  const RValue& element = Element(*Member(Element(*Member(noTiles, "layers"), 0), "elements"), 0);
  EXPECT_EQ(Member(element, "tiles"), nullptr);
  EXPECT_TRUE(IsRef(*Member(element, "tileset_index"), REFTYPE_TILESET, 0));
}

TEST_F(RoomBuiltins, ViewsCamerasAndSetters) {
  Call("room_set_viewport", {Number(0), Number(2), BoolValue(1), Number(1), Number(2), Number(3), Number(4)});
  const RValue& port = Call("room_get_viewport", {Number(0), Number(2)});
  std::vector<double> values;
  for (int i = 0; i < port.pRefArray->m_length; ++i) values.push_back(Element(port, i).val);
  // The answer starts with the visible flag, followed by the four numbers in the order they were
  // set.
  EXPECT_EQ(values, (std::vector<double>{1, 1, 2, 3, 4}));
  // Views run from 0 to 7, so 8 is the first outside. It answers five zeros, and the camera read
  // below answers -1, without an error.
  const RValue& outside = Call("room_get_viewport", {Number(0), Number(8)});
  values.clear();
  for (int i = 0; i < outside.pRefArray->m_length; ++i) values.push_back(Element(outside, i).val);
  EXPECT_EQ(values, (std::vector<double>(5, 0)));
  EXPECT_EQ(Real("room_get_camera", {0, 8}), -1);
  // The id is stored and read back as given; this test creates no camera 42.
  Call("room_set_camera", {Number(0), Number(3), Number(42)});
  EXPECT_EQ(Real("room_get_camera", {0, 3}), 42);
  EXPECT_EQ(Call("room_set_background_colour", {Number(0), Number(0), BoolValue(1)}).val, 0);
  Call("room_set_width", {Number(0), Number(64)});
  Call("room_set_persistent", {Number(0), BoolValue(1)});
  EXPECT_EQ(Room_Data(0)->m_width, 64);
  EXPECT_TRUE(Room_Data(0)->m_persistent);
  Call("room_set_width", {Number(1), Number(64)});  // an empty slot: nothing
  EXPECT_EQ(Call("room_exists", {Ref(REFTYPE_SPRITE, 0)}).val, 0);
  EXPECT_EQ(String("room_get_name", {0}), "rm_info");
  // The name read has no range error, unlike room_get_info with an index past the table.
  EXPECT_EQ(String("room_get_name", {7}), "<undefined>");
}

TEST_F(RoomBuiltins, ADuplicatedRoomKeepsItsCamerasAcrossARoomEnd) {
  const RValue& copy = Call("room_duplicate", {Number(0)});
  // The copy goes to a new slot at the end, 2, and does not reuse the empty slot 1.
  ASSERT_TRUE(IsRef(copy, REFTYPE_ROOM, 2));
  std::vector<int> cameras;
  for (const CViewKZ& view : Room_Data(2)->m_Views)
    if (view.cameraID != -1) cameras.push_back(view.cameraID);
  // Without this check the loop after EndRoom could pass by having no cameras to look at.
  ASSERT_FALSE(cameras.empty());
  // The copied room still holds these ids in its views, so ending a room must not remove the
  // cameras from the manager.
  g_CM.EndRoom();
  for (int id : cameras) EXPECT_NE(g_CM.GetCamera(id), nullptr) << id;
  EXPECT_TRUE(IsRef(Call("room_duplicate", {Number(1)}), REFTYPE_ROOM, -1));

  const RValue& added = Call("room_instance_add", {Number(2), Number(5), Number(6), Number(0)});
  EXPECT_EQ(added.Kind(), VALUE_REF);
  // One instance came with the copy and one was just added.
  EXPECT_EQ(Room_Data(2)->m_pStorageInstances->count, 2);
  Call("room_instance_clear", {Number(2)});
  // Clearing drops the whole storage, so code that reads it must expect a null pointer and not a
  // count of zero.
  EXPECT_EQ(Room_Data(2)->m_pStorageInstances, nullptr);
  EXPECT_TRUE(
      IsRef(Call("room_instance_add", {Number(1), Number(5), Number(6), Number(0)}), REFTYPE_INSTANCE, -1));
  // Index 3 also shows that duplicating the empty slot took no place in the table.
  EXPECT_TRUE(IsRef(Call("room_add"), REFTYPE_ROOM, 3));
  Call("room_assign", {Number(3), Number(0)});
  EXPECT_EQ(Room_Data(3)->m_width, 300);
  EXPECT_EQ(ErrorOf([&] { Call("room_assign", {Number(1), Number(0)}); }), "Error assigning a room.");
}

TEST_F(RoomBuiltins, AnAddedInstanceCarriesNoCreationCode) {
  // Entry 0 is a real code: an added instance must not pick it up.
  Code_FreeEntries();
  QJCompiledFunction table[] = {{"kzl_Script_first", nullptr, nullptr}};
  QJC_StubSetFunctionTable(table, 1);
  // Entry 0 has to exist for the test to mean anything: a code index left at zero would then find
  // real code.
  ASSERT_EQ(Code_CreateEntry(0, false), 0);
  ASSERT_NE(Code_GetEntry(0), nullptr);
  Call("room_instance_add", {Number(0), Number(5), Number(6), Number(0)});
  const RoomStorage* storage = Room_Data(0)->m_pStorageInstances;
  ASSERT_EQ(storage->count, 2);
  // Record 0 is the instance from the file, so the added one is record 1.
  const RoomStoredInstance& added = *storage->records[1];
  EXPECT_EQ(added.creationCode, -1);
  EXPECT_EQ(added.preCreationCode, -1);
  // The info must report the same -1 for both codes as the stored record.
  const RValue& info = Call("room_get_info", {Number(0)});
  const RValue* instances = Member(info, "instances");
  ASSERT_EQ(instances->pRefArray->m_length, 2);
  EXPECT_EQ(Member(Element(*instances, 1), "creation_code")->v32, -1);
  EXPECT_EQ(Member(Element(*instances, 1), "pre_creation_code")->v32, -1);
  // What entering the room asks for: no code at all.
  EXPECT_EQ(Code_GetEntry(added.creationCode), nullptr);
  EXPECT_EQ(Code_GetEntry(added.preCreationCode), nullptr);
}

}  // namespace
