// scr_planilha_conexao_benzedeira: declares the healer sheet's converter,
// json_conteudo_create_form_csv_benzedeira, and its row builder,
// benzedeira_contruir_array_dados_atributo. One sheet gives the 14 general
// upgrades (BENZEDEIRA.zklemt, benzedeira_atributos_gerais) and, for every
// playable character, 12 day and 12 night upgrades written into cell 28 of
// its row of PERSONAGENS_JOGAVEIS.zklemt (conteudo_personagens_jogaveis).
// Rows are picked by the texts of "ID PERSONAGEM" and "ATRIBUTOS", exactly.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/import/SheetConversion.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/ContentCipher.h"

using namespace game_code;

namespace {

// Two kinds of names, called in two ways: the builtins go through Call, the script functions
// through CallGlobal, which needs them bound as globals by then.
QJBuiltin s_healerFillIn("string");
QJBuiltin s_healerReplaceAll("string_replace_all");
QJMemberName s_healerFilter("array_csv_filter_by_column");
QJMemberName s_healerGetValue("array_csv_get_value");
QJMemberName s_healerToBool("csv_data_to_bool");
QJMemberName s_healerToReal("csv_data_to_real");
// Used twice: the converter calls the row builder through this name, and the global script at the
// end binds it. Sharing one object keeps the two in step, even though both functions are in this
// file.
QJMemberName s_healerBuildRow("benzedeira_contruir_array_dados_atributo");
QJMemberName s_healerConverterName("json_conteudo_create_form_csv_benzedeira");

constexpr char kHealerCsv[] = "BENZEDEIRA.csv";
constexpr char kHealerContent[] = "BENZEDEIRA.zklemt";
constexpr char kCharactersContent[] = "PERSONAGENS_JOGAVEIS.zklemt";
constexpr char kHealerGlobal[] = "benzedeira_atributos_gerais";
constexpr char kCharactersGlobal[] = "conteudo_personagens_jogaveis";
constexpr int kHealerDataCell = 28;
// The mark of a price or value the sheet leaves empty: the healer's getters
// then take the level below.
constexpr double kNoValue = -314;

// The general upgrades, in the order of benzedeira_atributos_gerais.
const char* const kGeneralUpgrades[] = {
    "Número de ressurreições",
    "Sorte",
    "Ganho de Pontos de Benção",
    "Ganho de Réis",
    "Re-rolls",
    "Banimentos",
    "Cartas do Calango",
    "Cartas da Cartomante",
    "Cartas ganhas no planejamento",
    "Max. de cartas na mão",
    "Número de Armas",
    "Número de Itens Passivos",
    "Número de Mod. Bons [Graças]",
    "Número de Mod. Ruins [Pragas]",
};

// A character's upgrades of one period, after "DIA | " or "NOITE | ".
const char* const kCharacterUpgrades[] = {
    "Vida máxima",
    "Cura",
    "Armadura",
    "Recarga das armas",
    "Dano das armas",
    "Número de projéteis",
    "Velocidade dos projéteis",
    "Duração da armas",
    "Frequência de críticos",
    "Área dos ataques",
    "Velocidade de Movimento",
    "Área de coleta",
};

// The header is taken at row 0, which holds for the whole sheet and for a result of this same
// filter, so calls can be chained.
QJRValue FilterRows(CInstance* self, CInstance* other, QJRValue& rows, const char* title, QJRValue& value) {
  QJRValue column(title);
  QJRValue header(0.0);
  return CallGlobal(self, other, s_healerFilter, {&rows, &column, &header, &value});
}

// The cell under title in the first row after the header.
QJRValue CellOf(CInstance* self, CInstance* other, QJRValue& line, const char* title) {
  QJRValue column(title);
  QJRValue header(0.0);
  QJRValue first(1.0);
  // Row 1 is the first match when line comes from a filter; further matches are ignored. If the
  // filter matched nothing, only the header is there and the lookup logs the row and returns
  // undefined.
  return CallGlobal(self, other, s_healerGetValue, {&line, &column, &header, &first});
}

// Hands the raw cell to csv_data_to_real together with kNoValue as the fallback, so an empty price
// or value can be told from a real 0.
QJRValue NumberOf(CInstance* self, CInstance* other, QJRValue& line, const char* title) {
  QJRValue cell = CellOf(self, other, line, title);
  QJRValue fallback(kNoValue);
  return CallGlobal(self, other, s_healerToReal, {&cell, &fallback});
}

// Price first, value second. The levels of an upgrade all use this order, so whoever reads the
// saved table depends on it.
QJRValue Pair(CInstance* self, CInstance* other, const QJRValue& price, const QJRValue& value) {
  QJRValue pair = NewArray(self, other, 2);
  QJArraySet(pair, 0, price);
  QJArraySet(pair, 1, value);
  return pair;
}

// One period's half of a character's healer data: its name, then its 12 rows.
QJRValue PeriodHalf(CInstance* self, CInstance* other, QJRValue& rows, const char* period,
                    const char* prefix) {
  // Grows from empty to 13 cells: the period's name at 0, then the upgrades at 1 to 12.
  QJRValue half = NewArray(self, other, 0);
  QJArraySet(half, 0, QJRValue(period));
  // The 12 must equal the number of texts in kCharacterUpgrades: a longer list would be cut short,
  // and a shorter one read past its end.
  for (int i = 0; i < 12; ++i) {
    // Joins prefix and upgrade into the exact text looked up under ATRIBUTOS: "DIA" and "Cura"
    // give "DIA | Cura". The period's name stored in cell 0 is a separate text, "Dia", and takes
    // no part in the search.
    QJRValue name = StringValue(std::string(prefix) + " | " + kCharacterUpgrades[i]);
    QJArraySet(half, i + 1, CallGlobal(self, other, s_healerBuildRow, {&rows, &name}));
  }
  return half;
}

}  // namespace

