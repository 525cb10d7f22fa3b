// The decoding pipeline ticked on the test's thread (thread mode 0): the
// buffer-queue pool, a task's life, delegation and message routing.
#include <gtest/gtest.h>

#include <cstdio>
#include <list>
#include <memory>
#include <set>
#include <vector>

#include "CoreFixture.h"
#include "QJAL/src/BufferQueue.h"
#include "QJAL/src/BufferQueuePool.h"
#include "QJAL/src/DecodingThread.h"
#include "QJAL/src/DecodingThreadPool.h"
#include "QJAL/src/VorbisFileStream.h"
#include "QJAL/src/VorbisMemoryStream.h"
#include "VorbisFixture.h"

namespace qjal_test {
namespace {

constexpr int kRate = 8000;

class DecodingPipelineTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    LogCapture::Install();
    bytes_ = EncodeSine(40000, 1, kRate);
    queues_ = std::make_unique<BufferQueuePool>();
    pool_ = std::make_unique<DecodingThreadPool>(mode_);
  }
  void TearDown() override {
    // Tasks go before the queues: a task left in the thread pool has a plain pointer to a queue
    // owned by queues_ and lets go of it when destroyed.
    pool_.reset();
    queues_.reset();
    LogCapture::Uninstall();
    CoreTest::TearDown();
  }

  // A task on a memory stream whose queue is also held by a "source", as
  // when its voice plays.
  DecodingTask Task(int32_t id, BufferQueue** taken = nullptr, bool held = true) {
    BufferQueue* queue = queues_->GetQueue();
    // This hold is what makes decoding worthwhile. With `held` false the task has no listener, and
    // its first tick finishes it without decoding.
    if (held) queue->AddRef();
    if (taken) *taken = queue;
    return DecodingTask(std::make_unique<VorbisMemoryStream>(bytes_.data(), bytes_.size()), queue, id);
  }
  static DecodingTask::Message Seek(double seconds) {
    DecodingTask::Message m;
    m.type = DecodingTask::Message::SEEK;
    m.seconds = seconds;
    return m;
  }

  ThreadMode mode_ = THREAD_MODE_CALLER;
  std::vector<uint8_t> bytes_;
  std::unique_ptr<BufferQueuePool> queues_;
  std::unique_ptr<DecodingThreadPool> pool_;
};

TEST_F(DecodingPipelineTest, APoolWithEveryQueueTakenGrowsAndKeepsTheNewQueue) {
  std::set<BufferQueue*> taken;
  // The set shows that the 64 queues are all different, since a queue handed out twice would leave
  // it smaller than 64.
  for (int i = 0; i < 64; ++i) taken.insert(queues_->GetQueue());
  EXPECT_EQ(taken.size(), 64u);
  EXPECT_EQ(queues_->GetFreeCount(), 0u);
  BufferQueue* extra = queues_->GetQueue();
  EXPECT_EQ(taken.count(extra), 0u);
  EXPECT_EQ(queues_->GetSize(), 65u);
  // GetQueue hands a queue out with no holder counted, so a single AddRef and DecRef pair is
  // enough to reach the last release and put it back on the free list.
  extra->AddRef();
  extra->DecRef();  // its last holder lets go
  EXPECT_EQ(queues_->GetFreeCount(), 1u);
  // A free queue is used again before the pool grows, so the size stays at 65.
  EXPECT_EQ(queues_->GetQueue(), extra);
  EXPECT_EQ(queues_->GetSize(), 65u);

  // Resize leaves ten free queues although all 65 were handed out, so the test uses none of its
  // earlier pointers after this call.
  queues_->Resize(10);
  EXPECT_EQ(queues_->GetSize(), 10u);
  EXPECT_EQ(queues_->GetFreeCount(), 10u);
}

TEST_F(DecodingPipelineTest, ABlockFilledAfterTheVoiceLetGoGoesBackFree) {
  BufferQueue* queue = queues_->GetQueue();
  // The two holds stand for the source and the decoding task. After the DecRef below only the
  // decoder's is left, so the block it returns has nobody to play it and must be emptied instead
  // of queued as filled.
  queue->AddRef();
  queue->AddRef();
  DecodingBuffer* block = queue->GetFreeBuffer();
  ASSERT_NE(block, nullptr);
  block->WroteBytes(100);
  queue->DecRef();  // the source lets go while the block is being decoded
  queue->ReturnFilledBuffer(block);
  EXPECT_EQ(queue->GetFilledBuffer(), nullptr);
  queue->AddRef();
  // Both blocks are taken because the order in which free ones come back is not part of the rule;
  // the returned block only has to be one of the two.
  DecodingBuffer* first = queue->GetFreeBuffer();
  DecodingBuffer* second = queue->GetFreeBuffer();
  EXPECT_TRUE(first == block || second == block);
  EXPECT_EQ(block->GetUsedSize(), 0);
}

// The least loaded thread gets the task, and a tie goes to the lowest index. Four tasks bring the
// loads to 1,1,1,1, the fifth makes them 2,1,1,1, and the sixth goes to thread 1, the first of
// those still at 1. No tick runs here, so tasks that are only pending count as load.
TEST_F(DecodingPipelineTest, EqualLoadGoesToTheEarlierThread) {
  ASSERT_EQ(pool_->GetThreadCount(), 4u);
  for (int i = 0; i < 4; ++i) pool_->DelegateTask(Task(400001 + i));
  for (size_t t = 0; t < 4; ++t) EXPECT_EQ(pool_->GetThread(t).GetNumTasks(), 1u) << t;
  pool_->DelegateTask(Task(400005));
  EXPECT_EQ(pool_->GetThread(0).GetNumTasks(), 2u);
  pool_->DelegateTask(Task(400006));
  EXPECT_EQ(pool_->GetThread(1).GetNumTasks(), 2u);
}

