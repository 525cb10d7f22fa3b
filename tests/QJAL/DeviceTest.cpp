// Output device factory, device queries, context and listener functions, and
// the device-change tracker.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "QJAL/src/Clock.h"
#include "QJAL/src/DeviceName.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/DeviceListener.h"
#include "QJAL/src/QJOpenAL/NullDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "QJAL/src/Thread.h"

namespace qjal_test {
namespace {

// A failed open never reaches the caller as null: the null device takes its place. Both lines are
// logged as warnings, including the one whose text starts with "Note".
TEST(QjalDevice, OpeningFallsBackToTheNullDeviceWithBothLines) {
  SetPlatformOutputOpener([]() -> ALCdevice_struct* { return nullptr; });  // no output opens
  LogCapture::Install();
  ALCdevice_struct* device = qjalcOpenDevice("anything");
  ASSERT_NE(device, nullptr);
  EXPECT_NE(dynamic_cast<ALCdevice_null*>(device), nullptr);
  auto lines = LogCapture::Take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, QJAL_LOG_WARNING);
  EXPECT_EQ(lines[0].text,
            "Warning: Could not initialize audio output device. Falling back to dummy device.\n");
  EXPECT_EQ(lines[1].level, QJAL_LOG_WARNING);
  EXPECT_EQ(lines[1].text, "Note: No audio will be heard.\n");
  // Placed for its format before it started.
  EXPECT_EQ(device->m_outputChannels, 2);
  EXPECT_EQ(device->m_frequency, 48000);
  // One period is 1600 frames, or 1600 / 48000 = 33.3 ms.
  EXPECT_EQ(device->m_updateSize, 1600);
  EXPECT_EQ(qjalcCloseDevice(device), 1);
  LogCapture::Uninstall();
  SetPlatformOutputOpener(nullptr);
}

TEST(QjalDevice, DeviceNameIsTheCurrentContextsDeviceSpecifier) {
  // The current context is global state, so the null answer below means something only if no
  // earlier test left a context behind.
  ASSERT_EQ(qjalcGetCurrentContext(), nullptr);
  EXPECT_EQ(Audio_GetDeviceName(), nullptr) << "no current context";
  ALCdevice_null device;
  ALCcontext_struct* context = qjalcCreateContext(&device, nullptr);
  qjalcMakeContextCurrent(context);
  EXPECT_STREQ(Audio_GetDeviceName(), "QJOpenAL Device");
  qjalcSetContextsDevice(context, nullptr);
  EXPECT_EQ(Audio_GetDeviceName(), nullptr) << "a context without a device";
  // The context points at devices it doesn't own, so it is taken out of use and destroyed before
  // the local device leaves scope.
  qjalcMakeContextCurrent(nullptr);
  qjalcDestroyContext(context);
}

TEST(QjalDevice, QueriesAnswerOnlyWhatIsSupported) {
  LogCapture::Install();
  ALCdevice_struct device;
  EXPECT_STREQ(qjalcGetString(&device, ALC_DEVICE_SPECIFIER), "QJOpenAL Device");
  EXPECT_EQ(qjalcGetString(nullptr, ALC_DEVICE_SPECIFIER), nullptr);
  // The injected lister makes the answer independent of the microphones on the machine running the
  // test.
  SetCaptureDeviceLister([] { return std::vector<std::string>{"mic A", "mic B"}; });
  const char* list = qjalcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
  ASSERT_NE(list, nullptr);
  // The explicit length matters because the list has zero bytes inside; a string built from the
  // bare pointer would stop after "mic A".
  EXPECT_EQ(std::string(list, 12), std::string("mic A\0mic B\0\0", 12))
      << "names end in a zero byte, the list in an empty name";
  SetCaptureDeviceLister([] { return std::vector<std::string>{}; });
  EXPECT_EQ(qjalcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER), nullptr) << "no capture device";
  SetCaptureDeviceLister(nullptr);
  // The queries above must all be silent, even those answered with null. Taking the log here also
  // lets the next count start from zero.
  EXPECT_EQ(LogCapture::Take().size(), 0u);

