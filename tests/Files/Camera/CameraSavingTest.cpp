// The cameras' block of a saved game: its size and layout, what a method
// script becomes, rebuilding at the saved ids, and damaged blocks that must
// leave the manager alone.
#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "tests/Files/Camera/CameraTestSupport.h"

namespace camera_test {
namespace {

using CameraSaving = CameraWorld;

// A growing buffer with one-byte alignment, read from its start.
std::unique_ptr<IBuffer> NewSave() { return std::make_unique<IBuffer>(16, eBuffer_Format_Grow, 1); }

// Copies the bytes out, so the offset need not be aligned and the buffer's position does not move.
// The caller must leave four bytes after the offset.
int32_t WordAt(IBuffer* buffer, int offset) {
  int32_t word = 0;
  std::memcpy(&word, buffer->Data() + offset, 4);
  return word;
}

// The block is a count word, then for each slot a presence word, followed by a 448-byte record if
// the slot is filled. Four slots with two cameras give 4 + 4 * 4 + 2 * 448 = 916 bytes.
TEST_F(CameraSaving, ATableOfFourWithTwoCamerasWritesPresenceWordsAndRecords) {
  g_CM.CreateCamera();
  g_CM.CreateCamera();
  g_CM.CreateCamera();
  g_CM.DestroyCamera(1);
  ASSERT_EQ(g_CM.Capacity(), 4);
  auto save = NewSave();
  g_CM.Serialize(save.get());
  ASSERT_EQ(save->Position(), 916);
  EXPECT_EQ(WordAt(save.get(), 0), 4);
  EXPECT_EQ(WordAt(save.get(), 4), 1);
  EXPECT_EQ(WordAt(save.get(), 8), 0);  // the record starts with the id
  EXPECT_EQ(WordAt(save.get(), 8 + 448), 0);
  // Slot 1 is empty and takes just its word at 456, so slot 2 has its presence word at 460 and its
  // record from 464. Slot 3's word at 912 ends the block.
  EXPECT_EQ(WordAt(save.get(), 12 + 448), 1);
  EXPECT_EQ(WordAt(save.get(), 16 + 448), 2);
  EXPECT_EQ(WordAt(save.get(), 16 + 2 * 448), 0);
}

TEST_F(CameraSaving, ValuesComeBackAtTheirIdsPastASmallerTableAndEarlierCamerasGo) {
  for (int i = 0; i < 6; ++i) g_CM.CreateCamera();
  CCamera* saved = g_CM.GetCamera(5);
  saved->SetViewX(12.5f);
  saved->SetViewY(-3.0f);
  saved->SetViewWidth(320);
  saved->SetViewHeight(200);
  saved->SetViewSpeedX(4);
  saved->SetViewBorderY(7);
  saved->SetViewAngle(30);
  saved->SetTargetInstance(100123);
  RValue script;
  RValue_SetReal(&script, 3.0);
  saved->SetBeginScript(&script);
  // Builds the matrices from the values set above, so that the view compared at the end already
  // contains the position and the angle of 30.
  saved->BuildView();
  // A copy, because the reset below destroys the camera it comes from.
  const qjMatrix view = saved->GetViewMat();
  for (int id : {0, 1, 2, 3, 4}) g_CM.DestroyCamera(id);
  auto save = NewSave();
  g_CM.Serialize(save.get());

  CameraManager_Reset();
  // This camera sits in slot 0, which is empty in the save. Loading replaces the whole table, so
  // it must be gone afterwards, and a table of one slot must grow to reach id 5.
  g_CM.CreateCamera();
  ASSERT_LT(g_CM.Capacity(), 6);
  // Serialize leaves the position at the end of what it wrote; loading reads from the current
  // position.
  save->Seek(eBuffer_Start, 0);
  ASSERT_TRUE(g_CM.DeSerialize(save.get()));
  EXPECT_EQ(g_CM.GetCamera(0), nullptr);
  CCamera* loaded = g_CM.GetCamera(5);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetID(), 5);
  EXPECT_FLOAT_EQ(loaded->GetViewX(), 12.5f);
  EXPECT_FLOAT_EQ(loaded->GetViewY(), -3.0f);
  EXPECT_FLOAT_EQ(loaded->GetViewWidth(), 320);
  EXPECT_FLOAT_EQ(loaded->GetViewHeight(), 200);
  EXPECT_FLOAT_EQ(loaded->GetViewSpeedX(), 4);
  EXPECT_FLOAT_EQ(loaded->GetViewBorderY(), 7);
  EXPECT_FLOAT_EQ(loaded->GetViewAngle(), 30);
  EXPECT_EQ(loaded->GetTargetInstance(), 100123);
  EXPECT_EQ(loaded->GetBeginScript()->val, 3.0);
  EXPECT_EQ(loaded->GetEndScript()->val, -1.0);
  EXPECT_EQ(0, std::memcmp(loaded->GetViewMat().m, view.m, sizeof view.m));
}

TEST_F(CameraSaving, AMethodScriptIsSavedAsNoScript) {
  CCamera* camera = g_CM.CreateCamera();
  RValue method;
  QJSetScriptRef(&method, RecordingScript, nullptr);
  camera->SetUpdateScript(&method);
  auto save = NewSave();
  g_CM.Serialize(save.get());
  // The sum is 444: the record starts at 8, after the count and the presence word, and the update
  // script's word lies 436 bytes into its 448.
  EXPECT_EQ(WordAt(save.get(), 8 + 4 + 6 * 64 + 9 * 4 + 4 + 8), -1);
  save->Seek(eBuffer_Start, 0);
  ASSERT_TRUE(g_CM.DeSerialize(save.get()));
  const RValue* update = g_CM.GetCamera(0)->GetUpdateScript();
  EXPECT_EQ(update->Kind(), VALUE_REAL);
  EXPECT_EQ(update->val, -1.0);
  g_CM.GetCamera(0)->CameraUpdate();
  EXPECT_TRUE(ScriptCalls().empty());
}

TEST_F(CameraSaving, ACameraSavedDirtyLoadsDirtyAndRebuildsFromItsViewOnFirstUse) {
  CCamera* camera = g_CM.CreateCamera();
  camera->SetViewWidth(640);
  camera->SetViewHeight(480);
  camera->SetViewDirty();
  auto save = NewSave();
  g_CM.Serialize(save.get());
  save->Seek(eBuffer_Start, 0);
  ASSERT_TRUE(g_CM.DeSerialize(save.get()));
  CCamera* loaded = g_CM.GetCamera(0);
  ASSERT_TRUE(loaded->IsViewDirty());
  qjMatrix identity;
  qjMatrix::SetIdentity(&identity);
  // No view was built before the save, so the projection is still the identity. Loading must not
  // build it either; that waits for the first ApplyMatrices.
  EXPECT_EQ(0, std::memcmp(loaded->GetProjMat().m, identity.m, sizeof identity.m));
  loaded->ApplyMatrices();
  EXPECT_FALSE(loaded->IsViewDirty());
  EXPECT_NE(0, std::memcmp(loaded->GetProjMat().m, identity.m, sizeof identity.m));
}

// Loading has to check the whole block before it touches the table. Each case therefore compares
// the camera's pointer as well as a value: a camera destroyed and made again would not pass for
// the old one.
TEST_F(CameraSaving, ADamagedBlockAnswersFalseAndLeavesEveryCameraAsItWas) {
  g_CM.CreateCamera()->SetViewX(99);
  auto good = NewSave();
  g_CM.Serialize(good.get());
  const int length = good->Position();
  struct Case {
    const char* name;
    int keep;         // bytes of the good save kept
    int patchOffset;  // -1: none
    int32_t patchWord;
  };
  // One camera in a table of one slot makes 4 + 4 + 448 = 456 bytes, so the cuts leave 446 and
  // 452. Offset 0 is the count and offset 8 the id that starts the record.
  const Case cases[] = {
      {"empty", 0, -1, 0},
      {"cut inside a record", length - 10, -1, 0},
      {"cut before the last flag", length - 4, -1, 0},
      {"count beyond the data", length, 0, 0x7fffffff},
      {"negative count", length, 0, -5},
      {"id past the table", length, 8, 1 << 30},
      {"negative id", length, 8, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fixed buffer of exactly the kept bytes: nothing follows them.
    auto damaged = std::make_unique<IBuffer>(c.keep, eBuffer_Format_Fixed, 1);
    // The empty case has no bytes to copy. The patch comes after the copy, which would otherwise
    // overwrite it.
    if (c.keep > 0) std::memcpy(damaged->Data(), good->Data(), static_cast<size_t>(c.keep));
    if (c.patchOffset >= 0) std::memcpy(damaged->Data() + c.patchOffset, &c.patchWord, 4);
    damaged->Seek(eBuffer_Start, 0);
    CCamera* before = g_CM.GetCamera(0);
    EXPECT_FALSE(g_CM.DeSerialize(damaged.get()));
    EXPECT_EQ(g_CM.GetCamera(0), before);
    EXPECT_FLOAT_EQ(before->GetViewX(), 99);
  }
}

}  // namespace
}  // namespace camera_test
