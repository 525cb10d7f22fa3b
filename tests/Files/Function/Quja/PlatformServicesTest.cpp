// The platform-service built-ins: what url_open opens or refuses, the network
// query's modes, analytics pairs, the cloud calls' ids, the one-step pause
// event and the system information map.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/Common/PlatformRegistration.h"
#include "Files/Function/Quja/PlatformServices.h"
#include "Files/IO/LoadSave.h"
#include "Files/Input/InputSink.h"
#include "Files/Variable/BuiltInVariables.h"
#include "tests/Files/AsyncEvent/AsyncTestSupport.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/common/TempFileAreas.h"
#include "tests/common/graphics/CapturedConsole.h"

namespace {

namespace fs = std::filesystem;

// The recorders below append to these and the tests read them back. They sit at file scope because
// the recorders are plain functions with no object to keep state in.
std::vector<std::string> s_opened;
std::vector<std::string> s_analytics;
std::vector<bool> s_debugModes;

// Returning true reports a successful open, yet url_open is still expected to answer 0 to its
// caller.
bool RecordOpen(const char* url) {
  s_opened.push_back(url);
  return true;
}
void RecordEvent(const char* name) { s_analytics.push_back(name); }
// Flattens a call into one line such as "e k=1", so a test can compare name, order and values at
// once. The cast to int keeps std::to_string from printing 1.000000.
void RecordEventExt(const char* name, int count, const AnalyticsPair* pairs) {
  std::string line = name;
  for (int i = 0; i < count; ++i)
    line += " " + std::string(pairs[i].key) + "=" + std::to_string(int(pairs[i].value));
  s_analytics.push_back(line);
}
void RecordDebugMode(bool on) { s_debugModes.push_back(on); }

// url_open's refusal of a name that is neither a URL nor a saved or included file.
constexpr const char* kNoProtocol =
    "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included "
    "file.";

// Puts recording functions in the service hooks, so that calls which would reach the platform can
// be checked as text and flags. Each test starts with empty logs, no pending HTTP requests and its
// own temporary save and bundle folders.
class PlatformServicesTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    PlatformServices_Reset();
    // The recorders go in after the reset and the initialisation, so neither step can replace
    // them.
    InitQujaFunctions();
    PlatformServices_Hooks().openUrl = RecordOpen;
    PlatformServices_Hooks().analyticsEvent = RecordEvent;
    PlatformServices_Hooks().analyticsEventExt = RecordEventExt;
    PlatformServices_Hooks().setDebugMode = RecordDebugMode;
    s_opened.clear();
    s_analytics.clear();
    s_debugModes.clear();
    HttpRequests_Clear(true);
    areas_.emplace("platform_services");
  }
  void TearDown() override {
    areas_.reset();
    PlatformServices_Hooks().setDebugMode = nullptr;
    PlatformServices_Reset();
    HttpRequests_Clear(true);
    DataStructures_Reset();
    g_pInputSink->Reset();
    BuiltinTest::TearDown();
  }

  // Optional, so that the folders are made in SetUp and removed at a chosen point in TearDown
  // instead of living as long as the fixture object.
  std::optional<TempFileAreas> areas_;
};

// The mixed-case "JaVaScRiPt:x" shows that schemes are matched without regard to case. "C:x" has a
// colon too, but its refusal is the missing-protocol one, not the unsupported-scheme one.
TEST_F(PlatformServicesTest, UrlOpenOpensWebAddressesAndRefusesFileAndScriptSchemes) {
  const struct {
    const char* text;
    const char* error;  // null: opened as given
  } cases[] = {
      {"https://x", nullptr},
      {"mailto:a@b", nullptr},
      {"JaVaScRiPt:x", "Requested URI protocol is not supported."},
      {"FILE:/x", "Requested URI protocol is not supported."},
      {"nowhere.txt", kNoProtocol},
      {"C:x", kNoProtocol},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Cleared for each case, or an address opened earlier would make a later refusal look like an
    // open.
    s_opened.clear();
    const std::string error = ErrorOf([&] { EXPECT_EQ(Call("url_open", {Text(c.text)}).val, 0); });
    if (c.error == nullptr) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(s_opened, std::vector<std::string>{c.text});
    } else {
      EXPECT_EQ(error, c.error);
      EXPECT_TRUE(s_opened.empty());
    }
  }
}