  // The capture list is available only with a null device. Asking a given device for it is refused
  // and logged, just like an unknown parameter.
  EXPECT_EQ(qjalcGetString(&device, ALC_CAPTURE_DEVICE_SPECIFIER), nullptr);
  EXPECT_EQ(qjalcGetString(&device, 0x1234), nullptr);
  auto lines = LogCapture::Take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, QJAL_LOG_UNSUPPORTED);
  EXPECT_EQ(lines[0].text,
            "QJOpenAl qjalcGetString currently does not support getting the name of a device\n");

  // 77 is a marker: it survives where the query must not write, and turns into 0 where the answer
  // is really stored.
  int value = 77;
  qjalcGetIntegerv(&device, ALC_CAPTURE_SAMPLES, 0, &value);
  EXPECT_EQ(value, 77) << "size 0 writes nothing";
  qjalcGetIntegerv(&device, ALC_CAPTURE_SAMPLES, 1, &value);
  EXPECT_EQ(value, 0);
  value = 77;
  qjalcGetIntegerv(&device, 0x1000, 1, &value);
  EXPECT_EQ(value, 77);
  lines = LogCapture::Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, QJAL_LOG_UNSUPPORTED);
  // The message prints the parameter in decimal, so 0x1000 appears as 4096.
  EXPECT_EQ(lines[0].text, "QJOpenAl qjalcGetIntegerv currently does not support parameter 4096\n");
  EXPECT_EQ(qjalcGetError(&device), 0);
  LogCapture::Uninstall();
}

TEST(QjalDevice, ErrorStringsAreExact) {
  const struct {
    int code;
    const char* text;
  } cases[] = {{0, "No error"},           {0xA001, "Invalid name"},      {0xA002, "Invalid enum"},
               {0xA003, "Invalid value"}, {0xA004, "Invalid operation"}, {0xA005, "Out of memory"},
               {7, "Unknown error"},      {0xA006, "Unknown error"}};
  // Codes without a name get the fallback text, both far from the named range (7) and directly
  // after its end (0xA006).
  for (const auto& c : cases) EXPECT_STREQ(qjalGetString(c.code), c.text) << c.code;
}

TEST(QjalDevice, ErrorIsReadOnceAndContextKeepsItsOwn) {
  // This context is never made current, yet qjalGetError still reports the error, so the value it
  // reads is kept apart from the context's own. alSetError returns the error it replaces: first 0,
  // then AL_INVALID_ENUM. The newest error wins, whereas standard OpenAL keeps the first until it
  // is read.
  ALCcontext_struct context(nullptr);
  EXPECT_EQ(alSetError(&context, AL_INVALID_ENUM), 0);
  EXPECT_EQ(alSetError(&context, AL_INVALID_VALUE), AL_INVALID_ENUM);
  EXPECT_EQ(context.error, AL_INVALID_VALUE);
  EXPECT_EQ(qjalGetError(), AL_INVALID_VALUE);
  EXPECT_EQ(qjalGetError(), 0);
}

// Counts the calls that arrive, so a test can tell which of two devices a pause was sent to.
class RecordingDevice : public ALCdevice_struct {
 public:
  void pausePlayback() override { ++pauses; }
  void resumePlayback() override { ++resumes; }
  int pauses = 0;
  int resumes = 0;
};

