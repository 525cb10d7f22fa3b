// The SDL2 output and capture devices: formats and channel order, device
// removal, the ring buffer, block-averaging capture, and real SDL drivers
// (dummy, disk) end to end.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CoreFixture.h"
#include "LibraryFixture.h"
#include "MixFixture.h"
#include "QJAL/src/EndOfPlaybackManager.h"
#include "QJAL/src/EngineApi.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/QJOpenAL/DeviceListener.h"
#include "QJAL/src/QJOpenAL/NullDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "QJAL/src/QJOpenAL/RingBuffer.h"
#include "QJAL/src/QJOpenAL/SdlAudio.h"
#include "QJAL/src/QJOpenAL/SdlCaptureDevice.h"
#include "QJAL/src/QJOpenAL/SdlDevice.h"
#include "QJAL/src/SoundApi.h"
#include "QJAL/src/Timestamps.h"
#include "QJAL/src/VoiceApi.h"
#include "WavWriter.h"

namespace qjal_test {
namespace {

// Polls a condition; the deadline only guards against a hang.
template <typename Condition>
bool Eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The condition is called again on each round, so it may do work of its own, as TickUntilEnded
  // does. It is checked before the deadline, so it runs at least once.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

std::string TempPath(const char* name) {
  // The process id keeps test processes that run side by side from sharing a file.
  return std::string("/tmp/qjal-") + std::to_string(getpid()) + "-" + name;
}

TEST(QjalSdlDevice, ChannelCountsPickFloatFormatsInSdlOrder) {
  LogCapture::Install();
  const struct {
    int channels;
    int format;
    std::vector<int> order;
  } cases[] = {
      {1, AL_FORMAT_MONO_FLOAT32, {FRONT_CENTER}},
      {2, AL_FORMAT_STEREO_FLOAT32, {FRONT_LEFT, FRONT_RIGHT}},
      {4, AL_FORMAT_QUAD32, {FRONT_LEFT, FRONT_RIGHT, BACK_LEFT, BACK_RIGHT}},
      {6, AL_FORMAT_51CHN32, {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE, BACK_LEFT, BACK_RIGHT}},
      {7,
       AL_FORMAT_61CHN32,
       {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE, BACK_CENTER, SIDE_LEFT, SIDE_RIGHT}},
      {8,
       AL_FORMAT_71CHN32,
       {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE, BACK_LEFT, BACK_RIGHT, SIDE_LEFT, SIDE_RIGHT}},
      {5, AL_FORMAT_STEREO_FLOAT32, {FRONT_LEFT, FRONT_RIGHT}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channels);
    ALCdevice_sdl device;
    // The device is not opened. Setting the format by hand is enough for initPanning to build the
    // speaker table from it.
    device.m_format = ALCdevice_sdl::FormatForChannels(c.channels);
    EXPECT_EQ(device.m_format, c.format);
    device.initPanning();
    for (size_t slot = 0; slot < c.order.size(); ++slot)
      EXPECT_EQ(device.m_speakerToChannel[slot], c.order[slot]);
  }
  auto lines = LogCapture::Take();
  // Five channels are the only unhandled count in the table, so exactly one warning is due; the
  // supported counts must stay silent.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Warning: unhandled channel count 5, using Stereo\n");
  LogCapture::Uninstall();
}

TEST(QjalSdlDevice, RemovalOfOurOutputMarksADeviceChange) {
  // Starts with no change pending, so that the check after the first two events can only fail
  // because of them.
  DeviceListener::s_deviceUnchanged = 1;
  ALCdevice_struct* device = qjalcOpenDevice(nullptr);  // SDL's dummy driver in the tests
  // The cast tells the SDL device from the other kinds qjalcOpenDevice can return; without it the
  // test could pass on a device that never touched SDL.
  auto* sdl = dynamic_cast<ALCdevice_sdl*>(device);
  ASSERT_NE(sdl, nullptr);
  ASSERT_TRUE(sdl->IsOpen());
  EXPECT_EQ(sdl->m_format, AL_FORMAT_STEREO_FLOAT32);

  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_AUDIODEVICEREMOVED;
  event.adevice.which = sdl->DeviceId() + 1;
  ALCdevice_sdl::EventWatch(nullptr, &event);
  event.adevice.which = sdl->DeviceId();
  // Output and capture devices are told apart by this flag, so an equal id alone must not count as
  // ours.
  event.adevice.iscapture = 1;
  ALCdevice_sdl::EventWatch(nullptr, &event);
  EXPECT_FALSE(DeviceListener::DeviceWasUpdated()) << "another device, or a capture device";
  event.adevice.iscapture = 0;
  ALCdevice_sdl::EventWatch(nullptr, &event);
  EXPECT_TRUE(DeviceListener::DeviceWasUpdated());
  qjalcCloseDevice(device);
  // The listener's flags are static and outlive this test, so the initial state is set again for
  // the tests after it.
  DeviceListener::s_deviceIsInitial = 1;
}

TEST(QjalSdlDevice, PauseClosesTheOutputAndResumeReopensIt) {
  ALCdevice_struct* device = qjalcOpenDevice(nullptr);
  auto* sdl = dynamic_cast<ALCdevice_sdl*>(device);
  ASSERT_NE(sdl, nullptr);
  ALCcontext_struct* context = qjalcCreateContext(device, nullptr);
  // The pause and resume calls take no device. They find it through the current context, so one
  // has to be current before they are used.
  qjalcMakeContextCurrent(context);
  alcPauseCurrentDevice();
  EXPECT_FALSE(sdl->IsOpen());
  alcResumeCurrentDevice();
  EXPECT_TRUE(sdl->IsOpen());
  EXPECT_EQ(sdl->m_outputChannels, 2) << "re-placed for the output it found";
  qjalcCloseDevice(device);
  qjalcMakeContextCurrent(nullptr);
  qjalcDestroyContext(context);
}

TEST(QjalSdlDevice, AnUnusableDriverFallsBackToSdlDummy) {
  LogCapture::Install();
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // SDL chooses its driver when the audio subsystem starts. If it were already running, the bad
  // name set above would have no effect and the fallback would not be reached.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "an earlier test left SDL audio held";
  ALCdevice_struct* device = qjalcOpenDevice(nullptr);
  EXPECT_NE(dynamic_cast<ALCdevice_sdl*>(device), nullptr);
  EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
  bool sawRetry = false;
  for (const auto& line : LogCapture::Take())
    sawRetry |= line.text == "Warning: Could not open an audio output, trying SDL's dummy driver.\n";
  EXPECT_TRUE(sawRetry);
  qjalcCloseDevice(device);
  setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  LogCapture::Uninstall();
}

// Plays a long tone on the library's own SDL device; the host's calls in
// between must not stop it.
class HostSdlAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL counts the references to its audio subsystem. Starting from zero lets TearDown show that
    // the library gave back as many as it took.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "an earlier test left SDL audio held";
    SdlAudio_SetPreferredDriver("dummy");
    // The library reaches the mixer through this global. It points into the fixture, so TearDown
    // clears it before the member is destroyed.
    g_pAudioMixer = &mixer_;
  }
  void TearDown() override {
    // Null when a test has closed the device itself or OpenAndPlay never got that far.
    if (device_) qjalcCloseDevice(device_);
    qjalcMakeContextCurrent(nullptr);
    if (context_) qjalcDestroyContext(context_);
    g_pAudioMixer = nullptr;
    SdlAudio_SetPreferredDriver(nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "every reference the library took is given back";
  }
  void OpenAndPlay() {
    device_ = qjalcOpenDevice(nullptr);
    // A failed ASSERT returns from this helper only, so the tests check afterwards that the source
    // really moves.
    ASSERT_NE(dynamic_cast<ALCdevice_sdl*>(device_), nullptr);
    context_ = qjalcCreateContext(device_, nullptr);
    qjalcMakeContextCurrent(context_);
    qjalGenBuffers(1, &buffer_);
    qjalBufferData(buffer_, AL_FORMAT_MONO16, tone_.data(), static_cast<int>(tone_.size() * 2), 48000);
    qjalGenSources(1, &source_);
    qjalSourcei(source_, AL_BUFFER, static_cast<int>(buffer_));
    // The buffer holds one second. Looping keeps the source going however long the test takes.
    qjalSourcei(source_, AL_LOOPING, 1);
    qjalSourcePlay(source_);
  }
  // True once the render thread has moved the source on from where it is now.
  bool KeepsPlaying() {
    float start = 0, now = 0;
    qjalGetSourcef(source_, AL_SEC_OFFSET, &start);
    return Eventually([&] {
      qjalGetSourcef(source_, AL_SEC_OFFSET, &now);
      // Tests for a difference and not for a larger value, because the offset jumps back when the
      // loop wraps.
      return now != start;
    });
  }
  AudioMixer mixer_;
  // A constant level will do, since these tests follow the play position and not the sound.
  std::vector<int16_t> tone_ = std::vector<int16_t>(48000, 1000);
  ALCdevice_struct* device_ = nullptr;
  ALCcontext_struct* context_ = nullptr;
  uint32_t buffer_ = 0, source_ = 0;
};

TEST_F(HostSdlAudio, OutputKeepsPlayingWhenTheHostStartsAndStopsSdlAudio) {
  OpenAndPlay();
  ASSERT_TRUE(KeepsPlaying());
  // Adds the host's reference to the one the library holds. The subsystem must not be restarted by
  // this, as that would close the open device.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
  auto* sdl = static_cast<ALCdevice_sdl*>(device_);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(sdl->DeviceId()), SDL_AUDIO_PLAYING)
      << "the host's start closed our device";
  EXPECT_TRUE(KeepsPlaying());
  // Drops only the host's reference; SDL audio stays up on the library's.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(sdl->DeviceId()), SDL_AUDIO_PLAYING);
  EXPECT_TRUE(KeepsPlaying());
}

