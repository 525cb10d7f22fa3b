// The libav back end on clips encoded at test time: the player's states and
// events on a real clip, looping, seeking, the pictures against a bare
// libavcodec decode, the sound handed on, and clips that cannot play.
// The runner's clock is the test's; only the decoding thread is waited for.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Files/Video/AvDecoder.h"
#include "Files/Video/AvVideoBackEnd.h"
#include "Files/Video/AvVideoClip.h"
#include "Files/Video/VideoAudioOut.h"
#include "Files/Video/VideoFrameCopy.h"
#include "Files/Video/VideoPlayer.h"
#include "Platform/Timing.h"
#include "tests/Files/Video/BareDecode.h"
#include "tests/Files/Video/TestClip.h"
#include "tests/Files/Video/VideoEventsTest.h"
#include "tests/common/ConsoleCapture.h"

namespace {

namespace fs = std::filesystem;
using video_test::ClipSpec;

constexpr double kFrame = 1.0 / 25;

class TestClock : public ITimingClock {
 public:
  int64_t NowMicroseconds() override { return now; }
  void SleepMicroseconds(int64_t microseconds) override { now += microseconds; }
  int64_t now = 1'000'000;
};

// What the clip handed to the audio output, in order.
class RecordingAudioOut : public IVideoAudioOut {
 public:
  bool Start(int rate, int channels) override {
    calls.push_back("start " + std::to_string(rate) + " " + std::to_string(channels));
    this->channels = channels;
    return true;
  }
  void Queue(const int16_t* samples, int frames) override {
    queuedFrames += frames;
    for (int i = 0; i < frames * channels; ++i) peak = std::max(peak, std::abs(int(samples[i])));
  }
  void Pause() override { calls.push_back("pause"); }
  void Resume() override { calls.push_back("resume"); }
  void Flush() override { calls.push_back("flush"); }
  void SetVolume(double volume) override { calls.push_back("volume " + std::to_string(volume).substr(0, 4)); }
  void Stop() override { calls.push_back("stop"); }
  std::vector<std::string> calls;
  int channels = 0;
  int64_t queuedFrames = 0;
  int peak = 0;
};

// Waits for the decoding thread, never for the clock (which only the test moves).
bool WaitFor(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

// Every picture of the clip as RGBA, by frame number.
std::map<int, std::vector<uint8_t>> BareDecode(const std::string& path) {
  std::map<int, std::vector<uint8_t>> frames;
  std::vector<uint8_t> rgba;
  video_test::BareDecode(
      path, rgba, [&](int, int, double seconds) { frames[int(std::lround(seconds / kFrame))] = rgba; });
  return frames;
}

class AvVideoTest : public VideoEventsTest {
 protected:
  static inline std::string s_dir;

  static std::string Path(const char* name) { return s_dir + "/" + name; }

  static void SetUpTestSuite() {
    av_log_set_level(AV_LOG_ERROR);  // the encoders report their statistics
    s_dir = testing::TempDir() + "av_video_" + std::to_string(::getpid());
    fs::create_directories(s_dir);
    std::string error;
    ClipSpec picture;
    ASSERT_TRUE(video_test::WriteClip(picture, Path("clip.mkv"), error)) << error;
    ClipSpec tone;
    tone.tone = true;
    ASSERT_TRUE(video_test::WriteClip(tone, Path("tone.mkv"), error)) << error;
    ClipSpec toneOnly;
    toneOnly.picture = false;
    toneOnly.tone = true;
    ASSERT_TRUE(video_test::WriteClip(toneOnly, Path("tone_only.mkv"), error)) << error;
    // A picture track that holds no picture: it opens, and the decoding
    // thread reaches the end without one.
    ClipSpec emptyPicture;
    emptyPicture.frames = 0;
    emptyPicture.tone = true;
    ASSERT_TRUE(video_test::WriteClip(emptyPicture, Path("no_pictures.mkv"), error)) << error;
    // The clip's first bytes followed by noise: a container that breaks off.
    std::ifstream in(Path("clip.mkv"), std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    bytes.resize(400);
    for (int i = 0; i < 4000; ++i) bytes.push_back(char(i * 131 % 251));
    std::ofstream(Path("broken.mkv"), std::ios::binary) << bytes;
    std::ofstream(Path("noise.mkv"), std::ios::binary) << bytes.substr(400);
  }
  static void TearDownTestSuite() { fs::remove_all(s_dir); }

  void SetUp() override {
    Timing_SetClock(&clock);
    Timing_Init();
    UsePlayer(&backEnd);
  }
  void TearDown() override {
    VideoEventsTest::TearDown();
    Timing_SetClock(nullptr);
    Timing_Init();
  }
  void Advance(double seconds) { clock.now += int64_t(seconds * 1e6); }
  // Opens a clip through the player and waits until it plays.
  void OpenPlaying(const char* name) {
    QJVideoOpen(Path(name).c_str());
    ASSERT_TRUE(WaitFor([] { return QJVideoGetStatus() == 2; })) << "status " << QJVideoGetStatus();
  }
  // Moves the clock a frame at a time, the player polled after each.
  void RunFor(double seconds) {
    for (double ran = 0; ran < seconds - 1e-9; ran += kFrame) {
      Advance(kFrame);
      QJVideoPoll();
    }
  }

  TestClock clock;
  RecordingAudioOut audio;
  AvVideoBackEnd backEnd{&audio};
  runner_test::ConsoleCapture console;
};

using Strings = std::vector<std::string>;

TEST_F(AvVideoTest, ARealClipRunsFromOpeningToItsEndWithOneEventEach) {
  QJVideoOpen(Path("clip.mkv").c_str());
  EXPECT_EQ(QJVideoW(), 0);  // no size before the player has seen readiness
  // Opening (1) until a query sees the first picture decoded, which the
  // decoding thread may already have done.
  const double opening = QJVideoGetStatus();
  EXPECT_TRUE(opening == 1 || opening == 2) << opening;
  ASSERT_TRUE(WaitFor([] { return QJVideoGetStatus() == 2; }));
  EXPECT_EQ(QJVideoW(), 96);
  EXPECT_EQ(QJVideoH(), 64);
  EXPECT_EQ(QJVideoReady(), 0);
  EXPECT_NEAR(QJVideoGetDuration(), 2000, 1000 * kFrame);
  EXPECT_EQ(Events(), Strings{"70:video_start"});

  std::vector<uint8_t> rgba(96 * 64 * 4);
  EXPECT_EQ(QJVideoDraw(rgba.data(), 96, 64), 1);
  EXPECT_NEAR(QJVideoGetPosition(), 0, 1);

  RunFor(2.0 - 2 * kFrame);
  EXPECT_TRUE(Events().empty()) << "not before its end, however fast it was decoded";
  EXPECT_EQ(QJVideoGetStatus(), 2);
  RunFor(3 * kFrame);
  EXPECT_TRUE(WaitFor([] { return QJVideoGetStatus() == 0; }));
  EXPECT_EQ(Events(), Strings{"70:video_end"});
  EXPECT_EQ(QJVideoReady(), -2);
  QJVideoPoll();
  EXPECT_TRUE(Events().empty());
}

TEST_F(AvVideoTest, ALoopingClipStartsOverAndNeverEnds) {
  QJVideoEnableLoop(1);
  OpenPlaying("clip.mkv");
  Events();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    RunFor(2.0 + kFrame);
    // Back at the start once the decoder has reached the end.
    EXPECT_TRUE(WaitFor([] { return QJVideoGetStatus() == 2 && QJVideoGetPosition() < 1000; }));
  }
  EXPECT_TRUE(Events().empty());
  QJVideoClose();
  EXPECT_EQ(Events(), Strings{"70:video_end"});
}

TEST_F(AvVideoTest, PausedPositionStaysAndASeekLandsWithinOneFrame) {
  OpenPlaying("clip.mkv");
  Advance(0.5);
  QJVideoPause();
  EXPECT_NEAR(QJVideoGetPosition(), 500, 1);
  Advance(3.0);  // paused: the clock of the clip stands
  EXPECT_NEAR(QJVideoGetPosition(), 500, 1);
  EXPECT_EQ(QJVideoGetStatus(), 3);
  QJVideoSeekTo(1234);
  EXPECT_NEAR(QJVideoGetPosition(), 1234, 1000 * kFrame);
  QJVideoResume();
  EXPECT_EQ(QJVideoGetStatus(), 2);
  Events();
  QJVideoSeekTo(99999);  // past the end: held at the end, which then ends the clip
  EXPECT_NEAR(QJVideoGetPosition(), QJVideoGetDuration(), 1);
  ASSERT_TRUE(WaitFor([] { return QJVideoGetStatus() == 0; }));
  EXPECT_EQ(Events(), Strings{"70:video_end"});
}

// The pictures the clip gives after each seek are the frames a bare decode
// gives for that time, within the rounding of the two conversions.
TEST_F(AvVideoTest, PicturesAfterSeeksMatchABareDecodeOfTheSameFrame) {
  const std::map<int, std::vector<uint8_t>> bare = BareDecode(Path("clip.mkv"));
  ASSERT_EQ(bare.size(), 50u);
  auto decoder = std::make_unique<AvDecoder>();
  ASSERT_TRUE(decoder->OpenFile(Path("clip.mkv"))) << decoder->Error();
  AvVideoClip clip(std::move(decoder), nullptr);
  std::vector<uint8_t> rgba(96 * 64 * 4);
  for (double target : {0.0, 0.52, 1.0, 0.13, 1.97}) {
    SCOPED_TRACE(target);
    clip.SeekTo(target);
    VideoFrameView view;
    ASSERT_TRUE(WaitFor([&] { return clip.CurrentFrame(view) && std::abs(view.seconds - target) < kFrame; }));
    EXPECT_LE(view.seconds, target + 1e-6) << "the frame on screen at the target, not the next";
    const int number = int(std::lround(view.seconds / kFrame));
    ASSERT_EQ(view.width, 96);
    ASSERT_EQ(CopyFrameToRgba(view, rgba.data(), 96, 64), 64);
    const std::vector<uint8_t>& expected = bare.at(number);
    int worst = 0;
    for (size_t i = 0; i < rgba.size(); ++i)
      worst = std::max(worst, std::abs(int(rgba[i]) - int(expected[i])));
    EXPECT_LE(worst, 1) << "frame " << number;
    // The neighbour differs far more: the match is of the frame, not luck.
    const std::vector<uint8_t>& other = bare.at(number == 0 ? 1 : number - 1);
    int apart = 0;
    for (size_t i = 0; i < rgba.size(); ++i) apart = std::max(apart, std::abs(int(rgba[i]) - int(other[i])));
    EXPECT_GT(apart, 8);
  }
}

// Drawn straight into the caller's buffer, the picture's rows land where the
// buffer's own width puts them: whole in a larger buffer (the rest left as it
// was), cut to a smaller one (the same pixels as the whole picture's), never
// past its end.
TEST_F(AvVideoTest, APictureIsDrawnIntoBuffersOfOtherSizesRowByRow) {
  const std::map<int, std::vector<uint8_t>> bare = BareDecode(Path("clip.mkv"));
  auto decoder = std::make_unique<AvDecoder>();
  ASSERT_TRUE(decoder->OpenFile(Path("clip.mkv"))) << decoder->Error();
  AvVideoClip clip(std::move(decoder), nullptr);
  clip.SeekTo(0.6);
  VideoFrameView view;
  ASSERT_TRUE(WaitFor([&] { return clip.CurrentFrame(view) && std::abs(view.seconds - 0.6) < kFrame; }));
  const std::vector<uint8_t>& expected = bare.at(int(std::lround(view.seconds / kFrame)));
  constexpr uint8_t kUntouched = 0xA5;
  struct Case {
    int width, height;
  };
  for (const Case& c : {Case{96, 64}, Case{131, 70}, Case{37, 21}, Case{96, 21}, Case{37, 64}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    std::vector<uint8_t> rgba(size_t(c.width) * c.height * 4 + 64, kUntouched);
    const int rows = std::min(c.height, 64), columns = std::min(c.width, 96);
    ASSERT_EQ(clip.DrawFrame(rgba.data(), c.width, c.height), rows);
    int worst = 0, touched = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width * 4; ++x) {
        const uint8_t got = rgba[size_t(y) * c.width * 4 + x];
        if (y < rows && x < columns * 4)
          worst = std::max(worst, std::abs(int(got) - int(expected[size_t(y) * 96 * 4 + x])));
        else
          touched += got != kUntouched;
      }
    }
    EXPECT_LE(worst, 1);
    EXPECT_EQ(touched, 0) << "outside the picture";
    for (size_t i = size_t(c.width) * c.height * 4; i < rgba.size(); ++i) ASSERT_EQ(rgba[i], kUntouched);
  }
}

TEST_F(AvVideoTest, TheSoundGoesToTheAudioOutputAtThePlayersVolume) {
  QJVideoSetVolume(0.5);
  OpenPlaying("tone.mkv");
  ASSERT_FALSE(audio.calls.empty());
  EXPECT_EQ(audio.calls.front(), "start 44100 2");
  EXPECT_EQ(audio.calls.back(), "volume 0.50");
  // A second of play, the decoder given the time to keep up with the clock
  // (sound that comes too late is dropped, as it would be heard out of step).
  for (int step = 1; step <= 25; ++step) {
    Advance(kFrame);
    const int64_t due = int64_t(step * kFrame * 44100);
    ASSERT_TRUE(WaitFor([&] {
      QJVideoPoll();
      return audio.queuedFrames >= due;
    })) << "step "
        << step << ": " << audio.queuedFrames;
  }
  EXPECT_LE(audio.queuedFrames, int64_t(44100 * 1.4)) << "no more than a little ahead of the clock";
  EXPECT_GT(audio.peak, 8000) << "the tone, not silence";

  audio.calls.clear();
  QJVideoPause();
  QJVideoSetVolume(0.25);
  QJVideoSeekTo(500);
  QJVideoResume();
  QJVideoClose();
  EXPECT_EQ(audio.calls, (Strings{"pause", "volume 0.25", "flush", "resume", "stop"}));
}

// Refused at the open, or failed on the decoding thread: either way the end
// is posted and the reason logged.
TEST_F(AvVideoTest, ClipsThatCannotPlayEndAtOnceAndLeaveStatusZero) {
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"missing.mkv", "cannot be played: cannot open the file"},
      {"noise.mkv", "cannot be played: cannot open the file"},
      {"broken.mkv", "cannot be played"},
      {"tone_only.mkv", "cannot be played: no video track"},
      {"no_pictures.mkv", "Video playback failed: no picture in the clip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = console.Text().size();
    QJVideoOpen(Path(c.name).c_str());
    ASSERT_TRUE(WaitFor([] { return QJVideoGetStatus() == 0; }));
    EXPECT_EQ(Events(), Strings{"70:video_end"});
    EXPECT_EQ(QJVideoW(), 0);
    EXPECT_EQ(QJVideoReady(), -2);
    EXPECT_NE(console.Text().find(c.reason, before), std::string::npos) << console.Text().substr(before);
  }
  EXPECT_TRUE(audio.calls.empty());
}

}  // namespace
