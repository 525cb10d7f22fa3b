// Buffers: PCM upload validation, queries, deletion and detaching from the
// sources that still hold a deleted buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "CoreFixture.h"
#include "QJAL/src/Memory.h"
#include "QJAL/src/QJOpenAL/Buffer.h"

namespace qjal_test {
namespace {

using QjalBuffer = CoreTest;

TEST_F(QjalBuffer, UploadFollowsEveryValidationRule) {
  uint32_t id = 0;
  qjalGenBuffers(1, &id);
  unsigned char pcm[64] = {};
  const struct {
    const char* name;
    uint32_t id;
    int format;
    int size;
    int error;
    // Frames are size / (channels * bytes per sample): 24 bytes of stereo float are 24 / (2 * 4) =
    // 3, and 48 bytes of stereo double are 48 / (2 * 8) = 3. A size that leaves a remainder, such
    // as 12 bytes of 8-byte mono doubles, is refused rather than rounded down.
    uint32_t frames;  // when accepted
  } cases[] = {
      {"id 0", 0, AL_FORMAT_MONO16, 6, AL_INVALID_VALUE, 0},
      {"unknown id", 4242, AL_FORMAT_MONO16, 6, AL_INVALID_VALUE, 0},
      {"size 0", id, AL_FORMAT_MONO16, 0, AL_INVALID_VALUE, 0},
      {"negative size", id, AL_FORMAT_MONO16, -4, AL_INVALID_VALUE, 0},
      {"size checked before format", id, 0x1234, 0, AL_INVALID_VALUE, 0},
      {"quad format", id, AL_FORMAT_QUAD16, 8, AL_INVALID_ENUM, 0},
      {"unknown format", id, 0x1234, 8, AL_INVALID_ENUM, 0},
      {"stereo16 size 6", id, AL_FORMAT_STEREO16, 6, AL_INVALID_VALUE, 0},
      {"mono float size 6", id, AL_FORMAT_MONO_FLOAT32, 6, AL_INVALID_VALUE, 0},
      {"mono16 size 6", id, AL_FORMAT_MONO16, 6, 0, 3},
      {"mono8 size 5", id, AL_FORMAT_MONO8, 5, 0, 5},
      {"stereo8 size 6", id, AL_FORMAT_STEREO8, 6, 0, 3},
      {"stereo float size 24", id, AL_FORMAT_STEREO_FLOAT32, 24, 0, 3},
      {"stereo double size 48", id, AL_FORMAT_STEREO_DOUBLE, 48, 0, 3},
      {"mono double size 12", id, AL_FORMAT_MONO_DOUBLE, 12, AL_INVALID_VALUE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This looks up the real buffer even in the rows that upload to id 0 or 4242, so those rows
    // also prove that a bad id does not touch a live buffer.
    ALbuffer* buffer = context_->FindBuffer(id);
    // Loop points and frame count get marker values before each row. An accepted upload has to
    // overwrite all three, and a refused one has to leave the 99 in place.
    buffer->loopStart = 1;
    buffer->loopEnd = 2;
    buffer->frameCount = 99;
    qjalBufferData(c.id, c.format, pcm, c.size, 22050);
    // Rows that expect 0 come after rows that failed, so an error must not linger once it has been
    // read.
    EXPECT_EQ(qjalGetError(), c.error);
    if (c.error == 0) {
      EXPECT_EQ(buffer->frameCount, c.frames);
      EXPECT_EQ(buffer->loopStart, 0u);
      // An upload resets the loop to the whole buffer, so loop points set earlier (here 1 and 2)
      // do not survive new data.
      EXPECT_EQ(buffer->loopEnd, c.frames);
      EXPECT_EQ(buffer->data, pcm) << "samples stay where the owner put them";
      EXPECT_EQ(buffer->frequency, 22050);
    } else {
      EXPECT_EQ(buffer->frameCount, 99u) << "a refused upload changes nothing";
    }
  }
}

TEST_F(QjalBuffer, QueriesReportFormatAndErrors) {
  uint32_t id = 0;
  qjalGenBuffers(1, &id);
  int16_t pcm[8] = {};
  // 16 bytes of 16-bit stereo are 4 frames. AL_SIZE below has to read back the 16 bytes, not the
  // frame count.
  qjalBufferData(id, AL_FORMAT_STEREO16, pcm, 16, 44100);
  const struct {
    int param;
    int value;
  } reads[] = {{AL_FREQUENCY, 44100}, {AL_BITS, 16}, {AL_CHANNELS, 2}, {AL_SIZE, 16}};
  for (const auto& r : reads) {
    int value = -1;
    qjalGetBufferi(id, r.param, &value);
    EXPECT_EQ(value, r.value) << r.param;
  }
  EXPECT_EQ(qjalGetError(), 0);
  // The marker shows that the failed queries write nothing: it must still be -1 at the end.
  int value = -1;
  qjalGetBufferi(id, AL_FREQUENCY, nullptr);
  EXPECT_EQ(qjalGetError(), AL_INVALID_VALUE);
  // A query on id 0 reports AL_INVALID_NAME, while an upload to id 0 reports AL_INVALID_VALUE.
  qjalGetBufferi(0, AL_FREQUENCY, &value);
  EXPECT_EQ(qjalGetError(), AL_INVALID_NAME);
  qjalGetBufferi(id, AL_GAIN, &value);
  EXPECT_EQ(qjalGetError(), AL_INVALID_ENUM);
  EXPECT_EQ(value, -1);
}

TEST_F(QjalBuffer, IdsGrowAndAreNeverReused) {
  uint32_t ids[3] = {};
  qjalGenBuffers(3, ids);
  EXPECT_EQ(ids[1], ids[0] + 1);
  EXPECT_TRUE(qjalIsBuffer(ids[2]));
  EXPECT_FALSE(qjalIsBuffer(0));
  // The highest id is the one deleted, because an allocator that took the largest live id plus one
  // would hand it out again. The next id must skip past it.
  qjalDeleteBuffers(1, &ids[2]);
  EXPECT_FALSE(qjalIsBuffer(ids[2]));
  uint32_t next = 0;
  qjalGenBuffers(1, &next);
  EXPECT_EQ(next, ids[2] + 1);
  // Ids are looked up through the current context, so without one even a live id is not a buffer.
  qjalcMakeContextCurrent(nullptr);
  EXPECT_FALSE(qjalIsBuffer(ids[0]));
  qjalcMakeContextCurrent(context_);
}

// The free hook is a lambda without captures, so its counter has to live outside the test body.
int g_freed = 0;

TEST_F(QjalBuffer, DeletingFreesOnlyDataMarkedForIt) {
  // Both allocation hooks use calloc, the second ignoring its first argument, so any block they
  // return can go back through std::free.
  static const qjal_alloc_fns_t fns = {[](size_t n) { return std::calloc(1, n); },
                                       [](size_t, size_t n) { return std::calloc(1, n); },
                                       [](void* p) {
                                         ++g_freed;
                                         std::free(p);
                                       }};
  // Hooks change only while no library thread runs: swap in a device without one.
  qjalcCloseDevice(device_);
  device_ = new ALCdevice_struct;
  // The context has to be pointed at the new device, since the one it was using has just been
  // closed.
  qjalcSetContextsDevice(context_, device_);
  ASSERT_EQ(QJAL_SetAllocatorFunctions(&fns), QJAL_OK);
  g_freed = 0;
  uint32_t ids[2] = {};
  qjalGenBuffers(2, ids);
  // Allocated after the hooks are installed, so the block comes from calloc and may be freed by
  // the counting hook.
  void* owned = qjal::malloc(16);
  int16_t kept[8] = {};
  qjalBufferData(ids[0], AL_FORMAT_MONO16, owned, 16, 48000);
  qjalBufferData(ids[1], AL_FORMAT_MONO16, kept, 16, 48000);
  // Only the first buffer is marked. The second holds a stack array, which must never reach the
  // free hook. Marking id 0 on the next line must have no effect.
  qjalBufferMarkNeedsFreed(ids[0]);
  qjalBufferMarkNeedsFreed(0);
  qjalBufferDebugName(ids[1], "music");
  EXPECT_EQ(context_->FindBuffer(ids[1])->debugName, "music");
  qjalDeleteBuffers(2, ids);
  // Exactly one call: the marked samples. Neither the stack array nor the two buffer objects
  // themselves pass through the hook.
  EXPECT_EQ(g_freed, 1);
  EXPECT_EQ(context_->bufferHead, nullptr);
  EXPECT_EQ(context_->bufferTail, nullptr);
  QJAL_SetAllocatorFunctions(nullptr);
}

TEST_F(QjalBuffer, DeletingDetachesAPlayingStaticSourceAndEndsIt) {
  uint32_t id = NewStaticSource();
  qjalSourcePlay(id);
  Render();
  ASSERT_EQ(State(id), AL_PLAYING);
  // The id is read before the deletion, because the source's pointer to the buffer is null
  // afterwards.
  uint32_t buffer = Source(id)->currentBuffer->id;
  qjalDeleteBuffers(1, &buffer);
  EXPECT_EQ(Source(id)->currentBuffer, nullptr);
  EXPECT_EQ(State(id), AL_STOPPED);
  // The source is reported as finished exactly once, although its samples never ran out.
  EXPECT_EQ(context_->finishedSourceIds, std::vector<uint32_t>{id});
  Render();  // nothing left that points at freed memory

  uint32_t idle = NewStaticSource();  // initial: only let go of
  uint32_t idleBuffer = Source(idle)->currentBuffer->id;
  qjalDeleteBuffers(1, &idleBuffer);
  EXPECT_EQ(SourceInt(idle, AL_BUFFER), 0);
  EXPECT_EQ(State(idle), AL_INITIAL);
}

TEST_F(QjalBuffer, DeletingTakesAQueuedBufferOutOfTheQueue) {
  uint32_t id = NewSource();
  qjalSourcei(id, AL_SOURCE_TYPE, AL_STREAMING);
  int buffers[3] = {static_cast<int>(NewBuffer()), static_cast<int>(NewBuffer()),
                    static_cast<int>(NewBuffer())};
  qjalSourceQueueBuffers(id, 3, buffers);
  qjalSourcePlay(id);
  Render(0);
  uint32_t middle = static_cast<uint32_t>(buffers[1]);
  qjalDeleteBuffers(1, &middle);
  ALsource* s = Source(id);
  EXPECT_EQ(SourceInt(id, AL_BUFFERS_QUEUED), 2);
  // The queue went from buffers 0, 1, 2 to 0, 2, so the head must now link straight to the tail.
  EXPECT_EQ(s->queueHead->queueNext, s->queueTail);
  EXPECT_EQ(s->queueTail->id, static_cast<uint32_t>(buffers[2]));
  EXPECT_EQ(State(id), AL_PLAYING);

  // The current buffer deleted: the next queued one takes over from its start.
  s->playPosition = 10;
  uint32_t head = static_cast<uint32_t>(buffers[0]);
  qjalDeleteBuffers(1, &head);
  EXPECT_EQ(s->currentBuffer->id, static_cast<uint32_t>(buffers[2]));
  // The position was set to 10 by hand above, so 0 can only come from the switch to the next
  // buffer.
  EXPECT_EQ(s->playPosition, 0u);
  EXPECT_EQ(State(id), AL_PLAYING);

  // A deleted source waiting for reuse lets go of it too.
  qjalSourceStop(id);
  // Queued again after the stop, so that the source still holds a buffer at the moment it is
  // deleted.
  qjalSourceQueueBuffers(id, 1, &buffers[2]);
  qjalDeleteSources(1, &id);
  uint32_t last = static_cast<uint32_t>(buffers[2]);
  qjalDeleteBuffers(1, &last);
  // The deleted source sits in freeSources and can be handed out again, so a pointer left in it
  // would lead a later user to freed memory.
  EXPECT_EQ(context_->freeSources.front()->queueHead, nullptr);
  EXPECT_EQ(context_->freeSources.front()->currentBuffer, nullptr);
}

}  // namespace
}  // namespace qjal_test
