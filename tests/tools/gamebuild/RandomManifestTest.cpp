// Random small manifests (sprites, rooms, fonts, code names), each built and
// started by the runner program with the game's code: every build either
// starts with no load error, or is refused with a problem line and writes
// nothing. The builder never writes a file the runner refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/common/RunnerProcess.h"
#include "tools/gamebuild/CodePlan.h"
#include "tools/gamebuild/GameBuilder.h"

namespace {

namespace fs = std::filesystem;

// Seeds run from 1 to this count. The test needs at least one started and one refused build among
// them, so a smaller count may leave one outcome undrawn.
constexpr int kManifests = 8;
// Handed to each runner start on its own, so the whole test may take several times this long.
constexpr int kRunLimitSeconds = 120;

// One seeded engine feeds every choice of a manifest, so a seed gives the same manifest again in
// the same build. Each draw advances the engine: adding, removing or moving one changes all that
// is drawn after it for that seed.
class Draw {
 public:
  explicit Draw(unsigned seed) : m_rng(seed) {}
  // Both ends are included and low must not exceed high. Callers that pass a count minus one as
  // high rely on that count being at least 1.
  int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }
  // Chance(40) holds for the draws 1 to 40 out of 1 to 100; 0 would never hold and 100 would hold
  // each time.
  bool Chance(int percent) { return Int(1, 100) <= percent; }

 private:
  std::mt19937 m_rng;
};

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary, so the file is flushed and closed when this statement ends, before
  // the builder reads it.
  std::ofstream(path) << text;
}

// Adds the quotes without escaping, so the text must hold no quote or backslash of its own.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// What one random manifest holds, for the expectations.
struct Drawn {
  bool strayFunction = false;  // a compiled event that no object asserts
};

// Writes a manifest of a few objects, sprites (some in a dynamic group),
// fonts and rooms whose layers and instances are drawn at random, and the
// list of compiled names: a random part of the game code's, sometimes with
// an event function the manifest gives no place.
Drawn WriteManifest(Draw& draw, const fs::path& root, const std::vector<std::string>& realNames) {
  Drawn drawn;
  // Objects and sprites start at 1, not 0: instances pick from 0 to objects - 1, and the asset
  // layer names spr_s0 outright.
  const int objects = draw.Int(1, 4);
  const int sprites = draw.Int(1, 5);
  const int rooms = draw.Int(1, 3);
  std::string order, roomFiles;
  // Two rooms give "rm_r0", "rm_r1"; the same names are built again below for the room files, and
  // the two must agree.
  for (int r = 0; r < rooms; ++r) order += (r ? ", " : "") + Quoted("rm_r" + std::to_string(r));
  WriteText(
      root / "project.json",
      "{\"name\": \"Random\", \"display_name\": \"Random\", \"window\": {\"width\": 640, \"height\": 360},"
      " \"room_order\": [" +
          order +
          "], \"global_scripts_first\": [\"scr_utilitarios\"],"
          " \"texture_groups\": [{\"name\": \"default\"}, {\"name\": \"txg_dyn\", \"dynamic\": true}],"
          " \"audio_groups\": [\"audiogroup_default\"]}");
  std::string spriteList;
  for (int s = 0; s < sprites; ++s) {
    // The separator goes before each entry but the first, which keeps a trailing comma out of the
    // JSON.
    spriteList += std::string(s ? ",\n" : "") + "{\"name\": \"spr_s" + std::to_string(s) +
                  "\", \"sizes\": [], " + "\"art\": {\"size\": [" + std::to_string(draw.Int(1, 300)) + ", " +
                  std::to_string(draw.Int(1, 300)) + "]}, \"frames\": " + std::to_string(draw.Int(1, 3)) +
                  (draw.Chance(40) ? ", \"texture_group\": \"txg_dyn\"" : "") + "}";
  }
  WriteText(root / "sprites" / "all.json", "{\"sprites\": [" + spriteList + "]}");
  std::string objectList;
  for (int o = 0; o < objects; ++o) {
    objectList +=
        std::string(o ? ",\n" : "") + "{\"name\": \"obj_o" + std::to_string(o) + "\"" +
        (draw.Chance(50) ? ", \"sprite\": \"spr_s" + std::to_string(draw.Int(0, sprites - 1)) + "\"" : "") +
        (draw.Chance(30) ? ", \"events\": [\"Create_0\"]" : "") + "}";
  }
  WriteText(root / "objects.json", "{\"objects\": [" + objectList + "]}");
  for (int r = 0; r < rooms; ++r) {
    const std::string name = "rm_r" + std::to_string(r);
    // Every room has this layer because each instance below is placed on "Inst"; the other layers
    // come and go by chance.
    std::string layers = "{\"name\": \"Inst\", \"depth\": 0}";
    if (draw.Chance(50))
      layers += ", {\"name\": \"Fundo\", \"depth\": 100, \"kind\": \"background\", \"colour\": \"#123456\"}";
    if (draw.Chance(50))
      layers +=
          ", {\"name\": \"Efeito\", \"depth\": -100, \"kind\": \"effect\", \"fx\": {\"kind\": "
          "\"_filter_x\"}}";
    if (draw.Chance(50))
      layers +=
          ", {\"name\": \"Arte\", \"depth\": 50, \"kind\": \"assets\", \"sprites\": [{\"sprite\": "
          "\"spr_s0\", \"at\": [10, 20]}]}";
    std::string instances;
    // With 0 placed the text stays empty and the room gets an empty instance list.
    const int placed = draw.Int(0, 4);
    for (int i = 0; i < placed; ++i) {
      // Instance 2 of room rm_r1 may name kzl_RoomCC_rm_r1_2_PreCreate. Such a name never reaches
      // code-names.txt, since the filter below drops that prefix.
      instances += std::string(i ? ", " : "") + "{\"object\": \"obj_o" +
                   std::to_string(draw.Int(0, objects - 1)) + "\", \"layer\": \"Inst\", \"at\": [" +
                   std::to_string(draw.Int(0, 600)) + ", 5]" +
                   (draw.Chance(40)
                        ? ", \"precreate\": \"kzl_RoomCC_" + name + "_" + std::to_string(i) + "_PreCreate\""
                        : "") +
                   "}";
    }
    WriteText(root / "rooms" / (name + ".json"), "{\"name\": \"" + name +
                                                     "\", \"size\": [800, 600], \"layers\": [" + layers +
                                                     "], \"instances\": [" + instances + "]}");
  }
  std::string fonts;
  const int fontCount = draw.Int(0, 2);
  for (int f = 0; f < fontCount; ++f) {
    // The range holds 1 to 41 characters and ends at 160 at most (120 + 40), so it can run past
    // printable ASCII.
    const int first = draw.Int(32, 120);
    fonts += std::string(f ? ", " : "") + "{\"name\": \"fnt_f" + std::to_string(f) +
             "\", \"face\": \"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\", \"size\": " +
             std::to_string(draw.Int(6, 48)) + ", \"ranges\": [[" + std::to_string(first) + ", " +
             std::to_string(first + draw.Int(0, 40)) + "]]}";
  }
  WriteText(root / "fonts.json", "{\"fonts\": [" + fonts + "]}");
  // The kinds that are not drawn still get their files, with empty lists.
  WriteText(root / "curves.json", "{\"curves\": []}");
  WriteText(root / "paths.json", "{\"paths\": []}");
  WriteText(root / "shaders.json", "{\"shaders\": []}");
  WriteText(root / "sounds.json", "{\"sounds\": []}");
  WriteText(root / "strings.json", "{\"languages\": [\"EN\"], \"rows\": []}");
  WriteText(root / "demands.json", "{}");
  fs::create_directories(root / "content");

  // The game's own events and room code need the game's objects and rooms,
  // which a random manifest does not have: only its scripts are drawn.
  std::string names;
  for (const std::string& name : realNames) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    const bool placed = name.rfind("kzl_Object_", 0) == 0 || name.rfind("kzl_RoomCC_", 0) == 0;
    // A name with a place is skipped before the draw and uses up none. The number of script names
    // therefore decides which draw the stray function below gets, and a change in the game's
    // scripts can change which seeds are refused.
    if (!placed && draw.Chance(70)) names += name + "\n";
  }
  if (draw.Chance(35)) {
    // Drawn objects are named obj_o and a number, so obj_nenhum is never among them.
    names += "kzl_Object_obj_nenhum_Create_0\n";
    drawn.strayFunction = true;
  }
  WriteText(root / "code-names.txt", names);
  return drawn;
}

