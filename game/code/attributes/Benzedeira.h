// What the healer's scripts, screen and save share (not a script of the
// game): the row counts, the save keys of the rows, the level the value rule
// reads, the period's half, the screen's objects and button kinds, and the
// screen controller's variables as the buttons reach them.
#pragma once

#include "Files/Code/GameCodeApi.h"

namespace game_code {

inline constexpr int kBenzedeiraNiveis = 5;
inline constexpr int kBenzedeiraGerais = 14;         // general rows 0 to 13
inline constexpr int kBenzedeiraPorPersonagem = 12;  // rows 1 to 12 of each half; cell 0 names the period
inline constexpr int kBenzedeiraDadosColuna = 28;    // the healer data's column of a character row

// The save keys: of the general rows by index, and of a character half's
// rows by index (entry 0, the period name's cell, has none).
extern const char* const kBenzedeiraChavesGerais[kBenzedeiraGerais];
extern const char* const kBenzedeiraChavesPersonagem[kBenzedeiraPorPersonagem + 1];

// The level the value rule reads for a stored level: 0 (the default is
// answered) for NaN, a level below 1 or a value that is no number; else the
// level truncated, at most the last level, so a level the save file holds
// never reads past the row.
int BenzedeiraNivelLido(const RValue& level);

// Whether a stored level is one a row has: a whole number from 1 to 5.
bool BenzedeiraNivelValido(const RValue& level);

// The half a period selects: 0 (day) for the text "Dia" only, else 1 (night).
int BenzedeiraMetade(const RValue& periodo);

// The healer screen's objects: the controller by its index, the others by
// name (their indices are the data file's).
inline constexpr double kBenzedeiraControle = 68;
QJRValue BenzedeiraObjeto(CInstance* self, CInstance* other, const char* name);

// The button kinds (tipo) and what acao_do_botao_benzedeira writes for each.
enum BenzedeiraBotao : int {
  kBtFechar = 1,
  kBtDia = 2,
  kBtNoite = 3,
  kBtNeutro = 4,
  kBtSubmenuDia = 5,
  kBtSubmenuNoite = 6,
  kBtSubmenuNeutro = 7,
  kBtReset = 8,
  kBtUpgrade = 9,
  kBtSubmenuFechar = 10,
};
inline constexpr int kBenzedeiraBotoes = 10;
extern const char* const kBenzedeiraBotaoNomes[kBenzedeiraBotoes + 1];  // by kind; entry 0 unused

// The controller's variables and the buttons' kind.
struct BenzedeiraNames {
  static QJMemberName& SubmenuVisivel();
  static QJMemberName& BotaoSelecionado();
  static QJMemberName& BotaoClicadoSubmenu();
  static QJMemberName& Tipo();
};

// The first controller's variable (undefined when there is none), and the
// variable set on every controller, as obj_controle_tela_benzedeira.name
// reads and writes it.
QJRValue BenzedeiraControleGet(QJMemberName& name);
void BenzedeiraControleSet(QJMemberName& name, const QJRValue& value);

}  // namespace game_code
