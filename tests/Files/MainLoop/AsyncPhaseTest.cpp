// The asynchronous phase over a small game: which instances get each result,
// what async_load holds, what is left afterwards, and the overlay's queued
// method calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Code/ScriptRef.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Event/ObjectLists.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/AsyncPhase.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Step/StepHooks.h"
#include "Files/Video/VideoPlayer.h"
#include "tests/Files/MainLoop/FrameLoopTestSupport.h"
#include "tests/Files/Video/ScriptedVideoBackEnd.h"
#include "tests/common/GameTablesTeardown.h"
#include "tools/gamedata/ObjectWriter.h"

namespace async_phase_test {
namespace {

using frame_test::MapNumber;

// Object indices, which have to match the order of objects.objects in SetUp.
enum : int { kListener = 0, kQuiet = 1 };

// Filled by the event and the queued methods alike, so one list shows the order in which both
// kinds ran.
std::vector<std::string> s_trace;

// Drops the fraction, so the expected texts read "70" and not "70.000000".
std::string Number(double value) { return std::to_string(int(value)); }

// "70 #100001 tag 1": the subtype, the instance, async_load's tag.
void Listen(CInstance* self, CInstance*) {
  const double tag = MapNumber(g_HTTP_AsyncLoad, "tag");
  s_trace.push_back(Number(Current_Event_Number) + " #" + std::to_string(self->i_id) + " tag " + Number(tag));
  // The check on the id keeps the second listener, which also gets record 1, from posting another
  // record 99 and making another instance.
  if (tag == 1 && self->i_id == kFirstInstanceId) {
    // The first listener's event for record 1 posts another and makes a listener.
    CreateAsynEventWithDSMap(CreateDsMap(1, "tag", 99.0, nullptr), 70);
    Run_Room->AddInstance(0, 0, kListener);
  }
}

// What the debug overlay queues: records its argument and whether the
// results were still waiting.
RValue& AsyncMethod(CInstance*, CInstance*, RValue& result, int count, RValue** arguments) {
  // -1 stands for no argument or one that is not a real number, which keeps it apart from a real
  // 0.
  const double first = count > 0 && arguments[0]->Kind() == VALUE_REAL ? arguments[0]->val : -1;
  s_trace.push_back("method " + Number(first) + (g_pHttpHead != nullptr ? " before" : " after"));
  return result;
}

// A queued call whose script fails.
RValue& FailingMethod(CInstance*, CInstance*, RValue& result, int, RValue**) {
  // Traced before the error, because QJError leaves the function by an exception.
  s_trace.push_back("failing");
  QJError("queued call failed");
  return result;
}

// Goes through void* so that a function of another signature fits the table's entry type. Nothing
// checks the signature, so it has to be the one the caller of that entry uses.
template <typename F>
PFUNC_QJC AsEntry(F* function) {
  return reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(function));
}

// This single entry serves all the listener's events: SetUp gives each of them code index 0,
// whatever the subtype, although the name ends in 70.
QJCompiledFunction g_functions[] = {{"kzl_Object_obj_listener_Other_70", AsEntry(Listen), nullptr}};

class AsyncPhaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_trace.clear();
    g_fGarbageCollection = false;
    g_fQJC = true;
    QJC_StubSetFunctionTable(g_functions, 1);
    gamedata::ObjectListSpec objects;
    gamedata::ObjectSpec listener;
    listener.name = "obj_listener";
    // 65 and 76 are here on purpose: the listener has events for them, so their absence from the
    // trace shows that the phase itself leaves them out.
    for (int subtype : {60, 62, 64, 65, 66, 70, 75, 76, 80}) listener.events.push_back({7, subtype, 0});
    gamedata::ObjectSpec quiet;
    quiet.name = "obj_quiet";
    objects.objects = {listener, quiet};
    gamedata::GameDataWriter writer;
    gamedata::WriteObjects(writer, objects, 15);
    m_image = writer.Finish();
    g_wadVersion = 15;
    // Only a pointer into m_image is handed over, so the vector must not be resized or replaced
    // while the test runs.
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
    Object_Init();
    // The chunk starts at byte 8, after the file's own header; its length is at 12 and its content
    // at 16.
    uint8_t* objt = m_image.data() + 8;
    ASSERT_TRUE(Object_Load(objt + 8, ReadU32LE(objt + 4), m_image.data()));
    Create_Object_Lists();
    // Instance ids count up from here, so the first instance of each test is #100000.
    room_maxid = kFirstInstanceId - 1;
    m_room = std::make_unique<CRoom>();
    Run_Room = m_room.get();
    HttpRequests_Clear(true);
  }
  void TearDown() override {
    // Records left by a test go first, while the maps and buffers they refer to still exist; the
    // room follows before the object tables are freed.
    HttpRequests_Clear(true);
    AsyncMethods_Clear();
    m_room.reset();
    Run_Room = nullptr;
    New_Room = ROOM_CHANGE_NONE;
    Step_ResetHooks();
    runner_test::FreeGameTables();
    DataStructures_Reset();
    BufferTable_Reset();
    g_fGarbageCollection = true;
    room_maxid = kFirstInstanceId - 1;
  }
  CInstance* Add(int object) { return m_room->AddInstance(0, 0, object); }
  // Returns the map's index so that a test can check it is gone afterwards. The caller does not
  // free the map, as the phase does that with the record.
  static int Post(double tag, int subtype) {
    const int map = CreateDsMap(1, "tag", tag, nullptr);
    CreateAsynEventWithDSMap(map, subtype);
    return map;
  }

  std::unique_ptr<CRoom> m_room;
  std::vector<uint8_t> m_image;
};

