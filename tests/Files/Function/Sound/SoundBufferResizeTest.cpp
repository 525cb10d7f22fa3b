// Byte buffers under a playing buffer sound or a queued buffer, changed by
// the script through the buffer built-ins: the library reads the samples in
// place, so the block may never move or be freed while it plays. Under
// AddressSanitizer a render from a freed block fails the test outright.
#include <cmath>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Buffers/BufferBuiltins.h"
#include "tests/Files/Function/Sound/SoundBuiltinsFixture.h"
#include "tests/common/ConsoleCapture.h"

namespace {

// Plays a byte buffer through a buffer sound or a play queue, lets the script try to resize or
// overwrite it, and renders from the offline device to hear the effect. Whatever holds the buffer
// for audio pins it: while the pin count is above zero the size and the block's address stay
// fixed, yet new samples written inside the old size are heard. Once the holders are freed the
// count is back to 0 and resizing works again. Samples are one constant level, so any rendered
// frame can be judged by its ratio to the level before the change.
constexpr int kFrames = 48000;
constexpr int kBytes = kFrames * 2;  // mono s16
constexpr double kBefore = 16384;    // 0.5
// Half of kBefore, so frames rendered after the change should have 8192 / 16384 = 0.5 of the
// earlier level.
constexpr double kAfter = 8192;      // 0.25
constexpr int kRendered = 480;

int32_t Int(const RValue& value) { return int32_t(REAL_RValue_Ex(&value)); }

RValue BufferRef(int handle) {
  RValue value;
  RValue_SetRef(&value, REFTYPE_BUFFER, handle);
  return value;
}

class SoundBufferResizeTest : public SoundBuiltinsTest {
 protected:
  void SetUp() override {
    SoundBuiltinsTest::SetUp();
    InitBufferFunctions();
    // Starts from an empty table, so no buffer of an earlier test is left in it.
    BufferTable_Reset();
  }
  void TearDown() override {
    // Audio is taken down first: its sounds and queues may still pin buffers and read their
    // blocks, which the table reset would free under them.
    SoundBuiltinsTest::TearDown();
    BufferTable_Reset();
  }