TEST_F(HostSdlAudio, TheLibraryJoinsTheHostsAudioAndLeavesItRunning) {
  // The override priority makes the host's start use the dummy driver whatever the environment
  // says. The hint is reset right after, as it is needed only while SDL starts.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);  // the host starts SDL audio first
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  OpenAndPlay();
  EXPECT_TRUE(KeepsPlaying());
  qjalcCloseDevice(device_);
  // Cleared so that TearDown does not close the device a second time.
  device_ = nullptr;
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "closing our device never stops the host's audio";
  // Gives back the host's own reference, which TearDown would otherwise find still held.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST(QjalRingBuffer, KeepsOneByteFreeAndWraps) {
  QJRingBuffer ring(8);
  const char data[10] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
  // An 8-byte ring holds 7. With the last byte filled too, a full ring would have equal read and
  // write positions and look empty. The write is cut short and returns what it stored.
  EXPECT_EQ(ring.Write(data, 10), 7u);
  EXPECT_EQ(ring.LengthUsed(), 7u);
  EXPECT_EQ(ring.LengthFree(), 0u);
  char out[8] = {};
  EXPECT_EQ(ring.Read(out, 3), 3u);
  EXPECT_EQ(std::string(out, 3), "abc");
  // Four bytes are still unread, so exactly three fit. The write position is 7, so h takes the
  // last byte and i and j go to the start.
  EXPECT_EQ(ring.Write(data + 7, 3), 3u);  // wraps past the end
  EXPECT_EQ(ring.Read(out, 8), 7u);
  EXPECT_EQ(std::string(out, 7), "defghij");
  EXPECT_EQ(ring.LengthUsed(), 0u);
}

