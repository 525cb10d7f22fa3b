// Posting from several threads while the main thread delivers: nothing lost,
// nothing twice, each thread's order kept, ids rising in list order, and an
// event that posts while producers wait on the lock does not deadlock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/DataStructures/DsPools.h"
#include "tests/Files/AsyncEvent/AsyncTestSupport.h"

namespace async_test {
namespace {

constexpr int kThreads = 4;
constexpr int kPerThread = 1000;
constexpr double kFromEvent = 100;  // the "thread" of records posted by an event

struct Seen {
  int thread;
  int sequence;
};
std::vector<Seen> s_seen;
int s_lastId = -1;
bool s_idsRose = true;

int TrackingProcess(HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex) {
  if (context->m_ID <= s_lastId) s_idsRose = false;
  s_lastId = context->m_ID;
  return PB_DSMap(context, userData, mapIndex);
}

void PostTracked(double thread, int sequence) {
  const int map = CreateDsMap(2, "thread", thread, nullptr, "seq", double(sequence), nullptr);
  HTTP_AutoMutex lock;
  auto* record = new HTTP_REQ_CONTEXT(nullptr, 0, TrackingProcess, PB_DSMapCleanup,
                                      new AsyncEventRecord{map, 70, -1}, true);
  record->m_State = HTTP_STATE_FINISHED;
}

void Collect(int) {
  const int thread = int(MapNumber(g_HTTP_AsyncLoad, "thread"));
  const int sequence = int(MapNumber(g_HTTP_AsyncLoad, "seq"));
  s_seen.push_back({thread, sequence});
  // Every tenth record of thread 0 posts one more while the others wait.
  if (thread == 0 && sequence % 10 == 0)
    CreateAsynEventWithDSMap(CreateDsMap(2, "thread", kFromEvent, nullptr, "seq", double(sequence), nullptr),
                             70);
}

TEST(AsyncThreadsTest, FourPostingThreadsLoseNothingAndKeepTheirOrder) {
  HttpRequests_Clear(true);
  s_seen.clear();
  s_lastId = -1;
  s_idsRose = true;
  std::atomic<int> running{kThreads};
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([t, &running] {
      for (int i = 0; i < kPerThread; ++i) {
        if (i % 3 == 0) {
          PostTracked(t, i);
        } else {
          CreateAsynEventWithDSMap(CreateDsMap(2, "thread", double(t), nullptr, "seq", double(i), nullptr),
                                   70);
        }
      }
      --running;
    });
  }
  while (running.load() > 0) AsyncQueue_Deliver(Collect);
  for (std::thread& poster : posters) poster.join();
  AsyncQueue_Deliver(Collect);

  std::vector<int> next(kThreads, 0);
  int fromEvents = 0;
  for (const Seen& s : s_seen) {
    if (s.thread == kFromEvent) {
      ++fromEvents;
      continue;
    }
    ASSERT_GE(s.thread, 0);
    ASSERT_LT(s.thread, kThreads);
    ASSERT_EQ(s.sequence, next[s.thread]) << "thread " << s.thread;
    ++next[s.thread];
  }
  EXPECT_EQ(next, std::vector<int>(kThreads, kPerThread));
  EXPECT_EQ(fromEvents, kPerThread / 10);
  // Every record took an id from one counter, and ids rose in delivery order.
  EXPECT_TRUE(s_idsRose);
  EXPECT_EQ(HttpRequest_NextId(), kThreads * kPerThread + fromEvents);
  EXPECT_EQ(g_pHttpHead, nullptr);
  DataStructures_Reset();
}

}  // namespace
}  // namespace async_test
