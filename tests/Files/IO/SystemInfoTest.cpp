/*
 * Checks the system queries by arranging the surroundings they read: environment variables, a
 * machine-id file, a network namespace, a script named xdg-open, and SDL's video subsystem.
 * ScopedEnv and TempFolder undo their changes when a test's scope ends. Locale answers, the
 * machine-id path, the GL string source and the clipboard live on in the process, so the tests
 * that touch them put them back before they finish.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Files/IO/Clipboard.h"
#include "Files/IO/GLStrings.h"
#include "Files/IO/SystemInfo.h"
#include "Files/IO/UrlOpener.h"
#include "Files/Support/SHA1.h"

namespace {

namespace fs = std::filesystem;

std::string Sha1Hex(const std::string& text) {
  return SHA1_Hex(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Sets an environment variable for the test's scope.
class ScopedEnv {
 public:
  // A null value unsets the variable, which is a different state from setting it to an empty
  // string.
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    const char* old = std::getenv(name);
    m_had = old != nullptr;
    // Copied before the change below, because the pointer getenv returned may no longer hold the
    // old value after setenv or unsetenv.
    if (m_had) m_old = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_had) {
      setenv(m_name, m_old.c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }

 private:
  // Only the pointer is kept and the destructor uses it again, so the name must outlive the
  // object; string literals do.
  const char* m_name;
  bool m_had = false;
  std::string m_old;
};

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/sysinfo-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempFolder() { fs::remove_all(path); }
  fs::path path;
};

// LC_ALL outranks LANG: with es_ES@euro over pt_BR.UTF-8 the answer is es and ES, the part from
// '@' on being dropped. A bare "de" has no region, and both the C locale and no locale at all give
// en with an empty region.
TEST(SystemInfo, LanguageAndRegionComeFromTheLocaleAndAreKept) {
  const struct {
    const char* lcAll;
    const char* lang;
    const char* language;
    const char* region;
  } cases[] = {
      {nullptr, "pt_BR.UTF-8", "pt", "BR"},
      {"es_ES@euro", "pt_BR.UTF-8", "es", "ES"},
      {nullptr, "de", "de", ""},
      {nullptr, "C.UTF-8", "en", ""},
      {nullptr, nullptr, "en", ""},
  };
  // Unset for the whole test, since LC_MESSAGES ranks above LANG and a value from the host would
  // decide the rows that set only LANG.
  ScopedEnv messages("LC_MESSAGES", nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang != nullptr ? c.lang : "(none)");
    ScopedEnv all("LC_ALL", c.lcAll);
    ScopedEnv lang("LANG", c.lang);
    // Without this the second row would still get the answers kept from the first.
    SystemInfo_ResetLocaleCache();
    EXPECT_EQ(GetLanguageString(), c.language);
    EXPECT_EQ(GetRegionString(), c.region);
  }
  {
    ScopedEnv lang("LANG", "pt_BR.UTF-8");
    SystemInfo_ResetLocaleCache();
    EXPECT_EQ(GetLanguageString(), "pt");
  }
  // LANG changes with no reset in between, so the old answers stay. The region is first asked for
  // after the change and is still BR, so it was settled together with the language.
  ScopedEnv later("LANG", "fr_FR.UTF-8");
  EXPECT_EQ(GetLanguageString(), "pt");  // computed once
  EXPECT_EQ(GetRegionString(), "BR");
  // Drops the kept pt and BR so that they don't reach whatever asks next.
  SystemInfo_ResetLocaleCache();
}

TEST(SystemInfo, TheDeviceIdIsTheDigestOfTheMachineId) {
  TempFolder folder;
  const fs::path id = folder.path / "machine-id";
  // The temporary stream closes at the end of this statement, so the bytes are on disk before
  // GetUDID reads them. The newline is not part of the digest: the expected value covers the 32
  // digits alone.
  std::ofstream(id) << "0123456789abcdef0123456789abcdef\n";
  SystemInfo_SetMachineIdPath(id.string());
  const std::string udid = GetUDID();
  EXPECT_EQ(udid, Sha1Hex("0123456789abcdef0123456789abcdef"));
  EXPECT_EQ(GetUDID(), udid);
  // Without a machine id the first hardware address stands in; still 40 hex digits.
  SystemInfo_SetMachineIdPath((folder.path / "none").string());
  // The hardware address differs between machines, so only the form of the result can be checked.
  const std::string fallback = GetUDID();
  EXPECT_EQ(fallback.size(), 40u);
  EXPECT_EQ(fallback.find_first_not_of("0123456789abcdef"), std::string::npos);
  SystemInfo_SetMachineIdPath("");
}

// The namespace is changed in a forked child, which leaves the test process on its own network.
// The child's answer comes back as its exit status.
TEST(SystemInfo, OnlyLoopbackMeansNoNetwork) {
  // A fresh network namespace holds nothing but a loopback interface.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // 77 stands apart from the answers 0 and 1 and means that the namespace was refused, which
    // skips the test. _exit leaves without running the exit handlers and stream flushes copied
    // from the parent.
    if (unshare(CLONE_NEWNET) != 0) _exit(77);
    _exit(GetIsNetworkConnected() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no network namespaces here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SystemInfo, AUrlReachesTheOpenerAsOneUntouchedArgument) {
  TempFolder folder;
  const fs::path script = folder.path / "xdg-open";
  const fs::path out = folder.path / "args";
  // The script writes the argument count and then the arguments, printf repeating its format for
  // each one. A URL split at the blank would give 2 and two pieces instead of "1|a;b $(x)|".
  std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  const char* oldPath = std::getenv("PATH");
  // The folder goes first so that this xdg-open is found before an installed one.
  ScopedEnv path("PATH", (folder.path.string() + ":" + (oldPath != nullptr ? oldPath : "")).c_str());
  ASSERT_TRUE(OpenURL("a;b $(x)"));
  // The script must be done before its output is read, or the file could be absent or half
  // written.
  OpenURL_WaitForLaunches();
  std::ifstream read(out);
  std::string args((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
  EXPECT_EQ(args, "1|a;b $(x)|");
  EXPECT_FALSE(OpenURL(nullptr));
}

TEST(SystemInfo, VersionAndMachineDescriptionHaveTheirForm) {
  const double version = GetVersionM();
  EXPECT_GT(version, 0);
  EXPECT_LT(version, 4294967296.0);
  const std::string json = GetOSSpecificJSON();
  EXPECT_NE(json.find("\"cpuN\":\""), std::string::npos);
  EXPECT_NE(json.find("\"phyM\":\"0x"), std::string::npos);
  EXPECT_NE(json.find("\"w64\":\"x86_64\","), std::string::npos);
  EXPECT_EQ(json.find("\"glV\""), std::string::npos);  // no GL context here
  // The text is a run of members with a trailing comma, not a complete JSON object.
  EXPECT_EQ(json.back(), ',');
}

TEST(SystemInfo, GLStringsAreEmptyUntilASourceIsInstalledAndCut) {
  OsInfoEntry entries[3];
  OsInfo_GLEntries(entries);
  EXPECT_STREQ(entries[0].key, "gl_vendor_string");
  EXPECT_STREQ(entries[2].key, "gl_version_string");
  EXPECT_EQ(entries[1].value, "");
  Platform_SetGLStringSource([] { return PlatformGLStrings{"Mesa", std::string(3000, 'r'), "4.5"}; });
  OsInfo_GLEntries(entries);
  EXPECT_EQ(entries[0].value, "Mesa");
  // The 3000 characters supplied are cut to 2047.
  EXPECT_EQ(entries[1].value.size(), 2047u);
  EXPECT_EQ(entries[2].value, "4.5");
  Platform_SetGLStringSource(nullptr);
}

TEST(SystemInfo, DisplaysAnswerZeroWithoutVideoAndAreListedWithIt) {
  // These three must run before SDL's video subsystem is started below, as they check the answers
  // given without it.
  EXPECT_EQ(GetDPIX(), 0.0f);
  EXPECT_EQ(GetCurrentDisplayFrequency(), 0.0f);
  EXPECT_EQ(GetMonitorInfo(), "0");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  EXPECT_EQ(GetDPIY(), 0.0f);  // no window
  const std::string monitors = GetMonitorInfo();
  EXPECT_EQ(monitors.substr(0, 2), "1,");
  EXPECT_EQ(monitors.substr(2, 4), "(8, ");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(SystemInfo, TheSdlClipboardSetsReadsAndEmpties) {
  Clipboard_Init();
  IClipboard* board = Clipboard_Get();
  ASSERT_TRUE(board->SetText("copied ação"));
  EXPECT_TRUE(board->HasText());
  std::string text;
  ASSERT_TRUE(board->GetText(text));
  EXPECT_EQ(text, "copied ação");
  ASSERT_TRUE(board->SetText(""));
  EXPECT_FALSE(board->HasText());
  // A failed read must leave the caller's string alone, so it is given a value that would show a
  // change.
  text = "kept";
  EXPECT_FALSE(board->GetText(text));
  EXPECT_EQ(text, "kept");
  Clipboard_Quit();
  EXPECT_FALSE(Clipboard_Get()->HasText());  // the in-memory one again
}

}  // namespace
