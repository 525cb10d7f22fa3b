/*
 * Writes options files into a temporary install folder, runs Platform_Setup on them and checks
 * which libraries it asks to have called and which globals it sets. The library hook is replaced
 * by a recorder, so nothing is really loaded and empty files can play the libraries. The fixture
 * names the install folder as the bundle directory before a test runs, since library names are
 * looked up there. Results are process-wide, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Code/VMExec.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/IO/LoadSave.h"
#include "Files/Ini/IniFile.h"
#include "Files/Runner/PlatformSetup.h"
#include "RunnerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using runner_test::ConsoleCapture;

struct Call {
  std::string file, function, argument;
};
std::vector<Call> g_calls;

// Copies the strings, so the checks do not depend on the caller's buffers after the call returns.
void RecordCall(const char* file, const char* function, const char* argument) {
  g_calls.push_back({file, function, argument});
}

class PlatformSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runner_test::ResetAll();
    g_calls.clear();
    // Set after ResetAll, so the reset cannot put another hook back over the recorder.
    g_pDLLCallInitFunction = RecordCall;
    // The test's name and the process id keep simultaneous runs out of each other's folders.
    // Anything left under the same name is removed first.
    m_root =
        fs::temp_directory_path() /
        ("platform_setup_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "_" + std::to_string(::getpid()));
    fs::remove_all(m_root);
    fs::create_directories(m_root / "install");
    fs::create_directories(m_root / "save");
    LoadSave::SetBundleDirectory((m_root / "install").string());
  }
  void TearDown() override {
    runner_test::ResetAll();
    fs::remove_all(m_root);
  }
  // Existence is all the lookup needs here, because the recorder never opens the file.
  void Touch(const fs::path& p) { std::fclose(std::fopen(p.c_str(), "wb")); }
  // An options file in the install folder with the given text.
  IniFile Options(const std::string& text) {
    // The file is truncated on each call, so a second call in one test replaces the earlier text.
    const fs::path path = m_root / "install" / "options.ini";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return IniFile(path.c_str(), true, true);
  }
  // Canonical because the temporary folder may itself be reached through a symbolic link, and the
  // hook is expected to receive the resolved path.
  std::string Install(const char* name) { return (fs::canonical(m_root / "install") / name).string(); }
  fs::path m_root;
};

TEST_F(PlatformSetupTest, FirstExistingLibraryOfTheListIsCalled) {
  Touch(m_root / "install" / "second.so");
  Touch(m_root / "install" / "third.so");
  // The first name does not exist and the second entry is empty; both are passed over. second.so
  // is found, and the search stops there, so third.so gives no second call.
  IniFile options = Options("[Linux]\nPreGraphicsInitFile=first.so||second.so|third.so\n");
  ConsoleCapture console;
  Platform_Setup(&options);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].file, Install("second.so"));
  EXPECT_EQ(g_calls[0].function, "PreGraphicsInitialisation");
  EXPECT_EQ(g_calls[0].argument, "");
}

TEST_F(PlatformSetupTest, SectionsRunInFileOrderWithTheirArguments) {
  Touch(m_root / "install" / "a.so");
  Touch(m_root / "install" / "b.so");
  // Zeta comes before Alpha on purpose: running the sections alphabetically would swap the two
  // calls.
  IniFile options = Options(
      "[Zeta]\nPreGraphicsInitFile=b.so\nPreGraphicsInitArg=one\n[Alpha]\nPreGraphicsInitFile=a.so\n");
  Platform_Setup(&options);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].file, Install("b.so"));
  EXPECT_EQ(g_calls[0].argument, "one");
  EXPECT_EQ(g_calls[1].file, Install("a.so"));
}

TEST_F(PlatformSetupTest, LibrariesOutsideTheInstallFolderAreNeverLoaded) {
  Touch(m_root / "save" / "evil.so");
  // The link's own path is inside the install folder but its target is not, so comparing the
  // unresolved path would let it through. The list also tries a climb with "..", an absolute path
  // and a missing file.
  fs::create_symlink(m_root / "save" / "evil.so", m_root / "install" / "link.so");
  const std::string list =
      "../save/evil.so|" + (m_root / "save" / "evil.so").string() + "|link.so|missing.so";
  IniFile options = Options("[Linux]\nPreGraphicsInitFile=" + list + "\n");
  ConsoleCapture console;
  Platform_Setup(&options);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(console.Has("Failed to initialized extension, tried files: " + list + ".\n")) << console.Text();
}

TEST_F(PlatformSetupTest, ApplicationKeysOrientationsDebugAndTrace) {
  // Both modes are switched on first, so the zeros in the options file are seen to turn them off.
  ProcessCommandLine("-debug -trace");
  ASSERT_TRUE(DebugMode);
  IniFile options = Options(
      "[Mac]\nMajorVersion=2\nMinorVersion=7\nBuildVersion=31\nOrientLandscape=False\nOrientPortrait=1\n"
      "Debug=0\nTrace=0\n");
  Platform_Setup(&options);
  EXPECT_EQ(g_MajorVersion, 2);
  EXPECT_EQ(g_MinorVersion, 7);
  EXPECT_EQ(g_BuildVersion, 31);
  EXPECT_FALSE(g_DefaultOrient_landscape);
  EXPECT_TRUE(g_DefaultOrient_portrait);
  EXPECT_FALSE(g_DefaultOrient_landscapeFlipped);
  EXPECT_FALSE(g_DefaultOrient_portraitFlipped);
  EXPECT_FALSE(DebugMode);
  EXPECT_FALSE(g_fVMTrace);

  // No reset happens here: the second file omits OrientPortrait, and its flag must still hold the
  // true set by the first.
  IniFile on = Options("[Mac]\nDebug=3\nTrace=1\nOrientLandscapeFlipped=True\n");
  // Cleared so that the exact value checked below can only come from the second file's Debug=3.
  GraphicsPerf::ms_DisplayFlags = 0;
  Platform_Setup(&on);
  EXPECT_TRUE(DebugMode);
  EXPECT_EQ(GraphicsPerf::ms_DisplayFlags, 0x40000002u);
  EXPECT_TRUE(g_fVMTrace);
  EXPECT_TRUE(g_DefaultOrient_landscapeFlipped);
  EXPECT_TRUE(g_DefaultOrient_portrait);  // absent keys leave their flag

  Platform_Setup(nullptr);  // no options file: nothing changes
  EXPECT_TRUE(DebugMode);
}

TEST_F(PlatformSetupTest, OverwriteGameIniKeyCopiesOnlyPresentKeys) {
  IniFile source, target;
  source.SetText(std::string("[s]\nk=v\n"));
  OverwriteGameINIKey(&target, &source, "s", "k");
  // Copying a missing key must not create an empty one. GetKey returning null tells the two apart,
  // which ReadString with an empty default could not.
  OverwriteGameINIKey(&target, &source, "s", "absent");
  EXPECT_STREQ(target.ReadString("s", "k", ""), "v");
  EXPECT_EQ(target.GetKey("s", "absent"), nullptr);
}

}  // namespace