TEST_F(DecodingPipelineTest, AMessageWhileTheTaskIsPendingIsAppliedBeforeTheFirstDecode) {
  BufferQueue* queue = nullptr;
  pool_->DelegateTask(Task(400001, &queue));
  // No tick has run since the task was delegated, so it is not open yet. The seek has to wait with
  // it and take effect before any block is filled, or the first block would start at frame 0.
  pool_->PushMessage(400001, Seek(2.0));
  EXPECT_TRUE(LogCapture::Take().empty()) << "a pending task takes messages";
  pool_->TickAll();
  DecodingBuffer* block = queue->GetFilledBuffer();
  ASSERT_NE(block, nullptr);
  ASSERT_FALSE(block->GetWaypoints().empty());
  // Seeking to 2.0 s at 8000 Hz leads to frame 2 × 8000 = 16000, paired here with position 0 of
  // the block.
  EXPECT_EQ(block->GetWaypoints().front(), std::make_pair(int64_t{0}, int64_t{2 * kRate}));
  EXPECT_NE(queue->GetFilledBuffer(), nullptr) << "both blocks decoded in the first cycle";
}

TEST_F(DecodingPipelineTest, MessagesForFinishedOrMissingTasksAreLogged) {
  pool_->DelegateTask(Task(400001, nullptr, false));  // its voice never held the queue
  pool_->TickAll();  // opened, confirmed and run in one cycle: nothing to decode for
  // The first id belongs to a task that has finished but is not collected yet, which gives a
  // warning; the second was never delegated, which gives an error. Collecting the tasks before
  // these calls would lose the first case.
  pool_->PushMessage(400001, Seek(1.0));
  pool_->PushMessage(400002, Seek(1.0));
  std::vector<LogLine> lines = LogCapture::Take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, QJAL_LOG_WARNING);
  EXPECT_EQ(lines[0].text,
            "Warning: Message for sound with id 400001 was rejected as it has finished and is waiting to "
            "deinitialise\n");
  EXPECT_EQ(lines[1].level, QJAL_LOG_ERROR);
  EXPECT_EQ(lines[1].text, "Error: Could not find decoding task for sound with id 400002\n");
  std::list<DecodingTask> done = pool_->GetCompletedTasks();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done.front().GetState(), DecodingTask::FINISHED);
  EXPECT_TRUE(pool_->GetCompletedTasks().empty()) << "collected once";
}

// A host whose open completes when the test says so.
struct DeferredFiles {
  // The host functions are plain function pointers and can't capture anything, so the open
  // callback and its user pointer are kept in statics. The open stays outstanding until the test
  // calls onOpen itself.
  static inline void* user = nullptr;
  static inline qjal_file_open_cb onOpen = nullptr;
  static void Install() {
    qjal_file_fns_t fns = {
        [](const char*, void* u, qjal_file_open_cb open, qjal_file_fail_cb) {
          user = u;
          onOpen = open;
        },
        [](void* f) { return std::fclose(static_cast<FILE*>(f)); },
        [](void* b, size_t s, size_t n, void* f) { return std::fread(b, s, n, static_cast<FILE*>(f)); },
        [](void* f, long o, int w) { return std::fseek(static_cast<FILE*>(f), o, w); },
        [](void* f) { return std::ftell(static_cast<FILE*>(f)); }};
    QJAL_SetFilesystemFunctions(&fns);
  }
};

TEST_F(DecodingPipelineTest, AVoiceStoppedBeforeItsFileOpensEndsItsTaskFinished) {
  const std::string path = WriteTempFile(bytes_, "deferred.ogg");
  DeferredFiles::Install();
  BufferQueue* queue = queues_->GetQueue();
  queue->AddRef();  // the source's hold
  pool_->DelegateTask(DecodingTask(std::make_unique<VorbisFileStream>(path), queue, 400001));
  // This tick only starts the open: the host stores the callback and returns, leaving the task
  // neither finished nor able to decode.
  pool_->TickAll();
  ASSERT_NE(DeferredFiles::onOpen, nullptr);
  EXPECT_TRUE(pool_->GetCompletedTasks().empty()) << "still opening";

  queue->DecRef();  // the voice stops
  DeferredFiles::onOpen(std::fopen(path.c_str(), "rb"), DeferredFiles::user);
  pool_->TickAll();
  // The file functions and the temporary file are dealt with before the next ASSERT, which would
  // leave the test early when it fails.
  QJAL_SetFilesystemFunctions(nullptr);
  std::remove(path.c_str());
  std::list<DecodingTask> done = pool_->GetCompletedTasks();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done.front().GetState(), DecodingTask::FINISHED);
  EXPECT_EQ(done.front().GetStream()->GetState(), CompressedAudioStream::CLOSED) << "its file is closed";
  EXPECT_EQ(queue->GetFilledBuffer(), nullptr) << "nothing was decoded";
  // The finished task in the list still holds the queue. Clearing the list destroys the task and
  // drops the last hold, which brings the free count back to all 64.
  done.clear();
  EXPECT_EQ(queues_->GetFreeCount(), 64u) << "the queue is back in the pool";
}

}  // namespace
}  // namespace qjal_test
