// The input sink: recordings replayed step by step with the same random
// numbers, the console lines of misuse and the refusal of damaged files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/Base/QJRandom.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/InputStateData.h"
#include "Files/IO/PlatformInput.h"
#include "Files/Input/InputSink.h"
#include "Files/Input/InputStep.h"
#include "tests/Files/AsyncEvent/AsyncTestSupport.h"
#include "tests/Files/Input/InputTestSupport.h"
#include "tests/common/TempFileAreas.h"
#include "tests/common/graphics/CapturedConsole.h"
#include "tests/common/graphics/RecordingWindow.h"

namespace {

namespace fs = std::filesystem;

// The sum is 90, the offset of the first frame and the position at which playback of an empty
// recording ends.
constexpr size_t kHeaderBytes = 4 * 22 + 2;  // no text: the byte 4 and its zero
constexpr size_t kDeviceBytes = 4 * 21;
// 3100 bytes, beginning with four words: last key, current key, last character and n. A positive n
// puts n characters of four bytes each right after those words, ahead of the rest, and they are
// not counted here.
constexpr size_t kKeyboardBytes = 4 * 4 + 4 * 3 * 256 + 4 * 3;

// RecordStop is a free function with no object to write into, so its lines gather at file scope
// and SetUp empties them for each run.
std::vector<std::string> s_stopEvents;

void RecordStop(int subtype) {
  s_stopEvents.push_back(std::to_string(subtype) + " " + async_test::MapText(g_HTTP_AsyncLoad, "type"));
}

// The sink's own lines, without the file layer's reports of where it looked.
std::vector<std::string> SinkLines(const CapturedConsole& console) {
  std::vector<std::string> lines;
  for (const std::string& line : console.lines) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (line.rfind("filename is ", 0) != 0) lines.push_back(line);
  }
  return lines;
}

// What a step leaves that a recording carries.
struct StepSnapshot {
  int x, y, lastButton, currentButton;
  bool down1, pressed1, released1;
  bool keyDown65, keyPressed65;
  int lastKey;
  std::string text;
};

StepSnapshot Snapshot() {
  return {IO_Mouse_X(0),        IO_Mouse_Y(0),           IO_Button_Last_Get(0),    IO_Button_Current_Get(0),
          IO_Button_Down(1, 0), IO_Button_Pressed(1, 0), IO_Button_Released(1, 0), IO_Key_Down(65),
          IO_Key_Pressed(65),   IO_Key_Last_Get(),       IO_String_Get()};
}

class InputSinkTest : public ::testing::Test {
 protected:
  // The replay test also calls SetUp and TearDown itself for each of its cases, so both must bear
  // repeating: emplace replaces areas that already exist, and reset on an empty optional does
  // nothing.
  void SetUp() override {
    InputState_Reset();
    InputStep_Reset();
    InputSource_Set(&m_source);
    g_pInputSink->Reset();
    s_stopEvents.clear();
    m_areas.emplace("input_sink");
  }
  void TearDown() override {
    g_pInputSink->Reset();
    m_areas.reset();
    input_test::ResetStepInput();
  }

  // Three steps of mouse, keys and text: two characters in the first step,
  // one deleted in the third.
  std::vector<StepSnapshot> PlayLiveSteps() {
    std::vector<StepSnapshot> steps;
    m_source.MoveTo(10, 20);
    m_source.ButtonDown(1);
    m_source.KeyDown(4, 'a');  // SDL's A
    PlatformInput_AppendText('h');
    PlatformInput_AppendText('i');
    IO_Start_Step();
    steps.push_back(Snapshot());
    m_source.MoveTo(30, 40);
    m_source.ButtonUp(1);
    m_source.KeyUp(4, 'a');
    IO_Start_Step();
    steps.push_back(Snapshot());
    // 127 takes the last character off again, which the recording stores as n = -1 in the third
    // frame.
    PlatformInput_AppendText(127);
    IO_Start_Step();
    steps.push_back(Snapshot());
    return steps;
  }