TEST(QjalCapture, BlockAveragingFollowsTheRateRatio) {
  const int16_t in[12] = {100, 200, 400, -8, -16, -32, 30000, 30000, 30000, 5, 6, 7};
  int16_t out[4] = {};
  // At ratio 3 the first output is the first sample itself, and each later one averages a block of
  // three inputs. Four outputs use inputs 0 to 8, so the last three inputs have no effect.
  ALCdevice_capture_sdl::ConvertRate(in, 12, 3.0f, out, 4);
  EXPECT_EQ(out[0], 100);
  // A running average, halved at each step: (100 + 200) / 2 = 150, then (150 + 400) / 2 = 275.
  // Later samples in a block weigh more.
  EXPECT_EQ(out[1], ((100 + 200) / 2 + 400) / 2);  // weights 1/4, 1/4, 1/2
  // The halving is an arithmetic shift: -24 becomes -12, then -44 becomes -22.
  EXPECT_EQ(out[2], (((-8 + -16) >> 1) + -32) >> 1);
  // 30000 + 30000 is past the 16-bit limit of 32767, so the sum has to be formed in a wider type.
  EXPECT_EQ(out[3], 30000) << "no 16-bit overflow on the way";

  const int16_t slow[2] = {10, 20};
  int16_t repeated[4] = {};
  ALCdevice_capture_sdl::ConvertRate(slow, 2, 0.5f, repeated, 4);  // hardware slower than asked: repeats
  EXPECT_EQ(repeated[0], 10);
  EXPECT_EQ(repeated[1], 10);
  EXPECT_EQ(repeated[2], 10);
  // The second input shows up only in the fourth output, since each output lags as it does at
  // ratio 3.
  EXPECT_EQ(repeated[3], 20);
}

