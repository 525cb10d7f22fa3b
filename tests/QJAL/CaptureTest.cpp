// Recording slots: starting, pausing, resuming and stopping capture on the
// device list, reading captured bytes, and the list's order.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "QJAL/src/InputApi.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"

namespace qjal_test {
namespace {

// A capture device fed by the test, one per input name.
class FakeCapture : public ALCdevice_struct {
 public:
  // Each device enters itself under its name and leaves again in its destructor. Tests can thus
  // feed a device the library opened, and an empty map proves that the library deleted them all.
  explicit FakeCapture(std::string name) : m_name(std::move(name)) { s_open[m_name] = this; }
  ~FakeCapture() override { s_open.erase(m_name); }
  void startRecording() override { m_recording = true; }
  void stopRecording() override { m_recording = false; }
  void closeRecording() override { m_recording = false; }
  // The count is in 16-bit samples, while the QJAL_Input calls work in bytes. Once the queue runs
  // dry the rest is filled with silence.
  void getRecordingData(void* out, int samples) override {
    auto* dst = static_cast<int16_t*>(out);
    for (int i = 0; i < samples; ++i) {
      dst[i] = m_samples.empty() ? int16_t{0} : m_samples.front();
      if (!m_samples.empty()) m_samples.pop_front();
    }
  }
  int getRecordingDataLen() override { return static_cast<int>(m_samples.size()); }
  // Samples fed while the device is not recording are dropped, so data that arrives proves that
  // capture was running.
  void Feed(std::vector<int16_t> samples) {
    if (m_recording) m_samples.insert(m_samples.end(), samples.begin(), samples.end());
  }

  // The pointers are not owned. The library deletes the devices, and the entries go with them.
  static inline std::map<std::string, FakeCapture*> s_open;
  static inline std::vector<std::string> s_names;
  static inline bool s_refuse = false;

 private:
  std::string m_name;
  bool m_recording = false;
  std::deque<int16_t> m_samples;
};

class CaptureTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    FakeCapture::s_names = {"mic A", "mic B"};
    FakeCapture::s_refuse = false;
    // The fake lister and opener are in place before Start, so the library does not reach for real
    // hardware.
    SetCaptureDeviceLister([] { return FakeCapture::s_names; });
    SetCaptureDeviceOpener([](const char* name) -> ALCdevice_struct* {
      return FakeCapture::s_refuse ? nullptr : new FakeCapture(name);
    });
    Start();
  }
  void TearDown() override {
    // The base teardown runs first because it shuts the library down. Only then can the map be
    // checked, and the fakes are removed last.
    LibraryTest::TearDown();
    EXPECT_TRUE(FakeCapture::s_open.empty()) << "the shutdown deleted every slot's device";
    SetCaptureDeviceLister(nullptr);
    SetCaptureDeviceOpener(nullptr);
  }
  static int32_t StartInput(int32_t index) {
    int32_t slot = -1;
    EXPECT_EQ(QJAL_InputStart(index, &slot), QJAL_OK);
    return slot;
  }
  static int32_t Slots() {
    int32_t n = -1;
    EXPECT_EQ(QJAL_InputGetSlotCount(&n), QJAL_OK);
    return n;
  }
  static int32_t Waiting(int32_t slot) {
    int32_t bytes = -1;
    EXPECT_EQ(QJAL_InputGetDataSize(slot, &bytes), QJAL_OK);
    return bytes;
  }
};

TEST_F(CaptureTest, EachSlotCapturesFromItsOwnDevice) {
  const int32_t a = StartInput(0);
  EXPECT_EQ(a, 0);
  int32_t again = -1;
  // A refused start must leave the output alone, so the marker is still -1 afterwards.
  EXPECT_EQ(QJAL_InputStart(0, &again), QJAL_ERR_INVALID_REQUEST);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Audio input device is already active\n");
  EXPECT_EQ(again, -1);
  const int32_t b = StartInput(1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(Slots(), 2);

  FakeCapture::s_open.at("mic A")->Feed({7, 8, 9});
  // Three 16-bit samples are 6 bytes.
  EXPECT_EQ(Waiting(a), 6);
  EXPECT_EQ(Waiting(b), 0) << "a slot never sees another device's samples";
  int16_t out[3] = {};
  ASSERT_EQ(QJAL_InputGetData(a, out, 6), QJAL_OK);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[2], 9);

  // The values just outside the valid range 0 to 1 of a two-device list.
  for (int32_t index : {-1, 2}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(QJAL_InputStart(index, &again), QJAL_ERR_INVALID_INDEX);
    EXPECT_STREQ(QJAL_GetErrorMsg(), "Index does not map to an existing audio input device\n");
  }
}

TEST_F(CaptureTest, APausedSlotCannotBeStoppedAndReadsAgainAfterResume) {
  const int32_t slot = StartInput(0);
  ASSERT_EQ(QJAL_InputPause(), QJAL_OK);
  // Throws away what was logged so far, so that the failed stop can be checked for exactly one
  // line.
  LogCapture::Take();
  EXPECT_EQ(QJAL_InputStop(slot), QJAL_ERR_FAILED);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Failed to close audio input device\n");
  const auto lines = LogCapture::Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Error: Audio input device 'mic A' is not currently capturing\n");
  EXPECT_EQ(Slots(), 1) << "the slot is kept";
  int32_t bytes = -1;
  // A paused slot still counts as a slot, but size queries treat its handle as inactive until the
  // resume.
  EXPECT_EQ(QJAL_InputGetDataSize(slot, &bytes), QJAL_ERR_INVALID_INDEX);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Handle did not map to an active audio input\n");

  ASSERT_EQ(QJAL_InputResume(), QJAL_OK);
  FakeCapture::s_open.at("mic A")->Feed({5, 6});
  // Feed drops samples unless the device is recording, so 4 bytes for two samples show that the
  // resume really started it again.
  EXPECT_EQ(Waiting(slot), 4);
  int16_t out[2] = {};
  ASSERT_EQ(QJAL_InputGetData(slot, out, 4), QJAL_OK);
  EXPECT_EQ(out[1], 6);
  ASSERT_EQ(QJAL_InputStop(slot), QJAL_OK);
  EXPECT_EQ(Slots(), 0);
  // The slot is gone, so a second stop fails and the logged device name is empty.
  EXPECT_EQ(QJAL_InputStop(slot), QJAL_ERR_FAILED);
  EXPECT_EQ(LogCapture::Take().back().text, "Error: Audio input device '' is not currently capturing\n");
  EXPECT_EQ(StartInput(1), slot) << "the released handle is taken again";
}

