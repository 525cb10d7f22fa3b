// The healer's tables in the test world: 14 general rows and one character
// ("PE000") whose day and night halves hold 12 rows each, every row at level
// 1 with the values 1 to 4 at levels 2 to 5 (nothing of its own at level 1),
// and the character getters bound. Rows are [level, can upgrade, title id,
// description id, [cost, value] x 5].
#pragma once

#include <memory>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "tests/game/code/GameWorld.h"

RValue& kzl_GlobalScript_scr_funcoes_get_personagens_jogaveis(CInstance*, CInstance*, RValue&, int, RValue**);

namespace healer_test {

inline constexpr double kSemValor = -314;

inline QJRValue Row(double level, bool upgradable, const std::string& id,
                    const double (&values)[5] = {kSemValor, 1, 2, 3, 4}) {
  QJRValue row = game_world::Array(
      {QJRValue(level), QJRValue(upgradable), QJRValue(("T_" + id).c_str()), QJRValue(("D_" + id).c_str())});
  for (int l = 0; l < 5; ++l)
    QJArraySet(row, 4 + l, game_world::Array({QJRValue(l * 20.0), QJRValue(values[l])}));
  return row;
}

inline QJRValue Half(const char* periodo) {
  QJRValue half = game_world::Array({QJRValue(periodo)});
  for (int i = 1; i <= 12; ++i) QJArraySet(half, i, Row(1, true, std::string(periodo) + std::to_string(i)));
  return half;
}

// Installs the tables; the character row is 29 cells wide, its id in cell 0
// and its healer data in cell 28.
inline void InstallTables() {
  QJRValue gerais = game_world::Array({});
  for (int i = 0; i < 14; ++i) QJArraySet(gerais, i, Row(1, true, "G" + std::to_string(i)));
  game_world::SetGlobal("benzedeira_atributos_gerais", gerais);
  QJRValue character = game_world::Array({QJRValue("PE000")});
  for (int c = 1; c < 28; ++c) QJArraySet(character, c, QJRValue(0.0));
  QJArraySet(character, 28, game_world::Array({Half("Dia"), Half("Noite")}));
  game_world::SetGlobal("conteudo_personagens_jogaveis", game_world::Array({character}));
  CInstance* global = AsInstance(g_pGlobal);
  QJRValue ignored;
  kzl_GlobalScript_scr_funcoes_get_personagens_jogaveis(global, global, ignored, 0, nullptr);
}

// The tables installed while one lives; the world's own are put back after.
class InstalledTables {
 public:
  InstalledTables()
      : m_gerais(game_world::Global("benzedeira_atributos_gerais")),
        m_personagens(game_world::Global("conteudo_personagens_jogaveis")) {
    InstallTables();
  }
  ~InstalledTables() {
    game_world::SetGlobal("benzedeira_atributos_gerais", m_gerais);
    game_world::SetGlobal("conteudo_personagens_jogaveis", m_personagens);
  }
  InstalledTables(const InstalledTables&) = delete;
  InstalledTables& operator=(const InstalledTables&) = delete;

 private:
  QJRValue m_gerais, m_personagens;
};

// A row of the installed tables: general (half -1) or of PE000's half.
inline QJRValue InstalledRow(int half, int index) {
  if (half < 0) return QJRValue(game_world::Global("benzedeira_atributos_gerais")[index]);
  const QJRValue character(game_world::Global("conteudo_personagens_jogaveis")[0]);
  const QJRValue data(character[28]);
  const QJRValue ofHalf(data[half]);
  return QJRValue(ofHalf[index]);
}

}  // namespace healer_test
