// The six converters of scr_planilha_conteudo_conexao that turn a cell naming
// an enumeration member into its number. Cells match a table text whole and
// byte for byte: no trimming or case folding, because the sheets' texts are
// the names the game's code compares against. The attribute converter also
// runs while the game plays (modifiers, temporary effects, card texts), so an
// empty attribute cell is quietly "no attribute" rather than an error.
#include <cstdint>
#include <string>
#include <string_view>

#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_enumShowError("show_error");

// The text's length is known at compile time, so a cell is compared in full
// only with the members of its length (at most two of the attributes share
// one): the attribute converter runs whenever an effect switches.
struct Member {
  std::string_view text;
  int64_t value;
};

struct Enumeration {
  const Member* members;
  size_t count;
  const char* emptyError;  // nullptr: an empty cell is no error
  const char* invalidPrefix;
};

const Member kTipoDeCarta[] = {
    {"BOA | Aquisição de Arma", 0},    {"BOA | Arma Nível Máximo", 1},  {"BOA | Aquisição de Item", 2},
    {"BOA | Modificador de Arma", 3},  {"BOA | Evento Temporário", 4},  {"RUIM | Perda de Item", 5},
    {"RUIM | Modificador de Arma", 6}, {"RUIM | Evento Temporário", 7}, {"ESPECIAL", 8},
};

const Member kAtributoTipo[] = {
    {"NÃO SE APLICA", 0},
    {"Vida máxima (VEXO/RUZU)", 1},
    {"Cura (VEXO/RUZU)", 2},
    {"Armadura (VEXO/RUZU)", 3},
    {"Recarga das armas (VEXO/RUZU)", 4},
    {"Dano das armas (VEXO/RUZU)", 5},
    {"Número de projéteis (VEXO/RUZU)", 6},
    {"Velocidade dos projéteis (VEXO/RUZU)", 7},
    {"Duração da armas (VEXO/RUZU)", 8},
    {"Frequência de críticos (VEXO/RUZU)", 9},
    {"Área dos ataques (VEXO/RUZU)", 10},
    {"Velocidade de Movimento (VEXO/RUZU)", 11},
    {"Área de coleta (VEXO/RUZU)", 12},
    {"Ganho de Pontos de Benção (GERAL/VEXO/RUZU)", 13},
    {"Número de ressurreições (GERAL/VEXO/RUZU)", 14},
    {"Sorte (GERAL/VEXO/RUZU)", 15},
    {"Ganho de Réis (GERAL)", 16},
    {"Re-rolls (GERAL)", 17},
    {"Banimentos (GERAL)", 18},
    {"Cartas do Calango (GERAL)", 19},
    {"Cartas da Cartomante (GERAL)", 20},
    {"Cartas ganhas no planejamento (GERAL)", 21},
    {"Max. de cartas na mão (GERAL)", 22},
    {"Número de Armas (GERAL)", 23},
    {"Número de Itens Passivos (GERAL)", 24},
    {"Número de Mod. Bons [Graças] (GERAL)", 25},
    {"Número de Mod. Ruins [Pragas] (GERAL)", 26},
};

// Modifiers and temporary effects are signed: good 1, bad -1, never 0.
const Member kBomOuRuim[] = {{"BOM", 1}, {"RUIM", -1}};

const Member kTipoDeInimigo[] = {{"COMUM", 0}, {"MINI CHEFE", 1}, {"CHEFE", 2}};

const Member kTipoDeColetavel[] = {
    {"PONTOS DE BENÇÃO", 0}, {"CARTAS (ARMAS)", 1}, {"CARTAS (ITENS)", 2}, {"CARTAS (MODIFICADORES)", 3},
    {"CARTAS (EVENTOS)", 4}, {"RÉIS", 5},           {"COMIDA", 6},         {"CARTAS NOVAS", 7},
    {"EFEITO IMEDIATO", 8},
};

template <size_t N>
constexpr Enumeration Of(const Member (&members)[N], const char* emptyError, const char* invalidPrefix) {
  return {members, N, emptyError, invalidPrefix};
}

const Enumeration kCarta =
    Of(kTipoDeCarta, "ERRO! Tem uma carta sem definição de seu tipo.", "Valor inválido para TIPO_DE_CARTA: ");
