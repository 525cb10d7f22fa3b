/*
 * Checks how a room template loaded from game data becomes a runtime room, and how a room's layers
 * are bound, unbound and duplicated. The fixture writes a one-room game file and loads it, so slot
 * 0 holds the template that the tests pass to Assign. Assign makes the instances and layers;
 * BuildRoomLayerRuntimeData then ties instance elements to live instances and drops those that
 * have none. Tests that skip this second step still see the unbound elements, which the
 * duplication test counts on.
 */
#include <gtest/gtest.h>

#include "Files/Room/LayerEffectInfo.h"
#include "tests/Files/Room/RoomTestSupport.h"

namespace {

using gamedata::LayerSpec;
using gamedata::RoomInstanceSpec;
using gamedata::RoomListSpec;
using gamedata::RoomSpec;
using room_test::RoomTest;

constexpr int kPeopleLayer = 5;
constexpr int kGroundLayer = 6;

RoomInstanceSpec Placed(int id, int object) {
  RoomInstanceSpec placed;
  placed.id = id;
  placed.objectIndex = object;
  // The position follows from the id, so an instance can be recognised by its x: 100001 lies at 10
  // and 100004 at 40.
  placed.x = 10 * (id - 100000);
  return placed;
}

// A template: instances 100001 and 100002 recorded on the people layer,
// with an element for 100009, which no record makes; 100004 on no layer; a
// 3x2 tilemap.
class RoomAssignTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    RoomSpec spec = NamedRoom("rm_camp");
    RoomInstanceSpec tinted = Placed(100001, instance_test::kPlain);
    // The top byte is the alpha and the lower three bytes are the blend colour, so this gives an
    // alpha of 128/255 and a blend of 0xFF0000.
    tinted.colour = 0x80FF0000;
    tinted.xscale = 2;
    tinted.imageSpeed = 0.25f;
    tinted.imageIndex = 2;
    tinted.angle = 90;
    tinted.creationCode = 3;
    tinted.preCreationCode = 4;
    spec.instances = {tinted, Placed(100002, instance_test::kOther), Placed(100004, instance_test::kPlain)};
    spec.creationOrder = {100001, 100002, 100004};
    LayerSpec people;
    people.name = "People";
    people.id = kPeopleLayer;
    people.kind = 2;
    people.depth = 50;
    // The order matters to the tests: elements are linked in this order, and the unmatched id sits
    // in the middle so that removing it must join its two neighbours.
    people.instanceIds = {100001, 100009, 100002};
    LayerSpec ground;
    ground.name = "Ground";
    ground.id = kGroundLayer;
    ground.kind = 4;
    ground.depth = 60;
    ground.tileset = 0;
    ground.mapWidth = 3;
    ground.mapHeight = 2;
    ground.cells = m_cells;
    spec.layers = {people, ground};
    RoomListSpec list;
    list.rooms = {spec};
    ASSERT_TRUE(Load(list));
  }
  static CLayerTilemapElement* Tilemap(CRoom* room) {
    return static_cast<CLayerTilemapElement*>(
        CLayerManager::GetLayerFromID(room, kGroundLayer)->m_elements.m_pFirst);
  }
  static std::vector<uint32_t> Cells(const CLayerTilemapElement* tilemap) {
    return std::vector<uint32_t>(tilemap->m_pTiles,
                                 tilemap->m_pTiles + tilemap->m_mapWidth * tilemap->m_mapHeight);
  }
  // Six words for the 3x2 map, in runs of three, two and one equal cells. Some have high bits set,
  // so a copy that masked the words would not compare equal.
  const std::vector<uint32_t> m_cells = {0x10000001, 0x10000001, 0x10000001, 7, 7, 0x40000002};
};