TEST(QjalCapture, NeverStartedDeviceHasNothingAndReadsSilence) {
  ALCdevice_capture_sdl* capture = ALCdevice_capture_sdl::GetCaptureDevice();
  // This device is shared through GetCaptureDevice, so it is closed first in case something used
  // it before.
  capture->closeRecording();
  EXPECT_EQ(capture->getRecordingDataLen(), 0);
  // Starts non-zero so the zeros below must have been written by the read.
  int16_t out[4] = {1, 2, 3, 4};
  capture->getRecordingData(out, 4);
  for (int16_t v : out) EXPECT_EQ(v, 0);
  ALCdevice_struct* own = qjalcCaptureOpenDevice("x", 1, 2, 3);
  EXPECT_NE(own, capture) << "every open makes a device with a ring of its own";
  delete own;
}

// Switches SDL to its disk driver for one test and back to dummy after.
class DiskDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a delay the disk driver does not pace itself to real time, so the tests need not
    // wait for the audio to play out.
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    setenv("SDL_DISKAUDIOFILEIN", input_.c_str(), 1);
  }
  void TearDown() override {
    // The preferred driver is a process-wide setting; leaving it on disk would send later tests to
    // files.
    SdlAudio_SetPreferredDriver(nullptr);
    std::remove(output_.c_str());
    std::remove(input_.c_str());
    unsetenv("SDL_DISKAUDIODELAY");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIOFILEIN");
  }
  std::string output_ = TempPath("out.raw");
  std::string input_ = TempPath("in.raw");
};

TEST_F(DiskDriver, CaptureFromAFileYields16kHzMono) {
  std::vector<int16_t> samples(48000 * 2);
  // A ramp in steps of 37 makes neighbouring samples differ, so a lost or shifted one changes the
  // result.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
  {
    // The inner scope closes the stream, which writes out the data before SDL opens the file.
    std::ofstream file(input_, std::ios::binary);
    file.write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * 2));
  }
  SdlAudio_SetPreferredDriver("disk");
  ALCdevice_struct* capture = qjalcCaptureOpenDevice(nullptr, 16000, AL_FORMAT_MONO16, 0);
  qjalcCaptureStart(capture);
  auto* sdl = static_cast<ALCdevice_capture_sdl*>(capture);
  // The hardware side runs at 48000 Hz and 16000 Hz was asked for, which gives 3.
  ASSERT_FLOAT_EQ(sdl->RateRatio(), 3.0f);
  ASSERT_TRUE(Eventually([&] { return capture->getRecordingDataLen() >= 4000; }));
  int available = 0;
  qjalcGetIntegerv(capture, ALC_CAPTURE_SAMPLES, 1, &available);
  EXPECT_GE(available, 4000);

  std::vector<int16_t> out(4000);
  qjalcCaptureSamples(capture, out.data(), 4000);
  std::vector<int16_t> expected(4000);
  // 4000 samples at ratio 3 need 12000 inputs. The reference uses the same ConvertRate, so this
  // checks the path through SDL and the ring; the averaging itself is checked in its own test.
  ALCdevice_capture_sdl::ConvertRate(samples.data(), 12000, 3.0f, expected.data(), 4000);
  EXPECT_EQ(out, expected);
  qjalcCaptureCloseDevice(capture);
  // Closing ends the recording but does not free the object, which belongs to the caller.
  delete capture;
}

