// Errors in jobs reach the game's error report on the main thread.
#include <gtest/gtest.h>

#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Base/ValueThread.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptException.h"
#include "Files/Run/JobManager.h"
#include "Files/Runner/ScriptJobErrors.h"
#include "Files/Runner/Startup.h"
#include "tests/Files/Run/JobTestSupport.h"

namespace {

int g_forms = 0;
// Takes the place of the real error form during these tests. The first test depends on the 0
// returned here when it expects aborterror to stay false.
int CountForm(const char*, bool) {
  ++g_forms;
  return 0;  // the player continues
}

// The message pointer may still be null when no error has been shown; an empty string then makes
// the text checks fail instead of crashing.
std::string Shown() { return Display_Error_Message ? Display_Error_Message->get() : ""; }

// The error sink is set before the job manager is created and cleared only after it is destroyed,
// so no job can run while there is nowhere to report. The thread running the test is registered as
// the main thread, which decides whether a report is shown at once or queued.
class ScriptJobErrors_ : public ::testing::Test {
 protected:
  void SetUp() override {
    MemoryManager::Init();
    SetMainThread();
    g_pShowErrorForm = CountForm;
    g_forms = 0;
    JobErrors_Set(ScriptJobErrors());
    CreateJobManager();
  }
  void TearDown() override {
    DestroyJobManager();
    JobErrors_Set(nullptr);
    g_pShowErrorForm = ShowErrorFormOnStandardError;
    ErrorReport_Reset();
  }
};

TEST_F(ScriptJobErrors_, AScriptErrorInAWorkerJobIsShownWhenTheMainThreadRunsItsJobs) {
  Display_Error_Occurred = false;
  const int64_t id = g_pJobMan->AddNewJob(
      [](int64_t) {
        // A job's values are its own while it builds them.
        PrivateValuesScope jobValues;
        RValue text;
        QJSetString(&text, "sprite sheet is damaged");
        QJKZLException error(text);
        // The exception already carries the message by now; the check on the shown text confirms
        // that it outlives this free.
        FREE_RValue(&text);
        throw error;
      },
      nullptr, 0, -1, nullptr, 0, false);
  ASSERT_GE(id, 0);
  // The worker finishes at its own pace, so the test waits until its failure has arrived as one
  // queued task for the main thread. The error must still be unshown at that point.
  ASSERT_TRUE(WaitFor([] { return g_pJobMan->GetMainThreadWorker()->GetNumTasks() == 1; }));
  EXPECT_FALSE(Display_Error_Occurred) << "never shown from the worker";
  // Runs the queued report on this thread, and only now is the error displayed, with the job's id
  // in front of the thrown text.
  g_pJobMan->Process(1000000000);
  EXPECT_TRUE(Display_Error_Occurred);
  EXPECT_NE(Shown().find("Job " + std::to_string(id) + " failed: sprite sheet is damaged"), std::string::npos)
      << Shown();
  EXPECT_FALSE(aborterror) << "the game goes on";
}

TEST_F(ScriptJobErrors_, AReportOnTheMainThreadIsShownAtOnce) {
  Display_Error_Occurred = false;
  // Already on the main thread, so the report is displayed inside this call. The empty task count
  // below shows that nothing was queued as well, which would display it twice.
  ScriptJobErrors()->Report("JobManager::AcquireTaskToken() - token 9 doesn't exist\n");
  EXPECT_TRUE(Display_Error_Occurred);
  EXPECT_NE(Shown().find("token 9 doesn't exist"), std::string::npos);
  EXPECT_EQ(g_pJobMan->GetNumTasks(), 0);
}

}  // namespace
