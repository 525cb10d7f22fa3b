// A room whose managed instances live by their own Step code for 40 frames:
// saved at frame 10, changed by creations, moves and deaths, loaded at frame
// 40, it is the frame-10 world again and saves to the frame-10 bytes.
#include <gtest/gtest.h>

#include "Files/Code/MethodValues.h"
#include "Files/Function/Game/CollisionTargets.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "tests/Files/Multiplayer/RollbackWorld.h"
#include "tests/Files/Multiplayer/TestValues.h"

namespace rollback_test {
namespace {

// The step action is a plain function pointer and can capture nothing, so the test's loop hands it
// the frame number through here.
int g_frame = 0;
// Id of the first unit. LiveOneFrame picks the second and third as this plus 1 and plus 2, so the
// three must be made one right after another.
int g_firstId = 0;

// What every unit does each frame: moves, counts, adds to the shared total
// and records the frame; the first unit makes a new unit every 5 frames
// after 12; the second dies provisionally at 20, the third for good at 25.
void LiveOneFrame(CInstance* self) {
  self->i_x += 1;
  Set(self, "passos", Number(Get(self, "passos")->val + 1));
  // "grupo" is one struct held by the three units, so its total grows by three a frame while they
  // live: 30 after frame 10.
  QJObjectBase* group = Get(self, "grupo")->pObj;
  Set(group, "total", Number(Get(group, "total")->val + 1));
  RValue* history = Get(self, "historico");
  // The last three frames, kept as a ring: after frame 10 slot 0 holds 9, slot 1 holds 10 and slot
  // 2 holds 8.
  RValue_SetReal(&history->pRefArray->m_Array[g_frame % 3], g_frame);
  if (self->i_id == g_firstId && g_frame > 12 && g_frame % 5 == 0) {
    CInstance* made = Run_Room->AddInstance(float(g_frame), 0.0f,
                                            CLayerManager::GetLayerFromID(Run_Room, kInstancesLayer), kUnit);
    made->i_flags |= INSTANCE_CREATED;
    // Both this function and Take() read these variables without a null check, so a new unit needs
    // them at once.
    Set(made, "passos", Number(0));
    Set(made, "grupo", *Get(self, "grupo"));
    Set(made, "historico", Array(3));
  }
  if (self->i_id == g_firstId + 1 && g_frame == 20) DoDestroy(self, true, false);
  if (self->i_id == g_firstId + 2 && g_frame == 25) DoDestroy(self, false, true);
}

struct Snapshot {
  int id, object;
  float x, y;
  double steps, total, history[3];
  bool operator==(const Snapshot&) const = default;
};

std::vector<Snapshot> Take() {
  std::vector<Snapshot> all;
  for (CInstance* i = Run_Room->m_Active.first(); i != nullptr; i = i->m_pRoomNext) {
    if (!i->Is(INSTANCE_MANAGED) || i->Is(INSTANCE_DESTROYED | INSTANCE_MARKED)) continue;
    RValue* history = Get(i, "historico");
    all.push_back({i->i_id,
                   i->i_objindex,
                   i->i_x,
                   i->i_y,
                   Get(i, "passos")->val,
                   Get(Get(i, "grupo")->pObj, "total")->val,
                   {history->pRefArray->m_Array[0].val, history->pRefArray->m_Array[1].val,
                    history->pRefArray->m_Array[2].val}});
  }
  // The order in the room's list may differ after a load; sorting by id makes two snapshots
  // comparable with ==.
  std::sort(all.begin(), all.end(), [](const Snapshot& a, const Snapshot& b) { return a.id < b.id; });
  return all;
}

class RoundTripTest : public RollbackWorld {};

TEST_F(RoundTripTest, FortyFramesLaterTheFrameTenSectionGivesTheFrameTenWorldBack) {
  RValue group = Struct();
  Set(group.pObj, "total", Number(0));
  const int function = TestFunction();
  CAnimCurve* curve = g_AnimCurveManager.GetCurveFromName("curva");
  ASSERT_NE(curve, nullptr);
  for (int i = 0; i < 3; ++i) {
    CInstance* unit = Make(kUnit, float(10 * i), float(5 * i));
    if (i == 0) g_firstId = unit->i_id;
    Set(unit, "passos", Number(0));
    Set(unit, "grupo", group);
    Set(unit, "historico", Array(3));
    RValue arguments[2];
    // The method is bound to the unit that holds it, so the saved data contains a cycle through
    // the instance.
    RValue_SetObject(&arguments[0], unit);
    RValue_SetReal(&arguments[1], function);
    RValue method;
    RValue_SetUndefined(&method);
    F_Method(method, unit, unit, 2, arguments);
    Set(unit, "acao", method);
    RValue curveValue;
    RValue_SetObject(&curveValue, curve);
    Set(unit, "curva", curveValue);
  }
  FREE_RValue(&group);
  Make(kPlain, 1, 1);
  OnStep() = LiveOneFrame;
  SetConfirmedRollbackFrame(9);

  std::vector<uint8_t> saved;
  std::vector<int32_t> ids;
  std::vector<Snapshot> atTen;
  for (g_frame = 1; g_frame <= 40; ++g_frame) {
    SetCurrentRollbackFrame(g_frame);
    RunStep();
    if (g_frame == 10) {
      saved = Save(&ids);
      atTen = Take();
    }
  }
  ASSERT_EQ(atTen.size(), 3u);
  // Without a difference here, the comparison after the load would prove nothing.
  ASSERT_NE(Take(), atTen);
  ASSERT_EQ(CInstance::Find(g_firstId + 2), nullptr);  // gone for good

  // Load() is given no frame number, so the current frame is set back by hand before it.
  SetCurrentRollbackFrame(10);
  ASSERT_TRUE(Load(saved, &ids));
  RemoveMarked();
  EXPECT_EQ(Take(), atTen);
  // Separate copies of the struct would each show 30 and pass Take(); comparing the pointers
  // proves that the first and third unit share one again.
  EXPECT_EQ(Get(CInstance::Find(g_firstId), "grupo")->pObj,
            Get(CInstance::Find(g_firstId + 2), "grupo")->pObj);
  std::vector<int32_t> again;
  // The bytes also cover what Snapshot leaves out, such as the method, the curve and the flags.
  EXPECT_EQ(Difference(Save(&again), saved), "");
  EXPECT_EQ(again, ids);
}

}  // namespace
}  // namespace rollback_test