TEST_F(DiskDriver, AShortCaptureReadIsSilenceNotStaleData) {
  std::vector<int16_t> samples(48000, 1000);
  {
    std::ofstream file(input_, std::ios::binary);
    file.write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * 2));
  }
  SdlAudio_SetPreferredDriver("disk");
  auto* capture = ALCdevice_capture_sdl::GetCaptureDevice();
  capture->startRecording();
  ASSERT_TRUE(Eventually([&] { return capture->getRecordingDataLen() >= 100; }));
  // Stopped before the ring is emptied below; otherwise the capture thread could fill it again
  // between the two steps.
  capture->stopRecording();  // nothing more arrives
  std::vector<int16_t> out(100, -1);
  capture->getRecordingData(out.data(), 100);
  // The average of equal samples is the sample, so any converted value reads 1000.
  EXPECT_EQ(out[50], 1000);
  std::vector<char> rest(capture->Ring()->LengthUsed());
  // Empties the ring directly, going round getRecordingData, so the next read finds no data at
  // all.
  capture->Ring()->Read(rest.data(), rest.size());
  capture->getRecordingData(out.data(), 100);  // the staging buffer still holds the earlier samples
  for (int16_t v : out) ASSERT_EQ(v, 0);
  // Closed but not deleted, because GetCaptureDevice hands out a shared device.
  capture->closeRecording();
}

// A 0.1 s cosine as a group-0 WAV asset of a library not yet started.
int32_t RegisterCosine(std::vector<uint8_t>& block) {
  // A cosine starts at its peak of 12000, so its first frame is not zero. The disk test depends on
  // this to find where the sound begins in the file.
  std::vector<int16_t> pcm(4800);
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<int16_t>(12000 * std::cos(2 * M_PI * 500 * i / 48000.0));
  // The bytes are kept in the caller's vector, so they stay alive after this function returns
  // while the library plays from them.
  block = AssetBlock(WavWriter::Mono16(pcm, 48000));
  QJAL_Asset record{"snd_cosine", nullptr, QJAL_ASSET_WAV, 1.0f, 0, 0, 0.1f};
  int32_t id = -1, groups = 0;
  // A group is created only when there is none, so the function can be used for a second library
  // run in the same process.
  EXPECT_EQ(QJAL_GroupGetCount(&groups), QJAL_OK);
  if (groups == 0) {
    EXPECT_EQ(QJAL_GroupCreate("audiogroup_default", &id), QJAL_OK);
  }
  EXPECT_EQ(QJAL_AudioCreate(&record, &id), QJAL_OK);
  EXPECT_EQ(QJAL_WADLoadAssetAudioData(0, 0, block.data()), QJAL_OK);
  return id;
}

int32_t PlayPlain(int32_t sound) {
  const QJAL_PlaybackProperties request = PlainRequest(sound);
  // Starts at -1, the value callers test for to see that no voice was made.
  int32_t handle = -1;
  EXPECT_EQ(QJAL_AudioPlay(&request, &handle), QJAL_OK);
  return handle;
}

// Ticks like a frame loop until the voice's end event arrives.
bool TickUntilEnded(int32_t handle) {
  return Eventually([handle] {
    QJAL_Tick();
    QJAL_EndOfPlaybackEvent event{};
    // Takes events until the wanted one comes. Those of other voices are dropped, so this suits a
    // test that waits for one voice at a time.
    while (QJAL_PopEndOfPlaybackEvent(&event) == QJAL_OK) {
      if (event.voice == handle) return true;
    }
    return false;
  });
}

