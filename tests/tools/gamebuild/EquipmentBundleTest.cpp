// Passive items in the started bundle, after a battle started in the battle
// room with one player: the item maximum at level 1, equipping IT001 up to
// it and past it by force, the day character's life that follows, and the
// backpack's clearing that takes it all back.
#include <gtest/gtest.h>

#include <string>

#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/tools/gamebuild/StartedBundle.h"

namespace {

using namespace game_bundle_test;

constexpr int kEquipmentBattleRoom = 3;

// The room the boot ended in is entered again at the end.
class EquipmentBattleRoom {
 public:
  EquipmentBattleRoom() : m_startRoom(Current_Room) {
    Builtin("room_goto", {double(kEquipmentBattleRoom)});
    MainLoop_Process();
  }
  ~EquipmentBattleRoom() {
    CallGlobal("mochila_limpar_todos_equipados");
    Builtin("room_goto", {double(m_startRoom)});
    MainLoop_Process();
  }
  EquipmentBattleRoom(const EquipmentBattleRoom&) = delete;
  EquipmentBattleRoom& operator=(const EquipmentBattleRoom&) = delete;

 private:
  int m_startRoom;
};

double Counted(const char* function) { return CallGlobal(function, {0.0}).asReal(); }

TEST_F(StartedBundle, ItemsEquipUpToTheMaximumAndTheirLifeLeavesWithTheBackpack) {
  runner_test::ConsoleCapture console;
  EquipmentBattleRoom room;
  ASSERT_EQ(Current_Room, kEquipmentBattleRoom) << console.Text();
  ASSERT_EQ(Global("multiplayer_n_jogadores").asReal(), 1);
  const QJRValue pair(Global("instance_players")[0]);
  const QJRValue day(pair[0]), night(pair[1]);

  // The healer's level-1 value of the item maximum is empty: its default 1.
  EXPECT_EQ(Counted("atributo_get_valor_final_de_numero_max_itens_equipadas"), 1);
  EXPECT_EQ(Counted("mochila_get_n_itens_slots"), 1);
  const QJRValue first = CallGlobal("item_equipar", {"IT001", "Dia", 0.0});
  EXPECT_NE(first.asReal(), -4);
  EXPECT_EQ(Counted("mochila_get_n_itens_slots"), 0);
  EXPECT_EQ(CallGlobal("item_equipar", {"IT001", "Dia", 0.0}).asReal(), -4);
  EXPECT_NE(CallGlobal("item_equipar", {"IT001", "Dia", 0.0, true}).asReal(), -4);
  EXPECT_EQ(Counted("mochila_get_n_itens_slots"), -1);
  EXPECT_EQ(Counted("mochila_get_n_itens_equipados"), 2);
  EXPECT_NE(console.Text().find("Ligando item 'Item 1' - que é um modificador de atributos!"),
            std::string::npos);

  // 100 from PE000's day life, 0 from the healer, IT001's 0.1 twice.
  EXPECT_EQ(CallGlobal("atributo_get_valor_final_vida_maxima", {day}).asReal(), 100 + 0 + (0.1 + 0.1));
  EXPECT_EQ(CallGlobal("atributo_get_valor_final_vida_maxima", {night}).asReal(), 120);

  CallGlobal("mochila_limpar_todos_equipados");
  EXPECT_EQ(CallGlobal("atributo_get_valor_final_vida_maxima", {day}).asReal(), 100);
  for (const char* kind : {"armas", "itens", "mod_bons", "mod_ruins"}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(Counted(("mochila_get_n_" + std::string(kind) + "_equipados").c_str()), 0);
  }
  EXPECT_EQ(Builtin("instance_number", {99.0}).asReal(), 0);
}

}  // namespace