TEST(QjalDevice, ContextStartsWithTheListedValuesAndForwardsPauseAndResume) {
  RecordingDevice device;
  ALCcontext_struct* context = qjalcCreateContext(&device, nullptr);
  // The listener starts as in standard OpenAL, looking along negative z with y pointing up.
  EXPECT_EQ(context->listenerUp[1], 1.0f);
  EXPECT_EQ(context->listenerForward[2], -1.0f);
  EXPECT_EQ(context->speedOfSound, 343.3f);
  EXPECT_EQ(context->listenerMask, 1u);
  EXPECT_EQ(qjalcGetContextsDevice(context), &device);

  alcPauseCurrentDevice();  // no current context: nothing
  EXPECT_EQ(device.pauses, 0);
  EXPECT_EQ(qjalcMakeContextCurrent(context), 1);
  EXPECT_EQ(qjalcGetCurrentContext(), context);
  alcPauseCurrentDevice();
  alcResumeCurrentDevice();
  EXPECT_EQ(device.pauses, 1);
  EXPECT_EQ(device.resumes, 1);

  // The device is looked up through the context at the time of the call, so after the swap a pause
  // reaches the replacement without making the context current again.
  RecordingDevice replacement;
  qjalcSetContextsDevice(context, &replacement);
  alcPauseCurrentDevice();
  EXPECT_EQ(replacement.pauses, 1);

  qjalcSetListenerMask(6);
  // The mask is stored as given: 6 sets bits 1 and 2 and clears bit 0, the only one set at the
  // start.
  EXPECT_EQ(context->listenerMask, 6u);
  // The context is deliberately destroyed while current, to show that the global pointer is
  // cleared with it.
  qjalcDestroyContext(context);
  EXPECT_EQ(qjalcGetCurrentContext(), nullptr) << "a destroyed context never stays current";
  qjalcDestroyContext(nullptr);
}

using QjalListener = CoreTest;

TEST_F(QjalListener, SettersValidateAsListed) {
  qjalListenerf(AL_GAIN, -0.5f);
  EXPECT_EQ(qjalGetError(), AL_INVALID_VALUE);
  // A refused value leaves the old one in place, here the starting gain of 1.
  EXPECT_EQ(context_->listenerGain, 1.0f);
  qjalListenerf(AL_GAIN, 0.25f);
  EXPECT_EQ(qjalGetError(), 0);
  EXPECT_EQ(context_->listenerGain, 0.25f);
  qjalListenerf(AL_PITCH, 1.0f);
  EXPECT_EQ(qjalGetError(), AL_INVALID_ENUM);

  qjalListener3f(AL_POSITION, 1, 2, 3);
  // The position call before this one is valid, so the one error read afterwards comes from the
  // direction, which a listener doesn't have. The stored position is checked further down.
  qjalListener3f(AL_DIRECTION, 1, 2, 3);
  EXPECT_EQ(qjalGetError(), AL_INVALID_ENUM);
  const float velocity[3] = {4, 5, 6};
  qjalListenerfv(AL_VELOCITY, velocity);
  // The first three values go to the forward vector and the last three to the up vector. Lengths
  // of 2 and 3 would both become 1 if anything normalised them.
  const float orientation[6] = {0, 0, 2, 0, 3, 0};  // stored as given, not normalised
  qjalListenerfv(AL_ORIENTATION, orientation);
  const float gain[1] = {0.5f};
  qjalListenerfv(AL_GAIN, gain);
  EXPECT_EQ(qjalGetError(), 0);
  EXPECT_EQ(context_->listenerPosition[2], 3.0f);
  EXPECT_EQ(context_->listenerVelocity[0], 4.0f);
  EXPECT_EQ(context_->listenerForward[2], 2.0f);
  EXPECT_EQ(context_->listenerUp[1], 3.0f);
  EXPECT_EQ(context_->listenerGain, 0.5f);

  qjalDistanceModel(0xD009);
  EXPECT_EQ(qjalGetError(), AL_INVALID_VALUE);
  qjalDistanceModel(0);
  EXPECT_EQ(qjalGetError(), 0);
  qjalDistanceModel(AL_EXPONENT_DISTANCE_FADE);
  EXPECT_EQ(qjalGetError(), 0);
  EXPECT_EQ(context_->distanceModel, AL_EXPONENT_DISTANCE_FADE);
}

