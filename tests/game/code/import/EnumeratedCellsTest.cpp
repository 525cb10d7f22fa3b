// The six converters of enumeration cells, called through their global names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "tests/game/code/GameWorld.h"

namespace {

using game_world::Call;
using game_world::ErrorOf;
using game_world::Show;

// The tests go over the three ways a converter can answer a cell: a 64-bit integer for a known
// text, an error that quotes an unknown one, and a treatment of its own for the empty cell. They
// are driven by tables that name the converter as a string, so a new text or converter needs only
// a new line in the matching table.
class EnumeratedCells : public game_world::GameCodeTest {};

TEST_F(EnumeratedCells, EveryTextGivesItsNumberAsA64BitInteger) {
  struct Case {
    const char* converter;
    const char* text;
    int64_t value;
  };
  // Within a converter the numbers run on from 0 in the order listed, except for the modifier and
  // the temporary effect, which give a sign: 1 for "BOM" and -1 for "RUIM". The texts are compared
  // whole, so accents, brackets and the blanks round the bar are part of them.
  const Case cases[] = {
      {"csv_data_to_tipo_de_carta", "BOA | Aquisição de Arma", 0},
      {"csv_data_to_tipo_de_carta", "BOA | Arma Nível Máximo", 1},
      {"csv_data_to_tipo_de_carta", "BOA | Aquisição de Item", 2},
      {"csv_data_to_tipo_de_carta", "BOA | Modificador de Arma", 3},
      {"csv_data_to_tipo_de_carta", "BOA | Evento Temporário", 4},
      {"csv_data_to_tipo_de_carta", "RUIM | Perda de Item", 5},
      {"csv_data_to_tipo_de_carta", "RUIM | Modificador de Arma", 6},
      {"csv_data_to_tipo_de_carta", "RUIM | Evento Temporário", 7},
      {"csv_data_to_tipo_de_carta", "ESPECIAL", 8},
      {"csv_data_to_tipo_de_atributo", "NÃO SE APLICA", 0},
      {"csv_data_to_tipo_de_atributo", "Vida máxima (VEXO/RUZU)", 1},
      {"csv_data_to_tipo_de_atributo", "Cura (VEXO/RUZU)", 2},
      {"csv_data_to_tipo_de_atributo", "Armadura (VEXO/RUZU)", 3},
      {"csv_data_to_tipo_de_atributo", "Recarga das armas (VEXO/RUZU)", 4},
      {"csv_data_to_tipo_de_atributo", "Dano das armas (VEXO/RUZU)", 5},
      {"csv_data_to_tipo_de_atributo", "Número de projéteis (VEXO/RUZU)", 6},
      {"csv_data_to_tipo_de_atributo", "Velocidade dos projéteis (VEXO/RUZU)", 7},
      {"csv_data_to_tipo_de_atributo", "Duração da armas (VEXO/RUZU)", 8},
      {"csv_data_to_tipo_de_atributo", "Frequência de críticos (VEXO/RUZU)", 9},
      {"csv_data_to_tipo_de_atributo", "Área dos ataques (VEXO/RUZU)", 10},
      {"csv_data_to_tipo_de_atributo", "Velocidade de Movimento (VEXO/RUZU)", 11},
      {"csv_data_to_tipo_de_atributo", "Área de coleta (VEXO/RUZU)", 12},
      {"csv_data_to_tipo_de_atributo", "Ganho de Pontos de Benção (GERAL/VEXO/RUZU)", 13},
      {"csv_data_to_tipo_de_atributo", "Número de ressurreições (GERAL/VEXO/RUZU)", 14},
      {"csv_data_to_tipo_de_atributo", "Sorte (GERAL/VEXO/RUZU)", 15},
      {"csv_data_to_tipo_de_atributo", "Ganho de Réis (GERAL)", 16},
      {"csv_data_to_tipo_de_atributo", "Re-rolls (GERAL)", 17},
      {"csv_data_to_tipo_de_atributo", "Banimentos (GERAL)", 18},
      {"csv_data_to_tipo_de_atributo", "Cartas do Calango (GERAL)", 19},
      {"csv_data_to_tipo_de_atributo", "Cartas da Cartomante (GERAL)", 20},
      {"csv_data_to_tipo_de_atributo", "Cartas ganhas no planejamento (GERAL)", 21},
      {"csv_data_to_tipo_de_atributo", "Max. de cartas na mão (GERAL)", 22},
      {"csv_data_to_tipo_de_atributo", "Número de Armas (GERAL)", 23},
      {"csv_data_to_tipo_de_atributo", "Número de Itens Passivos (GERAL)", 24},
      {"csv_data_to_tipo_de_atributo", "Número de Mod. Bons [Graças] (GERAL)", 25},
      {"csv_data_to_tipo_de_atributo", "Número de Mod. Ruins [Pragas] (GERAL)", 26},
      {"csv_data_to_tipo_de_modificador", "BOM", 1},
      {"csv_data_to_tipo_de_modificador", "RUIM", -1},
      {"csv_data_to_tipo_de_efeito_temp", "BOM", 1},
      {"csv_data_to_tipo_de_efeito_temp", "RUIM", -1},
      {"csv_data_to_tipo_de_inimigo", "COMUM", 0},
      {"csv_data_to_tipo_de_inimigo", "MINI CHEFE", 1},
      {"csv_data_to_tipo_de_inimigo", "CHEFE", 2},
      {"csv_data_to_tipo_de_coletavel", "PONTOS DE BENÇÃO", 0},
      {"csv_data_to_tipo_de_coletavel", "CARTAS (ARMAS)", 1},
      {"csv_data_to_tipo_de_coletavel", "CARTAS (ITENS)", 2},
      {"csv_data_to_tipo_de_coletavel", "CARTAS (MODIFICADORES)", 3},
      {"csv_data_to_tipo_de_coletavel", "CARTAS (EVENTOS)", 4},
      {"csv_data_to_tipo_de_coletavel", "RÉIS", 5},
      {"csv_data_to_tipo_de_coletavel", "COMIDA", 6},
      {"csv_data_to_tipo_de_coletavel", "CARTAS NOVAS", 7},
      {"csv_data_to_tipo_de_coletavel", "EFEITO IMEDIATO", 8},
  };
  // The count is 9 cards, 27 attributes, 2 modifiers, 2 temporary effects, 3 enemies and 9
  // collectables. A line dropped from the table by accident fails here instead of quietly going
  // untested.
  EXPECT_EQ(std::size(cases), 52u);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.converter) + " " + c.text);
    const QJRValue value = Call(c.converter, {c.text});
    // The kind is checked apart from the number, because a real holding the same number would be a
    // different kind of value.
    EXPECT_EQ(value.Kind(), VALUE_INT64);
    EXPECT_EQ(value.asInt64(), c.value);
  }
}

