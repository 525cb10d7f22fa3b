// The game package: options, expansion into the save area's "game" folder,
// and the checked download.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/IO/LoadSave.h"
#include "desktop/PackageDownload.h"
#include "desktop/ShellPackage.h"
#include "tests/common/RecordingConsole.h"
#include "tests/common/TempFileAreas.h"
#include "tests/common/ZipWriter.h"
#include "tests/common/http/LoopbackHttpServer.h"

namespace {

namespace fs = std::filesystem;
using zip_test::Entry;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The SHA-256 of the three bytes "abc", a well-known test vector. The download tests serve that
// body, so it matches there; for the options it is merely a well-formed digest.
const std::string kAbcSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(ShellPackageOptions, TheDownloadIsOffUnlessADigestAsksForIt) {
  struct Case {
    std::vector<std::string> arguments;
    bool valid;
    bool download;
    const char* host;
    const char* port;
  };
  const std::string upper = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
  const Case cases[] = {
      {{"-game", "x.ios"}, true, false, "127.0.0.1", "51268"},
      {{"-devDownload", kAbcSha256}, true, true, "127.0.0.1", "51268"},
      {{"-devDownload", upper, "-devHost", "build-box.local", "-devPort", "8080"},
       true,
       true,
       "build-box.local",
       "8080"},
      // Host and port alone switch nothing on.
      {{"-devHost", "10.0.0.2", "-devPort", "80"}, true, false, "10.0.0.2", "80"},
      {{"-devDownload", "abc"}, false, false, "", ""},
      {{"-devDownload"}, false, false, "", ""},
      {{"-devDownload", kAbcSha256, "-devPort", "0"}, false, false, "", ""},
      {{"-devDownload", kAbcSha256, "-devPort", "65536"}, false, false, "", ""},
      {{"-devDownload", kAbcSha256, "-devHost", "evil/path?x"}, false, false, "", ""},
      {{"-devDownload", kAbcSha256, "-devHost", "user@host"}, false, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    // Fresh options for every case: the rows without -devHost or -devPort expect the defaults,
    // which values from an earlier row would hide.
    ShellPackageOptions options;
    std::string why;
    ASSERT_EQ(ShellPackage_ParseOptions(c.arguments, options, why), c.valid);
    // A refused command line has to give a reason. What the options hold after a refusal is not
    // checked, so this test promises nothing about it.
    if (!c.valid) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    EXPECT_EQ(options.download, c.download);
    EXPECT_EQ(options.host, c.host);
    EXPECT_EQ(options.port, c.port);
  }
}

// Points the global console at a recorder and puts the old one back in TearDown, which runs before
// the members are destroyed, so the global does not keep a pointer to a dead m_console. The game
// path is reset there too, since it is shared state that would carry over into the next test.
class ShellPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = dbg_csol;
    dbg_csol = &m_console;
  }
  void TearDown() override {
    dbg_csol = m_saved;
    LoadSave::SetGamePath(nullptr);
  }
  // EXPECT, not ASSERT: a fatal gtest assertion cannot be used in a function that returns a value.
  // A failed write is thus reported, and the path is still returned.
  std::string Zip(const char* name, const std::vector<Entry>& entries) {
    const std::string path = (m_areas.Root() / name).string();
    EXPECT_TRUE(zip_test::WriteZip(path, entries));
    return path;
  }
  fs::path Folder() const { return m_areas.Save() / "game"; }
  TempFileAreas m_areas{"shell_package"};
  RecordingConsole m_console;
  tagIConsole* m_saved = nullptr;
};

