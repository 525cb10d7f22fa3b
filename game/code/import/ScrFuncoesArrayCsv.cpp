// scr_funcoes_array_csv: questions about a parsed CSV sheet asked by column
// title, not position, so a sheet may order and add columns freely. A title
// matches a header cell only when equal as the script compares texts: case,
// blanks and line breaks included. A missing column or a row past the end is
// only logged; other bad indices raise the runtime's index error on access.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// The leftmost header cell equal to title, -1 when none is.
int ColumnOfTitle(const RValue& header, const RValue& title) {
  // A repeated title resolves to its first place: with header ID, NOME, ID and title ID the loop
  // returns 0 and never reaches cell 2. An empty header skips the loop and gives -1.
  const QJRValue row(header);
  for (int i = 0; i < Length(row); ++i)
    if (Equal(row[i], title)) return i;
  // The callers test for a negative column before they index a row with it, so -1 must stay
  // outside the range of real columns.
  return -1;
}

// The header row of csv at index (the runtime's index error when outside).
int HeaderColumn(const QJRValue& csv, const QJRValue& index, const RValue& title) {
  // The cast drops the fraction, so an index of 1.9 reads row 1. No range test comes first: unlike
  // a missing title, a bad header index is not turned into -1.
  return ColumnOfTitle(csv[static_cast<int>(index.asReal())], title);
}

// Only builds the text; the callers log it and choose what to return. The header argument is the
// word put into the message, not a row of the sheet.
std::string ColumnMissing(CInstance* self, CInstance* other, const RValue& title, const char* header) {
  return "Coluna '" + Text(self, other, title) + "' não encontrada no " + header + ".";
}

std::string RowOutside(CInstance* self, CInstance* other, const RValue& row) {
  return "Linha '" + Text(self, other, row) + "' está fora do intervalo da planilha.";
}

// Tests the upper bound only. With 3 rows, row 3 is past the end, while 2.5 passes and is later
// cut to row 2. A row of -1 also passes and reaches the array access.
bool PastTheEnd(const QJRValue& csv, const QJRValue& row) { return row.asReal() >= Length(csv); }

struct CsvLookupDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};

// These texts are the names by which other scripts find the functions: the healer converter calls
// array_csv_filter_by_column and array_csv_get_value through them, so a renamed entry must be
// renamed there too.
CsvLookupDeclaration s_funcoesArrayCsv[] = {
    {QJMemberName("array_csv_get_value"), kzl_Script_array_csv_get_value},
    {QJMemberName("array_csv_get_row_count"), kzl_Script_array_csv_get_row_count},
    {QJMemberName("array_csv_get_column_count"), kzl_Script_array_csv_get_column_count},
    {QJMemberName("array_csv_get_column_values"), kzl_Script_array_csv_get_column_values},
    {QJMemberName("array_csv_filter_by_column"), kzl_Script_array_csv_filter_by_column},
};

}  // namespace

// Takes the sheet, the title, the header's row index and the row to read, in that order. The row
// counts from the top of the sheet, not from the header: with the header at 0, the first data row
// is 1.
RValue& kzl_Script_array_csv_get_value(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args) {
  QJStackFrame frame("kzl_Script_array_csv_get_value", 1);
  const QJRValue csv(QJArgument(argc, args, 0));
  const QJRValue title(QJArgument(argc, args, 1));
  const QJRValue row(QJArgument(argc, args, 3));
  // The column is looked up before the row is tested, so when both are wrong only the missing
  // column is logged.
  const int column = HeaderColumn(csv, QJRValue(QJArgument(argc, args, 2)), title);
  frame.Line(3);
  if (column < 0) {
    DebugLine(self, other, ColumnMissing(self, other, title, "cabecalho"));
    return ReturnUndefined(result);
  }
  frame.Line(7);
  // Must come before the row is read. A filtered sheet that kept no data has length 1, so asking
  // it for row 1 ends here with undefined instead of an index error.
  if (PastTheEnd(csv, row)) {
    DebugLine(self, other, RowOutside(self, other, row));
    return ReturnUndefined(result);
  }
  frame.Line(11);
  const QJRValue cells(csv[static_cast<int>(row.asReal())]);
  // The column was found in the header, but it indexes another row: a row shorter than the header
  // can still fail here.
  return Return(result, cells[column]);
}