TEST(QjalLibrarySmoke, StartPlayTickAndQuitOnSdlsDummyDriver) {
  std::vector<uint8_t> block;
  // Registered before QJAL_Init, as the sound belongs to a library that has not started yet.
  const int32_t sound = RegisterCosine(block);
  ASSERT_EQ(QJAL_Init(), QJAL_OK);
  ASSERT_NE(dynamic_cast<ALCdevice_sdl*>(QJAL_DeviceGetPtr()), nullptr);
  bool available = false;
  ASSERT_EQ(QJAL_EngineIsAvailable(&available), QJAL_OK);
  EXPECT_TRUE(available);
  const int32_t handle = PlayPlain(sound);
  ASSERT_NE(handle, -1);
  EXPECT_TRUE(TickUntilEnded(handle)) << "the real-time device played the sound to its end";
  EXPECT_EQ(QJAL_Quit(), QJAL_OK);
}

TEST_F(DiskDriver, TheLibrarysOutputFileHoldsTheOfflineMix) {
  std::vector<uint8_t> block;
  std::vector<float> reference;
  {
    // Set before QJAL_Init, which then opens the offline device and lets the test draw the mix
    // block by block.
    SetPlatformOutputOpener(
        []() -> ALCdevice_struct* { return new ALCdevice_offline(AL_FORMAT_STEREO_FLOAT32, 48000); });
    const int32_t sound = RegisterCosine(block);
    ASSERT_EQ(QJAL_Init(), QJAL_OK);
    g_mixerTimestamp = 0;  // no start delay: the reference starts at frame 0
    ASSERT_NE(PlayPlain(sound), -1);
    auto* offline = static_cast<ALCdevice_offline*>(QJAL_DeviceGetPtr());
    for (int i = 0; i < 10; ++i) {
      const float* rendered = offline->Render(480);
      // 480 stereo frames are 960 floats. Ten rounds give 4800 frames, the full 0.1 s of the
      // sound.
      reference.insert(reference.end(), rendered, rendered + 960);
    }
    ASSERT_EQ(QJAL_Quit(), QJAL_OK);
    // Puts the normal opener back, or the second run would get the offline device again and write
    // no file.
    SetPlatformOutputOpener(nullptr);
  }

  SdlAudio_SetPreferredDriver("disk");
  // Registered again for the second run, with the same samples, so both runs play the same sound.
  const int32_t sound = RegisterCosine(block);
  ASSERT_EQ(QJAL_Init(), QJAL_OK);
  ALCdevice_struct* device = QJAL_DeviceGetPtr();
  ASSERT_NE(dynamic_cast<ALCdevice_sdl*>(device), nullptr);
  // Format and rate must equal the offline run's, or the samples could not be compared one to one.
  ASSERT_EQ(device->m_format, AL_FORMAT_STEREO_FLOAT32);
  ASSERT_EQ(device->m_frequency, 48000);
  const int32_t handle = PlayPlain(sound);
  ASSERT_NE(handle, -1);
  ASSERT_TRUE(TickUntilEnded(handle));
  // The library is shut down before the file is read, so its device is no longer writing to it.
  ASSERT_EQ(QJAL_Quit(), QJAL_OK);

  std::ifstream file(output_, std::ios::binary);
  // The extra parentheses keep this from being read as a function declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  // The voice starts some time after the device does, so the file opens with silence. Skipping
  // zeros lands on the cosine's first frame, which lines up with reference[0].
  size_t start = 0;
  while (start < samples.size() && samples[start] == 0.0f) ++start;
  ASSERT_GE(samples.size(), start + reference.size()) << "the whole sound reached the file";
  for (size_t i = 0; i < reference.size(); ++i) ASSERT_NEAR(samples[start + i], reference[i], 1e-6) << i;
}

}  // namespace
}  // namespace qjal_test
