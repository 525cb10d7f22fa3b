// The walk of the queue: order, restarts, progress reports, what each
// finished record leaves behind, and a script error inside an event.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/DataStructures/DsEventMaps.h"
#include "Files/DataStructures/DsPools.h"
#include "tests/Files/AsyncEvent/AsyncTestSupport.h"

namespace async_test {
namespace {

struct Delivered {
  int subtype;
  int map;
  double tag;  // the map's "tag", -1 without
  std::string status;
};
std::vector<Delivered> s_delivered;
// Posts a record tagged 99 from inside the event of the record tagged 1.
bool s_postFromEvent = false;

void Record(int subtype) {
  s_delivered.push_back({subtype, g_HTTP_AsyncLoad, MapNumber(g_HTTP_AsyncLoad, "tag"),
                         std::to_string(int(MapNumber(g_HTTP_AsyncLoad, "status")))});
  if (s_postFromEvent && MapNumber(g_HTTP_AsyncLoad, "tag") == 1)
    CreateAsynEventWithDSMap(CreateDsMap(1, "tag", 99.0, nullptr), 70);
}

// Builds a map (taking the slot the delivery just freed) before the clean-up.
int s_madeInCleanup = -1;
void ReuseSlotCleanup(HTTP_REQ_CONTEXT* context) {
  s_madeInCleanup = CreateDsMap(1, "tag", 5.0, nullptr);
  PB_DSMapCleanup(context);
}

void Throw(int) { throw std::runtime_error("script error"); }

int Post(double tag, int subtype = 70) {
  const int map = CreateDsMap(1, "tag", tag, nullptr);
  CreateAsynEventWithDSMap(map, subtype);
  return map;
}

int CountDsMaps() {
  int live = 0;
  for (int i = 0; i < 4096; ++i) live += GetDsMap(i) != nullptr ? 1 : 0;
  return live;
}

std::vector<double> Tags() {
  std::vector<double> tags;
  for (const Delivered& d : s_delivered) tags.push_back(d.tag);
  return tags;
}

class AsyncDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpRequests_Clear(true);
    s_delivered.clear();
    s_postFromEvent = false;
  }
  void TearDown() override {
    HttpRequests_Clear(true);
    DataStructures_Reset();
    BufferTable_Reset();
  }
};

TEST_F(AsyncDeliveryTest, FinishedRecordsArriveInOrderAndOnesPostedByAnEventInTheSamePhase) {
  s_postFromEvent = true;
  Post(1);
  Post(2);
  AsyncQueue_Deliver(Record);
  EXPECT_EQ(Tags(), (std::vector<double>{1, 2, 99}));
  EXPECT_EQ(g_pHttpHead, nullptr);
  EXPECT_EQ(g_HTTP_AsyncLoad, -1);
}

TEST_F(AsyncDeliveryTest, EveryMapIsDestroyedAndEveryPostedBufferFreed) {
  const int buffer = CreateBuffer(8, eBuffer_Format_Fixed, 1);
  const int withBuffer = CreateDsMap(1, "tag", 1.0, nullptr);
  CreateAsynEventWithDSMapAndBuffer(withBuffer, buffer, 73);
  const int dropped = Post(2, 59);  // below 60: no event, still cleaned
  const int plain = Post(3, 80);
  AsyncQueue_Deliver(Record);
  EXPECT_EQ(Tags(), (std::vector<double>{1, 3}));
  EXPECT_EQ(s_delivered[0].map, withBuffer);  // async_load names the map while the event runs
  for (int map : {withBuffer, dropped, plain}) EXPECT_EQ(GetDsMap(map), nullptr) << map;
  EXPECT_EQ(GetIBuffer(buffer), nullptr);
}

TEST_F(AsyncDeliveryTest, ABatchArrivesInItsOrderAfterEarlierPostsAndMakesNoOtherMaps) {
  Post(1);
  const int before = CountDsMaps();
  const int maps[3] = {CreateDsMap(1, "tag", 2.0, nullptr), CreateDsMap(1, "tag", 3.0, nullptr),
                       CreateDsMap(1, "tag", 4.0, nullptr)};
  CreateAsynEventsWithDSMaps(maps, 3, 80);
  EXPECT_EQ(CountDsMaps(), before + 3) << "a posted record makes no header map";
  CreateAsynEventsWithDSMaps(nullptr, 0, 80);
  Post(5, 74);
  AsyncQueue_Deliver(Record);
  EXPECT_EQ(Tags(), (std::vector<double>{1, 2, 3, 4, 5}));
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(s_delivered[i].subtype, 80);
  for (int map : maps) EXPECT_EQ(GetDsMap(map), nullptr) << map;
  EXPECT_EQ(CountDsMaps(), 0);
}

