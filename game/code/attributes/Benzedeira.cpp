// Helpers of the healer (not a script of the game): see Benzedeira.h.
#include "game/code/attributes/Benzedeira.h"

#include <cmath>
#include <string_view>

#include "game/code/world/WorldInstances.h"

namespace game_code {

// Gives the healer's code its key and button names, turns loosely typed script values into levels
// and table halves, and reads and writes variables on the kBenzedeiraControle target. This first
// list counts from 0, while the two after it count from 1. The order of the names is their
// numbering, so a new name in the middle shifts those behind it.
const char* const kBenzedeiraChavesGerais[kBenzedeiraGerais] = {
    "NUMERO_RESSURREICOES",
    "SORTE",
    "MULT_PONTOS_DE_BENCAO",
    "MULT_REIS",
    "CARTAS_REROLLS",
    "CARTAS_BANIMENTOS",
    "CARTAS_OFERTADAS_CALANGO",
    "CARTAS_OFERTADAS_CARTOMANTE",
    "CARTAS_OFERTADAS_PLANEJAMENTO",
    "CARTAS_MAX_NA_MAO",
    "EQUIPAVEIS_ARMAS_MAX",
    "EQUIPAVEIS_ITENS_MAX",
    "EQUIPAVEIS_MOD_BONS_MAX",
    "EQUIPAVEIS_MOD_RUINS_MAX",
};

// Slot 0 is null so that numbering starts at 1: VIDA_MAX is 1 and CURA is 2.
const char* const kBenzedeiraChavesPersonagem[kBenzedeiraPorPersonagem + 1] = {
    nullptr,
    "VIDA_MAX",
    "CURA",
    "ARMADURA",
    "ARMAS_MULT_RECARGA",
    "ARMAS_MULT_DANO",
    "ARMAS_N_PROJETEIS",
    "ARMAS_MULT_VELOCIDADE_PROJETEIS",
    "ARMAS_MULT_DURACAO",
    "ARMAS_MULT_CRITICO",
    "ARMAS_MULT_AREA",
    "MULT_VELOCIDADE_MOVIMENTO",
    "MULT_AREA_COLETA",
};

// Also numbered from 1. Each period's submenu button sits three after its main button: DIA is 2
// and 5, NOITE 3 and 6, NEUTRO 4 and 7.
const char* const kBenzedeiraBotaoNomes[kBenzedeiraBotoes + 1] = {
    nullptr,
    "BT_FECHAR_BENZEDEIRA",
    "BT_DIA_BENZEDEIRA",
    "BT_NOITE_BENZEDEIRA",
    "BT_NEUTRO_BENZEDEIRA",
    "BT_SUBMENU_DIA_BENZEDEIRA",
    "BT_SUBMENU_NOITE_BENZEDEIRA",
    "BT_SUBMENU_NEUTRO_BENZEDEIRA",
    "BT_RESET_BENZEDEIRA",
    "BT_UPGRADE_BENZEDEIRA",
    "BT_SUBMENU_FECHAR_BENZEDEIRA",
};

namespace {

// Strings are refused even if they hold digits; number is left untouched on false.
bool BenzedeiraNumero(const RValue& value, double& number) {
  switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
      number = REAL_RValue_Ex(&value);
      return true;
    default:
      return false;
  }
}

}  // namespace

// Forgiving reading: 2.9 gives 2, while 0.5, NaN or a non-number gives 0.
int BenzedeiraNivelLido(const RValue& level) {
  double number = 0;
  if (!BenzedeiraNumero(level, number) || std::isnan(number) || number < 1) return 0;
  // Capping before the cast keeps huge or infinite values from overflowing int.
  if (number >= kBenzedeiraNiveis) return kBenzedeiraNiveis;
  return static_cast<int>(number);
}

// Strict counterpart of BenzedeiraNivelLido: 2.5 is refused instead of cut to 2, and NaN fails the
// range comparisons.
bool BenzedeiraNivelValido(const RValue& level) {
  double number = 0;
  return BenzedeiraNumero(level, number) && number >= 1 && number <= kBenzedeiraNiveis &&
         number == std::trunc(number);
}

// Only the exact string "Dia" gives 0; "dia", other text and non-strings all give 1.
int BenzedeiraMetade(const RValue& periodo) {
  return periodo.Kind() == VALUE_STRING && std::string_view(RValue_StringText(&periodo)) == "Dia" ? 0 : 1;
}

QJRValue BenzedeiraObjeto(CInstance* self, CInstance* other, const char* name) {
  return WorldAssetIndex(self, other, name);
}

// Each name is built on the first call and kept, so the returned reference stays valid between
// calls.
#define BENZEDEIRA_NAME(function, text)       \
  QJMemberName& BenzedeiraNames::function() { \
    static QJMemberName name(text);           \
    return name;                              \
  }
BENZEDEIRA_NAME(SubmenuVisivel, "submenu_visivel")
BENZEDEIRA_NAME(BotaoSelecionado, "botao_selecionado")
BENZEDEIRA_NAME(BotaoClicadoSubmenu, "botao_clicado_submenu")
BENZEDEIRA_NAME(Tipo, "tipo")
#undef BENZEDEIRA_NAME

QJRValue BenzedeiraControleGet(QJMemberName& name) {
  return TargetVariable(QJRValue(kBenzedeiraControle), name);
}

void BenzedeiraControleSet(QJMemberName& name, const QJRValue& value) {
  SetTargetVariable(QJRValue(kBenzedeiraControle), name, value);
}

}  // namespace game_code