const Enumeration kAtributo = Of(kAtributoTipo, nullptr, "Valor inválido para ATRIBUTO_TIPO: ");
const Enumeration kModificador =
    Of(kBomOuRuim, "ERRO! Tipo de modificador em um modificador está sem atribuição.",
       "Valor inválido para MODIFICADORES_TIPO: ");
const Enumeration kEfeitoTemp =
    Of(kBomOuRuim, "ERRO! Tipo de efeito temp em um efeito temp está sem atribuição.",
       "Valor inválido para EFEITOS_TEMP_TIPO: ");
const Enumeration kInimigo = Of(kTipoDeInimigo, "ERRO! Tipo de inimigo em um inimigo está sem atribuição.",
                                "Valor inválido para TIPO_DE_INIMIGO: ");
const Enumeration kColetavel =
    Of(kTipoDeColetavel, "ERRO! Tipo de coletavel em um coletavel está sem atribuição.",
       "Valor inválido para TIPO_DE_COLETAVEL: ");

std::string Banner(const char* error) {
  const std::string rule = std::string(26, '#') + "\n";
  return rule + rule + rule + error + "\n" + rule + rule + rule;
}

void Fail(CInstance* self, CInstance* other, const std::string& message) {
  QJRValue text = StringValue(message);
  QJRValue fatal(true);
  Call(s_enumShowError, self, other, {&text, &fatal});
}

RValue& Convert(const Enumeration& enumeration, CInstance* self, CInstance* other, RValue& result, int argc,
                RValue** args) {
  const RValue& cell = QJArgument(argc, args, 0);
  const char* text = cell.Kind() == VALUE_STRING ? RValue_StringText(&cell) : nullptr;
  if (text != nullptr) {
    // Up to the first NUL, as the runtime's string equality reads a text.
    const std::string_view whole(text);
    for (size_t i = 0; i < enumeration.count; ++i)
      if (whole == enumeration.members[i].text)
        return Return(result, QJRValue::Int64(enumeration.members[i].value));
  }
  // Undefined first: where the error does not end the script, the caller
  // reads undefined.
  ReturnUndefined(result);
  if (text != nullptr && text[0] == '\0') {
    if (enumeration.emptyError != nullptr) Fail(self, other, Banner(enumeration.emptyError));
    return result;
  }
  Fail(self, other, enumeration.invalidPrefix + Text(self, other, cell));
  return result;
}

}  // namespace

RValue& kzl_Script_csv_data_to_tipo_de_carta(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args) {
  QJStackFrame frame("kzl_Script_csv_data_to_tipo_de_carta", 1);
  return Convert(kCarta, self, other, result, argc, args);
}

RValue& kzl_Script_csv_data_to_tipo_de_atributo(CInstance* self, CInstance* other, RValue& result, int argc,
                                                RValue** args) {
  QJStackFrame frame("kzl_Script_csv_data_to_tipo_de_atributo", 1);
  return Convert(kAtributo, self, other, result, argc, args);
}

RValue& kzl_Script_csv_data_to_tipo_de_modificador(CInstance* self, CInstance* other, RValue& result,
                                                   int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_csv_data_to_tipo_de_modificador", 1);
  return Convert(kModificador, self, other, result, argc, args);
}

RValue& kzl_Script_csv_data_to_tipo_de_efeito_temp(CInstance* self, CInstance* other, RValue& result,
                                                   int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_csv_data_to_tipo_de_efeito_temp", 1);
  return Convert(kEfeitoTemp, self, other, result, argc, args);
}

RValue& kzl_Script_csv_data_to_tipo_de_inimigo(CInstance* self, CInstance* other, RValue& result, int argc,
                                               RValue** args) {
  QJStackFrame frame("kzl_Script_csv_data_to_tipo_de_inimigo", 1);
  return Convert(kInimigo, self, other, result, argc, args);
}

RValue& kzl_Script_csv_data_to_tipo_de_coletavel(CInstance* self, CInstance* other, RValue& result, int argc,
                                                 RValue** args) {
  QJStackFrame frame("kzl_Script_csv_data_to_tipo_de_coletavel", 1);
  return Convert(kColetavel, self, other, result, argc, args);
}