TEST_F(CaptureTest, ReadSizesAreChecked) {
  const int32_t slot = StartInput(0);
  int16_t out[4] = {};
  // The last row has three faults at once: an unknown slot and a size that is both negative and
  // odd. Its text pins the order, with the negative size reported first.
  const struct {
    int32_t slot, bytes;
    void* out;
    qjal_result_t result;
    const char* text;
  } cases[] = {
      {slot, 3, out, QJAL_ERR_INVALID_VALUE, "Requested audio input data size must be a multiple of 2\n"},
      {slot, -2, out, QJAL_ERR_INVALID_VALUE, "Requested audio input data size cannot be less than 0\n"},
      {slot, 2, nullptr, QJAL_ERR_NULL_PARAMETER, "A given parameter was nullptr\n"},
      {9, 2, out, QJAL_ERR_INVALID_INDEX, "Handle did not map to an active audio input\n"},
      {9, -3, out, QJAL_ERR_INVALID_VALUE, "Requested audio input data size cannot be less than 0\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(QJAL_InputGetData(row.slot, row.out, row.bytes), row.result);
    EXPECT_STREQ(QJAL_GetErrorMsg(), row.text);
  }
}

TEST_F(CaptureTest, TheSameDevicesInAnotherOrderKeepTheFirstOrder) {
  const auto names = [] {
    std::vector<std::string> out;
    int32_t count = 0;
    EXPECT_EQ(QJAL_InputEnumerateDevices(&count), QJAL_OK);
    for (int32_t i = 0; i < count; ++i) {
      const char* name = nullptr;
      EXPECT_EQ(QJAL_InputGetInfo(i, &name), QJAL_OK);
      out.emplace_back(name);
    }
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"mic A", "mic B"}));
  FakeCapture::s_names = {"mic B", "mic A"};
  // The system now lists the devices the other way round, but the set is the same, so the indices
  // a caller already holds keep their meaning.
  EXPECT_EQ(names(), (std::vector<std::string>{"mic A", "mic B"}));
  // One new name makes it a different set, so the new order is taken as it comes and mic A moves
  // from index 0 to 1.
  FakeCapture::s_names = {"mic C", "mic A"};
  EXPECT_EQ(names(), (std::vector<std::string>{"mic C", "mic A"})) << "another set replaces the list";
  FakeCapture::s_names = {};
  EXPECT_TRUE(names().empty());
  int32_t count = -1;
  ASSERT_EQ(QJAL_InputGetCount(&count), QJAL_OK);
  EXPECT_EQ(count, 0);
  const char* name = nullptr;
  // With an empty list even index 0 is out of range.
  EXPECT_EQ(QJAL_InputGetInfo(0, &name), QJAL_ERR_INVALID_INDEX);
}

TEST_F(CaptureTest, ADeviceThatDoesNotOpenLeavesNoSlot) {
  FakeCapture::s_refuse = true;
  int32_t slot = -1;
  EXPECT_EQ(QJAL_InputStart(1, &slot), QJAL_ERR_FAILED);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Failed to open audio input device\n");
  EXPECT_EQ(LogCapture::Take().back().text, "Error: Unable to open audio input device 'mic B'\n");
  // The failed open must not leave a slot behind that would count as active or use up a handle.
  EXPECT_EQ(Slots(), 0);
}

TEST_F(CaptureTest, ShutdownClosesEverySlotAndHandlesStartOver) {
  StartInput(0);
  StartInput(1);
  ASSERT_EQ(QJAL_Quit(), QJAL_OK);
  EXPECT_TRUE(FakeCapture::s_open.empty());
  // The slot count can still be queried after the shutdown and reads 0.
  EXPECT_EQ(Slots(), 0);
  DefaultGroup();
  ASSERT_EQ(QJAL_Init(), QJAL_OK);
  // Handles count up from 0 in order of starting and do not follow the device index: device 1 gets
  // handle 0 here.
  EXPECT_EQ(StartInput(1), 0);
}

}  // namespace

// SDL's own capture list and devices, on the dummy driver the tests run with.
TEST(QjalCaptureSdl, AnSdlInputStartsAndStops) {
  // No fixture here, so the fakes are not installed and the names come from SDL itself.
  int32_t count = 0;
  ASSERT_EQ(QJAL_InputEnumerateDevices(&count), QJAL_OK);
  if (count == 0) GTEST_SKIP() << "this SDL driver lists no capture device";
  int32_t slot = -1;
  ASSERT_EQ(QJAL_InputStart(0, &slot), QJAL_OK);
  int32_t bytes = -1;
  EXPECT_EQ(QJAL_InputGetDataSize(slot, &bytes), QJAL_OK);
  // How much has been captured by now depends on timing, so only a valid, non-negative size can be
  // expected.
  EXPECT_GE(bytes, 0);
  EXPECT_EQ(QJAL_InputStop(slot), QJAL_OK);
}

}  // namespace qjal_test