TEST_F(ShellPackageTest, AZipGameIsExpandedIntoTheGameFolderAndItsGameAndSplashHandedOn) {
  ShellPackage package{ShellPackageOptions{}};
  std::string game, splash;
  package.onExpanded = [&](const std::string& g, const std::string& s) {
    game = g;
    splash = s;
  };
  package.SetArchive(Zip("mine.zip", {{"assets/game.ios", "GAME"}, {"assets/splash.png", "PNG"}}));
  EXPECT_EQ(package.Expand(), ShellExpandResult::kExpanded);
  EXPECT_EQ(game, (Folder() / "assets/game.ios").string());
  EXPECT_EQ(splash, (Folder() / "assets/splash.png").string());
  EXPECT_EQ(ReadAll(game), "GAME");
  EXPECT_FALSE(package.Failed());
  EXPECT_NE(m_console.text.find("game dir name - " + Folder().string() + "\n"), std::string::npos)
      << m_console.text;
}

TEST_F(ShellPackageTest, APackageWithoutItsGameIsRefusedAlsoAfterAGoodOne) {
  // A game left by an earlier package does not make the next one runnable.
  ShellPackage first{ShellPackageOptions{}};
  // Expanded once, before the loop, so of the four runs below the first is the one that meets its
  // game.ios and old.dat in the folder.
  first.SetArchive(Zip("good.zip", {{"assets/game.ios", "GAME"}, {"assets/old.dat", "old"}}));
  ASSERT_EQ(first.Expand(), ShellExpandResult::kExpanded);

  struct Case {
    const char* name;
    std::vector<Entry> entries;
    bool zip;
    ShellExpandResult result;
    const char* panel;   // with the download on: it is fetched again
    const char* reason;  // without it: the process ends, saying why
  };
  const Case cases[] = {
      {"nogame.zip",
       {{"assets/other.ios", "X"}},
       true,
       ShellExpandResult::kNotAPackage,
       "Not an iOS package, will retry...\n",
       "it has no assets/game.ios"},
      {"broken.zip",
       {},
       false,
       ShellExpandResult::kExpandError,
       "Error on Expand, will retry...\n",
       "it cannot be opened or holds no entries"},
  };
  for (const Case& c : cases) {
    for (bool download : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (download ? " with the download" : " without the download"));
      // The recorder is shared by the four runs. Without this, the retry text of nogame.zip with
      // the download would still be there when broken.zip runs without it, and the check for "will
      // retry" would fail.
      m_console.text.clear();
      std::string archive = (m_areas.Root() / c.name).string();
      if (c.zip) {
        archive = Zip(c.name, c.entries);
      } else {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before Expand reads it.
        std::ofstream(archive) << "not a zip";
      }
      ShellPackageOptions options;
      options.download = download;
      ShellPackage package{options};
      package.SetArchive(archive);
      testing::internal::CaptureStderr();
      EXPECT_EQ(package.Expand(), c.result);
      const std::string shown = testing::internal::GetCapturedStderr();
      // Failed means that nothing more will come: with the download on, the same bad package
      // counts as one to fetch again.
      EXPECT_EQ(package.Failed(), !download);
      if (download) {
        EXPECT_NE(m_console.text.find(c.panel), std::string::npos) << m_console.text;
        EXPECT_EQ(shown, "");
      } else {
        // No promise of a retry that never comes.
        EXPECT_EQ(m_console.text.find("will retry"), std::string::npos) << m_console.text;
        EXPECT_EQ(shown, "The zip game package holds no runnable game (" + std::string(c.reason) +
                             "): " + archive + "\n");
      }
      // A refused package leaves neither a game of its own nor the files of the one before it.
      EXPECT_FALSE(fs::exists(Folder() / "assets/game.ios"));
      EXPECT_FALSE(fs::exists(Folder() / "assets/old.dat"));
    }
  }
}

