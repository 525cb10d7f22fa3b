// Queued buffers: queueing, unqueueing processed ones, streams fed through a
// buffer queue, invalidation, and how a render advances and ends sources.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "CoreFixture.h"
#include "QJAL/src/BufferQueue.h"
#include "QJAL/src/QJOpenAL/Buffer.h"

namespace qjal_test {
namespace {

// The tests queue buffers on a source through the qjal calls, step the mix by hand with Render,
// and then read the source's fields and the context's lists to see where playback stands.
// Render(0) follows a play call so that the source starts before any frames are counted. The later
// counts then follow by plain arithmetic, such as 1200 frames over two 1000-frame buffers ending
// at frame 200 of the second. The last test puts a shared, reference-counted BufferQueue between a
// pretend decoder and the source, so the order of filling, rendering, invalidating and stopping
// matters there.
class QjalQueue : public CoreTest {
 protected:
  uint32_t StreamingSource() {
    uint32_t id = NewSource();
    qjalSourcei(id, AL_SOURCE_TYPE, AL_STREAMING);
    return id;
  }
};

TEST_F(QjalQueue, QueueingSkipsUnknownIdsAndStartsAtTheHead) {
  uint32_t id = StreamingSource();
  // Ids 0 and 4242 name no buffer. They are passed over without ending the call, so the first and
  // last entries become neighbours in the queue.
  int buffers[4] = {static_cast<int>(NewBuffer()), 0, 4242, static_cast<int>(NewBuffer())};
  qjalSourceQueueBuffers(id, 4, buffers);
  EXPECT_EQ(SourceInt(id, AL_BUFFERS_QUEUED), 2);
  EXPECT_EQ(Source(id)->currentBuffer->id, static_cast<uint32_t>(buffers[0]));
  EXPECT_EQ(Source(id)->queueTail->id, static_cast<uint32_t>(buffers[3]));
}

TEST_F(QjalQueue, ABufferAlreadyInAQueueIsRefusedAndNothingIsQueued) {
  uint32_t id = StreamingSource();
  uint32_t other = StreamingSource();
  const int a = static_cast<int>(NewBuffer(1000)), b = static_cast<int>(NewBuffer(1000));
  const int c = static_cast<int>(NewBuffer()), fresh = static_cast<int>(NewBuffer());
  int first[2] = {a, b};
  qjalSourceQueueBuffers(id, 2, first);
  qjalSourceQueueBuffers(other, 1, &c);
  ASSERT_EQ(qjalGetError(), 0);
  // The rows share one setup and run in order, so a buffer that a refused call left linked would
  // upset the counts of the rows after it. In the second row fresh is acceptable and b is not,
  // which shows that a valid entry ahead of a bad one is not queued either.
  const struct {
    const char* name;
    uint32_t source;
    std::vector<int> ids;
  } cases[] = {
      {"its current buffer again", id, {a}},
      {"its tail again", id, {fresh, b}},
      {"twice in one call", id, {fresh, fresh}},
      {"the only buffer of another source", id, {c}},
      {"in another source's longer queue", other, {b}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    qjalSourceQueueBuffers(row.source, static_cast<int>(row.ids.size()), row.ids.data());
    EXPECT_EQ(qjalGetError(), AL_INVALID_OPERATION);
    EXPECT_EQ(SourceInt(id, AL_BUFFERS_QUEUED), 2) << "a refused call queues none of its buffers";
    EXPECT_EQ(SourceInt(other, AL_BUFFERS_QUEUED), 1);
  }
  EXPECT_EQ(Source(id)->queueTail->queueNext, nullptr) << "the links never loop";

  // The render still walks the queue to its end.
  qjalSourcePlay(id);
  Render(0);
  // Uses up the 1000 frames of a and goes 200 into b.
  Render(1200);
  EXPECT_EQ(Source(id)->currentBuffer->id, static_cast<uint32_t>(b));
  // Only 800 frames of b are left, so this render runs past the end of the queue.
  Render(1000);
  EXPECT_EQ(State(id), AL_STOPPED);
}

TEST_F(QjalQueue, UnqueueTakesOnlyProcessedBuffersFromTheHead) {
  uint32_t id = StreamingSource();
  int buffers[3] = {static_cast<int>(NewBuffer()), static_cast<int>(NewBuffer()),
                    static_cast<int>(NewBuffer())};
  qjalSourceQueueBuffers(id, 3, buffers);
  // As the render leaves a queue that is not unqueued for the caller.
  Source(id)->buffersProcessed = 2;
  // Filled with -1 so that an id written by the refused call would show.
  int out[3] = {-1, -1, -1};
  // Asks for three while two are processed. The call takes all or nothing; it does not hand over
  // the two it could.
  qjalSourceUnqueueBuffers(id, 3, out);
  EXPECT_EQ(qjalGetError(), AL_INVALID_VALUE);
  EXPECT_EQ(out[0], -1);
  EXPECT_EQ(SourceInt(id, AL_BUFFERS_QUEUED), 3) << "a refused unqueue removes none";

  qjalSourceUnqueueBuffers(id, 2, out);
  EXPECT_EQ(qjalGetError(), 0);
  EXPECT_EQ(out[0], buffers[0]);
  EXPECT_EQ(out[1], buffers[1]);
  EXPECT_EQ(SourceInt(id, AL_BUFFERS_QUEUED), 1);
  EXPECT_EQ(SourceInt(id, AL_BUFFERS_PROCESSED), 0);
  EXPECT_EQ(Source(id)->currentBuffer, nullptr) << "the removed current buffer leaves none";
  // The head moves on to the remaining buffer although the source has no current one, so the two
  // pointers must not be taken as equal.
  EXPECT_EQ(Source(id)->queueHead->id, static_cast<uint32_t>(buffers[2]));
  // A removed buffer must not keep its link, or it would still lead into the queue it has left.
  EXPECT_EQ(context_->FindBuffer(static_cast<uint32_t>(buffers[0]))->queueNext, nullptr);
}

TEST_F(QjalQueue, RenderCrossesIntoQueuedBuffersAndReportsReturnedOnes) {
  uint32_t id = StreamingSource();
  // With this set, the render takes played buffers off the queue itself and puts their ids in
  // context_->returnedBuffers.
  qjalSourcei(id, AL_REPORT_RETURNED_BUFFERS, 1);
  int buffers[2] = {static_cast<int>(NewBuffer(1000)), static_cast<int>(NewBuffer(1000))};
  qjalSourceQueueBuffers(id, 2, buffers);
  qjalSourcePlay(id);
  Render(0);
  ASSERT_EQ(State(id), AL_PLAYING);
  Render(1200);
  EXPECT_EQ(Source(id)->currentBuffer->id, static_cast<uint32_t>(buffers[1]));
  // 1200 rendered frames less the 1000 of the first buffer.
  EXPECT_EQ(Source(id)->playPosition, 200u);
  EXPECT_EQ(SourceInt(id, AL_BUFFERS_QUEUED), 1);
  // The played buffer has left the queue, so it counts neither as queued nor as processed.
  EXPECT_EQ(SourceInt(id, AL_BUFFERS_PROCESSED), 0);
  EXPECT_EQ(context_->returnedBuffers[id], std::deque<uint32_t>{static_cast<uint32_t>(buffers[0])});

  int out = 0;
  qjalSourceUnqueueBuffers(id, 1, &out);
  EXPECT_EQ(qjalGetError(), AL_INVALID_VALUE) << "the render already gave the processed buffer back";

  Render(1000);  // runs out: ended, the last buffer returned too
  EXPECT_EQ(State(id), AL_STOPPED);
  EXPECT_EQ(context_->returnedBuffers[id].size(), 2u);
  EXPECT_EQ(SourceInt(id, AL_BUFFERS_QUEUED), 0);
}

TEST_F(QjalQueue, StaticSourceEndsAtItsLastFrameAndLoopsWrap) {
  uint32_t once = NewStaticSource(1000);
  uint32_t looped = NewStaticSource(1000);
  qjalSourcei(looped, AL_LOOPING, 1);
  // Loop points are given in seconds; dividing by the 48000 Hz rate places them on frames 100 and
  // 600.
  qjalSourced(looped, AL_LOOP_START, 100.0 / 48000);
  qjalSourced(looped, AL_LOOP_END, 600.0 / 48000);
  qjalSourcePlayv(2, std::vector<uint32_t>{once, looped}.data());
  Render(0);
  Render(700);
  EXPECT_EQ(Source(once)->playPosition, 700u);
  EXPECT_EQ(Source(looped)->playPosition, 200u);  // 700 - 600 + 100
  // Brings the plain source to 700 + 300 = 1000, exactly its length, which already counts as the
  // end. The looped one goes from 200 to 500, short of its loop end at 600.
  Render(300);
  EXPECT_EQ(State(once), AL_STOPPED);
  // Ending rewinds the source, so its position reads 0 and not 1000.
  EXPECT_EQ(Source(once)->playPosition, 0u);
  EXPECT_EQ(State(looped), AL_PLAYING);
  EXPECT_EQ(Source(looped)->playPosition, 500u);
  EXPECT_TRUE(context_->finishedSourceIds.empty()) << "the render hands finished ids on";
}

TEST_F(QjalQueue, PitchStepAdvancesInFixedPoint) {
  uint32_t id = NewSource();
  uint32_t buffer = 0;
  qjalGenBuffers(1, &buffer);
  std::vector<int16_t> pcm(44100);
  // The size is in bytes, two for each of the 44100 samples.
  qjalBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), 44100 * 2, 44100);
  qjalSourcei(id, AL_BUFFER, static_cast<int>(buffer));
  qjalSourcePlay(id);
  Render(0);
  Render(512);
  // step (int)(44100 / 48000 * 16384) = 15052 per output frame
  uint32_t total = 15052u * 512u;
  // The low 14 bits hold the fraction. The total is 15052 * 512 = 7706624, which is frame 470 with
  // 6144 / 16384 left over.
  EXPECT_EQ(Source(id)->playPosition, total >> 14);
  EXPECT_EQ(Source(id)->positionFraction, total & 16383u);
}

TEST_F(QjalQueue, HighPitchOverALongBlockAdvancesWithoutWrapping) {
  // Twenty seconds are 960000 frames, enough to hold the 256 * 1600 = 409600 frames the render
  // moves through, so the source does not end first.
  uint32_t id = NewStaticSource(48000 * 20);
  qjalSourcef(id, AL_PITCH, 256.0f);
  qjalSourcePlay(id);
  Render(0);
  Render(1600);  // 256 * 16384 * 1600 is past 2^32
  // A product cut to 32 bits would give frame 147456 in place of 409600.
  EXPECT_EQ(Source(id)->playPosition, 256u * 1600u);
}

// Stands in for the decoding task: it takes a free block, describes and fills it, marks its stream
// position, and returns it to the queue as filled.
struct StreamFeed {
  // Fills a free block with `frames` mono 16-bit frames, as a decoder would.
  static void Fill(BufferQueue& queue, int frames, int64_t streamPosition) {
    DecodingBuffer* block = queue.GetFreeBuffer();
    // A failed ASSERT leaves only Fill, not the calling test, which goes on with one block fewer.
    ASSERT_NE(block, nullptr);
    block->SetAttributes(48000, 1, 2);
    std::memset(block->GetWritePtr(), 0, static_cast<size_t>(frames) * 2);
    block->WroteBytes(frames * 2);
    // Ties the start of the block to a frame of the whole stream. It is set before the block is
    // returned, since the source may use the block from then on.
    block->PushWaypoint(0, streamPosition);
    queue.ReturnFilledBuffer(block);
  }
};

TEST_F(QjalQueue, StreamTakesFilledBlocksAndGivesPlayedOnesBack) {
  auto* queue = new BufferQueue;
  queue->AddRef();  // the decoding task's hold
  uint32_t id = StreamingSource();
  qjalSourcePtr(id, AL_BUFFER_QUEUE, queue);
  // One reference is the test's own from AddRef, the other was taken by the source when the queue
  // was attached.
  EXPECT_EQ(queue->GetRefs(), 2u);
  qjalSourcePlay(id);
  Render(0);
  EXPECT_EQ(State(id), AL_WAITING) << "no data yet";

  StreamFeed::Fill(*queue, 1000, 48000);
  // The second waypoint is 1000 frames after the first, so the two blocks form one continuous
  // stream.
  StreamFeed::Fill(*queue, 1000, 49000);
  EXPECT_EQ(queue->GetFreeBuffer(), nullptr) << "both blocks are filled";
  Render(0);
  EXPECT_EQ(State(id), AL_PLAYING);
  EXPECT_EQ(SourceInt(id, AL_BUFFERS_QUEUED), 2);
  // Sets the position directly, 500 frames into a block whose waypoint is 48000, which makes
  // stream frame 48500.
  Source(id)->playPosition = 500;
  float seconds = 0;
  qjalGetSourcef(id, AL_SEC_OFFSET, &seconds);
  EXPECT_FLOAT_EQ(seconds, 48500.0f / 48000) << "the stream position comes from the block's waypoint";

  // From frame 500 this reaches 1600, which is 600 frames into the second block.
  Render(1100);  // crosses into the second block: the first goes back free
  EXPECT_EQ(SourceInt(id, AL_BUFFERS_QUEUED), 1);
  // Works only because the played block came back: Fill itself fails when no block is free.
  StreamFeed::Fill(*queue, 1000, 50000);
  EXPECT_EQ(queue->GetFreeBuffer(), nullptr);

  // A seek throws the data away and waits for new data as it was.
  qjalSourceInvalidateBuffers(id);
  EXPECT_EQ(State(id), AL_WAITING);
  EXPECT_EQ(SourceInt(id, AL_PENDING_STATE), AL_PLAYING);
  EXPECT_EQ(SourceInt(id, AL_BUFFERS_QUEUED), 0);
  // A waiting source leaves the playing set, while its pending state remembers that it was
  // playing.
  EXPECT_EQ(context_->playing.count(Source(id)), 0u);
  EXPECT_NE(queue->GetFreeBuffer(), nullptr);
  EXPECT_NE(queue->GetFreeBuffer(), nullptr) << "filled and played blocks are both free again";

  // Stopping comes before the delete because the source still points at the queue until then.
  qjalSourceStop(id);
  EXPECT_EQ(queue->GetRefs(), 1u) << "ending releases the source's hold";
  EXPECT_EQ(Source(id)->bufferQueue, nullptr);
  // DecRef only gives up the test's reference; the queue is still deleted by hand.
  queue->DecRef();
  delete queue;
}

}  // namespace
}  // namespace qjal_test