  // A fixed buffer of kFrames s16 samples of `level`, used to its end.
  int SampleBuffer(int bytes, double level) {
    // The size is the bytes given, so kBytes + 16 makes a buffer eight samples longer than
    // kFrames.
    const RValue& made = Call("buffer_create", {Number(bytes), Number(eBuffer_Format_Fixed), Number(2)});
    const int handle = RefIndexOf(made.v64);
    Call("buffer_fill", {BufferRef(handle), Number(0), Number(eBuffer_S16), Number(level), Number(bytes)});
    GetIBuffer(handle)->SetUsedSize(bytes);
    return handle;
  }
  ALCdevice_offline* Device() { return static_cast<ALCdevice_offline*>(QJAL_DeviceGetPtr()); }
  // The rendered frames, each divided by the first frame's level.
  std::vector<double> RenderRelative(double reference) {
    const float* out = Device()->Render(kRendered);
    std::vector<double> relative(out, out + kRendered);
    // Dividing by the level heard earlier takes the mixer's gain out of the result, so the checks
    // need not know it.
    for (double& v : relative) v /= reference;
    return relative;
  }
};

TEST_F(SoundBufferResizeTest, APlayingBufferKeepsItsBlockAndTheScriptsNewSamplesAreHeard) {
  // Each of the two ways audio can hold a buffer is paired with each of the two ways a script
  // could make the block move.
  enum class Holder { BufferSound, Queue };
  enum class Change { Resize, CopyPastTheEnd };
  const struct {
    const char* name;
    Holder holder;
    Change change;
  } cases[] = {
      {"buffer sound, buffer_resize", Holder::BufferSound, Change::Resize},
      {"buffer sound, buffer_copy past the end", Holder::BufferSound, Change::CopyPastTheEnd},
      {"queued buffer, buffer_resize", Holder::Queue, Change::Resize},
      {"queued buffer, buffer_copy past the end", Holder::Queue, Change::CopyPastTheEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int buffer = SampleBuffer(kBytes, kBefore);
    // The address is noted before audio takes the buffer and compared again after the change.
    const unsigned char* block = GetIBuffer(buffer)->Data();
    int32_t sound = -1;
    if (c.holder == Holder::BufferSound) {
      sound =
          RefIndexOf(Call("audio_create_buffer_sound", {Number(buffer), Number(eBuffer_S16), Number(48000),
                                                        Number(0), Number(kBytes), Number(0)})
                         .v64);
    } else {
      sound = Int(Call("audio_create_play_queue", {Number(eBuffer_S16), Number(48000), Number(0)}));
      // The buffer is queued before the queue is played, so the first render already has samples
      // to read.
      ASSERT_NE(Int(Call("audio_queue_sound", {Number(sound), Number(buffer), Number(0), Number(kBytes)})),
                -1);
    }
    ASSERT_NE(sound, -1);
    const int32_t voice = Voice(Call("audio_play_sound", {Number(sound), Number(0), Bool(false)}));
    ASSERT_GT(voice, BASE_SOUND_INDEX);
    const float* first = Device()->Render(kRendered);
    // The level is copied out as a number here, before the device renders again.
    const double level = first[kRendered - 1];
    // Rules out silence, which would make the ratios below meaningless.
    ASSERT_GT(level, 0.1);
    // The level must already be steady over the whole render, so that a later difference can only
    // come from the script's change.
    for (int i = 0; i < kRendered; ++i) ASSERT_NEAR(first[i] / level, 1.0, 1e-6) << "frame " << i;

    runner_test::ConsoleCapture console;
    if (c.change == Change::Resize) {
      Call("buffer_resize", {BufferRef(buffer), Number(kBytes + 16)});
      EXPECT_EQ(console.Text(), "buffer_resize: the buffer is playing and keeps its size\n");
      // The refused resize left the size at kBytes, so this fill asks for 16 bytes more than there
      // are. The samples inside the block must still change.
      Call("buffer_fill",
           {BufferRef(buffer), Number(0), Number(eBuffer_S16), Number(kAfter), Number(kBytes + 16)});
    } else {
      // The source is 16 bytes longer than the playing buffer, so the copy reaches past its end;
      // the part that fits must arrive without the block growing.
      const int source = SampleBuffer(kBytes + 16, kAfter);
      Call("buffer_copy", {BufferRef(source), Number(0), Number(kBytes + 16), BufferRef(buffer), Number(0)});
    }
    EXPECT_EQ(Real("buffer_get_size", {double(buffer)}), kBytes);
    EXPECT_EQ(GetIBuffer(buffer)->Data(), block) << "the block the library reads stays where it was";
    const std::vector<double> after = RenderRelative(level);
    for (int i = 0; i < kRendered; ++i) ASSERT_NEAR(after[size_t(i)], 0.5, 1e-6) << "frame " << i;

    // Once audio lets go, the buffer resizes again.
    Call("audio_stop_sound", {Number(voice)});
    if (c.holder == Holder::BufferSound) {
      Call("audio_free_buffer_sound", {Number(sound)});
    } else {
      Call("audio_free_play_queue", {Number(sound)});
    }
    EXPECT_EQ(GetIBuffer(buffer)->m_PinCount, 0);
    Call("buffer_resize", {BufferRef(buffer), Number(kBytes + 16)});
    EXPECT_EQ(Real("buffer_get_size", {double(buffer)}), kBytes + 16);
    // Renders once more after the resize, so that anything still reading the old block would show
    // itself.
    Device()->Render(kRendered);
  }
}

TEST_F(SoundBufferResizeTest, TwoHoldersPinTheBlockUntilTheLastLetsGo) {
  const int buffer = SampleBuffer(kBytes, kBefore);
  const int32_t sound =
      RefIndexOf(Call("audio_create_buffer_sound", {Number(buffer), Number(eBuffer_S16), Number(48000),
                                                    Number(0), Number(kBytes), Number(0)})
                     .v64);
  const int32_t queue = Int(Call("audio_create_play_queue", {Number(eBuffer_S16), Number(48000), Number(0)}));
  ASSERT_NE(Int(Call("audio_queue_sound", {Number(queue), Number(buffer), Number(0), Number(kBytes)})), -1);
  // Each holder adds one to both counts, so a buffer sound and a queue on the same buffer give 2
  // and 2.
  EXPECT_EQ(GetIBuffer(buffer)->m_PinCount, 2);
  EXPECT_EQ(GetIBuffer(buffer)->m_RefCount, 2);
  Call("audio_free_buffer_sound", {Number(sound)});
  // One pin is left after the buffer sound is gone, and one is enough to refuse the resize.
  Call("buffer_resize", {BufferRef(buffer), Number(10)});
  EXPECT_EQ(Real("buffer_get_size", {double(buffer)}), kBytes) << "the queue still holds it";
  Call("audio_free_play_queue", {Number(queue)});
  // A reference count of 0 does not delete the buffer: it stays in the table, and the resize to 10
  // bytes now goes through.
  EXPECT_EQ(GetIBuffer(buffer)->m_RefCount, 0);
  Call("buffer_resize", {BufferRef(buffer), Number(10)});
  EXPECT_EQ(Real("buffer_get_size", {double(buffer)}), 10);
}

}  // namespace