TEST_F(PlatformServicesTest, UrlOpenOpensSavedAndIncludedFilesByTheirFullPath) {
  // Each stream is a temporary that closes at the end of its statement, so the file is complete on
  // disk before url_open looks for it.
  std::ofstream(areas_->Root() / "save" / "saved.txt") << "s";
  std::ofstream(areas_->Root() / "bundle" / "included.txt") << "b";
  // The same "C:x" that is refused when no such file exists is opened here, so the lookup among
  // saved files decides, not the shape of the name.
  std::ofstream(areas_->Root() / "save" / "C:x") << "drive";
  Call("url_open", {Text("saved.txt")});
  Call("url_open_ext", {Text("included.txt"), Text("_blank")});
  Call("url_open_full", {Text("C:x"), Text("_blank"), Text("")});
  EXPECT_EQ(s_opened,
            (std::vector<std::string>{"file:" + (areas_->Root() / "save" / "saved.txt").string(),
                                      "file:" + (areas_->Root() / "bundle" / "included.txt").string(),
                                      "file:" + (areas_->Root() / "save" / "C:x").string()}));
}

// A saved file's full path is handed over whole however long it is, up to
// the longest path the file layer resolves; one longer is refused, not cut
// into the name of another file.
TEST_F(PlatformServicesTest, UrlOpenHandsOverLongSavedPathsWholeAndRefusesOverlongOnes) {
  // Each folder name is 201 characters with its digit, within the usual 255-byte limit for one
  // name on Linux. With slashes, five folders and "long.txt" make 1018 characters and ten make
  // 2028, before the save folder's own path is added.
  const std::string segment(200, 'd');
  const struct {
    int folders;
    bool opened;
  } cases[] = {{5, true}, {10, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folders);
    std::string name;
    for (int i = 0; i < c.folders; ++i) name += segment + std::to_string(i) + "/";
    name += "long.txt";
    // Cut at the last slash, so only the folders are created and "long.txt" is left to be written
    // as a file.
    std::filesystem::create_directories(areas_->Save() / name.substr(0, name.rfind('/')));
    std::ofstream(areas_->Save() / name) << "s";
    const std::string full = (areas_->Save() / name).string();
    // The full length depends on where the temporary folder lies, so the premise is checked first.
    // A path that is too short would let the case pass without testing its limit.
    ASSERT_GT(full.size(), c.opened ? 1024u : LoadSave::kMaxPathLength);
    s_opened.clear();
    const std::string error = ErrorOf([&] { Call("url_open", {Text(name.c_str())}); });
    if (c.opened) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(s_opened, std::vector<std::string>{"file:" + full});
    } else {
      EXPECT_EQ(error, kNoProtocol);
      EXPECT_TRUE(s_opened.empty());
    }
  }
}

// A number is not converted to text, and a surplus argument is refused even when the first is a
// good address. Neither call reaches the hook.
TEST_F(PlatformServicesTest, UrlOpenChecksItsArguments) {
  EXPECT_EQ(ErrorOf([&] { Call("url_open", {Text("https://x"), Text("y")}); }), "Illegal argument count");
  EXPECT_EQ(ErrorOf([&] { Call("url_open", {Number(3)}); }), "Illegal argument type");
  EXPECT_TRUE(s_opened.empty());
}

TEST_F(PlatformServicesTest, NetworkQueryAcceptsFourModes) {
  for (double mode : {0, 1, 2, 3})
    EXPECT_EQ(ErrorOf([&] { Call("os_is_network_connected", {Number(mode)}); }), "");
  // Only the kind is checked, because the answer itself depends on the machine's network.
  EXPECT_EQ(Call("os_is_network_connected").Kind(), VALUE_BOOL);
  EXPECT_EQ(ErrorOf([&] { Call("os_is_network_connected", {Number(4)}); }),
            "os_is_network_connected called with unsupported attempt_connection parameter (4)\n");
}

TEST_F(PlatformServicesTest, AnalyticsSendsWellFormedPairsAndRefusesOthers) {
  // "x" has no number after it and is dropped, leaving "e k=1". A name with no pairs is still
  // sent.
  Call("analytics_event_ext", {Text("e"), Text("k"), Number(1), Text("x")});
  Call("analytics_event_ext", {Text("alone")});
  EXPECT_EQ(s_analytics, (std::vector<std::string>{"e k=1", "alone"}));
  EXPECT_EQ(ErrorOf([&] {
              Call("analytics_event_ext", {Text("e"), Number(1), Number(2)});
            }),
            "malformed analytics parameter must be string, number pair");
  // The count stays at two, so the malformed call was refused before anything was sent.
  EXPECT_EQ(s_analytics.size(), 2u);
}