TEST_F(RoomAssignTest, RuntimeRoomGetsLiveInstancesOnTheirRecordedLayers) {
  Room()->Assign(Room_Data(0), false, true);
  // Unbound elements are dropped in this step, so the element counts below hold only after it.
  CLayerManager::BuildRoomLayerRuntimeData(Room());
  EXPECT_TRUE(g_DoneFirstRoomCreation);
  EXPECT_EQ(Room()->m_Active.count(), 3);

  CInstance* tinted = CInstance::Find(100001);
  ASSERT_NE(tinted, nullptr);
  EXPECT_EQ(tinted->i_x, 10.0f);
  EXPECT_EQ(tinted->i_layer, kPeopleLayer);
  EXPECT_TRUE(tinted->Is(INSTANCE_ON_LAYER));
  EXPECT_EQ(tinted->i_depth, 50.0f);
  EXPECT_EQ(tinted->i_imageblend, 0xFF0000u);
  EXPECT_FLOAT_EQ(tinted->i_imagealpha, 128.0f / 255.0f);
  EXPECT_EQ(tinted->i_imagescalex, 2.0f);
  EXPECT_EQ(tinted->i_imagespeed, 0.25f);
  EXPECT_EQ(tinted->i_imageindex, 2.0f);
  EXPECT_EQ(tinted->i_imageangle, 90.0f);
  // A scale of 2 and an angle of 90 rule out the default transform; 100002 sets neither and keeps
  // the flag.
  EXPECT_FALSE(tinted->Is(INSTANCE_DEFAULT_TRANSFORM));
  ASSERT_NE(tinted->m_pCode1, nullptr);
  // The creation code lands in m_pCode1 and the pre-creation code in m_pCode2, told apart here by
  // the indices 3 and 4.
  EXPECT_EQ(tinted->m_pCode1->m_index, 3u);
  ASSERT_NE(tinted->m_pCode2, nullptr);
  EXPECT_EQ(tinted->m_pCode2->m_index, 4u);
  CInstance* plain = CInstance::Find(100002);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->Is(INSTANCE_DEFAULT_TRANSFORM));
  EXPECT_EQ(plain->m_pCode1, nullptr);
  EXPECT_EQ(plain->i_layer, kPeopleLayer);
  // Placed by its depth: the dynamic layer of its object's depth.
  CInstance* unlisted = CInstance::Find(100004);
  ASSERT_NE(unlisted, nullptr);
  CLayer* dynamic = LayerOf(unlisted);
  ASSERT_NE(dynamic, nullptr);
  EXPECT_TRUE(dynamic->m_dynamic);
  EXPECT_EQ(dynamic->m_depth, 5);

  // The element whose instance no record made is gone; the others are bound.
  CLayer* people = CLayerManager::GetLayerFromID(Room(), kPeopleLayer);
  // Three ids were recorded and 100009 has no instance, which leaves two elements.
  EXPECT_EQ(people->m_elements.m_Count, 2);
  EXPECT_EQ(Room()->m_InstanceElementLookup.Find(100009), nullptr);
  EXPECT_NE(ElementOf(tinted), -1);
  // The runtime room's cells are words of its own, decoded from the file.
  CLayerTilemapElement* ground = Tilemap(Room());
  ASSERT_NE(ground, nullptr);
  EXPECT_FALSE(MemoryInWad(ground->m_pTiles));
  EXPECT_EQ(Cells(ground), m_cells);
  // The runtime room shares the template's record and stored instances.
  EXPECT_EQ(Room()->m_pStorageInstances, Room_Data(0)->m_pStorageInstances);
  EXPECT_EQ(Room()->m_CreationOrder.count, 3);
}

TEST_F(RoomAssignTest, RoomStartDropsUnboundElementsWithTheirDynamicLayer) {
  Room()->Assign(Room_Data(0), false, true);
  CLayer* dynamic = CLayerManager::AddDynamicLayer(Room(), 700);
  CLayerInstanceElement* orphan = CLayerManager::GetNewInstanceElement();
  // No instance has this id, so the element cannot be bound. Once it is dropped the dynamic layer
  // is empty and goes too.
  orphan->m_instanceID = 123456;
  CLayerManager::AddNewElement(Room(), dynamic, orphan, false);
  // The id is noted now because the layer is gone after the build, and its pointer must not be
  // read then.
  const int dynamicId = dynamic->m_id;
  // Deactivated instances' elements end up at the end of their layer.
  CInstance* first = CInstance::Find(100001);
  // Only the flag is set and the instance stays in its list, so the build has to go by the flag.
  // The layer starts as 100001, 100009, 100002 and ends as 100002, 100001.
  first->i_flags |= INSTANCE_DEACTIVATED;
  CLayerManager::BuildRoomLayerRuntimeData(Room());
  EXPECT_EQ(CLayerManager::GetLayerFromID(Room(), dynamicId), nullptr);
  CLayer* people = CLayerManager::GetLayerFromID(Room(), kPeopleLayer);
  ASSERT_EQ(people->m_elements.m_Count, 2);
  EXPECT_EQ(static_cast<CLayerInstanceElement*>(people->m_elements.m_pLast)->m_pInstance, first);
  first->i_flags &= ~INSTANCE_DEACTIVATED;

  // Room end undoes the binding.
  CLayerManager::CleanRoomLayerRuntimeData(Room());
  EXPECT_EQ(first->i_layer, -1);
  EXPECT_FALSE(first->Is(INSTANCE_ON_LAYER));
  EXPECT_FALSE(people->m_elements.m_pFirst->m_bRuntimeDataInitialised);
}

TEST_F(RoomAssignTest, RebindingAnInstanceForgetsItsOldElement) {
  CInstance* wanderer = Instance(0, 100050);
  wanderer->SetID(100050, true);
  CLayer* from = CLayerManager::AddLayer(Room(), 10, "from");
  CLayerManager::AddInstanceToLayer(Room(), from, wanderer, 0);
  const int oldElement = ElementOf(wanderer);
  CLayer* to = CLayerManager::AddLayer(Room(), 20, "to");
  CLayerInstanceElement* element = CLayerManager::GetNewInstanceElement();
  // The element names its instance by id alone, so the manager has to look 100050 up before it can
  // bind it.
  element->m_instanceID = 100050;
  // With the last argument true the element is bound at once, without a build of the whole room.
  // An instance has one element at a time, so the one on the first layer is removed from the layer
  // and from the id lookup.
  CLayerManager::AddNewElement(Room(), to, element, true);
  EXPECT_EQ(wanderer->i_layer, to->m_id);
  EXPECT_EQ(from->m_elements.m_Count, 0);
  EXPECT_EQ(CLayerManager::GetElementFromID(Room(), oldElement), nullptr);
  EXPECT_EQ(ElementOf(wanderer), element->m_id);
  EXPECT_TRUE(element->m_bRuntimeDataInitialised);
}