// Builds one upgrade as 9 cells: the constant 1, the upgradable flag, the title id, the
// description id, then five price and value pairs in cells 4 to 8. The rows passed in should
// already be narrowed to one owner, because the upgrade names repeat from character to character.
RValue& kzl_Script_benzedeira_contruir_array_dados_atributo(CInstance* self, CInstance* other, RValue& result,
                                                            int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_benzedeira_contruir_array_dados_atributo", 1);
  QJRValue rows(QJArgument(argc, args, 0));
  QJRValue name(QJArgument(argc, args, 1));
  // Narrows the owner's rows to this upgrade. The cells below are all read from this result, so a
  // name absent from the sheet is logged again at each lookup rather than stopping the build.
  QJRValue line = FilterRows(self, other, rows, "ATRIBUTOS", name);
  frame.Line(2);
  QJRValue attribute = NewArray(self, other, 0);
  QJArraySet(attribute, 0, QJRValue(1.0));
  frame.Line(3);
  QJRValue upgradable = CellOf(self, other, line, "PODE UPGRADAR?");
  QJArraySet(attribute, 1, CallGlobal(self, other, s_healerToBool, {&upgradable}));
  frame.Line(4);
  QJArraySet(attribute, 2, CellOf(self, other, line, "ID TEXTO TITULO"));
  QJArraySet(attribute, 3, CellOf(self, other, line, "ID TEXTO DESCRIÇÃO"));
  frame.Line(5);
  // Level 1 has no price column to read: its price is fixed at 0 and only its value comes from the
  // sheet.
  QJArraySet(attribute, 4, Pair(self, other, QJRValue(0.0), NumberOf(self, other, line, "N 1")));
  const char* const prices[] = {"C 2", "C 3", "C 4", "C 5"};
  const char* const values[] = {"N 2", "N 3", "N 4", "N 5"};
  // Both lists start at level 2, so index 0 reads "C 2" and "N 2" into cell 5, and index 3 reads
  // "C 5" and "N 5" into cell 8. Prices and values must stay aligned.
  for (int level = 0; level < 4; ++level) {
    frame.Line(6 + level);
    // The price is read before the value: a bad price is the error reported.
    const QJRValue price = NumberOf(self, other, line, prices[level]);
    const QJRValue value = NumberOf(self, other, line, values[level]);
    QJArraySet(attribute, 5 + level, Pair(self, other, price, value));
  }
  frame.Line(10);
  QJRValue format("array de atributo da benzedeira contruído >>>>>>>> {0} | Atributo: \"{1}\"");
  QJRValue filled = Call(s_healerFillIn, self, other, {&format, &attribute, &name});
  QJRValue newline("\n");
  QJRValue blank(" ");
  // Sheet texts may hold line breaks; turning them into blanks keeps the log entry on one line.
  // Only the logged text changes, not the attribute returned.
  QJRValue flat = Call(s_healerReplaceAll, self, other, {&filled, &newline, &blank});
  DebugLine(self, other, Text(self, other, flat));
  return Return(result, attribute);
}