// The tracker's state is static and outlives a test, so it is reset on both sides: no test sees an
// earlier one's changes, and none leaves its own behind.
class QjalDeviceListener : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    Reset();
    qjal::clock::set_source(nullptr);
    QJAL_SetThreadFunctions(nullptr);
  }
  static void Reset() {
    DeviceListener::s_deviceUnchanged = 1;
    DeviceListener::s_deviceIsInitial = 1;
    DeviceListener::s_nextMixTime = 0;
    DeviceListener::s_frameFrac = 0.0;
  }
  // Static because the clock source and the sleep function are lambdas without captures.
  static inline int64_t s_now = 0;
};

TEST_F(QjalDeviceListener, EachChangeIsReportedOnce) {
  EXPECT_FALSE(DeviceListener::DeviceWasUpdated());
  EXPECT_TRUE(DeviceListener::DeviceIsInitial());
  EXPECT_EQ(ALCdevice_struct().m_needsResync, 0);
  DeviceListener::DeviceUpdated();
  EXPECT_TRUE(DeviceListener::DeviceWasUpdated());
  EXPECT_FALSE(DeviceListener::DeviceWasUpdated());
  EXPECT_FALSE(DeviceListener::DeviceIsInitial());
  // The one-time report was already used up by the queries above, so a new device's resync flag
  // follows the lasting fact that a change has happened, not the report.
  EXPECT_EQ(ALCdevice_struct().m_needsResync, 1) << "devices made after a change resync first";
  // Two changes before the next query merge into a single report.
  DeviceListener::DeviceUpdated();
  DeviceListener::DeviceUpdated();
  EXPECT_TRUE(DeviceListener::DeviceWasUpdated());
  EXPECT_FALSE(DeviceListener::DeviceWasUpdated());
}

TEST_F(QjalDeviceListener, FinishedMixAddsOnlyWholeSeconds) {
  // The mixed length is divided as integers: 1600 / 48000 gives 0 seconds and leaves the time at
  // 5000, while 96000 / 48000 gives 2 seconds, added as 2,000,000,000 ns.
  DeviceListener::FinishedMix(5000, 1600, 48000);
  EXPECT_EQ(DeviceListener::s_nextMixTime.load(), 5000);
  DeviceListener::FinishedMix(5000, 96000, 48000);
  EXPECT_EQ(DeviceListener::s_nextMixTime.load(), 5000 + 2000000000LL);
}

TEST_F(QjalDeviceListener, SyncStepWaitsForTheFramesDueAndKeepsTheFraction) {
  // Each 1 ms sleep moves the injected clock on by 1 ms.
  s_now = 0;
  qjal::clock::set_source([] { return s_now; });
  // Only the sleep entry is replaced; it moves the clock instead of blocking. As nothing else
  // moves s_now during a call, a wait could not end without it.
  static const qjal_thrd_fns_t fns = {qjal::default_thread::create, qjal::default_thread::join,
                                      [](int ms) { s_now += int64_t{ms} * 1000000; },
                                      qjal::default_thread::stop_requested};
  ASSERT_EQ(QJAL_SetThreadFunctions(&fns), QJAL_OK);
  DeviceListener::s_nextMixTime = 0;
  s_now = 10'000'000 + 10'417;  // 10.010417 ms at 48 kHz: 480.5 frames due
  // 480 of the 480.5 due frames are asked for, so there is no wait and no extra step, and the half
  // frame is left as the fraction.
  auto step = DeviceListener::GetContextSyncStep(480, 48000);
  EXPECT_EQ(step.steps, 0);
  EXPECT_NEAR(step.fraction, 0.5, 1e-3);

  // 960 frames asked while 480 are due: waits (sleeps) until 20 ms have passed.
  DeviceListener::s_frameFrac = 0.0;
  s_now = 10'000'000;
  step = DeviceListener::GetContextSyncStep(960, 48000);
  EXPECT_EQ(step.steps, 0);
  // 960 frames take 960 / 48000 = 20 ms. Starting at 10 ms, that is ten sleeps of 1 ms, and the
  // exact end time shows that the wait doesn't run one sleep too long.
  EXPECT_EQ(s_now, 20'000'000);
}

}  // namespace
}  // namespace qjal_test
