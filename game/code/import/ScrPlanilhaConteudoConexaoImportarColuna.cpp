// array_csv_importar_coluna_para_json of scr_planilha_conteudo_conexao: copies
// one titled sheet column into one column of the content rows (row i from
// sheet row i + 1), converts that column by its type code and logs the rows
// built so far. Code 13 gathers several sheet columns into one cell, one
// value appended per call.
#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_importarFillIn("string");
QJBuiltin s_importarReplaceAll("string_replace_all");
QJBuiltin s_importarShowDebugMessage("show_debug_message");
QJBuiltin s_importarArrayPush("array_push");
QJMemberName s_importarColumnValues("array_csv_get_column_values");
QJMemberName s_importarTratamento("conteudo_tratamento_dados");

constexpr double kGatheredNumbers = 13;

// rows[i] as an array to write into: a missing row (or one that is no array)
// becomes a new empty one, as writing rows[i][column] would make it.
QJRValue RowToWrite(CInstance* self, CInstance* other, QJRValue& rows, int i) {
  if (i < Length(rows)) {
    QJRValue row(rows[i]);
    if (row.Kind() == VALUE_ARRAY) return row;
  }
  QJRValue row = NewArray(self, other, 0);
  QJArraySet(rows, i, row);
  return row;
}

void LogRows(CInstance* self, CInstance* other, QJRValue& rows, QJRValue& title) {
  QJRValue format("array sendo contruído >>>>>>>> {0} | Dado que foi aficionado: \"{1}\"");
  QJRValue line = Call(s_importarFillIn, self, other, {&format, &rows, &title});
  QJRValue newline("\n");
  QJRValue blank(" ");
  QJRValue flat = Call(s_importarReplaceAll, self, other, {&line, &newline, &blank});
  Call(s_importarShowDebugMessage, self, other, {&flat});
}

}  // namespace

RValue& kzl_Script_array_csv_importar_coluna_para_json(CInstance* self, CInstance* other, RValue& result,
                                                       int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_array_csv_importar_coluna_para_json", 1);
  QJRValue sheet(QJArgument(argc, args, 0));
  QJRValue title(QJArgument(argc, args, 1));
  QJRValue rows(QJArgument(argc, args, 2));
  QJRValue column(QJArgument(argc, args, 3));
  QJRValue code(QJArgument(argc, args, 4));
  QJRValue header;
  const QJRValue values = CallGlobal(self, other, s_importarColumnValues, {&sheet, &title, &header});
  const int at = static_cast<int>(column.asReal());
  for (int i = 0; i < Length(values); ++i) {
    frame.Line(5);
    if (code.asReal() == kGatheredNumbers) {
      // The row must be there already: reading a missing one is the index error.
      QJRValue row(rows[i]);
      if (Length(row) <= at) QJArraySet(row, at, NewArray(self, other, 0));
      QJRValue gathered(row[at]);
      // array_push itself: a cell holding no array is its argument error.
      QJRValue value(values[i]);
      Call(s_importarArrayPush, self, other, {&gathered, &value});
    } else {
      QJRValue row = RowToWrite(self, other, rows, i);
      QJArraySet(row, at, values[i]);
    }
  }
  frame.Line(14);
  QJRValue converted = CallGlobal(self, other, s_importarTratamento, {&column, &rows, &code});
  LogRows(self, other, converted, title);
  return Return(result, converted);
}