TEST_F(RoomAssignTest, DuplicatedLayersKeepIdsAndOrderAndOwnTheirData) {
  CRoom* source = Room();
  // No build follows, so the element for 100009 stays and the people layer holds three instance
  // elements before the sprite is added.
  source->Assign(Room_Data(0), false, false);
  // A dynamic layer, an owned name, a changed mask, a UI layer in front.
  CLayer* dynamic = CLayerManager::AddDynamicLayer(source, 10);
  CLayer* ui = CLayerManager::AddLayer(source, 0, "hud", kLayerTypeUIView);
  CLayer* people = CLayerManager::GetLayerFromID(source, kPeopleLayer);
  // Renaming gives the layer a name of its own, while the ground layer keeps the name it was
  // loaded with. The copy has to treat the two differently.
  CLayerManager::RenameLayer(people, "Crowd");
  Tilemap(source)->m_tiledataMask = 0x0FFFFFFF;
  people->m_pInitialEffectInfo = new CLayerEffectInfo();
  people->m_pInitialEffectInfo->effectType = "_filter_blur";
  CLayerSpriteElement* sprite = CLayerManager::GetNewSpriteElement();
  CLayerManager::AddNewElement(source, people, sprite, false);
  // Both orders are noted after the last change to the source, so they include the UI layer and
  // the sprite.
  const std::vector<int> sourceLayers = LayerIdsOf(source);
  const std::vector<int> sourcePeople = ElementIds(people);

  CRoom copy;
  CLayerManager::DuplicateRoomLayers(&copy, source);
  EXPECT_EQ(LayerIdsOf(&copy), sourceLayers);
  EXPECT_EQ(copy.m_pLayersFirst->m_id, ui->m_id);
  EXPECT_EQ(copy.m_pLayersFirst->m_layerType, kLayerTypeUIView);
  CLayer* copiedDynamic = CLayerManager::GetLayerFromID(&copy, dynamic->m_id);
  ASSERT_NE(copiedDynamic, nullptr);
  // The copy keeps the id and the depth but not the dynamic mark, so it is an ordinary layer from
  // here on.
  EXPECT_FALSE(copiedDynamic->m_dynamic);
  EXPECT_EQ(copiedDynamic->m_depth, 10);
  CLayer* crowd = CLayerManager::GetLayerFromID(&copy, kPeopleLayer);
  EXPECT_STREQ(crowd->m_pName, "Crowd");
  // An owned name is copied to new memory, because sharing it would leave two layers holding one
  // allocation. The name from the file can be shared, as the ground layer shows.
  EXPECT_NE(crowd->m_pName, people->m_pName);
  EXPECT_EQ(CLayerManager::GetLayerFromID(&copy, kGroundLayer)->m_pName,
            CLayerManager::GetLayerFromID(source, kGroundLayer)->m_pName);
  ASSERT_NE(crowd->m_pInitialEffectInfo, nullptr);
  EXPECT_NE(crowd->m_pInitialEffectInfo, people->m_pInitialEffectInfo);
  EXPECT_EQ(crowd->m_pInitialEffectInfo->effectType, "_filter_blur");
  // Instance elements at the head in the reverse of the source order, then
  // the others; element ids kept, no instances bound.
  std::vector<int> wanted = {sourcePeople[2], sourcePeople[1], sourcePeople[0], sourcePeople[3]};
  EXPECT_EQ(ElementIds(crowd), wanted);
  for (CLayerElementBase* e = crowd->m_elements.m_pFirst; e != nullptr; e = e->m_pNext)
    EXPECT_FALSE(e->m_bRuntimeDataInitialised);
  CLayerTilemapElement* tiles = Tilemap(&copy);
  // The source's mask of 0x0FFFFFFF is not carried over: the copy starts with 0x7FFFFFFF. The
  // cells are unmasked as well, since 0x40000002 comes through whole.
  EXPECT_EQ(tiles->m_tiledataMask, 0x7FFFFFFFu);
  EXPECT_EQ(Cells(tiles), m_cells);
  EXPECT_NE(tiles->m_pTiles, Tilemap(source)->m_pTiles);

  // A copy of the copy copies the words.
  tiles->m_pTiles[0] = 99;
  CRoom again;
  CLayerManager::DuplicateRoomLayers(&again, &copy);
  EXPECT_EQ(Tilemap(&again)->m_pTiles[0], 99u);
  EXPECT_EQ(Cells(Tilemap(&again)), Cells(tiles));
  // The fixture cleans only its own room, so the layers of these two local rooms are given back by
  // hand before the rooms go out of scope.
  CLayerManager::CleanRoomLayers(&again);
  CLayerManager::CleanRoomLayers(&copy);
}

}  // namespace
