// The tick's asynchronous events: voice ends, returned queue buffers and
// recorded data.
#include <deque>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Sound/AudioSubtypes.h"
#include "QJAL/src/InputApi.h"
#include "QJAL/src/QJOpenAL/Device.h"
#include "tests/Files/Sound/SoundFixture.h"

namespace sound_test {
namespace {

using runner_test::ConsoleCapture;

// A capture device the test feeds.
class FedCapture : public ALCdevice_struct {
 public:
  // Keeps the newest device reachable: the opener lambda hands its pointer straight to the
  // library, so a test that wants to feed samples has to go through s_last.
  FedCapture() { s_last = this; }
  ~FedCapture() override { s_last = nullptr; }
  void startRecording() override {}
  void stopRecording() override {}
  void closeRecording() override {}
  // Moves queued samples to the library oldest first and pads with silence once the queue runs
  // dry, so the whole output is written. With {1, 2} queued and samples = 4 it writes 1, 2, 0, 0.
  void getRecordingData(void* out, int samples) override {
    auto* dst = static_cast<int16_t*>(out);
    for (int i = 0; i < samples; ++i) {
      dst[i] = m_samples.empty() ? int16_t{0} : m_samples.front();
      if (!m_samples.empty()) m_samples.pop_front();
    }
  }
  // Counts samples, not bytes: three fed values answer 3 here, while the event's data_len says 6.
  int getRecordingDataLen() override { return int(m_samples.size()); }
  void Feed(std::initializer_list<int16_t> samples) { m_samples.insert(m_samples.end(), samples); }
  static inline FedCapture* s_last = nullptr;

 private:
  std::deque<int16_t> m_samples;
};

class AudioEventsTest : public SoundTest {
 protected:
  // The base class quits the library first, so the capture hooks are cleared after it has shut
  // down. They are process-wide and would otherwise carry over into the next test.
  void TearDown() override {
    SoundTest::TearDown();
    SetCaptureDeviceLister(nullptr);
    SetCaptureDeviceOpener(nullptr);
  }
  static QJAL_PlaybackProperties Sound(int32_t sound) {
    QJAL_PlaybackProperties request = Audio_PlaybackPropsCreate();
    request.sound = sound;
    return request;
  }
  // A fixed buffer holding `bytes` bytes of data.
  static int FilledBuffer(int bytes) {
    const int index = CreateBuffer(bytes, eBuffer_Format_Fixed, 1);
    // Marks the bytes as used without writing them. The tests depend on the count, not on the
    // contents.
    GetIBuffer(index)->SetUsedSize(bytes);
    return index;
  }
};

// Sound 1 lasts 960 frames and is played first, sound 0 lasts 480 and is played second. The
// shorter one runs out earlier yet is expected second, which shows that the order of the events
// does not follow the end times.
TEST_F(AudioEventsTest, TwoVoicesEndingInOneFrameGiveTwoEventsInTheLibrarysOrder) {
  ASSERT_TRUE(LoadTones({480, 960}));
  Audio_Init();
  const int32_t first = Audio_SoundPlay(Sound(1));
  const int32_t second = Audio_SoundPlay(Sound(0));
  ASSERT_NE(first, -1);
  ASSERT_NE(second, -1);
  // 4800 frames outlast both tones, so the two voices have ended before the single tick looks at
  // them.
  Device()->Render(4800);
  Audio_Tick();
  // Filtering by subtype leaves out group 0's loaded event, which comes with this same first tick.
  std::vector<Event> events = Deliver(AUDIO_EVENT_PLAYBACK_ENDED);
  ASSERT_EQ(events.size(), 2u);
  // The library reports by source, in the order the voices took them.
  const int32_t ids[2] = {first, second};
  const int32_t assets[2] = {1, 0};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[size_t(i)].subtype, AUDIO_EVENT_PLAYBACK_ENDED);
    EXPECT_EQ(events[size_t(i)].Number("sound_id"), ids[i]);
    EXPECT_EQ(events[size_t(i)].Number("asset_id"), assets[i]);
    EXPECT_EQ(events[size_t(i)].Number("was_stopped"), 0);
  }
  // Nothing is rendered between this play and its stop, so the voice cannot have run out by
  // itself; was_stopped has to be 1.
  const int32_t stopped = Audio_SoundPlay(Sound(0));
  Audio_SoundStop(stopped);
  Audio_Tick();
  events = Deliver(AUDIO_EVENT_PLAYBACK_ENDED);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Number("sound_id"), stopped);
  EXPECT_EQ(events[0].Number("was_stopped"), 1);
}

