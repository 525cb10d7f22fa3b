// The camp characters' registry through its global names: the names the
// save file keys their status by, the status itself, and joining the camp,
// which saves once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/game/code/GameWorld.h"
#include "tests/game/code/attributes/HealerWorld.h"

RValue& kzl_GlobalScript_scr_npc(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

using game_world::Call;
using game_world::Global;
using game_world::Show;
namespace fs = std::filesystem;

constexpr char kNpcSave[] = "zKlemts/memory_card_01.ini";

std::string NpcSaveArea() { return game_world::WorldFolder() + "/save/zKlemts"; }

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class NpcRegistry : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    GameCodeTest::SetUp();
    CInstance* global = AsInstance(g_pGlobal);
    QJRValue ignored;
    kzl_GlobalScript_scr_npc(global, global, ignored, 0, nullptr);
    fs::remove_all(NpcSaveArea());
  }
  void TearDown() override {
    fs::remove_all(NpcSaveArea());
    GameCodeTest::TearDown();
  }
  // The save writes the healer's levels: her tables as the content gives them.
  healer_test::InstalledTables healer;
};

TEST_F(NpcRegistry, StartsWithNobodyInTheCampAndNoTalk) {
  EXPECT_EQ(Show(Global("status_npc")), "[0, 0, 0, 0, 0]");
  EXPECT_FALSE(Global("interacting_with_npc").asBool());
}

TEST_F(NpcRegistry, NamesTheFiveCharactersAndAnyOtherValueAsUnknown) {
  const struct {
    QJRValue value;
    const char* name;
    bool logged;
  } cases[] = {{QJRValue(0.0), "ARMEIRA", false},       {QJRValue(1.0), "BENZEDEIRA", false},
               {QJRValue(2.0), "CORDELISTA", false},    {QJRValue(3.0), "CALANGO", false},
               {QJRValue(4.0), "CARTOMANTE", false},    {QJRValue(5.0), "UNKNOWN_NPC_5", true},
               {QJRValue(-1.0), "UNKNOWN_NPC_-1", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runner_test::ConsoleCapture console;
    const QJRValue name = Call("npc_get_name_from_enum", {c.value});
    ASSERT_EQ(name.Kind(), VALUE_STRING);
    EXPECT_STREQ(RValue_StringText(&name), c.name);
    const bool logged = console.Text().find("Erro: Sem NPC no valor de enum: ") != std::string::npos;
    EXPECT_EQ(logged, c.logged) << console.Text();
  }
  runner_test::ConsoleCapture console;
  Call("npc_get_name_from_enum", {5.0});
  EXPECT_NE(console.Text().find("Erro: Sem NPC no valor de enum: 5"), std::string::npos) << console.Text();
}

// Joining saves the game with the new status, once: the second call finds
// the character there already.
TEST_F(NpcRegistry, JoiningTheCampSavesOnce) {
  runner_test::ConsoleCapture console;
  Call("npc_add_ao_acampamento", {1.0});
  Call("npc_add_ao_acampamento", {1.0});
  EXPECT_EQ(Occurrences(console.Text(), "salvei npc: ARMEIRA"), 1) << console.Text();
  EXPECT_EQ(Show(Global("status_npc")), "[0, 1, 0, 0, 0]");
  EXPECT_TRUE(Call("npc_get_status", {1.0}).asBool());
  EXPECT_FALSE(Call("npc_get_status", {0.0}).asBool());
  // What the save holds reads back.
  Call("load_game", {kNpcSave});
  EXPECT_EQ(Show(Global("status_npc")), "[0, 1, 0, 0, 0]");
}

// A number outside the registry answers false, changes nothing, saves
// nothing, and says so on the console.
TEST_F(NpcRegistry, NumbersOutsideTheRegistryAnswerFalseAndChangeNothing) {
  for (const QJRValue& npc : {QJRValue(5.0), QJRValue(-1.0), QJRValue(7.5), QJRValue("1")}) {
    SCOPED_TRACE(Show(npc));
    runner_test::ConsoleCapture console;
    const QJRValue status = Call("npc_get_status", {npc});
    EXPECT_EQ(status.Kind(), VALUE_BOOL);
    EXPECT_FALSE(status.asBool());
    const QJRValue added = Call("npc_add_ao_acampamento", {npc});
    EXPECT_EQ(added.Kind(), VALUE_BOOL);
    EXPECT_FALSE(added.asBool());
    EXPECT_EQ(Occurrences(console.Text(), "Erro: Sem NPC no valor de enum: "), 2) << console.Text();
    EXPECT_EQ(console.Text().find("salvei npc"), std::string::npos) << console.Text();
  }
  EXPECT_EQ(Show(Global("status_npc")), "[0, 0, 0, 0, 0]");
  EXPECT_FALSE(fs::exists(NpcSaveArea() + "/memory_card_01.zklemt"));
}

}  // namespace
