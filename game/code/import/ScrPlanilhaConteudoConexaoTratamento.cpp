// conteudo_tratamento_dados of scr_planilha_conteudo_conexao: converts one
// column of an imported table in place by the cell type code (0 bool, 1
// number, 2 text, 3 sprite name, 4 numbers, 5 texts, 6 sprite names, 7-12
// enumeration members, 13 numbers gathered from several columns). Sprite
// cells keep their names; the check only proves the project holds the sprite.
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_tratamentoStringSplit("string_split");
QJBuiltin s_tratamentoTrimStart("string_trim_start");
QJMemberName s_tratamentoToBool("csv_data_to_bool");
QJMemberName s_tratamentoToReal("csv_data_to_real");
QJMemberName s_tratamentoToReals("array_strings_to_array_real");
QJMemberName s_tratamentoToAssets("array_strings_to_array_assets");

// The converters of the enumeration codes 7 to 12, in code order.
QJMemberName s_tratamentoEnumerations[] = {
    QJMemberName("csv_data_to_tipo_de_atributo"),    QJMemberName("csv_data_to_tipo_de_carta"),
    QJMemberName("csv_data_to_tipo_de_modificador"), QJMemberName("csv_data_to_tipo_de_efeito_temp"),
    QJMemberName("csv_data_to_tipo_de_inimigo"),     QJMemberName("csv_data_to_tipo_de_coletavel"),
};

// The items of a list cell: split at "," and ";" alike (a cell mixing both
// keeps every item), empty parts dropped, each item once in first order.
// Items keep their blanks: they are names matched exactly.
QJRValue ListItems(CInstance* self, CInstance* other, const RValue& cell) {
  const std::string text = Text(self, other, cell);
  std::vector<std::string> items;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',' && text[i] != ';') continue;
    std::string item = text.substr(start, i - start);
    start = i + 1;
    if (item.empty()) continue;
    bool seen = false;
    for (const std::string& earlier : items) seen = seen || earlier == item;
    if (!seen) items.push_back(std::move(item));
  }
  QJRValue list = NewArray(self, other, static_cast<int>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) QJArraySet(list, static_cast<int>(i), StringValue(items[i]));
  return list;
}

// Texts parted at "," with empty parts kept and leading blanks removed.
QJRValue TextItems(CInstance* self, CInstance* other, const RValue& cell) {
  QJRValue text(cell);
  QJRValue comma(",");
  QJRValue keepEmpty(false);
  QJRValue parts = Call(s_tratamentoStringSplit, self, other, {&text, &comma, &keepEmpty});
  for (int i = 0; i < Length(parts); ++i) {
    QJRValue part(parts[i]);
    QJArraySet(parts, i, Call(s_tratamentoTrimStart, self, other, {&part}));
  }
  return parts;
}

// Numbers of the texts gathered for one cell. An element that is already a
// number stays as it is: converting it again through its text would cut it
// to two decimals.
QJRValue GatheredNumbers(CInstance* self, CInstance* other, const RValue& cell) {
  const QJRValue elements(cell);
  QJRValue numbers = NewArray(self, other, Length(elements));
  for (int i = 0; i < Length(elements); ++i) {
    QJRValue element(elements[i]);
    if (element.Kind() != VALUE_STRING) {
      QJArraySet(numbers, i, element);
      continue;
    }
    QJRValue noDefault;
    QJArraySet(numbers, i, CallGlobal(self, other, s_tratamentoToReal, {&element, &noDefault}));
  }
  return numbers;
}

void CheckSprites(CInstance* self, CInstance* other, QJRValue& names) {
  CallGlobal(self, other, s_tratamentoToAssets, {&names});
}

}  // namespace

RValue& kzl_Script_conteudo_tratamento_dados(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args) {
  QJStackFrame frame("kzl_Script_conteudo_tratamento_dados", 1);
  const int column = static_cast<int>(QJRValue(QJArgument(argc, args, 0)).asReal());
  const QJRValue table(QJArgument(argc, args, 1));
  const double code = QJRValue(QJArgument(argc, args, 2)).asReal();
  const int rows = Length(table);
  for (int i = 0; i < rows; ++i) {
    frame.Line(6);
    QJRValue row(table[i]);
    // Read first for every code: a row too short for the column is an error
    // even where nothing is converted.
    QJRValue cell(row[column]);
    if (code == 0) {
      QJArraySet(row, column, CallGlobal(self, other, s_tratamentoToBool, {&cell}));
    } else if (code == 1) {
      QJRValue noDefault;
      QJArraySet(row, column, CallGlobal(self, other, s_tratamentoToReal, {&cell, &noDefault}));
    } else if (code == 3) {
      QJRValue name = NewArray(self, other, 1);
      QJArraySet(name, 0, cell);
      CheckSprites(self, other, name);
    } else if (code == 4) {
      QJRValue items = ListItems(self, other, cell);
      QJArraySet(row, column, CallGlobal(self, other, s_tratamentoToReals, {&items}));
    } else if (code == 5) {
      QJArraySet(row, column, TextItems(self, other, cell));
    } else if (code == 6) {
      QJRValue items = ListItems(self, other, cell);
      CheckSprites(self, other, items);
      QJArraySet(row, column, items);
    } else if (code >= 7 && code <= 12) {
      QJArraySet(row, column,
                 CallGlobal(self, other, s_tratamentoEnumerations[static_cast<int>(code) - 7], {&cell}));
    } else if (code == 13) {
      QJArraySet(row, column, GatheredNumbers(self, other, cell));
    }
  }
  return Return(result, table);
}
