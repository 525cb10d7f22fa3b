// Buffer sounds and play queues: slots, formats and durations, the return of
// played buffers with their events, and what freeing does to playing voices.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LibraryFixture.h"
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QueueApi.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundTables.h"

namespace qjal_test {
namespace {

// These tests drive the library's C calls from creation to return. Host bytes become buffer
// sounds, a queue lines these up on a voice reserved for it, and rendering plays them. A tick or
// the freeing of the queue then hands the buffers back as events, which TakeEvents drains and
// ExpectEvents compares in order. BufferSoundCount looks into the shared sound tables to show that
// the internal sounds went away along with the buffers.
class PlayQueueTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    Start();
  }

  // 16-bit mono PCM of a constant value, as host buffer bytes.
  static std::vector<uint8_t> Pcm(int frames, int16_t value) {
    std::vector<uint8_t> bytes(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) std::memcpy(&bytes[static_cast<size_t>(i) * 2], &value, 2);
    return bytes;
  }
  static int32_t BufferSound(const std::vector<uint8_t>& pcm, int32_t host = 1, int32_t bytes = 2,
                             int32_t layout = QJAL_LAYOUT_MONO, int32_t rate = 48000) {
    int32_t id = -1;
    // The id is passed back even if creation failed; it is then still -1 unless the call wrote to
    // it.
    EXPECT_EQ(QJAL_BufferSoundCreate(pcm.data(), host, bytes, rate, 0, static_cast<int32_t>(pcm.size()),
                                     layout, &id),
              QJAL_OK);
    return id;
  }
  static int32_t Queue(bool report = true) {
    int32_t id = -1;
    EXPECT_EQ(QJAL_QueueCreate(2, 48000, QJAL_LAYOUT_MONO, report, &id), QJAL_OK);
    return id;
  }
  // Queues the data once per host buffer id and returns the queue's voice.
  static int32_t Enqueue(int32_t queue, const std::vector<uint8_t>& pcm, std::vector<int32_t> hosts) {
    int32_t voice = -1;
    for (int32_t host : hosts) {
      EXPECT_EQ(QJAL_QueueBuffer(queue, pcm.data(), host, 0, static_cast<int32_t>(pcm.size()), &voice),
                QJAL_OK);
    }
    return voice;
  }
  static std::vector<QJAL_QueueEvent> TakeEvents() {
    int32_t count = -1;
    EXPECT_EQ(QJAL_QueueGetNumEvents(&count), QJAL_OK);
    // The extra entry, marked -9, sits just past the reported count and shows whether the copy
    // overran.
    std::vector<QJAL_QueueEvent> events(static_cast<size_t>(count) + 1, QJAL_QueueEvent{-9, -9, false});
    // The call takes no capacity, so the array must already be sized from the count read just
    // before.
    EXPECT_EQ(QJAL_QueueGetEvents(events.data()), QJAL_OK);
    EXPECT_EQ(events.back().queue, -9) << "nothing is copied past the count";
    events.pop_back();
    return events;
  }
  static void ExpectEvents(const std::vector<QJAL_QueueEvent>& events, int32_t queue,
                           const std::vector<int32_t>& hosts, bool shutdown) {
    // Stops the helper on a size mismatch, so that the loop cannot index past the shorter list.
    ASSERT_EQ(events.size(), hosts.size());
    for (size_t i = 0; i < hosts.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(events[i].queue, queue);
      EXPECT_EQ(events[i].buffer, hosts[i]);
      EXPECT_EQ(events[i].shutdown, shutdown);
    }
  }
  static size_t BufferSoundCount() {
    size_t n = 0;
    // A freed sound leaves a null slot behind, so the table's size would overstate the number of
    // live sounds.
    for (cAudio_Sound* sound : Audio_SoundTables().bufferSounds) n += sound ? 1 : 0;
    return n;
  }
};

