/*
 * Starts the runner on small written games and checks what start-up prints, sets, refuses and
 * frees again. One group of tests runs the runner program as a process of its own and judges it by
 * exit code and console text. The other works inside the test process: ProcessCommandLine takes
 * the options, a first BeginToEnd reads the header, a second one loads the game, and Quit ends it.
 * That state is global, so the second group resets it before and after each test. Written games
 * live in a TempDir, which must exist until the runner is done with them.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Files/Base/SpineErrors.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/BufferAsync/AsyncSaveLoad.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ReportNames.h"
#include "Files/Code/ScriptException.h"
#include "Files/Event/ObjectLists.h"
#include "Files/Graphics/ImageWriters.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/RoomList.h"
#include "Files/Run/JobManager.h"
#include "Files/Runner/SmallChunks.h"
#include "Files/TextureLoad/TextureLoadManager.h"
#include "Files/TimeLine/TimeLineTable.h"
#include "RunnerTestSupport.h"
#include "tests/common/RunnerProcess.h"
#include "tests/common/SanitizerBuild.h"
#include "tests/common/graphics/RecordingGraphics.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/OptionWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/TextureWriter.h"
#include "tools/gamedata/TimelineWriter.h"

namespace {

namespace fs = std::filesystem;
using runner_test::ConsoleCapture;

// A folder that lasts as long as the object. Its name joins suite, test and process id, so two
// tests, or one test in two processes, don't meet in the same place.
class TempDir {
 public:
  TempDir() {
    // Only set while a test runs, so a TempDir can't be made as a global object.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_path = fs::temp_directory_path() / (std::string("startup_") + info->test_suite_name() + "_" +
                                          info->name() + "_" + std::to_string(::getpid()));
    // Removes what an aborted run with the same process id may have left, so the folder starts
    // empty.
    fs::remove_all(m_path);
    fs::create_directories(m_path);
  }
  ~TempDir() { fs::remove_all(m_path); }
  // Only builds the path; nothing is created. An empty name gives the folder itself with a slash
  // at the end.
  std::string File(const char* name) const { return (m_path / name).string(); }

 private:
  fs::path m_path;
};

// The smallest game used here: header, empty GLOB chunk, FEAT and the string table. Its build
// time, crc and md5 are fixed so that tests can compare the printed header word for word.
std::vector<uint8_t> SmallGame(bool withUnknownChunk = false) {
  gamedata::GameDataWriter w;
  gamedata::HeaderSpec h;
  // This is 1:46:40 on 9 September 2001 in UTC. The runner prints it as 9/8/101, with the month
  // counted from zero and the year from 1900.
  h.buildTime = 1000000000;
  h.crc = 0x1234;
  h.md5[15] = 0xEE;
  h.roomOrder = {0};
  gamedata::WriteHeader(w, h);
  w.AddChunk("GLOB").U32(0);
  // Placed between two known chunks so that the output shows whether loading goes on after it.
  if (withUnknownChunk) w.AddChunk("QQQQ").U32(1);
  w.AddChunk("FEAT").U32(1).OffsetToString("f");
  w.PlaceStringTable();
  return w.Finish();
}

using runner_test::RunResult;

// Runs the runner program with arguments until its game runs; standard output
// and error together.
RunResult RunRunner(const std::string& arguments) {
  return runner_test::RunProgram(std::string(RUNNER_EXE) + " " + arguments);
}

// How many rows of a table of runner starts to run. Under ThreadSanitizer
// every row starts and stops the same threads and one start costs seconds,
// so only the first row runs there; the other builds check every row.
template <typename Row>
size_t RowsToRun(const std::vector<Row>& rows) {
#if defined(RUNNER_UNDER_TSAN)
  // Taking the smaller value keeps an empty table at zero rows.
  return std::min<size_t>(rows.size(), 1);
#else
  return rows.size();
#endif
}

// The cases that start the runner program. Under ThreadSanitizer a threaded
// suite may run several times in one process (RUNNER_TSAN_REPEAT), so that
// state one repetition leaves behind, or an interleaving that shows once in a
// while, comes out; a runner program is a fresh process every time and one
// start costs seconds there, so each case starts it in the first repetition
// only and passes at once in the others (a skip would have CTest report the
// whole case skipped). The other builds run every repetition.
class RunnerProgram : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(RUNNER_UNDER_TSAN)
    // Lives as long as the process and so remembers the names across repetitions. An insert that
    // adds nothing means the test has already started the runner once.
    static std::set<std::string> started;
    m_startedBefore = !started.insert(::testing::UnitTest::GetInstance()->current_test_info()->name()).second;
#endif
  }

  // Stays false in the other builds, where SetUp does nothing. Tests of this fixture read it first
  // and return at once if it is true.
  bool m_startedBefore = false;
};

// Whether every piece occurs in text, in the given order.
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& pieces) {
  // Each search begins behind the piece found before, so a text listed twice must also occur
  // twice. Other output may stand between the pieces. With a single piece this is a plain search,
  // which the tests negate to show that something was not printed.
  size_t at = 0;
  for (const std::string& piece : pieces) {
    size_t found = text.find(piece, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing or out of order: \"" << piece << "\"\nin:\n" << text;
    at = found + piece.size();
  }
  return ::testing::AssertionSuccess();
}

TEST_F(RunnerProgram, StartsAWriterMadeGameHeadless) {
  if (m_startedBefore) return;
  TempDir dir;
  const std::string game = dir.File("game.ios");
  ASSERT_TRUE(gamedata::WriteFile(game, SmallGame()));
  RunResult run = RunRunner("-game \"" + game + "\" -headless");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Lines that change from run to run are listed only by their fixed beginning, such as the
  // current time after "now".
  EXPECT_TRUE(InOrder(run.output, {
                                      "\n***************************************\n"
                                      "*     Quja Games Runner v2024.0(0)[r32908]    *\n"
                                      "***************************************\t \n",
                                      "RunnerLoadGame: " + game + "\n",
                                      "Get Resolution\n",
                                      "Get Header Information\n",
                                      "InitKZLFunctions\nGame..",
                                      "Fini\n",
                                      "Create Window\n",
                                      "Init Graphics\n",
                                      "Do The Work\n",
                                      "LoadGameData()\n",
                                      "Process Chunk: GEN8   136  (0.00MB)\n",
                                      "crc=00001234 md5=000000000000000000000000000000ee\n",
                                      "written - 9/8/101 1:46:40\n",
                                      "now     - ",
                                      "Process Chunk: GLOB   4  (0.00MB)\n",
                                      "Process Chunk: FEAT   8  (0.00MB)\n",
                                      "Process Chunk: STRG   ",
                                      "Variable_Global_Init()\n",
                                      "PrepareGame()\n",
                                      "Finished PrepareGame() \n",
                                      "Run_Start\n",
                                  }));
}

// One shell word holding text exactly (the test runs the runner through sh).
std::string ShellWord(const std::string& text) {
  std::string word = "'";
  // A single quote can't stand inside a quoted shell word, so it closes the word, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

TEST_F(RunnerProgram, ArgumentsWithQuotesAndBackslashesReachStartUpWhole) {
  if (m_startedBefore) return;
  TempDir dir;
  // The names hold a quote, a backslash and spaces, the characters that would split or change an
  // argument if it were joined into a command line unescaped.
  const std::string game = dir.File("we\"ird \\ name.ios");
  const std::string log = dir.File("debug \"out\".log");
  ASSERT_TRUE(gamedata::WriteFile(game, SmallGame()));
  // The shell removes the quoting of ShellWord again, so the runner receives the raw names and has
  // to keep them whole itself.
  RunResult run = RunRunner("-game " + ShellWord(game) + " -debugoutput " + ShellWord(log) + " -headless");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(InOrder(run.output, {"RunnerLoadGame: " + game + "\n", "Run_Start\n"}));
  EXPECT_TRUE(fs::exists(log)) << run.output;  // the option after the odd name was read too
}

TEST_F(RunnerProgram, FindsGameIosInTheCurrentFolderWithoutGameOption) {
  if (m_startedBefore) return;
  TempDir dir;
  ASSERT_TRUE(gamedata::WriteFile(dir.File("game.ios"), SmallGame()));
  RunResult run = RunRunner("-headless");  // run from the test's folder first: no game there
  EXPECT_EQ(run.exitCode, 1);
  // Quoted twice: the inner word protects the folder name, the outer one the whole command given
  // to the second shell. With exec the runner takes that shell's place, so the exit code is its
  // own.
  RunResult inFolder = runner_test::RunProgram(
      "sh -c " + ShellWord("cd " + ShellWord(dir.File("")) + " && exec " + RUNNER_EXE + " -headless"));
  EXPECT_EQ(inFolder.exitCode, 0) << inFolder.output;
  const std::string& out = inFolder.output;
  // The folder may be printed in any form, so only the text before it and the file name after it
  // are compared.
  EXPECT_TRUE(InOrder(out, {"RunnerLoadGame: ", "game.ios\n", "Run_Start\n"}));
}

TEST_F(RunnerProgram, MissingOrEmptyGameEndsWithExitCode1) {
  if (m_startedBefore) return;
  TempDir dir;
  const std::string empty = dir.File("empty.ios");
  // A file of zero bytes must be reported in the same way as one that doesn't exist.
  ASSERT_TRUE(gamedata::WriteFile(empty, {}));
  const std::vector<std::string> games = {dir.File("missing.ios"), empty};
  for (size_t row = 0; row < RowsToRun(games); ++row) {
    const std::string& game = games[row];
    RunResult run = RunRunner("-game \"" + game + "\" -headless");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(InOrder(run.output, {"Unable to find game!!: " + game + "\n"}));
    // The game is given up before even the first pass over the file begins.
    EXPECT_FALSE(InOrder(run.output, {"Get Resolution"}));
  }
}

TEST_F(RunnerProgram, UnknownChunkFailsTheLoadAfterThePass) {
  if (m_startedBefore) return;
  TempDir dir;
  const std::string game = dir.File("game.ios");
  ASSERT_TRUE(gamedata::WriteFile(game, SmallGame(true)));
  RunResult run = RunRunner("-game \"" + game + "\" -headless");
  EXPECT_NE(run.exitCode, 0);
  // The number is the chunk name read as a 32-bit value: four times the byte 0x51 gives
  // 1364283729. FEAT appearing afterwards shows that the pass over the chunks was completed before
  // the load failed.
  EXPECT_TRUE(InOrder(run.output, {"Process Chunk: QQQQ   4  (0.00MB)\n", "unknown Chunk QQQQ:1364283729\n",
                                   "Process Chunk: FEAT", "Failed to load the game\n"}));
  // The preparation that would follow a good load must not begin.
  EXPECT_FALSE(InOrder(run.output, {"PrepareGame()"}));
}

TEST_F(RunnerProgram, AnOptionsChunkOfAnotherLayoutVersionLeavesTheDefaultsAndStartsTheGame) {
  if (m_startedBefore) return;
  TempDir dir;
  const std::string game = dir.File("game.ios");
  gamedata::GameDataWriter w;
  gamedata::WriteHeader(w, gamedata::HeaderSpec{});
  gamedata::OptionsSpec options;
  // Differs from the layout the runner reads, so the chunk is passed over without failing the
  // load.
  options.version = 3;
  gamedata::WriteOptions(w, options);
  w.PlaceStringTable();
  ASSERT_TRUE(gamedata::WriteFile(game, w.Finish()));
  RunResult run = RunRunner("-game \"" + game + "\" -headless");
  EXPECT_EQ(run.exitCode, kStartupExitOk) << run.output;
  EXPECT_TRUE(InOrder(run.output, {"Process Chunk: OPTN",
                                   "Options chunk layout version 3 is not read; the default options stay\n",
                                   "Finished PrepareGame() \n", "Run_Start\n"}));
  // Skipping the options is not a load error, so no such message may appear.
  EXPECT_EQ(run.output.find("could not be loaded"), std::string::npos) << run.output;
}

TEST_F(RunnerProgram, ChunkLengthPastTheFileIsRefused) {
  if (m_startedBefore) return;
  TempDir dir;
  const std::string game = dir.File("game.ios");
  gamedata::GameDataWriter w;
  gamedata::WriteHeader(w, gamedata::HeaderSpec{});
  // The chunk holds four bytes but claims 0x10000000, which the message prints as 268435456.
  w.AddChunk("GLOB").U32(0).OverrideLength(0x10000000);
  ASSERT_TRUE(gamedata::WriteFile(game, w.Finish()));
  RunResult run = RunRunner("-game \"" + game + "\" -headless");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(InOrder(run.output, {"Chunk GLOB at offset ", "length 268435456 runs past the end of the file",
                                   "Failed to load the game\n"}));
}

// Counts occurrences that don't overlap, so "aa" is found once in "aaa". The piece must not be
// empty, because the search moves on by its length.
size_t Occurrences(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
    ++count;
  return count;
}

// The header is the first chunk: its data starts after the container and chunk headers.
constexpr size_t kHeaderData = 16;

// Overwrites four bytes with the value, lowest byte first, so 0x1234 is stored as 34 12 00 00. The
// caller must make sure that all four lie inside the file.
void PatchWord(std::vector<uint8_t>& file, size_t at, uint32_t value) {
  for (int k = 0; k < 4; ++k) file[at + size_t(k)] = uint8_t(value >> (8 * k));
}

TEST_F(RunnerProgram, AFileTheFirstPassRefusesEndsStartUpBeforeAnyWindowWork) {
  if (m_startedBefore) return;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::string message;
  };
  std::vector<Case> cases;
  {
    std::vector<uint8_t> file = SmallGame();
    // Word 10 of the header holds the offset of the project name. The value set here is the
    // 2147483632 of the message, far past the end.
    PatchWord(file, kHeaderData + 10 * 4, 0x7FFFFFF0u);
    cases.push_back(
        {"project name outside", file, "Header project name offset 2147483632 lies outside the game file\n"});
  }
  {
    std::vector<uint8_t> file = SmallGame();
    // The file size is the first offset outside the file, so this tests the exact border, on
    // header word 2 for the configuration name.
    PatchWord(file, kHeaderData + 2 * 4, uint32_t(file.size()));
    cases.push_back({"configuration name just past the end", file,
                     "Header configuration name offset " + std::to_string(file.size()) +
                         " lies outside the game file\n"});
  }
  {
    gamedata::GameDataWriter w;
    gamedata::HeaderSpec h;
    h.version = 10;
    h.flags = 0x400;
    // PatchU32 counts from the start of the chunk's own data, so kHeaderData isn't added as it is
    // for PatchWord. The value would be negative as a signed number; the message has to show it
    // unsigned as 4294967280.
    gamedata::WriteHeader(w, h).PatchU32(25 * 4, 0xFFFFFFF0u);
    w.PlaceStringTable();
    cases.push_back({"display name outside", w.Finish(),
                     "Header display name offset 4294967280 lies outside the game file\n"});
  }
  {
    // The project name is the file's last bytes, with no zero after them.
    gamedata::GameDataWriter w;
    gamedata::WriteHeader(w, gamedata::HeaderSpec{});
    w.PlaceStringTable();
    // Added after the string table so that these four letters end the file, and the offset four
    // bytes before the end points at their first one.
    w.AddChunk("DAFL").Bytes("name", 4);
    std::vector<uint8_t> file = w.Finish();
    const uint32_t at = uint32_t(file.size() - 4);
    PatchWord(file, kHeaderData + 10 * 4, at);
    cases.push_back({"project name without a terminating zero", file,
                     "Header project name at offset " + std::to_string(at) +
                         " has no terminating zero before the end of the game file\n"});
  }
  {
    gamedata::GameDataWriter w;
    gamedata::WriteHeader(w, gamedata::HeaderSpec{});
    // Claims 1000 strings but holds room for a single entry.
    w.AddChunk("STRG").U32(1000).U32(0);
    w.PlaceStringTable();
    cases.push_back({"string count past its chunk", w.Finish(), "String table count runs past its chunk\n"});
  }
  {
    std::vector<uint8_t> file = SmallGame();
    // The message is compared only up to its bracket, since the numbers in it depend on the size
    // of the file.
    file.resize(file.size() / 2);
    cases.push_back({"file cut in half", file, "runs past the end of the file ("});
  }
  // Holds the four letters of the container name and only one byte of the length after them.
  cases.push_back({"file cut inside its container header",
                   {'F', 'O', 'R', 'M', 1},
                   "Game file too short for its container header (5 bytes)\n"});

  TempDir dir;
  const std::string game = dir.File("game.ios");
  // The rows use the same path one after another, each writing over the file of the row before.
  for (size_t row = 0; row < RowsToRun(cases); ++row) {
    const Case& c = cases[row];
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(gamedata::WriteFile(game, c.file));
    RunResult run = RunRunner("-game \"" + game + "\" -headless");
    EXPECT_EQ(run.exitCode, kStartupExitFailed) << run.output;
    EXPECT_TRUE(InOrder(run.output, {"Get Resolution\n", c.message, "Failed to load the game\n"}));
    // The reason and the final failure must each be reported once, so a refusal that is noticed
    // again further up doesn't print twice.
    EXPECT_EQ(Occurrences(run.output, c.message), 1u) << run.output;
    EXPECT_EQ(Occurrences(run.output, "Failed to load the game\n"), 1u) << run.output;
    // The refusal has to come from the first pass, so none of the later stages may have left a
    // line.
    for (const char* later : {"Create Window", "Init Graphics", "LoadGameData()", "Run_Start"})
      EXPECT_EQ(run.output.find(later), std::string::npos) << later << " in:\n" << run.output;
  }
}

// Runs start-up within the test process, where globals, environment variables and window flags
// outlast a test. They are therefore put back on both sides of it.
class StartupInProcess : public ::testing::Test {
 protected:
  void SetUp() override { runner_test::ResetAll(); }
  void TearDown() override {
    runner_test::ResetAll();
    // Start-up removes these variables itself, but a test that fails before reaching it would hand
    // them on to the next one.
    for (const char* v : {"KAZMER_INITIAL_WINDOW_WIDTH", "KAZMER_INITIAL_WINDOW_HEIGHT",
                          "KAZMER_INITIAL_WINDOW_FS_BORDERLESS", "KAZMER_INITIAL_WINDOW_FS"})
      unsetenv(v);
    WindowFunctions_Reset();
  }
  // Phase 1 on a game whose header asks for 1024 x 768, full screen.
  void RunPhaseOne(const TempDir& dir) {
    gamedata::GameDataWriter w;
    gamedata::HeaderSpec h;
    h.flags = 0x1;
    gamedata::WriteHeader(w, h);
    const std::string game = dir.File("game.ios");
    ASSERT_TRUE(gamedata::WriteFile(game, w.Finish()));
    // An ASSERT in this helper leaves only the helper, so the calling test carries on with its own
    // checks. The caller owns the folder because the game file is needed again in the second
    // phase.
    ProcessCommandLine(("-game \"" + game + "\" -headless").c_str());
    ASSERT_TRUE(BeginToEnd());
    // Cleared once the first phase is over, which lets the next BeginToEnd go on to the second.
    EXPECT_FALSE(g_bGetResolution);
  }
};

TEST_F(StartupInProcess, WindowSizeNeedsBothVariablesAndBothAreRemoved) {
  TempDir dir;
  // With the width alone the header's 1024 stays in force, yet the variable is removed so that it
  // can't affect a later start.
  setenv("KAZMER_INITIAL_WINDOW_WIDTH", "300", 1);
  ConsoleCapture console;
  RunPhaseOne(dir);
  EXPECT_EQ(g_InitialScreenSizeX, 1024);
  EXPECT_EQ(std::getenv("KAZMER_INITIAL_WINDOW_WIDTH"), nullptr);

  // The first start left its globals behind, so the runner is reset before the same test starts it
  // again.
  runner_test::ResetAll();
  setenv("KAZMER_INITIAL_WINDOW_WIDTH", "300", 1);
  setenv("KAZMER_INITIAL_WINDOW_HEIGHT", "200", 1);
  RunPhaseOne(dir);
  EXPECT_EQ(g_InitialScreenSizeX, 300);
  EXPECT_EQ(g_InitialScreenSizeY, 200);
  EXPECT_EQ(std::getenv("KAZMER_INITIAL_WINDOW_HEIGHT"), nullptr);
}

// A game restarted by game_change comes back in the window state it left,
// whatever its header asks (the header here asks for full screen).
TEST_F(StartupInProcess, FullScreenVariablesSetTheWindowFlags) {
  const char* kWarning =
      "WARNING: Attempting to restore non-borderless fullscreen after game_change(), this probably "
      "won't work.\n";
  struct Case {
    const char* fs;
    const char* borderless;
    bool fullScreen, borderlessOn, warned;
  };
  // The warning belongs to full screen without borderless, whether that variable is unset or "0".
  // With FS at "0" no warning is expected, even when borderless is on.
  for (const Case& c : {Case{"1", "1", true, true, false}, Case{"1", nullptr, true, false, true},
                        Case{"1", "0", true, false, true}, Case{"0", "1", false, true, false},
                        Case{"0", nullptr, false, false, false}}) {
    SCOPED_TRACE(std::string("FS=") + c.fs + " BORDERLESS=" + (c.borderless ? c.borderless : "unset"));
    runner_test::ResetAll();
    WindowFunctions_Reset();
    GR_Window_Set_FullScreen(true);  // left over: FS 0 must clear it
    setenv("KAZMER_INITIAL_WINDOW_FS", c.fs, 1);
    // The unset cases rely on the start before them having removed the variable, which the last
    // check of the loop confirms.
    if (c.borderless != nullptr) setenv("KAZMER_INITIAL_WINDOW_FS_BORDERLESS", c.borderless, 1);
    TempDir dir;
    ConsoleCapture console;
    RunPhaseOne(dir);
    EXPECT_EQ(GR_Window_Get_FullScreen(), c.fullScreen);
    // Bit 0 of the flags is the full screen request. It has to follow the variable although the
    // header sets it.
    EXPECT_EQ(g_InitialScreenFlags & 1, c.fullScreen ? 1 : 0);
    EXPECT_EQ(GR_Window_Get_Borderless_Fullscreen(), c.borderlessOn);
    EXPECT_EQ(console.Has(kWarning), c.warned);
    EXPECT_EQ(std::getenv("KAZMER_INITIAL_WINDOW_FS"), nullptr);
    EXPECT_EQ(std::getenv("KAZMER_INITIAL_WINDOW_FS_BORDERLESS"), nullptr);
  }
}

TEST_F(StartupInProcess, PhaseTwoRunsOnTheSecondCallAndRaisesSpineErrorsAsAScriptError) {
  TempDir dir;
  RunPhaseOne(dir);
  // Reported between the two phases, so the second one finds it waiting and throws.
  ReportSpineError("bad bone");
  std::string message;
  // If nothing is thrown the message stays empty and the comparison below fails.
  try {
    BeginToEnd();
  } catch (const QJKZLException& exception) {
    ASSERT_EQ(exception.value().Kind(), VALUE_OBJECT);
    message = RValue_StringText(exception.value().pObj->FindValue("message"));
  }
  // The count is global; left at 1 it would make the second phase of a later test throw as well.
  g_totalSpineErrors = 0;
  EXPECT_EQ(message,
            "Spine Errors Detected: 1 errors found - last error:\nbad bone\n see console output for "
            "further errors");
}

TEST_F(StartupInProcess, GraphicsOpenWithTheGameSaveItsStartingStateAndCloseAtQuit) {
  TempDir dir;
  // Declared before start-up so that opening the window is already recorded, and it lasts until
  // Quit has closed the graphics again.
  ScopedRecordingGraphics graphics;
  ConsoleCapture console;
  RunPhaseOne(dir);
  ASSERT_TRUE(BeginToEnd());
  const std::vector<std::string> log = graphics->Log();
  ASSERT_FALSE(log.empty());
  // rfind with position 0 looks only at the start of the text, so this asks whether the line
  // begins with the call's name.
  EXPECT_EQ(log.front().rfind("OpenWindow(", 0), 0u);
  EXPECT_EQ(graphics->Count(GraphicsOp::SceneBegin), 1u);  // the first frame is started
  EXPECT_EQ(g_States.StackTop(), 1);                       // the game's starting state is saved
  // From here on the log holds only what Quit does.
  graphics->ClearLog();
  Quit();
  // The particle module frees its 14 shape textures, the flat texture and
  // the cursor texture first; the vertex formats flush the batch before
  // their native descriptions go.
  std::vector<std::string> after = graphics->Log();
  // 14 shapes, the flat texture and the cursor make 16. The size is checked first because the loop
  // and the erase below reach that far.
  ASSERT_GE(after.size(), 16u);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(after[i].rfind("FreeTexture(", 0), 0u) << after[i];
  after.erase(after.begin(), after.begin() + 16);
  EXPECT_EQ(after, (std::vector<std::string>{"Flush()", "FreeAllVertexData()", "Quit()"}));
  EXPECT_FALSE(g_GraphicsInitialised);
}

TEST_F(StartupInProcess, QuitFreesInstancesObjectListsAndTimelines) {
  TempDir dir;
  gamedata::GameDataWriter w;
  gamedata::HeaderSpec h;
  gamedata::WriteHeader(w, h);
  w.AddChunk("GLOB").U32(0);
  gamedata::ObjectListSpec objects;
  objects.objects.resize(2);
  objects.objects[0].name = "obj_base";
  objects.objects[1].name = "obj_child";
  // Makes obj_child a child of obj_base, which the instance count below relies on.
  objects.objects[1].parentIndex = 0;
  gamedata::WriteObjects(w, objects, h.version);
  gamedata::TimelineListSpec timelines;
  timelines.timelines.resize(1);
  timelines.timelines[0].name = "tl_intro";
  gamedata::WriteTimelines(w, timelines);
  w.PlaceStringTable();
  const std::string game = dir.File("game.ios");
  ASSERT_TRUE(gamedata::WriteFile(game, w.Finish()));
  ConsoleCapture console;
  ProcessCommandLine(("-game \"" + game + "\" -headless").c_str());
  ASSERT_TRUE(BeginToEnd());
  ASSERT_TRUE(BeginToEnd()) << console.Text();
  ASSERT_GE(Object_TableCount(), 2);
  ASSERT_EQ(TimeLine_Number(), 1);
  // As a room makes them: each joins its object's lists and the id map.
  CInstance::Alloc(0, 0, 100001, 0, true)->SetID(100001, true);
  CInstance::Alloc(0, 0, 100002, 1, true)->SetID(100002, true);
  // Called once the instances exist, so that there are lists for Quit to free.
  Create_Object_Lists();
  ASSERT_EQ(Instance_MapCount(), 2);
  // Only one instance was made from obj_base; the second is that of its child, which is counted
  // with the parent too.
  ASSERT_EQ(Object_Data(0)->m_AllInstances.count(), 2);

  Quit();
  EXPECT_EQ(Instance_MapCount(), 0);
  EXPECT_EQ(Object_TableCount(), 0);
  EXPECT_EQ(TimeLine_Number(), 0);
  // Goes through the lists of each event type, since one that was kept would still hold its
  // objects array.
  for (const auto& type : obj_has_event)
    for (const SObjectList& list : type) ASSERT_EQ(list.objects, nullptr);
}

TEST_F(StartupInProcess, QuitDropsABufferGroupLeftOpen) {
  ConsoleCapture console;
  const int buffer = CreateBuffer(16, eBuffer_Format_Grow, 1);
  BufferAsyncGroup_Begin("slot1");
  // While a group is open a load is only queued, so it returns -1 in place of a request id. The
  // queued entry holds one reference on the buffer, as the next check shows.
  ASSERT_EQ(BufferLoadAsync(buffer, "b.bin", 0, -1, nullptr, 0, nullptr, true, nullptr), -1);
  ASSERT_EQ(GetIBuffer(buffer)->m_RefCount, 1);
  // Any value other than -1 will do; it shows that Quit sets the account back.
  g_AccountId = 3;

  // The queued entry is freed (the leak checker sees it otherwise) and gives
  // its reference back while the buffer still exists.
  Quit();
  EXPECT_FALSE(IsInBufferGroupOperation());
  EXPECT_EQ(g_AccountId, -1);
  int highest = 0, capacity = 0;
  EXPECT_EQ(CountBuffers(highest, capacity), 0);
  // This message would mean that the reference was given back at the wrong moment, for instance
  // after the buffer had gone.
  EXPECT_EQ(console.Text().find("Attempting to dec buffer ref count"), std::string::npos) << console.Text();
}

TEST_F(StartupInProcess, RoomsLoadInTheHeadersOrderAndGoAtQuit) {
  TempDir dir;
  gamedata::GameDataWriter w;
  gamedata::HeaderSpec h;
  // Room 1 comes first, so the order differs from that of the room list and a loader that ignored
  // it would be noticed.
  h.roomOrder = {1, 0};
  h.maxInstanceId = 100010;
  gamedata::WriteHeader(w, h);
  w.AddChunk("GLOB").U32(0);
  gamedata::RoomListSpec rooms;
  rooms.rooms.resize(2);
  rooms.rooms[0].name = "rm_camp";
  rooms.rooms[1].name = "rm_title";
  // One view is enough to show that loading the room also gives its view a camera.
  rooms.rooms[1].views = {gamedata::RoomViewSpec()};
  gamedata::WriteRooms(w, rooms);
  w.PlaceStringTable();
  const std::string game = dir.File("game.ios");
  ASSERT_TRUE(gamedata::WriteFile(game, w.Finish()));
  ConsoleCapture console;
  ProcessCommandLine(("-game \"" + game + "\" -headless").c_str());
  ASSERT_TRUE(BeginToEnd());
  ASSERT_TRUE(BeginToEnd()) << console.Text();
  ASSERT_EQ(Room_Number(), 2);
  EXPECT_STREQ(Room_Name(1), "rm_title");
  EXPECT_EQ(Room_First(), 1);
  EXPECT_EQ(Room_Next(1), 0);
  EXPECT_TRUE(isFirstRoom(Room_Data(1)));
  EXPECT_NE(Room_Data(1)->m_Views[0].cameraID, -1);
  // The header's highest id is taken over, so new instances get ids above those used in the file.
  EXPECT_EQ(Room_Get_maxid(), 100010);
  EXPECT_STREQ(Report_RoomName(0), "rm_camp");

  Quit();
  EXPECT_EQ(Room_Number(), 0);
  EXPECT_EQ(Room_First(), -1);
}

// A page decode still running on a worker reads the request's file bytes:
// quitting then waits for it (the job manager drains first) before the load
// manager and its requests go. Under AddressSanitizer a manager freed first
// shows as the decoder reading freed memory.
TEST_F(StartupInProcess, QuitWhileAPageDecodesEndsTheLoadManagerAfterTheDecode) {
  TempDir dir;
  gamedata::GameDataWriter w;
  gamedata::HeaderSpec h;
  h.roomOrder = {0};
  gamedata::WriteHeader(w, h);
  w.AddChunk("GLOB").U32(0);
  // One page kept outside the file, in no group: "texture_0.qjtex" beside it.
  constexpr int kSide = 2048;
  gamedata::WriteTexturePages(w, {{false, 0, kSide, kSide, 0, {}}});
  w.PlaceStringTable();
  const std::string game = dir.File("game.ios");
  ASSERT_TRUE(gamedata::WriteFile(game, w.Finish()));
  // Noise compresses badly, so the decode takes a while.
  std::mt19937 random(7);
  // 2048 by 2048 pixels of four bytes are 16 MiB, large enough to keep the decoder busy for some
  // time.
  std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4), png;
  for (uint8_t& byte : pixels) byte = static_cast<uint8_t>(random());
  ASSERT_TRUE(PNG_Encode32(png, pixels.data(), kSide, kSide));
  // The stream is a temporary that closes at the end of the statement, so the picture is complete
  // on disk before the game starts.
  std::ofstream(dir.File("texture_0.qjtex"), std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

  ConsoleCapture console;
  ProcessCommandLine(("-game \"" + game + "\" -headless").c_str());
  ASSERT_TRUE(BeginToEnd());
  ASSERT_TRUE(BeginToEnd()) << console.Text();
  ASSERT_EQ(g_QJTextures.size(), 1u);
  ASSERT_NE(g_pTexLoadMan, nullptr);
  // A prefetch reads the file on a job, then decodes it on another.
  auto* request = new STextureLoadRequest(g_QJTextures[0], true);
  // The id is read before the request is handed over; from then on the test asks the manager for
  // it by id and no longer uses its own pointer.
  const int id = request->id;
  g_pTexLoadMan->ProcessTextureLoadRequest(request, true);
  // Process has to be called repeatedly to carry the request from reading to decoding. The limit
  // of 5000 passes, each sleeping a millisecond, makes a stuck request fail and not hang.
  for (int pass = 0; pass < 5000; ++pass) {
    const STextureLoadRequest* queued = g_pTexLoadMan->GetTextureLoadRequest(id);
    ASSERT_NE(queued, nullptr) << "the request ended before its decode started";
    if (queued->state.load() == kTexLoadWaitDecode) break;
    g_pTexLoadMan->Process();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The loop can also end by running out of passes, so the state is checked once more.
  ASSERT_EQ(g_pTexLoadMan->GetTextureLoadRequest(id)->state.load(), kTexLoadWaitDecode);

  // Called straight away, with no further Process, so that the decode is likely to be still
  // running.
  Quit();
  EXPECT_EQ(g_pTexLoadMan, nullptr);
  EXPECT_EQ(g_pJobMan, nullptr);
}

TEST_F(StartupInProcess, RunGameBuildsTheNextCommandLine) {
  // With no exit game and no pending change there is nothing to restart, so the next command line
  // stays empty.
  RunGame();
  EXPECT_FALSE(g_ReStart);
  EXPECT_TRUE(g_pCommandLine.empty());

  ProcessCommandLine("-exit \"next game.ios\"");
  RunGame();
  EXPECT_TRUE(g_ReStart);
  EXPECT_EQ(g_pCommandLine, "-game \"next game.ios\"");
  // The exit game is used up by building the command line; otherwise the next run would start it
  // again.
  EXPECT_FALSE(g_bHasExitGame);

  g_bGameChangePending = true;
  // A name this long shows that the command line isn't cut at some fixed buffer size.
  g_GameChangeFile = std::string(5000, 'a');
  g_GameChangeExitFile = "back.ios";
  RunGame();
  EXPECT_EQ(g_pCommandLine, "-game \"" + std::string(5000, 'a') + "\" -exit \"back.ios\"");
  EXPECT_FALSE(g_bGameChangePending);

  // Names the next run reads back whole, whatever they hold.
  g_bGameChangePending = true;
  // The name contains " -headless" on purpose: if the quoting broke, that part would be read as an
  // option.
  g_GameChangeFile = "/g/we\"ird\\ -headless.ios";
  g_GameChangeExitFile = "back \"x\".ios";
  RunGame();
  // Feeds the built line back into the parser, which has to return both names unchanged.
  ProcessCommandLine(g_pCommandLine.c_str());
  EXPECT_EQ(g_CmdGameName, "/g/we\"ird\\ -headless.ios");
  EXPECT_EQ(g_ExitGameName, "back \"x\".ios");
  // The four are -game, its name, -exit and its name; a name that fell apart would raise the
  // count.
  EXPECT_EQ(g_nArgC, 4);
}

TEST_F(StartupInProcess, ExitGameStartsWithoutTheErrorAbort) {
  ProcessCommandLine("-exit next.ios");
  // Left over from the game that ended. It must be cleared, or the exit game would begin in the
  // aborted state.
  aborterror = true;
  RunGame();
  EXPECT_FALSE(aborterror);
  EXPECT_EQ(g_pCommandLine, "-game \"next.ios\"");
}

TEST_F(StartupInProcess, OptionsFileBesideTheGameIsRead) {
  TempDir dir;
  // Written before phase one because the file is looked for in the game's folder during that
  // phase.
  std::FILE* f = std::fopen(dir.File("options.ini").c_str(), "wb");
  std::fputs("[Mac]\nMajorVersion=4\n", f);
  std::fclose(f);
  ConsoleCapture console;
  RunPhaseOne(dir);
  EXPECT_TRUE(console.Has("Checking if INIFile exists at " + dir.File("options.ini") + "\nINIFile " +
                          dir.File("options.ini") + " Exists, loading....\n"));
  EXPECT_EQ(g_MajorVersion, 4);
  ASSERT_NE(g_pGameINI, nullptr);
  EXPECT_EQ(g_pGameININame, dir.File("options.ini"));
}

TEST(MainThread, OnlyTheMarkedThreadIsMain) {
  // Marks the calling thread, so the test doesn't depend on what an earlier one marked.
  SetMainThread();
  EXPECT_TRUE(IsMainThread());
  // Starts as true so that the check passes only if the other thread really wrote its answer.
  bool otherIsMain = true;
  std::thread([&] { otherIsMain = IsMainThread(); }).join();
  EXPECT_FALSE(otherIsMain);

  ConsoleCapture console;
  ErrorIfNotMainThread("here");
  EXPECT_FALSE(console.Has("THREAD SAFETY"));
  // Joined at once, so the message has been printed before the console text is searched.
  std::thread([] { ErrorIfNotMainThread("room_goto"); }).join();
  EXPECT_TRUE(
      console.Has("THREAD SAFETY ERROR, this code can only be executed on the main thread:\nroom_goto\n"));
}

}  // namespace