TEST(RandomManifests, EachBuildStartsInTheRunnerOrIsRefusedWithNothingWritten) {
  std::vector<std::string> realNames;
  ASSERT_TRUE(gamebuild::ReadCompiledNames(GAME_CODE_NAMES, realNames));
  // The process id keeps test processes that run at the same time out of each other's folders.
  const fs::path base = fs::temp_directory_path() / ("gamebuild_random_" + std::to_string(::getpid()));
  int started = 0, refused = 0;
  for (int seed = 1; seed <= kManifests; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Draw draw(unsigned(seed) * 7919u);
    const fs::path root = base / std::to_string(seed);
    const Drawn drawn = WriteManifest(draw, root / "manifest", realNames);
    gamebuild::BuildOptions options;
    options.manifestRoot = (root / "manifest").string();
    options.outDir = (root / "out").string();
    options.codeNames = (root / "manifest" / "code-names.txt").string();
    manifest::Problems problems;
    // A refusal must give at least one problem, each with a text. The test never creates "out"
    // itself, so finding it here would mean that the builder did.
    if (!gamebuild::BuildGame(options, problems)) {
      ++refused;
      EXPECT_FALSE(problems.Empty());
      for (const manifest::Problem& p : problems.List()) EXPECT_FALSE(p.what.empty()) << p.Text();
      EXPECT_FALSE(fs::exists(root / "out")) << problems.Text();
      continue;
    }
    // This holds one way only: a stray function must lead to a refusal, but a build may also be
    // refused for another reason.
    EXPECT_FALSE(drawn.strayFunction) << "a compiled event without a place was written";
    ++started;
    // Becomes XDG_DATA_HOME for this run, apart from the user's own data and from the other seeds.
    fs::create_directories(root / "data");
    const std::string game = (root / "out" / "game.ios").string();
    // The offscreen and dummy SDL drivers let the runner start on a machine without a display or
    // sound device.
    const runner_test::RunResult run = runner_test::RunProgram(
        "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" + (root / "data").string() +
            "' " + RUNNER_GAME_EXE + " -game '" + game + "' -headless",
        "Entering main loop.", kRunLimitSeconds);
    EXPECT_NE(run.output.find("About to startroom"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Entering main loop."), std::string::npos) << run.output;
    // Reaching the main loop is not enough: a load error printed on the way fails the build too.
    EXPECT_EQ(run.output.find("Error on load"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Failed to load"), std::string::npos) << run.output;
  }
  // The draws cover both outcomes.
  EXPECT_GT(started, 0);
  // Without these two counts the loop could pass with one of its branches never taken.
  EXPECT_GT(refused, 0);
  // After a failure the folders stay, so the manifest and output of the seed named in the trace
  // can be looked at.
  if (!testing::Test::HasFailure()) fs::remove_all(base);
}

}  // namespace