TEST_F(PlayQueueTest, AFreedBufferSoundSlotIsTakenByTheNext) {
  const std::vector<uint8_t> pcm = Pcm(100, 1000);
  // Ids run from 100000 and hosts from 50, which is why freeing 100003 below gives back host 53.
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(BufferSound(pcm, 50 + i), BUFFER_SOUND_BASE + i);
  int32_t host = -1;
  ASSERT_EQ(QJAL_BufferSoundFree(100003, &host), QJAL_OK);
  EXPECT_EQ(host, 53);
  EXPECT_EQ(Audio_GetSound(100003), nullptr);
  // The gap is filled before the table grows: 100005 would have been the next new id.
  EXPECT_EQ(BufferSound(pcm), 100003);
  const char* name = nullptr;
  ASSERT_EQ(QJAL_AudioGetName(100003, &name), QJAL_OK);

  // One id lies below the range, one past the slots in use and one far beyond it.
  for (int32_t id : {99999, 100009, 200000}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(QJAL_BufferSoundFree(id, &host), QJAL_ERR_INVALID_INDEX);
    EXPECT_STREQ(QJAL_GetErrorMsg(), "Index did not map to an existing buffer sound\n");
  }
  // The refused frees above left the reused slot alone, and its name follows from its id.
  EXPECT_EQ(Audio_GetSound(100003)->m_name, "buffer sound: 100003");
}

