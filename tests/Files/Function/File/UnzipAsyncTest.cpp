// Asynchronous zip extraction through the real asynchronous pass and job
// manager: one event per request, entries outside the destination refused.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/BufferAsync/AsyncSaveLoad.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Run/JobManager.h"
#include "tests/Files/Function/Common/EventMapSupport.h"
#include "tests/Files/Function/File/FileTestSupport.h"

namespace {

namespace fs = std::filesystem;

struct Event {
  int subtype;
  double id, status;
};
std::vector<Event> s_events;

void Record(int subtype) {
  s_events.push_back(
      {subtype, EventMapNumber(g_HTTP_AsyncLoad, "id"), EventMapNumber(g_HTTP_AsyncLoad, "status")});
}

class UnzipAsync : public FileBuiltins {
 protected:
  void SetUp() override {
    FileBuiltins::SetUp();
    BufferTable_Reset();
    HttpRequests_Clear(true);
    DataStructures_Reset();
    DataStructures_Init();
    BufferAsync_Reset();
    CreateJobManager();
    g_pJobMan->Init(2);
    s_events.clear();
  }
  void TearDown() override {
    DestroyJobManager();
    BufferAsync_Reset();
    HttpRequests_Clear(true);
    DataStructures_Reset();
    BufferTable_Reset();
    FileBuiltins::TearDown();
  }
  // Steps until `count` events arrived (or 10 s passed): the asynchronous
  // phase, then the frame's main-thread jobs.
  void RunUntil(size_t count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (s_events.size() < count && std::chrono::steady_clock::now() < end) {
      AsyncQueue_Deliver(Record);
      g_pJobMan->Process(100000);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A few more passes show that nothing else follows.
    for (int i = 0; i < 5; ++i) {
      AsyncQueue_Deliver(Record);
      g_pJobMan->Process(1000);
    }
  }
};

TEST_F(UnzipAsync, WritesEveryEntryInsideTheDestinationAndReportsOnce) {
  fs::create_directories(Save());
  WriteZip(Save() + "pack.zip", {{"a.txt", "A", 0},
                                 {"../x", "X", 0},
                                 {"empty.txt", "", 0},
                                 {"folder/", "", 0},
                                 {"bin/run", "R", 0x81ED0000u}});
  const double id = Call("zip_unzip_async", {V("pack.zip"), V("out")});
  ASSERT_GE(id, 0);
  RunUntil(1);
  ASSERT_EQ(s_events.size(), 1u);
  EXPECT_EQ(s_events[0].subtype, 72);
  EXPECT_EQ(s_events[0].id, id);
  EXPECT_EQ(s_events[0].status, 0);
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "out/a.txt"), "A");
  EXPECT_TRUE(fs::is_regular_file(Save() + "out/empty.txt"));
  EXPECT_TRUE(fs::is_directory(Save() + "out/folder"));
  EXPECT_FALSE(fs::exists(Save() + "x"));
  EXPECT_NE(console_.text.find("UNZIP: Suspicious zip entry file will be ignored: " + Save() + "out/../x"),
            std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat((Save() + "out/bin/run").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST_F(UnzipAsync, FailuresEndInOneEventWithStatusMinusOne) {
  const double missing = Call("zip_unzip_async", {V("missing.zip"), V("out")});
  ASSERT_GE(missing, 0);
  RunUntil(1);
  ASSERT_EQ(s_events.size(), 1u);
  EXPECT_EQ(s_events[0].id, missing);
  EXPECT_EQ(s_events[0].status, -1);

  s_events.clear();
  LoadSaveFolders::Put(Save() + "broken.zip", "PK not really");
  const double broken = Call("zip_unzip_async", {V("broken.zip"), V("out")});
  RunUntil(1);
  ASSERT_EQ(s_events.size(), 1u);
  EXPECT_EQ(s_events[0].id, broken);
  EXPECT_EQ(s_events[0].status, -1);
  EXPECT_NE(console_.text.find("Unable to open"), std::string::npos);
}

TEST_F(UnzipAsync, AnArchiveWithNothingToWriteStillReportsSuccess) {
  fs::create_directories(Save());
  WriteZip(Save() + "evil.zip", {{"../only", "X", 0}});
  const double id = Call("zip_unzip_async", {V("evil.zip"), V("out")});
  RunUntil(1);
  ASSERT_EQ(s_events.size(), 1u);
  EXPECT_EQ(s_events[0].id, id);
  EXPECT_EQ(s_events[0].status, 0);
}

TEST_F(UnzipAsync, IsRefusedInsideABufferGroup) {
  BufferAsyncGroup_Begin("g");
  EXPECT_EQ(
      ErrorOf([&] {
        CallBuiltin("zip_unzip_async", {V("a.zip"), V("out")});
      }),
      "zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
  g_fSuppressErrors = true;
  EXPECT_EQ(Call("zip_unzip_async", {V("a.zip"), V("out")}), -1);
}

}  // namespace