  void WriteSave(const char* name, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed when the statement ends and a
    // load right after it finds all the bytes.
    std::ofstream(m_areas->Save() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static std::vector<uint8_t> Compressed(const std::vector<uint8_t>& raw) {
    // compressBound gives the worst case for the buffer; compress then overwrites length with the
    // size it really used, and the vector is cut to that.
    uLongf length = compressBound(raw.size());
    std::vector<uint8_t> out(length);
    compress(out.data(), &length, raw.data(), raw.size());
    out.resize(length);
    return out;
  }
  // Builds an uncompressed header by hand: 3 + 16 + 3 words, then the two bytes of an empty text,
  // kHeaderBytes in all. The index points into the 16 random state words, so 0 to 15 are valid and
  // 16 makes a file that must be refused.
  static std::vector<uint8_t> Header(int32_t version, int32_t frames, int32_t flags, uint32_t index = 3) {
    std::vector<int32_t> words = {version, 77, static_cast<int32_t>(index)};
    for (int i = 0; i < 16; ++i) words.push_back(i * 1000);
    words.insert(words.end(), {0, frames, flags});
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    bytes.push_back(4);
    bytes.push_back(0);
    return bytes;
  }

  FakeInputSource m_source;
  ScopedRecordingWindow m_window;
  std::optional<TempFileAreas> m_areas;
};

TEST_F(InputSinkTest, RecordingsReplayTheirStepsRandomNumbersAndText) {
  const struct {
    int flags;
    size_t frameBytes;
  } cases[] = {{0, 0}, {3, 10 * kDeviceBytes}, {4, kKeyboardBytes}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    SetUp();
    InitRandom(99);
    // One draw before the recording moves the generator off its seed, so the recording has to
    // carry the state as it stands and not just the number 99.
    QJRandom();
    CapturedConsole console;
    g_pInputSink->StartRecording(c.flags);
    // A braced list is evaluated from left to right, so the array keeps the order of the draws.
    // They come after StartRecording, which fixes the state a replay goes back to.
    const uint32_t drawn[3] = {QJRandom(), QJRandom(), QJRandom()};
    const std::vector<StepSnapshot> live = PlayLiveSteps();
    EXPECT_EQ(g_pInputSink->FrameCount(), 3);
    g_pInputSink->SaveRecording("take.rec");
    EXPECT_EQ(g_pInputSink->RecordBuffer(), -1);

    InputState_Reset();
    InputStep_Reset();
    InitRandom(5);
    // Loading alone restores the random state: the draws below match before StartPlayback is
    // called. The seed 5 just above ensures that the match can only come from the file.
    g_pInputSink->LoadPlaybackBuffer("take.rec");
    EXPECT_EQ(QJRandom(), drawn[0]);
    EXPECT_EQ(QJRandom(), drawn[1]);
    EXPECT_EQ(QJRandom(), drawn[2]);
    IBuffer* played = GetIBuffer(g_pInputSink->PlaybackBuffer());
    ASSERT_NE(played, nullptr);
    // Two characters in the first frame, nothing added in the others.
    const size_t characters = c.flags == 4 ? 2 * 4 : 0;
    // The loaded buffer is already decompressed, so its size can be worked out: 90 bytes for flags
    // 0, 90 + 3 x 840 = 2610 for flags 3 and 90 + 3 x 3100 + 8 = 9398 for flags 4.
    EXPECT_EQ(size_t(played->UsedSize()), kHeaderBytes + 3 * c.frameBytes + characters);
    if (c.flags == 4) {
      // The first frame's n, after its last key, current key and last character.
      int32_t added[3];
      const uint8_t* frames = played->Data() + kHeaderBytes;
      std::memcpy(&added[0], frames + 12, 4);
      // The 8 skips the first frame's two characters, which push each later frame back. The third
      // offset needs no more than that, since the second frame added none.
      std::memcpy(&added[1], frames + kKeyboardBytes + 8 + 12, 4);
      std::memcpy(&added[2], frames + 2 * kKeyboardBytes + 8 + 12, 4);
      EXPECT_EQ(added[0], 2);
      EXPECT_EQ(added[1], 0);
      EXPECT_EQ(added[2], -1);
    }
    g_pInputSink->StartPlayback();
    // With flags 0 the frames take no bytes, so playback is at the end of its buffer straight
    // after the header. The loop would expect it to go on, and is skipped; the single step after
    // it already ends playback.
    for (size_t step = 0; step < live.size() && c.flags != 0; ++step) {
      SCOPED_TRACE(step);
      IO_Start_Step();
      const StepSnapshot now = Snapshot();
      // Only what the flags recorded is compared. The mouse cases carry no key states and the
      // keyboard case no pointer.
      if ((c.flags & 3) != 0) {
        EXPECT_EQ(now.x, live[step].x);
        EXPECT_EQ(now.y, live[step].y);
        EXPECT_EQ(now.lastButton, live[step].lastButton);
        EXPECT_EQ(now.currentButton, live[step].currentButton);
        EXPECT_EQ(now.down1, live[step].down1);
        EXPECT_EQ(now.pressed1, live[step].pressed1);
        EXPECT_EQ(now.released1, live[step].released1);
      } else {
        EXPECT_EQ(now.keyDown65, live[step].keyDown65);
        EXPECT_EQ(now.keyPressed65, live[step].keyPressed65);
        EXPECT_EQ(now.lastKey, live[step].lastKey);
        // The characters reach the text at the next step's copy.
        if (step > 0) {
          EXPECT_EQ(now.text, live[step - 1].text);
        }
      }
      EXPECT_TRUE(g_pInputSink->Playing());
    }
    IO_Start_Step();
    EXPECT_FALSE(g_pInputSink->Playing());
    if (c.flags == 4) {
      EXPECT_EQ(IO_String_Get(), live.back().text);
    }
    // The stop is reported through the async queue, so it becomes visible only on delivery, and
    // exactly once.
    AsyncQueue_Deliver(RecordStop);
    EXPECT_EQ(s_stopEvents, (std::vector<std::string>{"75 ReplayPlaybackStopped"}));
    TearDown();
  }
}

TEST_F(InputSinkTest, AnEmptyRecordingSavesItsHeaderAndEndsAtTheFirstFrame) {
  CapturedConsole console;
  g_pInputSink->StartRecording(4);
  g_pInputSink->SaveRecording("empty.rec");
  g_pInputSink->LoadPlaybackBuffer("empty.rec");
  EXPECT_EQ(GetIBuffer(g_pInputSink->PlaybackBuffer())->UsedSize(), int(kHeaderBytes));
  g_pInputSink->StartPlayback();
  // No step ran between start and save, so there is no frame to read and the first step of
  // playback already ends it.
  IO_Start_Step();
  EXPECT_FALSE(g_pInputSink->Playing());
  EXPECT_EQ(SinkLines(console),
            (std::vector<std::string>{"Found input playback of 0 frames \n",
                                      "Ending playback as we have reached the end of the buffer 90\n"}));
  AsyncQueue_Deliver(RecordStop);
  EXPECT_EQ(s_stopEvents, (std::vector<std::string>{"75 ReplayPlaybackStopped"}));
  // A second recording counts from 0 again.
  g_pInputSink->StartRecording(1);
  // The step start itself records the frame while a recording runs; nothing here calls
  // RecordFrame.
  IO_Start_Step();
  EXPECT_EQ(g_pInputSink->FrameCount(), 1);
}

TEST_F(InputSinkTest, MisuseWritesOneLineAndLeavesTheStateAsItWas) {
  // Both actions are lambdas without captures, which convert to plain function pointers and work
  // on the global sink. The three flags are the state expected after act, the last one telling
  // whether the sink still holds a buffer number.
  struct Case {
    const char* name;
    void (*prepare)();
    void (*act)();
    const char* line;
    bool recording, playing, recordBuffer;
  };
  const Case cases[] = {
      {"record while playing", [] { g_pInputSink->StartPlayback(); }, [] { g_pInputSink->StartRecording(1); },
       "Input already playing back, can't record\n", false, true, false},
      {"record twice", [] { g_pInputSink->StartRecording(1); }, [] { g_pInputSink->StartRecording(1); },
       "Input already recording, can't record\n", true, false, true},
      {"record over an unsaved one",
       [] {
         g_pInputSink->StartRecording(1);
         // Stopping keeps the buffer until it is saved or reset, and a new recording must not
         // overwrite it.
         g_pInputSink->StopRecording();
       },
       [] { g_pInputSink->StartRecording(1); }, "Record buffer already set, can't record\n", false, false,
       true},
      {"frame while not recording", [] {}, [] { g_pInputSink->RecordFrame(); },
       "Not recording, can't record frame\n", false, false, false},
      {"frame without its buffer",
       [] {
         g_pInputSink->StartRecording(1);
         // Frees the buffer behind the sink's back. The sink keeps the stale number and stays in
         // recording, so both flags are expected to be true although no frame can be written.
         FreeIBuffer(g_pInputSink->RecordBuffer());
       },
       [] { g_pInputSink->RecordFrame(); }, "Unable to find RecordBuffer, can't record frame\n", true, false,
       true},
      {"save without a buffer", [] {}, [] { g_pInputSink->SaveRecording("x.rec"); },
       "Unable to find RecordBuffer, can't save recording\n", false, false, false},
      {"load a missing file", [] {}, [] { g_pInputSink->LoadPlaybackBuffer("missing.rec"); },
       "Unable to load file unable to playback input missing.rec\n", false, false, false},
      {"play twice", [] { g_pInputSink->StartPlayback(); }, [] { g_pInputSink->StartPlayback(); },
       "Input already playing back\n", false, true, false},
      {"play while recording", [] { g_pInputSink->StartRecording(1); }, [] { g_pInputSink->StartPlayback(); },
       "Input already recording, can't playback\n", true, false, true},
      {"frame while recording", [] { g_pInputSink->StartRecording(1); },
       [] { g_pInputSink->PlaybackFrame(); }, "Recording, can't playback frame\n", true, false, true},
      {"play back with nothing loaded", [] { g_pInputSink->StartPlayback(); },
       [] { g_pInputSink->PlaybackFrame(); }, "Unable to find PlayBuffer, can't playback frame\n", false,
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_pInputSink->Reset();
    c.prepare();
    // Capturing starts after prepare, so only the line written by act is compared.
    CapturedConsole console;
    c.act();
    EXPECT_EQ(SinkLines(console), (std::vector<std::string>{c.line}));
    EXPECT_EQ(g_pInputSink->Recording(), c.recording);
    EXPECT_EQ(g_pInputSink->Playing(), c.playing);
    EXPECT_EQ(g_pInputSink->RecordBuffer() != -1, c.recordBuffer);
  }
}

TEST_F(InputSinkTest, PlayingBackWithNothingLoadedComplainsAtEveryStep) {
  g_pInputSink->LoadPlaybackBuffer("missing.rec");
  g_pInputSink->StartPlayback();
  // Created after the failed load, whose own lines would otherwise be in the list. The failed load
  // does not prevent playback from starting, and a missing buffer does not end it, hence one line
  // for each of the two steps.
  CapturedConsole console;
  IO_Start_Step();
  IO_Start_Step();
  EXPECT_EQ(console.lines,
            (std::vector<std::string>(2, "Unable to find PlayBuffer, can't playback frame\n")));
}

TEST_F(InputSinkTest, RefusedFilesLeaveTheLoadedRecordingInPlace) {
  WriteSave("good.rec", Compressed(Header(kInputRecordingVersion, 0, 1)));
  g_pInputSink->LoadPlaybackBuffer("good.rec");
  const int loaded = g_pInputSink->PlaybackBuffer();
  ASSERT_NE(loaded, -1);

  std::vector<uint8_t> cut = Header(kInputRecordingVersion, 2, 1);
  // 40 bytes end inside the 88 bytes of header words.
  cut.resize(40);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* line;
  } cases[] = {
      {"other version", Compressed(Header(7, 5, 4)), "Version mismatch in input playback 7 to 20833 \n"},
      {"cut header", Compressed(cut), "Input playback bad.rec is damaged, can't playback\n"},
      {"random index outside the state", Compressed(Header(kInputRecordingVersion, 1, 1, 16)),
       "Input playback bad.rec is damaged, can't playback\n"},
      {"not compressed", Header(kInputRecordingVersion, 1, 1),
       "Unable to decompress input playback bad.rec\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSave("bad.rec", c.bytes);
    CapturedConsole console;
    g_pInputSink->LoadPlaybackBuffer("bad.rec");
    ASSERT_FALSE(console.lines.empty());
    // The file layer may write its own lines first, so only the last one is the verdict.
    EXPECT_EQ(console.lines.back(), c.line);
    EXPECT_EQ(g_pInputSink->PlaybackBuffer(), loaded);
    EXPECT_EQ(g_pInputSink->FrameCount(), 0);
    EXPECT_EQ(g_pInputSink->Flags(), 1);
  }
}

TEST_F(InputSinkTest, ACutFrameOrATooLongTextEndsOrStopsSafely) {
  // One whole keyboard frame claiming 2000 characters it does not hold.
  std::vector<uint8_t> bytes = Header(kInputRecordingVersion, 2, 4);
  std::vector<int32_t> frame(kKeyboardBytes / 4, 0);
  // 2000 characters need 8000 bytes, but only 3084 + 64 follow the four leading words. Playback
  // has to stop in this step instead of reading past the buffer.
  frame[3] = 2000;
  bytes.resize(bytes.size() + kKeyboardBytes + 64);
  std::memcpy(bytes.data() + kHeaderBytes, frame.data(), kKeyboardBytes);
  WriteSave("cut.rec", Compressed(bytes));
  g_pInputSink->LoadPlaybackBuffer("cut.rec");
  g_pInputSink->StartPlayback();
  IO_Start_Step();
  EXPECT_FALSE(g_pInputSink->Playing());

  // 1100 characters in one frame: the text stops at its capacity.
  bytes = Header(kInputRecordingVersion, 1, 4);
  frame.assign(kKeyboardBytes / 4 + 1100, 0);
  frame[3] = 1100;
  // The characters start at word 4, right after n; the words behind them stay zero, so no key is
  // down.
  for (int i = 0; i < 1100; ++i) frame[4 + i] = 'x';
  const size_t at = bytes.size();
  bytes.resize(at + frame.size() * 4 + 64);
  std::memcpy(bytes.data() + at, frame.data(), frame.size() * 4);
  WriteSave("long.rec", Compressed(bytes));
  g_pInputSink->Reset();
  g_pInputSink->LoadPlaybackBuffer("long.rec");
  g_pInputSink->StartPlayback();
  IO_Start_Step();
  EXPECT_TRUE(g_pInputSink->Playing());
  // The first step reads the frame, and the text is copied from it only at the start of this one.
  IO_Start_Step();
  EXPECT_EQ(IO_String_Length(), kInputStringMax);
  EXPECT_EQ(std::string(IO_String_Get()), std::string(kInputStringMax, 'x'));
}

}  // namespace