RValue& kzl_Script_json_conteudo_create_form_csv_benzedeira(CInstance* self, CInstance* other, RValue& result,
                                                            int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_json_conteudo_create_form_csv_benzedeira", 1);
  sheet_conversion::Banner(self, other, "################# Iniciando BENZEDEIRA! ################");
  frame.Line(2);
  // Argument 0 is the folder of the sheet and argument 1 the folder of the content files, which
  // serves both files written here.
  const std::string csvPath = sheet_conversion::PathIn(self, other, QJArgument(argc, args, 0), kHealerCsv);
  const std::string healerPath =
      sheet_conversion::PathIn(self, other, QJArgument(argc, args, 1), kHealerContent);
  const std::string charactersPath =
      sheet_conversion::PathIn(self, other, QJArgument(argc, args, 1), kCharactersContent);
  frame.Line(3);
  QJRValue csv = sheet_conversion::ReadMarkedRows(self, other, csvPath);
  frame.Line(5);
  QJRValue general = NewArray(self, other, 0);
  QJRValue characters;
  // The old characters table is needed because the upgrades are added to its rows. The outcome is
  // kept and tested only after the general upgrades are saved, so those are written even when this
  // read fails.
  const CipherRead charactersRead = LoadContentFile(self, other, StringValue(charactersPath), characters);
  frame.Line(6);
  QJRValue geral("GERAL");
  // Rows whose ID PERSONAGEM is the text GERAL hold the general upgrades. They go through the same
  // row builder as the characters' rows, but their names carry no day or night prefix.
  QJRValue generalRows = FilterRows(self, other, csv, "ID PERSONAGEM", geral);
  // The 14 must match the length of kGeneralUpgrades. The place in that list is the place in the
  // saved array, so inserting a name in the middle shifts the ones after it.
  for (int i = 0; i < 14; ++i) {
    QJRValue name(kGeneralUpgrades[i]);
    QJArraySet(general, i, CallGlobal(self, other, s_healerBuildRow, {&generalRows, &name}));
  }
  frame.Line(7);
  sheet_conversion::LogTable(self, other, "BENZEDEIRA (GERAL)", general);
  frame.Line(8);
  sheet_conversion::SaveAndReload(self, other, general, healerPath, kHealerGlobal);
  if (charactersRead != CipherRead::kRead) {
    // Writing the upgrades into an empty table would replace every character
    // the file held: the file is left for the characters' converter to mend.
    DebugLine(self, other,
              "ERRO! O arquivo de personagens " + charactersPath +
                  " não pôde ser lido: os atributos da benzedeira por personagem não foram gravados.");
    return ReturnUndefined(result);
  }
  const int count = Length(characters);
  for (int i = 0; i < count; ++i) {
    frame.Line(9);
    // The upgrades are written through row, and nothing puts row back into characters: the save
    // after the loop counts on both meaning the same array.
    QJRValue row(characters[i]);
    QJRValue id(row[0]);
    QJRValue start("\n\n########## Iniciando Atributos do personagem: {0} ########## ");
    DebugLine(self, other, Text(self, other, Call(s_healerFillIn, self, other, {&start, &id})));
    // Starts again from the full sheet for each character, matching the id in cell 0 of its row. A
    // character absent from the sheet leaves only the header, yet both halves are still built and
    // stored.
    QJRValue rows = FilterRows(self, other, csv, "ID PERSONAGEM", id);
    // Day is half 0 and night half 1. Each half also carries its own name, but the order is fixed
    // here.
    QJRValue halves = NewArray(self, other, 2);
    QJArraySet(halves, 0, PeriodHalf(self, other, rows, "Dia", "DIA"));
    QJArraySet(halves, 1, PeriodHalf(self, other, rows, "Noite", "NOITE"));
    // Sets a fixed cell instead of adding one, so running the converter again replaces the halves
    // and doesn't lengthen the row.
    QJArraySet(row, kHealerDataCell, halves);
  }
  frame.Line(10);
  sheet_conversion::LogTable(self, other, "PERSONAGENS (COM ATRIBUTOS DA BENZEDEIRA)", characters);
  frame.Line(11);
  // Saved once, after the last character, so the file is never written with only some of the rows
  // updated by this loop.
  sheet_conversion::SaveAndReload(self, other, characters, charactersPath, kCharactersGlobal);
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_planilha_conexao_benzedeira(CInstance* self, CInstance*, RValue& result, int,
                                                         RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_planilha_conexao_benzedeira", 1);
  // Both names have to be bound before the converter is called, since it finds the row builder by
  // name. The order of the two bindings doesn't matter, as neither function runs here.
  BindGlobalFunction(self, s_healerConverterName, kzl_Script_json_conteudo_create_form_csv_benzedeira);
  BindGlobalFunction(self, s_healerBuildRow, kzl_Script_benzedeira_contruir_array_dados_atributo);
  return result;
}