RValue& kzl_Script_array_csv_get_row_count(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_array_csv_get_row_count", 1);
  // Counts the header and whatever stands above it: a header with 3 data rows gives 4.
  return Return(result, QJRValue(Length(QJArgument(argc, args, 0))));
}

RValue& kzl_Script_array_csv_get_column_count(CInstance* self, CInstance* other, RValue& result, int argc,
                                              RValue** args) {
  QJStackFrame frame("kzl_Script_array_csv_get_column_count", 1);
  const QJRValue csv(QJArgument(argc, args, 0));
  const QJRValue row(QJArgument(argc, args, 1));
  if (PastTheEnd(csv, row)) {
    DebugLine(self, other, RowOutside(self, other, row));
    // Answers 0 where the cell lookup answers undefined, so the result is a number on this path as
    // well.
    return Return(result, QJRValue(0.0));
  }
  frame.Line(5);
  // Measures the one row asked for; nothing here compares it with the header or with other rows.
  return Return(result, QJRValue(Length(csv[static_cast<int>(row.asReal())])));
}

RValue& kzl_Script_array_csv_get_column_values(CInstance* self, CInstance* other, RValue& result, int argc,
                                               RValue** args) {
  QJStackFrame frame("kzl_Script_array_csv_get_column_values", 1);
  const QJRValue csv(QJArgument(argc, args, 0));
  const QJRValue title(QJArgument(argc, args, 1));
  // The header index may be left out here and then is 0. The filter and the single-cell lookup
  // read theirs as a plain argument.
  const QJRValue header = ArgumentOr(argc, args, 2, QJRValue(0.0));
  const int column = HeaderColumn(csv, header, title);
  QJRValue values = NewArray(self, other, 0);
  if (column < 0) {
    DebugLine(self, other, ColumnMissing(self, other, title, "cabecalho"));
    // A missing column gives an empty array, so a caller that loops over the result does nothing.
    return Return(result, values);
  }
  int count = 0;
  // Starts just below the header, so rows above it are left out. With the header at 1 and 5 rows,
  // rows 2 to 4 are read into places 0 to 2.
  for (int i = static_cast<int>(header.asReal()) + 1; i < Length(csv); ++i) {
    frame.Line(9);
    const QJRValue cells(csv[i]);
    QJArraySet(values, count++, cells[column]);
  }
  return Return(result, values);
}

RValue& kzl_Script_array_csv_filter_by_column(CInstance* self, CInstance* other, RValue& result, int argc,
                                              RValue** args) {
  QJStackFrame frame("kzl_Script_array_csv_filter_by_column", 1);
  const QJRValue csv(QJArgument(argc, args, 0));
  const QJRValue title(QJArgument(argc, args, 1));
  const QJRValue header(QJArgument(argc, args, 2));
  const RValue& value = QJArgument(argc, args, 3);
  QJRValue kept = NewArray(self, other, 0);
  const int column = HeaderColumn(csv, header, title);
  if (column < 0) {
    DebugLine(self, other, ColumnMissing(self, other, title, "cabeçalho"));
    // This result lacks even the header row. Asking it for a column by title then means reading
    // row 0 of an empty array, which is an index error, unlike a filter that merely matched
    // nothing.
    return Return(result, kept);
  }
  const int first = static_cast<int>(header.asReal());
  int count = 0;
  // The header goes in first, so the result is itself a sheet with its header at 0, wherever it
  // stood before. That is what lets the healer converter filter by ID PERSONAGEM and then filter
  // that result by ATRIBUTOS.
  QJArraySet(kept, count++, csv[first]);
  for (int i = first + 1; i < Length(csv); ++i) {
    frame.Line(10);
    const QJRValue cells(csv[i]);
    // The count moves only on a match, so kept rows stay in sheet order without gaps: matches in
    // rows 2 and 5 land in places 1 and 2.
    if (Equal(cells[column], value)) QJArraySet(kept, count++, cells);
  }
  return Return(result, kept);
}

RValue& kzl_GlobalScript_scr_funcoes_array_csv(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_funcoes_array_csv", 1);
  // Binds the names and reads no sheet. The healer converter reaches these functions by global
  // name, so this has to run before that converter does.
  for (CsvLookupDeclaration& declaration : s_funcoesArrayCsv)
    BindGlobalFunction(self, declaration.name, declaration.function);
  return result;
}