TEST_F(EnumeratedCells, TextsNotWhollyEqualAreInvalidWithTheirTextInTheError) {
  struct Case {
    const char* converter;
    // A QJRValue and not a text, because the last two cases pass numbers.
    QJRValue cell;
    const char* error;
  };
  // The card cases each change one thing in "BOA | Aquisição de Arma": the blanks round the bar,
  // the case, or the accents. "BOA" is a near miss of "BOM" for the two converters that give a
  // sign. The numeric cells show that a converter does not take its own result back: 0 is the
  // number of "COMUM", yet the real 0 is refused, and the error writes it as "0" without decimals.
  const Case cases[] = {
      {"csv_data_to_tipo_de_carta", QJRValue("BOA|Aquisição de Arma"),
       "Valor inválido para TIPO_DE_CARTA: BOA|Aquisição de Arma"},
      {"csv_data_to_tipo_de_carta", QJRValue("boa | aquisição de arma"),
       "Valor inválido para TIPO_DE_CARTA: boa | aquisição de arma"},
      {"csv_data_to_tipo_de_carta", QJRValue("BOA | Aquisicao de Arma"),
       "Valor inválido para TIPO_DE_CARTA: BOA | Aquisicao de Arma"},
      {"csv_data_to_tipo_de_inimigo", QJRValue("COMUM "), "Valor inválido para TIPO_DE_INIMIGO: COMUM "},
      {"csv_data_to_tipo_de_modificador", QJRValue("BOA"), "Valor inválido para MODIFICADORES_TIPO: BOA"},
      {"csv_data_to_tipo_de_efeito_temp", QJRValue("BOA"), "Valor inválido para EFEITOS_TEMP_TIPO: BOA"},
      {"csv_data_to_tipo_de_atributo", QJRValue("Vida máxima"),
       "Valor inválido para ATRIBUTO_TIPO: Vida máxima"},
      {"csv_data_to_tipo_de_coletavel", QJRValue("Réis"), "Valor inválido para TIPO_DE_COLETAVEL: Réis"},
      {"csv_data_to_tipo_de_inimigo", QJRValue(0.0), "Valor inválido para TIPO_DE_INIMIGO: 0"},
      {"csv_data_to_tipo_de_atributo", QJRValue(1.0), "Valor inválido para ATRIBUTO_TIPO: 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.converter);
    // The whole message is compared, so the enumeration's name and the cell's text, trailing blank
    // included, both have to be there.
    EXPECT_EQ(ErrorOf(c.converter, {c.cell}), c.error);
  }
}

TEST_F(EnumeratedCells, AnEmptyCellIsUndefinedQuietlyOnlyForTheAttribute) {
  // ErrorOf gives "" when nothing was raised. The value needs a second call, since ErrorOf returns
  // only the error's text.
  EXPECT_EQ(ErrorOf("csv_data_to_tipo_de_atributo", {""}), "");
  EXPECT_EQ(Show(Call("csv_data_to_tipo_de_atributo", {""})), "undefined");
  // Three lines of number signs, each with its line break. The block stands both before and after
  // the message.
  const std::string rules =
      "##########################\n##########################\n##########################\n";
  struct Case {
    const char* converter;
    const char* error;
  };
  const Case cases[] = {
      {"csv_data_to_tipo_de_carta", "ERRO! Tem uma carta sem definição de seu tipo."},
      {"csv_data_to_tipo_de_modificador", "ERRO! Tipo de modificador em um modificador está sem atribuição."},
      {"csv_data_to_tipo_de_efeito_temp", "ERRO! Tipo de efeito temp em um efeito temp está sem atribuição."},
      {"csv_data_to_tipo_de_inimigo", "ERRO! Tipo de inimigo em um inimigo está sem atribuição."},
      {"csv_data_to_tipo_de_coletavel", "ERRO! Tipo de coletavel em um coletavel está sem atribuição."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.converter);
    // The message gets a line break of its own before the closing block, which is why the table
    // holds the bare sentences.
    EXPECT_EQ(ErrorOf(c.converter, {""}), rules + c.error + "\n" + rules);
  }
}

}  // namespace
