// The attribute stores, final values and economy in the started bundle:
// the stores as the boot left them, then a battle started in the battle room
// with one player: its stores reset (the items' store writing its lines),
// player 0's characters' final values from row PE000, and the blessing
// points of a pickup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/ErrorReport.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/tools/gamebuild/StartedBundle.h"

namespace {

using namespace game_bundle_test;

constexpr int kBattleRoom = 3;

// The passive items' store's labels, in the order one recomputation writes
// them for each half.
const char* const kItemLabels[] = {"VIDA MÁXIMA = ",
                                   "Cura = ",
                                   "Armadura = ",
                                   "Recarga da arma: = ",
                                   "Dano das armas: = ",
                                   "Número de projéteis das armas = ",
                                   "Velocidade dos projéteis = ",
                                   "Duração das armas = ",
                                   "Críticos das armas = ",
                                   "Área das armas = ",
                                   "Velocidade de movimento = ",
                                   "Área de coleta = ",
                                   "Ganho de pontos de benção = ",
                                   "Número de ressurreições = ",
                                   "Sorte = ",
                                   "Ganho de Reis = ",
                                   "Rerolls = ",
                                   "Banimentos = ",
                                   "Cartas da Cartomante = ",
                                   "Cartas ganhas no planejamento = ",
                                   "Número máximo de cartas na mão = ",
                                   "Número de armas na mochila = ",
                                   "Número de itens na mochila = ",
                                   "Número de modificadores bons na mochila = ",
                                   "Número de modificadores ruins na mochila = "};

// The console's lines that are the items' store's, in order.
std::vector<std::string> ItemLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    for (const char* label : kItemLabels)
      if (line.rfind(label, 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The room the boot ended in is entered again at the end.
class BattleRoom {
 public:
  BattleRoom() : m_startRoom(Current_Room) {}
  ~BattleRoom() {
    Builtin("room_goto", {double(m_startRoom)});
    MainLoop_Process();
  }
  BattleRoom(const BattleRoom&) = delete;
  BattleRoom& operator=(const BattleRoom&) = delete;

 private:
  int m_startRoom;
};

// Four players' day and night halves of 27 cells of -314, as Show writes them.
std::string Unset() {
  std::string all = "[";
  for (int player = 0; player < 4; ++player) {
    all += player > 0 ? ", [" : "[";
    for (int h = 0; h < 2; ++h) {
      all += h > 0 ? ", [" : "[";
      for (int a = 0; a < 27; ++a) all += a > 0 ? ", -314" : "-314";
      all += "]";
    }
    all += "]";
  }
  return all + "]";
}

TEST_F(StartedBundle, BeforeAnyBattleEveryStoreCellIsUnset) {
  for (const char* store : kBootSnapshot) EXPECT_EQ(atBoot->at(store), Unset()) << store;
}

// A battle with one player: its start resets the stores and the blessing
// points, keeps the réis, and makes PE000's characters, whose final values
// come from the row ("DIA | VIDA" 100, "NOITE | VIDA" 120) and the healer's
// level-1 defaults (0 for the life, 1 for the collection area's factor).
TEST_F(StartedBundle, ABattleStartsWithTheStoresResetAndTheCharactersFinalValues) {
  ASSERT_EQ(std::string(RValue_StringText(&Global("personagem_jogador")[0])), "PE000");
  QJMemberSet(g_pGlobal, QJMemberName("reis").Id(), QJRValue(12.0));
  QJRValue points = Global("pontos_de_bencao");
  for (int i = 0; i < 4; ++i) QJArraySet(points, i, QJRValue(5.0));
  BattleRoom room;
  runner_test::ConsoleCapture console;
  Builtin("room_goto", {double(kBattleRoom)});
  MainLoop_Process();
  ASSERT_EQ(Current_Room, kBattleRoom) << console.Text();
  ASSERT_EQ(Global("multiplayer_n_jogadores").asReal(), 1);

  const std::vector<std::string> lines = ItemLines(console.Text());
  ASSERT_EQ(lines.size(), 200u);
  // 50 a player, day then night, each the rule's neutral value: 1 for the
  // products (reload to blessing gain but projectiles and criticals; luck,
  // réis), 0 for the sums.
  const bool product[25] = {0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i], kItemLabels[i % 25] + std::string(product[i % 25] ? "1" : "0")) << i;
  for (const char* store : kBootSnapshot) {
    const QJRValue finals = Global(store);
    for (int player = 0; player < 4; ++player) {
      const QJRValue halves(finals[player]);
      EXPECT_EQ(Show(halves[0]), Show(halves[1])) << store << " " << player;
      EXPECT_EQ(Show(halves[0]),
                "[-314, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 0, -314, 0, 0, 0, 0, 0, 0, 0]")
          << store << " " << player;
    }
  }

  EXPECT_EQ(Show(Global("pontos_de_bencao")), "[0, 0, 0, 0]");
  EXPECT_EQ(Global("reis").asReal(), 12);
  const QJRValue pair(Global("instance_players")[0]);
  const QJRValue day(pair[0]), night(pair[1]);
  const struct {
    const QJRValue& character;
    double vida;
  } cases[] = {{day, 100}, {night, 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vida);
    EXPECT_EQ(CallGlobal("atributo_get_valor_final_vida_maxima", {c.character}).asReal(), c.vida);
    EXPECT_EQ(CallGlobal("atributo_get_valor_final_de_area_de_coleta", {c.character}).asReal(), 300);
  }

  // A blessing-point pickup by day credits the one player.
  CallGlobal("pontos_de_bencao_add", {3.0});
  EXPECT_EQ(Show(Global("pontos_de_bencao")), "[3, 0, 0, 0]");
}

}  // namespace
