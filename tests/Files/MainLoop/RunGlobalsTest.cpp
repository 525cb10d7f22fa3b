// The run globals at start and at exit.
#include <gtest/gtest.h>

#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/MainLoop/RunGlobals.h"

namespace {

TEST(RunGlobals, StartValuesAndTheirRelease) {
  INITIALIZE_Run_Global();
  EXPECT_EQ(Lives, -1);
  EXPECT_EQ(Health, 100.0);
  ASSERT_NE(Health_Caption, nullptr);
  EXPECT_STREQ(Health_Caption->get(), "Health: ");
  // One reference: the global is the caption's only owner, so releasing it at exit frees the
  // string.
  EXPECT_EQ(Health_Caption->m_refCount, 1);
  EXPECT_EQ(Score_Caption, nullptr);
  EXPECT_EQ(g_ApplicationSurface, kNoApplicationSurface);
  // Starting again drops the captions a game set instead of leaking them.
  Score_Caption = RefString::CreateCopy("Score: ");
  INITIALIZE_Run_Global();
  EXPECT_EQ(Score_Caption, nullptr);

  // Values unlike the start values, so the checks after FINALIZE_Run_Global show a real change.
  Game_Id = 12;
  g_ApplicationSurface = 3;
  g_MouseTimer = 40;
  QJObjectBase* pooled = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  // Freeing puts the object on the free list of its kind, which gives the exit something to empty.
  QJObjectBase::Free(pooled, false);
  FINALIZE_Run_Global();
  EXPECT_EQ(Health_Caption, nullptr);
  EXPECT_EQ(Game_Id, 0);
  EXPECT_EQ(g_ApplicationSurface, kNoApplicationSurface);
  EXPECT_EQ(g_MouseTimer, -1);
  EXPECT_EQ(QJObjectBase::ms_pFreeList[OBJECT_KIND_STRUCT], nullptr);
  // Leaves the globals at their start values for whatever test runs next in this process.
  INITIALIZE_Run_Global();
}

}  // namespace
