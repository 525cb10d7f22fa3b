// The file-level scripts of the boot, run again over settings files the test
// writes: the frame rate and the texture size they read, the globals they
// start with, and that reading alone never writes the file.
#include <filesystem>
#include <fstream>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/game/code/GameWorld.h"

// Runs the boot scripts against a settings file that is missing or written by the test, then
// checks the globals, the game speed and the file itself. The fixture deletes that file before and
// after a test and sets a marker speed, because the file, the globals and the speed outlive a
// single run of the scripts. A test writes the file first, calls RunStartUp, and then reads the
// results back. The last test goes through the texture size setter, which can write the file.
RValue& kzl_GlobalScript_scr_fps(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_gerenciamento_ram(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_macros_e_globais(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_steam(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_saving(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

using game_world::Builtin;
using game_world::Global;
using game_world::Show;
namespace fs = std::filesystem;

using game_world::SettingsPath;

// Runs the five scripts in the listed order with the global object as both self and other and no
// arguments. What they do shows in the globals and the game speed, so the return value is dropped.
void RunStartUp() {
  CInstance* global = AsInstance(g_pGlobal);
  QJRValue ignored;
  for (auto script :
       {kzl_GlobalScript_scr_macros_e_globais, kzl_GlobalScript_scr_steam, kzl_GlobalScript_scr_saving,
        kzl_GlobalScript_scr_gerenciamento_ram, kzl_GlobalScript_scr_fps})
    script(global, global, ignored, 0, nullptr);
}

class StartUpSettings : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    GameCodeTest::SetUp();
    fs::remove(SettingsPath());
    // The marker 77 matches no speed a stored rate sets here, so reading 77 later proves that the
    // start left the speed alone.
    Builtin("game_set_speed", {77, 0});
  }
  void TearDown() override {
    fs::remove(SettingsPath());
    Builtin("game_set_speed", {60, 0});
  }
};

TEST_F(StartUpSettings, AFirstStartTakesEveryDefaultAndWritesNothing) {
  RunStartUp();
  EXPECT_EQ(Show(Global("is_desktop")), "1");
  EXPECT_EQ(Show(Global("is_mobile_device")), "0");
  EXPECT_EQ(Show(Global("player_interacted")), "0");
  EXPECT_EQ(Show(Global("steam_api")), "0");
  EXPECT_EQ(Show(Global("saving_atual")), "\"zKlemts/memory_card_01.ini\"");
  EXPECT_EQ(Show(Global("loading_game")), "0");
  EXPECT_EQ(Show(Global("ram_texture_size")), "1");
  EXPECT_EQ(Show(Global("ram_atual")), "[]");
  EXPECT_EQ(Show(Global("ram_gerenciamento_grupos")),
            "[[[0, \"txg_1k_acampamento\"], [1, \"txg_2k_acampamento\"]], "
            "[[0, \"txg_1k_caatinga\"], [1, \"txg_2k_caatinga\"]]]");
  EXPECT_EQ(Global("fps_atual").asReal(), 60);
  EXPECT_EQ(Global("fps_multiplicador").asReal(), 1);
  EXPECT_EQ(Global("fps_auto_cooldown").asReal(), 1);
  EXPECT_EQ(Global("fps_auto_teto_in_room").asReal(), 240);
  EXPECT_EQ(Builtin("game_get_speed", {0}).asReal(), 77);  // untouched
  EXPECT_FALSE(fs::exists(SettingsPath()));
}

TEST_F(StartUpSettings, TheStoredRateAndTextureSize) {
  // A stored 75 is numeric but ends like -1: automatic, rate 60, speed untouched. "30abc" counts
  // as 30, and the sizes 2, -4 and 0.4 all become 1.
  const struct {
    const char* fps;
    const char* textureSize;
    double rate, speed, size;
    bool automatic;
  } cases[] = {{"144.000000", "0.000000", 144, 144, 0, false},
               {"-1.000000", "1.000000", 60, 77, 1, true},
               {"75", "2.000000", 60, 77, 1, true},  // a size no group has reads as 2k
               {"25.000000", "-4", 25, 25, 1, false},
               {"30abc", "0.4", 30, 30, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fps) + " / " + c.textureSize);
    // Without this reset, the 144 set by the first row would still be there when the second
    // expects 77.
    Builtin("game_set_speed", {77, 0});
    const std::string text =
        std::string("[fps]\nfps=\"") + c.fps + "\"\n[texture_size]\ntexture_size=\"" + c.textureSize + "\"\n";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // scripts read it.
    std::ofstream(SettingsPath()) << text;
    RunStartUp();
    EXPECT_EQ(Global("fps_atual").asReal(), c.rate);
    // The multiplier is 60 over the rate: 30 gives 2 and 25 gives 2.4.
    EXPECT_EQ(Global("fps_multiplicador").asReal(), 60 / c.rate);
    EXPECT_EQ(Global("fps_auto").asBool(), c.automatic);
    EXPECT_EQ(Builtin("game_get_speed", {0}).asReal(), c.speed);
    EXPECT_EQ(Global("ram_texture_size").asReal(), c.size);
    std::ifstream file(SettingsPath());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), text);
  }
}

TEST_F(StartUpSettings, TheTextureSizeSetterWritesOnlyWhenAsked) {
  RunStartUp();
  game_world::Call("ram_texture_size_set", {0, false});
  EXPECT_EQ(Global("ram_texture_size").asReal(), 0);
  EXPECT_FALSE(fs::exists(SettingsPath()));
  // Leaving out the second argument writes the file, while false above changed the global alone.
  game_world::Call("ram_texture_size_set", {1});
  std::ifstream file(SettingsPath());
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("[texture_size]"), std::string::npos) << text;
  EXPECT_NE(text.find("texture_size=\"1.000000\""), std::string::npos) << text;
}

}  // namespace