TEST_F(AsyncPhaseTest, ResultsReachEveryListenerInOrderAndOnlyThoseAlreadyThere) {
  // These become #100000, #100001 and #100002. The quiet one in the middle has no event and must
  // not show in the trace; the listener made during the first event is #100003.
  Add(kListener);
  Add(kQuiet);
  Add(kListener);
  Post(1, 70);
  Post(2, 70);
  HandleAsyncEvents();
  // Record 99, posted by the first event, comes after record 2; the listener
  // made in the first event misses record 1 but gets the later ones.
  EXPECT_EQ(s_trace, (std::vector<std::string>{"70 #100000 tag 1", "70 #100002 tag 1", "70 #100000 tag 2",
                                               "70 #100002 tag 2", "70 #100003 tag 2", "70 #100000 tag 99",
                                               "70 #100002 tag 99", "70 #100003 tag 99"}));
  EXPECT_EQ(g_HTTP_AsyncLoad, -1);
  EXPECT_EQ(g_pHttpHead, nullptr);
}

TEST_F(AsyncPhaseTest, OnlyTheKnownSubtypesAreDeliveredButEveryRecordIsCleaned) {
  Add(kListener);
  const int buffer = CreateBuffer(4, eBuffer_Format_Fixed, 1);
  std::vector<int> maps;
  for (int subtype : {60, 62, 64, 65, 66, 75, 76, 80}) maps.push_back(Post(subtype, subtype));
  // The listener has no event for 73, yet the map and the buffer attached to the record still have
  // to be freed.
  CreateAsynEventWithDSMapAndBuffer(CreateDsMap(1, "tag", 73.0, nullptr), buffer, 73);
  maps.push_back(0);
  HandleAsyncEvents();
  EXPECT_EQ(s_trace,
            (std::vector<std::string>{"60 #100000 tag 60", "62 #100000 tag 62", "64 #100000 tag 64",
                                      "66 #100000 tag 66", "75 #100000 tag 75", "80 #100000 tag 80"}));
  for (int map : maps) EXPECT_EQ(GetDsMap(map), nullptr) << map;
  EXPECT_EQ(GetIBuffer(buffer), nullptr);
}

TEST_F(AsyncPhaseTest, QueuedMethodsRunBeforeTheResultsWithTheirParsedArgument) {
  Add(kListener);
  // Posted before the methods are queued, so their coming first in the trace is the phase's order
  // and not the order of the calls.
  Post(5, 62);
  RValue method{};
  QJSetScriptRef(&method, AsyncMethod, nullptr);
  AddAsyncMethod(&method, strdup("42"));
  // A null text reaches the method as a real 0; a missing argument would be traced as -1.
  AddAsyncMethod(&method, nullptr);
  // The test lets go of its value before the phase runs, so the queued calls must keep the method
  // alive themselves.
  FREE_RValue(&method);
  HandleAsyncEvents();
  EXPECT_EQ(s_trace, (std::vector<std::string>{"method 42 before", "method 0 before", "62 #100000 tag 5"}));
  s_trace.clear();
  HandleAsyncEvents();
  EXPECT_TRUE(s_trace.empty());
}

// A script error leaves the phase through the failing call: that call's
// record and its argument are freed on the way out (the leak checker sees
// the record otherwise), and the calls queued behind it wait for the
// next phase rather than being lost or run twice.
TEST_F(AsyncPhaseTest, AScriptErrorFreesTheFailedCallAndKeepsTheRestQueued) {
  RValue failing{};
  QJSetScriptRef(&failing, FailingMethod, nullptr);
  RValue method{};
  QJSetScriptRef(&method, AsyncMethod, nullptr);
  AddAsyncMethod(&failing, strdup("{\"text\": \"a parsed string that must be freed\"}"));
  AddAsyncMethod(&method, strdup("7"));
  FREE_RValue(&failing);
  FREE_RValue(&method);
  bool thrown = false;
  try {
    HandleAsyncEvents();
  } catch (const QJKZLException& exception) {
    thrown = true;
    EXPECT_NE(std::string(exception.message()).find("queued call failed"), std::string::npos);
  }
  EXPECT_TRUE(thrown);
  EXPECT_EQ(s_trace, std::vector<std::string>{"failing"});
  s_trace.clear();
  HandleAsyncEvents();
  // Nothing was posted in this test, so the result list is empty and the method writes "after"
  // although it runs at its usual place.
  EXPECT_EQ(s_trace, std::vector<std::string>{"method 7 after"});
  s_trace.clear();
  HandleAsyncEvents();
  EXPECT_TRUE(s_trace.empty());
}

TEST_F(AsyncPhaseTest, TheVideoPlayersReportsBecomeEventsInTheSameStep) {
  ScriptedVideoBackEnd backEnd;
  Video_SetBackEnd(&backEnd);
  Add(kListener);
  QJVideoOpen("clip.mp4");
  backEnd.clip->width = backEnd.clip->height = 2;
  backEnd.clip->notices.push_back(VideoNotice::kReady);
  HandleAsyncEvents();  // no video query in between
  // The video event's map has no "tag" entry, which MapNumber answers with -1.
  EXPECT_EQ(s_trace, std::vector<std::string>{"70 #100000 tag -1"});
  // The back end is a local of this test, so the player has to let go of it before it goes out of
  // scope.
  VideoPlayer_Reset();
  Video_SetBackEnd(nullptr);
}

TEST_F(AsyncPhaseTest, InstallingThePhaseFillsTheStepsEntry) {
  AsyncPhase_Install();
  EXPECT_EQ(Step_Hooks().asyncEvents, &HandleAsyncEvents);
}

}  // namespace
}  // namespace async_phase_test