// Expanding clears the game folder, and here the archive to be read lies in a subfolder of it. The
// clearing has to spare that file while still removing stale.txt.
TEST_F(ShellPackageTest, AnArchiveInsideTheGameFolderIsNotClearedAway) {
  fs::create_directories(Folder() / "keep");
  const std::string archive = (Folder() / "keep/pack.zip").string();
  ASSERT_TRUE(zip_test::WriteZip(archive, {{"assets/game.ios", "GAME"}}));
  std::ofstream(Folder() / "stale.txt") << "old";
  ShellPackage package{ShellPackageOptions{}};
  package.SetArchive(archive);
  EXPECT_EQ(package.Expand(), ShellExpandResult::kExpanded);
  EXPECT_TRUE(fs::exists(archive));
  EXPECT_FALSE(fs::exists(Folder() / "stale.txt"));
}

TEST(PackageDownloadDigest, Sha256OfAFile) {
  const fs::path file = fs::temp_directory_path() / ("sha_" + std::to_string(getpid()));
  std::ofstream(file) << "abc";
  EXPECT_EQ(PackageDownload_FileSha256(file.string()), kAbcSha256);
  fs::remove(file);
  EXPECT_EQ(PackageDownload_FileSha256(file.string()), "");
}

// Waits for the transfer's end.
PackageDownload::Status Finish(PackageDownload& download) {
  // At most 1000 waits of 10 ms, so a stuck transfer ends the wait after roughly ten seconds. The
  // caller then gets kRunning, which fails its comparison instead of hanging the test.
  for (int i = 0; i < 1000 && download.Poll() == PackageDownload::Status::kRunning; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return download.Poll();
}

TEST(PackageDownload, OnlyAFileWithTheExpectedDigestArrives) {
  TempFileAreas areas("package_download");
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string digest;
    bool arrives;
    const char* error;
  };
  const Case cases[] = {
      {"match", 200, "abc", kAbcSha256, true, ""},
      {"match in capitals", 200, "abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD",
       true, ""},
      {"other bytes", 200, "abd", kAbcSha256, false, "SHA-256"},
      {"not found", 404, "abc", kAbcSha256, false, "404"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server per case, on whatever port it got, so Targets below holds this case's request
    // alone.
    loopback::HttpServer server;
    server.Route("/GameAssetsMac.zip", {c.status, {}, c.body});
    const std::string destination = (areas.Root() / "game/GameAssetsMac.zip").string();
    // The folder outlives the cases. Without the removal, the file from "match in capitals" would
    // still be there for "other bytes" and look like an accepted download.
    fs::remove(destination);
    PackageDownload download("http://127.0.0.1:" + std::to_string(server.Port()) + "/GameAssetsMac.zip",
                             destination, c.digest);
    download.Start();
    EXPECT_EQ(Finish(download),
              c.arrives ? PackageDownload::Status::kDone : PackageDownload::Status::kFailed);
    EXPECT_EQ(fs::exists(destination), c.arrives);
    // The .part name must be gone in both outcomes, so that no unfinished or refused file is left
    // behind.
    EXPECT_FALSE(fs::exists(destination + ".part"));
    EXPECT_NE(download.Error().find(c.error), std::string::npos) << download.Error();
    if (c.arrives) {
      EXPECT_EQ(ReadAll(destination), c.body);
    }
    // One request per download: a failure is reported and not tried again at this level; the state
    // machine decides on a retry.
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{"/GameAssetsMac.zip"}));
  }
}

TEST(PackageDownload, AHostThatRefusesFailsTheDownload) {
  TempFileAreas areas("package_refused");
  int port = 0;
  {
    // The server lives in this block alone. Once it is destroyed its port number is kept but
    // nothing should listen there, so the connection is refused.
    loopback::HttpServer closed;
    port = closed.Port();
  }
  PackageDownload download("http://127.0.0.1:" + std::to_string(port) + "/GameAssetsMac.zip",
                           (areas.Root() / "p.zip").string(), kAbcSha256);
  download.Start();
  EXPECT_EQ(Finish(download), PackageDownload::Status::kFailed);
  EXPECT_FALSE(download.Error().empty());
  EXPECT_FALSE(fs::exists(areas.Root() / "p.zip.part"));
}

}  // namespace
