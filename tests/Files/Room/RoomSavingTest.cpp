// A room's record in a saved game: its size, the view area in whole
// numbers, the refusal of physics rooms, layers and both instance lists,
// and damaged records that add no instance.
#include <gtest/gtest.h>

#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "LayerTestSupport.h"

namespace layer_test {
namespace {

using Ops = CLayerManager;

// The buffer grows from 16 bytes and puts no padding between values, which the byte positions
// worked out below depend on.
std::unique_ptr<IBuffer> NewSave() { return std::make_unique<IBuffer>(16, eBuffer_Format_Grow, 1); }

class RoomSaving : public LayerTest {
 protected:
  // Loaded instances are made by DeSerialise and not by Instance(), so they are deleted here. This
  // has to come before the base TearDown, which closes the layer manager that the layers go back
  // to.
  void TearDown() override {
    if (m_loaded != nullptr) {
      Ops::CleanRoomLayers(m_loaded.get());
      for (CInstanceRoomList* list : {&m_loaded->m_Active, &m_loaded->m_Deactive}) {
        while (CInstance* instance = list->first()) m_loaded->DeleteInstance(instance, true, true, false);
      }
    }
    m_loaded.reset();
    LayerTest::TearDown();
  }
  std::unique_ptr<CRoom> m_loaded = std::make_unique<CRoom>();
};

TEST_F(RoomSaving, AnEmptyRoomWrites146ValuesWithTheViewAreaInWholeNumbers) {
  CRoom* room = Room();
  room->m_width = 800;
  room->m_speed = 60;
  room->m_persistent = true;
  room->m_enableViews = true;
  // The fractions show that the view area is cut towards zero, 10.75 to 10 and -3.5 to -3, while
  // the angle keeps its fraction.
  room->m_Views[0].xview = 10.75f;
  room->m_Views[0].wview = -3.5f;
  room->m_Views[0].angle = 12.5f;
  room->m_Views[7].cameraID = 4;
  room->m_Views[1].xview = 1e20f;  // beyond the integer range: its end
  room->m_Views[1].yview = -1e20f;
  auto save = NewSave();
  ASSERT_TRUE(room->Serialise(save.get()));
  // 146 values: the empty caption (a NUL), the missing creation-code text
  // (mark and NUL), and 144 four-byte values.
  EXPECT_EQ(save->Position(), 1 + 2 + 144 * 4);
  int32_t word = 0;
  // Byte 27 is the first view's x: one byte of caption, four words, two bytes for the missing text
  // and two more words come before it. The width lies two words further on, at byte 35.
  std::memcpy(&word, save->Data() + 1 + 4 * 4 + 2 + 4 + 4, 4);
  EXPECT_EQ(word, 10);
  std::memcpy(&word, save->Data() + 1 + 4 * 4 + 2 + 4 + 12, 4);
  EXPECT_EQ(word, -3);

  // Writing leaves the position at the end, so reading has to start from the beginning again.
  save->Seek(eBuffer_Start, 0);
  ASSERT_TRUE(m_loaded->DeSerialise(save.get(), false));
  ASSERT_NE(m_loaded->m_pCaption, nullptr);
  EXPECT_STREQ(m_loaded->m_pCaption, "");
  EXPECT_EQ(m_loaded->m_pCreationCodeText, nullptr);
  EXPECT_EQ(m_loaded->m_width, 800);
  EXPECT_EQ(m_loaded->m_speed, 60);
  EXPECT_TRUE(m_loaded->m_persistent);
  EXPECT_TRUE(m_loaded->m_enableViews);
  EXPECT_EQ(m_loaded->m_Views[0].xview, 10.0f);
  EXPECT_EQ(m_loaded->m_Views[0].wview, -3.0f);
  EXPECT_EQ(m_loaded->m_Views[0].angle, 12.5f);
  EXPECT_EQ(m_loaded->m_Views[7].cameraID, 4);
  // A float cannot hold 2147483647, so both sides of this comparison are really 2147483648.
  EXPECT_EQ(m_loaded->m_Views[1].xview, 2147483647.0f);
  EXPECT_EQ(m_loaded->m_Views[1].yview, -2147483648.0f);
}

TEST_F(RoomSaving, ARoomWithAPhysicsWorldRaisesAndWritesNothing) {
  // Setting the flag is enough to be refused; no physics world is made.
  Room()->m_physicsWorld = true;
  auto save = NewSave();
  std::string message;
  try {
    Room()->Serialise(save.get());
  } catch (const QJKZLException& exception) {
    message = exception.message();
  }
  EXPECT_NE(message.find("ERROR: game_save unavailable for rooms using physics"), std::string::npos)
      << message;
  // The refusal comes before the first value is written, so the buffer does not hold half a
  // record.
  EXPECT_EQ(save->Position(), 0);
}

TEST_F(RoomSaving, LayersAndBothInstanceListsComeBackAndRegisterWhenAsked) {
  // Six letters and the NUL fit into the eight bytes.
  Room()->m_pCaption = static_cast<char*>(QJ_MEM_ALLOC_ZERO(8));
  std::strcpy(Room()->m_pCaption, "Cellar");
  CLayer* layer = Ops::AddLayer(Room(), 5, "things");
  CInstance* first = Instance(5, 200001);
  CInstance* second = Instance(5, 200002);
  CInstance* asleep = Instance(5, 200003);
  first->i_x = 12;
  // Only the first instance goes on the layer, so its layer id can be checked after loading.
  Ops::AddInstanceToLayer(Room(), layer, first, 0);
  Room()->m_Active.Append(first);
  Room()->m_Active.Append(second);
  asleep->i_flags |= INSTANCE_DEACTIVATED;
  Room()->m_Deactive.Append(asleep);
  auto save = NewSave();
  ASSERT_TRUE(Room()->Serialise(save.get()));
  // The originals leave the lists and the id map but are still freed by the fixture. Without this,
  // the search for 200001 at the end could find the original instead of the loaded instance.
  for (CInstance* instance : {first, second}) Room()->m_Active.Remove(instance);
  Room()->m_Deactive.Remove(asleep);
  for (CInstance* instance : {first, second, asleep}) instance->LeaveIdMap();

  save->Seek(eBuffer_Start, 0);
  // The second argument asks for the loaded instances to be registered by id, which lets
  // CInstance::Find reach them.
  ASSERT_TRUE(m_loaded->DeSerialise(save.get(), true));
  EXPECT_STREQ(m_loaded->m_pCaption, "Cellar");
  ASSERT_NE(Ops::GetLayerFromName(m_loaded.get(), "things"), nullptr);
  EXPECT_EQ(Ops::GetLayerFromName(m_loaded.get(), "things")->m_id, layer->m_id);
  ASSERT_EQ(m_loaded->m_Active.count(), 2);
  EXPECT_EQ(m_loaded->m_Active.first()->i_id, 200001);
  EXPECT_FLOAT_EQ(m_loaded->m_Active.first()->i_x, 12);
  EXPECT_EQ(m_loaded->m_Active.last()->i_id, 200002);
  ASSERT_EQ(m_loaded->m_Deactive.count(), 1);
  EXPECT_TRUE(m_loaded->m_Deactive.first()->Is(INSTANCE_IN_DEACTIVE_LIST));
  EXPECT_EQ(CInstance::Find(200001), m_loaded->m_Active.first());
  // The saved layer id still fits, because the layer came back with the id it had.
  EXPECT_EQ(m_loaded->m_Active.first()->i_layer, layer->m_id);
}

TEST_F(RoomSaving, ADamagedRecordAnswersFalseAndNoInstanceJoinsTheRoom) {
  Ops::AddLayer(Room(), 5, "things");
  CInstance* one = Instance(5, 300001);
  Room()->m_Active.Append(one);
  auto good = NewSave();
  ASSERT_TRUE(Room()->Serialise(good.get()));
  Room()->m_Active.Remove(one);
  // The original must be out of the id map, or the search for 300001 in the loop would find it and
  // not a leftover of the load.
  one->LeaveIdMap();
  const int length = good->Position();
  // Tries the record cut to 0, 7, 14 and so on bytes, always shorter than the whole, so the cuts
  // fall in the header, the views, the layers or the instance data.
  for (int keep = 0; keep < length; keep += 7) {
    SCOPED_TRACE(keep);
    // A fixed buffer of exactly this size cannot grow, so reading runs out where the record was
    // cut.
    auto damaged = std::make_unique<IBuffer>(keep, eBuffer_Format_Fixed, 1);
    if (keep > 0) std::memcpy(damaged->Data(), good->Data(), static_cast<size_t>(keep));
    CRoom target;
    EXPECT_FALSE(target.DeSerialise(damaged.get(), true));
    EXPECT_EQ(target.m_Active.count(), 0);
    EXPECT_EQ(CInstance::Find(300001), nullptr);
    // A load that fails late may already have made layers, and the fixture does not know this
    // local room.
    Ops::CleanRoomLayers(&target);
  }
}

}  // namespace
}  // namespace layer_test