TEST_F(PlayQueueTest, FormatDecidesChannelsAndDuration) {
  // Duration is bytes / (bytes per sample * channels * rate). The same 176400 bytes last 1 second
  // as stereo but 2 seconds as 3-D, because 3-D counts as one channel: 176400 / (2 * 1 * 44100).
  const struct {
    const char* name;
    int32_t bytes, layout, rate, length;
    int channels;
    double seconds;
  } cases[] = {
      {"16-bit stereo", 2, QJAL_LAYOUT_STEREO, 44100, 44100 * 4, 2, 1.0},
      {"16-bit 3-D plays mono", 2, QJAL_LAYOUT_3D, 44100, 44100 * 4, 1, 2.0},
      {"8-bit mono", 1, QJAL_LAYOUT_MONO, 8000, 100, 1, 0.0125},
      {"8-bit stereo", 1, QJAL_LAYOUT_STEREO, 8000, 8000 * 2, 2, 1.0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::vector<uint8_t> data(static_cast<size_t>(row.length), 0x80);
    int32_t id = -1;
    ASSERT_EQ(QJAL_BufferSoundCreate(data.data(), 7, row.bytes, row.rate, 0, row.length, row.layout, &id),
              QJAL_OK);
    cAudio_Sound* sound = Audio_GetSound(id);
    EXPECT_EQ(sound->m_channels, row.channels);
    // The expected value is rounded through float because 0.0125 has no exact binary form, and the
    // float and double versions differ by more than the comparison allows.
    EXPECT_DOUBLE_EQ(sound->m_duration, static_cast<double>(static_cast<float>(row.seconds)));
    int channels = 0, bits = 0;
    // The mixer buffer is asked separately, since its format could disagree with the channel count
    // kept in the sound.
    qjalGetBufferi(static_cast<uint32_t>(sound->m_buffer), AL_CHANNELS, &channels);
    qjalGetBufferi(static_cast<uint32_t>(sound->m_buffer), AL_BITS, &bits);
    EXPECT_EQ(channels, row.channels) << "the mixer buffer's format";
    EXPECT_EQ(bits, row.bytes * 8);
  }
}

TEST_F(PlayQueueTest, DataTheMixerRefusesLeavesNoBufferSound) {
  // A 16-bit stereo frame takes 4 bytes, so 6 bytes make one and a half frames.
  std::vector<uint8_t> data(6);  // not whole 16-bit stereo frames
  int32_t id = -5;
  EXPECT_EQ(QJAL_BufferSoundCreate(data.data(), 1, 2, 48000, 0, 6, QJAL_LAYOUT_STEREO, &id), QJAL_ERR_FAILED);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Failed to buffer the given data\n");
  // A failed call leaves the caller's id as it was.
  EXPECT_EQ(id, -5);
  EXPECT_EQ(BufferSoundCount(), 0u);
  EXPECT_EQ(AssetBuffers(), 0u) << "its mixer buffer went with it";
  // The same bad data with a null id pointer reports the null parameter, so the pointer is checked
  // before the data is tried.
  EXPECT_EQ(QJAL_BufferSoundCreate(data.data(), 1, 2, 48000, 0, 6, QJAL_LAYOUT_STEREO, nullptr),
            QJAL_ERR_NULL_PARAMETER);
}

TEST_F(PlayQueueTest, FreeingAQueueReportsEveryQueuedBufferInOrder) {
  const int32_t queue = Queue();
  EXPECT_EQ(queue, QUEUE_SOUND_BASE);
  const int32_t voice = Enqueue(queue, Pcm(480, 1000), {11, 12, 13});
  EXPECT_GT(voice, BASE_SOUND_INDEX);
  int32_t queued = 0;
  ASSERT_EQ(QJAL_QueueGetNumBuffers(queue, &queued), QJAL_OK);
  EXPECT_EQ(queued, 3);
  // Queueing the same bytes three times still makes three buffer sounds, one for each host buffer.
  EXPECT_EQ(BufferSoundCount(), 3u);
  ASSERT_EQ(QJAL_QueueFree(queue), QJAL_OK);
  // The shutdown flag is true because freeing the queue returned these buffers; nothing was
  // played.
  ExpectEvents(TakeEvents(), queue, {11, 12, 13}, true);
  EXPECT_TRUE(TakeEvents().empty()) << "a second call after a drain copies nothing";
  EXPECT_EQ(BufferSoundCount(), 0u);
  EXPECT_EQ(Audio_GetSound(queue), nullptr);
  EXPECT_EQ(QJAL_QueueFree(queue), QJAL_ERR_INVALID_INDEX);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Index did not map to an existing audio queue\n");
}

TEST_F(PlayQueueTest, AQueueWithoutReportsReturnsItsBuffersSilently) {
  const int32_t queue = Queue(false);
  Enqueue(queue, Pcm(480, 1000), {11, 12});
  ASSERT_EQ(QJAL_QueueFree(queue), QJAL_OK);
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_EQ(BufferSoundCount(), 0u) << "the buffers were still returned";
}

TEST_F(PlayQueueTest, PlayedBuffersReturnAtTheTickInQueueOrder) {
  const int32_t queue = Queue();
  const std::vector<uint8_t> pcm = Pcm(480, 16384);
  const int32_t voice = Enqueue(queue, pcm, {21, 22});
  // The voice is reserved when the first buffer is queued, before anything plays.
  CNoise* reserved = VoiceOf(voice);
  const int32_t playing = Play(queue);
  ASSERT_NE(playing, -1);
  EXPECT_EQ(VoiceOf(playing), reserved) << "playing the queue starts its reserved voice";
  Render(0);
  float loudest = 0.0f;
  // Four blocks of 480 render 1920 frames, twice the 960 queued, so both buffers are used up
  // before the tick.
  for (int i = 0; i < 4; ++i) {
    const float* out = Render(480);
    for (int k = 0; k < 480; ++k) loudest = std::max(loudest, out[k]);
  }
  // The samples are 16384 / 32768 = 0.5, so a peak above 0.4 shows that the queue was really
  // heard.
  EXPECT_GT(loudest, 0.4f);
  QJAL_Tick();
  ExpectEvents(TakeEvents(), queue, {21, 22}, false);
  EXPECT_EQ(BufferSoundCount(), 0u);
}

TEST_F(PlayQueueTest, QueuedBuffersPlayJoinedFrameForFrame) {
  // Three ramps with different starts and slopes: a frame dropped, repeated
  // or swapped at a join changes the step between two frames.
  const int lengths[3] = {1000, 777, 1500};
  const int starts[3] = {-12000, 3000, 16000};
  // The ramps stay within 16 bits and jump at the joins: the first ends at -12000 + 11 * 999 =
  // -1011, and the second starts at 3000.
  const int slopes[3] = {11, -7, -13};
  // The blocks are kept until the end of the test because the mixer reads the host's bytes while
  // it renders.
  std::vector<std::vector<uint8_t>> blocks;
  std::vector<int16_t> joined;
  for (int b = 0; b < 3; ++b) {
    std::vector<uint8_t> bytes(static_cast<size_t>(lengths[b]) * 2);
    for (int i = 0; i < lengths[b]; ++i) {
      const auto sample = static_cast<int16_t>(starts[b] + slopes[b] * i);
      std::memcpy(&bytes[static_cast<size_t>(i) * 2], &sample, 2);
      joined.push_back(sample);
    }
    blocks.push_back(std::move(bytes));
  }
  const int32_t queue = Queue();
  for (int b = 0; b < 3; ++b) Enqueue(queue, blocks[static_cast<size_t>(b)], {30 + b});
  ASSERT_NE(Play(queue), -1);
  Render(0);
  const int total = static_cast<int>(joined.size());
  ASSERT_EQ(total, 3277);
  // One render covers the whole queue, so both joins fall inside it at frames 1000 and 1777, not
  // on a block edge.
  const float* out = Render(total);
  // The resampler needs the frame after the one it plays; a queue that runs
  // dry has none, so its very last frame is not played.
  for (int i = 0; i + 1 < total; ++i)
    ASSERT_NEAR(out[i], joined[static_cast<size_t>(i)] / 32768.0f, 1e-6) << "frame " << i;
  EXPECT_EQ(out[total - 1], 0.0f);
  QJAL_Tick();
  ExpectEvents(TakeEvents(), queue, {30, 31, 32}, false);
}

TEST_F(PlayQueueTest, ABufferQueuedAfterTheQueueRanDryStillComesBack) {
  const int32_t queue = Queue();
  const std::vector<uint8_t> pcm = Pcm(12, 1000);
  Enqueue(queue, pcm, {1});
  ASSERT_NE(Play(queue), -1);
  Render(0);
  // 745 frames go far beyond the 12 that were queued.
  Render(745);  // past its only buffer: the source ends
  Enqueue(queue, pcm, {2});
  ASSERT_EQ(QJAL_QueueFree(queue), QJAL_OK);
  const std::vector<QJAL_QueueEvent> events = TakeEvents();
  // Both buffers must come back in queue order, whether they were played or not. The shutdown
  // flags are left unchecked here.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].buffer, 1);
  EXPECT_EQ(events[1].buffer, 2);
  EXPECT_EQ(BufferSoundCount(), 0u) << "no buffer sound outlives its queue";
}

TEST_F(PlayQueueTest, AReturnedBufferNoSoundOwnedReportsHostBufferMinusOne) {
  const int32_t queue = Queue();
  const int32_t voice = Enqueue(queue, Pcm(480, 1000), {31});
  {
    // The lock covers the change to the context's list and is released at the end of this block,
    // before the tick.
    CurrentContextLock hold;
    // Plants a mixer buffer name that belongs to no buffer sound, as if the source had finished
    // with it.
    hold.context()->returnedBuffers[VoiceOf(voice)->SourceName()].push_back(9999);
  }
  QJAL_Tick();
  ExpectEvents(TakeEvents(), queue, {-1}, false);
  EXPECT_EQ(BufferSoundCount(), 1u) << "the queued buffer is still playing";
}

TEST_F(PlayQueueTest, FreeingAPlayingBufferSoundStopsItsVoiceAtOnce) {
  const std::vector<uint8_t> pcm = Pcm(48000, 1000);  // the mixer reads the host's bytes
  const int32_t sound = BufferSound(pcm, 41);
  const int32_t voice = Play(sound);
  ASSERT_NE(voice, -1);
  // Only 480 of 48000 frames have played, so the voice is still busy when its sound is freed.
  Render(480);
  int32_t host = 0;
  ASSERT_EQ(QJAL_BufferSoundFree(sound, &host), QJAL_OK);
  EXPECT_EQ(host, 41);
  // No tick or render comes between the free and these checks, so the free itself must stop both
  // the voice and its mixer source.
  EXPECT_FALSE(VoiceOf(voice)->m_active);
  EXPECT_EQ(StateOf(voice), AL_STOPPED);
}

TEST_F(PlayQueueTest, QueueingNeedsAnExistingQueue) {
  const std::vector<uint8_t> pcm = Pcm(10, 1);
  int32_t voice = -3;
  const int32_t freed = Queue();
  ASSERT_EQ(QJAL_QueueFree(freed), QJAL_OK);
  // An id just below the queue range, one whose queue is gone and one far beyond must fail alike.
  for (int32_t id : {199999, freed, 300000}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(QJAL_QueueBuffer(id, pcm.data(), 1, 0, 20, &voice), QJAL_ERR_INVALID_INDEX);
    EXPECT_STREQ(QJAL_GetErrorMsg(), "Index did not map to an existing audio queue\n");
  }
  // The refused calls neither touched the voice output nor left a buffer sound behind.
  EXPECT_EQ(voice, -3);
  EXPECT_EQ(BufferSoundCount(), 0u);
  int32_t count = 0;
  EXPECT_EQ(QJAL_QueueGetNumBuffers(freed, &count), QJAL_ERR_INVALID_INDEX);
}

TEST_F(PlayQueueTest, AQueueOutlivesAVoiceCountChange) {
  const int32_t queue = Queue();
  const int32_t first = Enqueue(queue, Pcm(480, 1000), {1});
  ASSERT_EQ(QJAL_EngineSetNumVoices(64), QJAL_OK);  // every voice destroyed
  // The queue's reserved voice was destroyed with the others, so queueing again has to reserve
  // another, which gets a higher index.
  const int32_t second = Enqueue(queue, Pcm(480, 1000), {2});
  EXPECT_GT(second, first) << "a new voice was reserved";
  // The free must also cope with the first buffer, whose voice no longer exists.
  ASSERT_EQ(QJAL_QueueFree(queue), QJAL_OK);
}

}  // namespace
}  // namespace qjal_test