TEST_F(AudioEventsTest, FreeingAQueueReportsAndReleasesItsBuffersBeforeItReturns) {
  Audio_Init();
  const int32_t queue = Audio_QueueCreate(eBuffer_S16, 48000, 0, true);
  ASSERT_NE(queue, -1);
  const int a = FilledBuffer(960);
  const int b = FilledBuffer(960);
  ASSERT_NE(Audio_QueueBuffer(queue, a, 0, 960), -1);
  ASSERT_NE(Audio_QueueBuffer(queue, b, 0, 480), -1);
  EXPECT_EQ(GetIBuffer(a)->m_RefCount, 1);
  int holders = 0;
  EXPECT_EQ(DeleteBufferIfUnused(a, holders), BufferDeleteResult::InUse) << "a queued buffer stays";
  // No Audio_Tick runs anywhere in this test, so the released counts and both events must come
  // from the free call itself.
  ASSERT_TRUE(Audio_QueueFree(queue));
  EXPECT_EQ(GetIBuffer(a)->m_RefCount, 0);
  EXPECT_EQ(GetIBuffer(b)->m_RefCount, 0);
  const std::vector<Event>& events = Deliver();
  // The unfiltered Deliver also shows that nothing besides the two returns was posted.
  ASSERT_EQ(events.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].subtype, AUDIO_EVENT_QUEUE_RETURN);
    EXPECT_EQ(events[i].Number("queue_id"), queue);
    EXPECT_EQ(events[i].Number("buffer_id"), i == 0 ? a : b);
    EXPECT_EQ(events[i].Number("queue_shutdown"), 1);
  }
}

TEST_F(AudioEventsTest, ABufferSoundHoldsItsBufferAndAReleaseNeverTakesTheCountBelowZero) {
  Audio_Init();
  const int buffer = FilledBuffer(100);
  const int32_t sound = Audio_BufferSoundCreate(buffer, eBuffer_U8, 8000, 0, 100, 0);
  ASSERT_NE(sound, -1);
  int holders = 0;
  EXPECT_EQ(DeleteBufferIfUnused(buffer, holders), BufferDeleteResult::InUse);
  // With the count already at 0, the sound's own release would take it to -1. The release is
  // expected to print its complaint and leave the count at 0, after which the buffer can be
  // deleted.
  GetIBuffer(buffer)->m_RefCount = 0;  // someone released it behind the sound's back
  ConsoleCapture console;
  EXPECT_TRUE(Audio_BufferSoundFree(sound));
  EXPECT_EQ(console.Text(), "Decrementing buffer ref count to less than zero\n");
  EXPECT_EQ(GetIBuffer(buffer)->m_RefCount, 0);
  EXPECT_EQ(DeleteBufferIfUnused(buffer, holders), BufferDeleteResult::Deleted);
}

TEST_F(AudioEventsTest, RecordedDataComesWithItsBufferAndASlotWithoutNewDataGivesNothing) {
  SetCaptureDeviceLister([] { return std::vector<std::string>{"mic"}; });
  SetCaptureDeviceOpener([](const char*) -> ALCdevice_struct* { return new FedCapture; });
  Audio_Init();
  const int32_t slot = Audio_InputStart(0);
  ASSERT_EQ(slot, 0);
  int highest = 0, capacity = 0;
  // Baseline taken once recording has started, so a buffer made by the tick alone would show up as
  // a difference.
  const int buffersBefore = CountBuffers(highest, capacity);
  ConsoleCapture console;
  Audio_Tick();
  EXPECT_TRUE(Deliver().empty());
  EXPECT_EQ(CountBuffers(highest, capacity), buffersBefore) << "no buffer for no data";

  FedCapture::s_last->Feed({1, 2, 3});
  Audio_Tick();
  // A reference to the fixture's own vector, which the next Deliver clears, so the checks on it
  // must stay ahead of the Deliver that follows the pause.
  const std::vector<Event>& events = Deliver();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].subtype, AUDIO_EVENT_RECORDING);
  EXPECT_EQ(events[0].Number("channel_index"), slot);
  // Three 16-bit samples make 3 * 2 = 6 bytes.
  EXPECT_EQ(events[0].Number("data_len"), 6);
  // The id is still readable because Deliver copied the map's values while the event was alive;
  // the buffer behind it is already gone.
  EXPECT_EQ(GetIBuffer(int(events[0].Number("buffer_id"))), nullptr) << "freed after its event";

  Audio_InputPause();
  Audio_Tick();
  EXPECT_TRUE(Deliver().empty());
  EXPECT_EQ(console.Text(), "") << "a paused slot is passed over quietly";
}

}  // namespace
}  // namespace sound_test