TEST_F(PlatformServicesTest, CloudCallsAnswerTheNextRequestIdAndRaiseNoEvent) {
  // The id is read but not used up: consecutive calls answer the same number, and it is still next
  // at the end. A cloud_file_save of a file that does not exist answers 0 instead.
  const int next = HttpRequest_NextId();
  EXPECT_EQ(Call("cloud_string_save", {Number(5), Text("d")}).val, next);
  EXPECT_EQ(Call("cloud_synchronise").val, next);
  EXPECT_EQ(ErrorOf([&] { Call("cloud_string_save", {Number(5), Number(6)}); }), "Illegal argument type");
  EXPECT_EQ(ErrorOf([&] { Call("cloud_string_save", {Text("d")}); }), "Illegal argument count");
  EXPECT_EQ(Call("cloud_file_save", {Text("missing.txt"), Text("d")}).val, 0);
  std::ofstream(areas_->Root() / "save" / "slot.txt") << "data";
  EXPECT_EQ(Call("cloud_file_save", {Text("slot.txt"), Text("d")}).val, next);
  EXPECT_EQ(HttpRequest_NextId(), next);
  // An empty request list means that none of the calls queued anything that could later raise an
  // event.
  EXPECT_EQ(g_pHttpHead, nullptr);
}

TEST_F(PlatformServicesTest, APauseEventIsSeenForExactlyOneStep) {
  CapturedConsole console;
  EXPECT_EQ(Call("os_is_paused").val, 0);
  RaiseOSPauseEvent();
  EXPECT_EQ(Call("os_is_paused").val, 0);  // until the next step's input phase
  // The first update after the raise turns the pause on and the second turns it off, so
  // os_is_paused reads 0, 0, 1, 0 over the test. The third update changes nothing and must print
  // no further line.
  UpdateQujaFunctions();
  EXPECT_EQ(Call("os_is_paused").val, 1);
  UpdateQujaFunctions();
  EXPECT_EQ(Call("os_is_paused").val, 0);
  UpdateQujaFunctions();
  EXPECT_EQ(console.lines, (std::vector<std::string>{"Pause event has been registered for this frame\n",
                                                     "Pause event has been unregistered\n"}));
}

TEST_F(PlatformServicesTest, OsGetInfoAddsTheDeviceIdAndWordSize) {
  const RValue& info = Call("os_get_info");
  ASSERT_EQ(info.Kind(), VALUE_REF);
  // The reference carries the map's index in v32, which the lookups below take.
  const int map = int(info.v32);
  EXPECT_EQ(async_test::MapText(map, "udid").size(), 40u);
  // This ties the test to a 64-bit build.
  EXPECT_EQ(async_test::MapNumber(map, "is64bit"), 1);
  EXPECT_NE(async_test::MapText(map, "gl_vendor_string"), "<none>");
}

TEST_F(PlatformServicesTest, ReleaseModeAndInputRecordingReachTheirServices) {
  // The sense is inverted on the way to the hook: release mode 0 turns debug mode on, and 1 turns
  // it off.
  Call("kzl_release_mode", {Number(0)});
  Call("kzl_release_mode", {Number(1)});
  EXPECT_EQ(s_debugModes, (std::vector<bool>{true, false}));
  CapturedConsole console;
  Call("debug_input_record", {Number(3)});
  EXPECT_TRUE(g_pInputSink->Recording());
  EXPECT_EQ(g_pInputSink->Flags(), 3);
  // Saving also ends the recording and gives up its buffer, which then reads as -1. The order
  // matters, since playback below needs the file written here.
  Call("debug_input_save", {Text("take.rec")});
  EXPECT_FALSE(g_pInputSink->Recording());
  EXPECT_EQ(g_pInputSink->RecordBuffer(), -1);
  EXPECT_TRUE(fs::exists(areas_->Save() / "take.rec"));
  Call("debug_input_playback", {Text("take.rec")});
  EXPECT_TRUE(g_pInputSink->Playing());
  // No input frame passes between record and save, so the recording holds 0 frames.
  EXPECT_EQ(console.lines.back(), "Found input playback of 0 frames \n");
}

TEST_F(PlatformServicesTest, FixedServicesAndPlatformVariables) {
  EXPECT_EQ(Call("code_is_compiled").val, 1);
  EXPECT_EQ(Call("device_get_tilt_x").val, 0);
  EXPECT_EQ(Call("window_has_focus").val, 0);  // no window
  EXPECT_STREQ(RValue_StringText(&Call("url_get_domain")), "localhost");
  EXPECT_EQ(Quja_GetPlatform_DoWork(), kPlatformLinux);
  // The table is filled first and the platform's routines are laid over it. In the other order the
  // fill would put its own routines back.
  INITIALIZE_Variable_BuiltIn();
  PlatformServices_InstallVariables();
  const int osType = Variable_BuiltIn_Find("os_type");
  // Stops the test here if the name is not found, as a negative index would read outside the
  // table.
  ASSERT_GE(osType, 0);
  RValue value;
  RValue_SetUndefined(&value);
  ASSERT_TRUE(builtin_variables[osType].f_get(nullptr, 0, &value));
  EXPECT_EQ(value.val, 6);
  // With no setter, the variable is read-only.
  EXPECT_EQ(builtin_variables[osType].f_set, nullptr);
  INITIALIZE_Variable_BuiltIn();  // the table's own routines again
}

}  // namespace
