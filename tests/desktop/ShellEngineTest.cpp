#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Files/MainLoop/RunGlobals.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/GameData.h"
#include "Files/Runner/Startup.h"
#include "desktop/ShellEngine.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"

namespace {

namespace fs = std::filesystem;

std::string WriteGame(const fs::path& path) {
  gamedata::GameDataWriter w;
  gamedata::HeaderSpec h;
  h.roomOrder = {0};
  gamedata::WriteHeader(w, h);
  w.AddChunk("GLOB").U32(0);
  w.PlaceStringTable();
  EXPECT_TRUE(gamedata::WriteFile(path.string(), w.Finish()));
  return path.string();
}

TEST(ShellEngine, APendingGameChangeStartsTheOtherGameInTheSameProcess) {
  const fs::path dir = fs::temp_directory_path() / ("shell_engine_" + std::to_string(getpid()));
  fs::create_directories(dir / "other");
  const std::string first = WriteGame(dir / "game.ios");
  const std::string other = WriteGame(dir / "other" / "other game.ios");

  RunnerShellEngine engine;
  engine.arguments = {"-headless"};
  engine.packaged = true;
  engine.game = first;
  ASSERT_TRUE(engine.Startup());
  engine.FinishLoading();
  ASSERT_TRUE(engine.Running());
  EXPECT_EQ(g_pGameFileName, first);

  g_bGameChangePending = true;
  g_GameChangeFile = other;
  engine.SetRunning(false);
  ASSERT_TRUE(engine.End());  // a following game: start again
  EXPECT_EQ(g_pCommandLine, "-game \"" + other + "\"");
  ASSERT_TRUE(engine.Startup());
  engine.FinishLoading();
  EXPECT_TRUE(engine.Running());
  EXPECT_EQ(g_pGameFileName, other);
  EXPECT_FALSE(engine.Failed());

  engine.SetRunning(false);
  EXPECT_FALSE(engine.End());  // nothing pending: the process ends
  fs::remove_all(dir);
  CommandLine_ResetAll();
}

}  // namespace