// Maps a shape made arrive in their order among other posts, are gone after
// their events, and go back to the shape only when the event left them as
// made; a record cleared undelivered takes its map with it.
TEST_F(AsyncDeliveryTest, ShapedMapsArriveInOrderAndGoBackToTheirShapeAfterTheirEvents) {
  DsEventMapShape shape{"tag", "status"};
  const double numbers[] = {2, 0, 3, 0, 4, 0};
  int maps[3] = {-1, -1, -1};
  Post(1);
  shape.Create(3, numbers, maps);
  CreateAsynEventsWithShapedMaps(maps, 3, 80, shape);
  Post(5, 74);
  // The event of tag 3 adds a key to async_load: that map is destroyed.
  AsyncQueue_Deliver([](int subtype) {
    Record(subtype);
    if (MapNumber(g_HTTP_AsyncLoad, "tag") == 3) AddToDsMap(g_HTTP_AsyncLoad, "added", 1.0);
  });
  EXPECT_EQ(Tags(), (std::vector<double>{1, 2, 3, 4, 5}));
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(s_delivered[i].subtype, 80);
    EXPECT_EQ(s_delivered[i].map, maps[i - 1]);
    EXPECT_EQ(s_delivered[i].status, "0");
  }
  EXPECT_EQ(CountDsMaps(), 0);
  EXPECT_EQ(shape.KeptMaps(), 2);
  EXPECT_EQ(g_HTTP_AsyncLoad, -1);

  shape.Create(2, numbers, maps);
  CreateAsynEventsWithShapedMaps(maps, 2, 80, shape);
  HttpRequests_Clear(false);
  EXPECT_EQ(CountDsMaps(), 0);
  EXPECT_EQ(shape.KeptMaps(), 2) << "maps of cleared records go back untouched";
}

TEST_F(AsyncDeliveryTest, ACleanUpNeverDestroysAMapMadeInTheSlotAfterDelivery) {
  // The event's map slot is free once the event ends; a producer may build
  // its next map there before the record's clean-up runs.
  const int map = CreateDsMap(0);
  HTTP_AutoMutex lock;
  auto* record =
      new HTTP_REQ_CONTEXT(nullptr, 0, PB_DSMap, ReuseSlotCleanup, new AsyncEventRecord{map, 70, -1}, true);
  record->m_State = HTTP_STATE_FINISHED;
  AsyncQueue_Deliver(Record);
  ASSERT_EQ(s_madeInCleanup, map);
  EXPECT_EQ(MapNumber(map, "tag"), 5.0);
}

TEST_F(AsyncDeliveryTest, ARecordNotDeliveredTakesItsMapWithIt) {
  const int map = Post(1);
  HttpRequests_Clear(false);
  EXPECT_EQ(GetDsMap(map), nullptr);
}

TEST_F(AsyncDeliveryTest, ADownloadInProgressReportsEveryPassUntilItFinishes) {
  auto* download =
      new HTTP_REQ_CONTEXT("http://example.invalid/f", 0, PB_DSMap, PB_DSMapCleanup,
                           new AsyncEventRecord{CreateDsMap(1, "tag", 7.0, nullptr), 62, -1}, true);
  download->m_State = HTTP_STATE_IN_PROGRESS;
  download->m_Received = 100;
  download->m_ContentLength = 400;
  auto* waiting = new HTTP_REQ_CONTEXT(nullptr, 0, PB_DSMap, nullptr, nullptr, true);
  int polls = 0;
  static int* s_polls;
  s_polls = &polls;
  waiting->m_pPoll = [](HTTP_REQ_CONTEXT*) { ++*s_polls; };
  for (int step = 0; step < 2; ++step) AsyncQueue_Deliver(Record);
  ASSERT_EQ(s_delivered.size(), 2u);
  for (const Delivered& d : s_delivered) {
    EXPECT_EQ(d.subtype, 62);
    EXPECT_EQ(d.status, "1");
    EXPECT_EQ(GetDsMap(d.map), nullptr);  // each report's map went after its event
  }
  EXPECT_EQ(polls, 2);
  // The last report names the download's figures; then it finishes.
  {
    HTTP_AutoMutex lock;
    download->m_State = HTTP_STATE_FINISHED;
  }
  s_delivered.clear();
  AsyncQueue_Deliver(Record);
  EXPECT_EQ(Tags(), std::vector<double>{7});
  EXPECT_EQ(g_pHttpHead, waiting);
  // An inactive record is passed over entirely.
  waiting->m_Active = false;
  AsyncQueue_Deliver(Record);
  EXPECT_EQ(polls, 3);  // the finished pass stopped before it, the restart polled it, none now
}

TEST_F(AsyncDeliveryTest, AProgressMapHoldsTheRecordsFigures) {
  HTTP_REQ_CONTEXT record("http://example.invalid/f", 0, PB_DSMap, nullptr, nullptr, true);
  HttpRequests_Unlink(&record, nullptr);
  record.m_Received = 100;
  record.m_ContentLength = 400;
  int map = -1;
  EXPECT_EQ(HttpCreateUpdateMap(&record, nullptr, &map), 62);
  EXPECT_EQ(MapNumber(map, "id"), record.m_ID);
  EXPECT_EQ(MapNumber(map, "status"), 1);
  EXPECT_EQ(MapText(map, "url"), "http://example.invalid/f");
  EXPECT_EQ(MapNumber(map, "contentLength"), 400);
  EXPECT_EQ(MapNumber(map, "sizeDownloaded"), 100);
}

TEST_F(AsyncDeliveryTest, AnErrorInsideAnEventStillEndsTheRecordAndReleasesTheLock) {
  const int map = Post(1);
  Post(2);
  EXPECT_THROW(AsyncQueue_Deliver(Throw), std::runtime_error);
  EXPECT_EQ(GetDsMap(map), nullptr);
  EXPECT_EQ(g_HTTP_AsyncLoad, -1);
  // The lock is free for another thread, and the next phase goes on.
  std::thread poster([] { Post(3); });
  poster.join();
  AsyncQueue_Deliver(Record);
  EXPECT_EQ(Tags(), (std::vector<double>{2, 3}));
}

}  // namespace
}  // namespace async_test
