// Not a script of the game: the content sheet conversion procedure that the
// scr_planilha_conexao_* converters share (SheetConversion.h). Every step
// calls the game's functions through their global names, as the converters'
// own scripts would.
#include "game/code/import/SheetConversion.h"

#include <string>

#include "game/code/system/CodeValues.h"
#include "game/code/system/ContentCipher.h"

using namespace game_code;

namespace sheet_conversion {

namespace {

// Serves two uses: with a format and a value it fills in {0}, and with a number alone it gives
// that number's text.
QJBuiltin s_sheetFillIn("string");
QJBuiltin s_sheetShowError("show_error");
QJMemberName s_sheetReadAll("file_text_read_string_all");
QJMemberName s_sheetCsvToArray("csv_para_array");
QJMemberName s_sheetFilter("array_csv_filter_by_column");
QJMemberName s_sheetImportColumn("array_csv_importar_coluna_para_json");
QJMemberName s_sheetCheckIds("conteudo_check_ids");
QJMemberName s_sheetSave("array_to_json_file_salvar");
QJMemberName s_sheetJsonFormat("json_format");

constexpr char kBannerLine[] = "########################################################";
constexpr char kImportTitle[] = "IMPORTAR PRO KAZMER?";
constexpr char kImportMark[] = "SIM";

void Log(CInstance* self, CInstance* other, const std::string& line) { DebugLine(self, other, line); }

// string(format, value): the value's text form in place of {0}.
std::string FillIn(CInstance* self, CInstance* other, const std::string& format, QJRValue& value) {
  QJRValue text = StringValue(format);
  return Text(self, other, Call(s_sheetFillIn, self, other, {&text, &value}));
}

// The title comes by value because callers may pass a temporary, while the argument list needs the
// address of a named value. The returned table is the one to hand to the next column's import.
QJRValue ImportColumn(CInstance* self, CInstance* other, QJRValue& csv, QJRValue title, QJRValue& table,
                      int column, int code) {
  QJRValue at(static_cast<double>(column));
  QJRValue type(static_cast<double>(code));
  return CallGlobal(self, other, s_sheetImportColumn, {&csv, &title, &table, &at, &type});
}

}  // namespace

void Banner(CInstance* self, CInstance* other, const char* startLine) {
  Log(self, other, kBannerLine);
  Log(self, other, kBannerLine);
  Log(self, other, startLine);
  Log(self, other, kBannerLine);
  Log(self, other, kBannerLine);
}

// No separator is added: "dados/" and "ARMAS.csv" give "dados/ARMAS.csv", but "dados" would give
// "dadosARMAS.csv".
std::string PathIn(CInstance* self, CInstance* other, const RValue& folder, const char* file) {
  return Text(self, other, folder) + file;
}

// Filtering once, before any column is imported, gives every import the same rows in the same
// order, so the values at one index all belong to one table row.
QJRValue ReadMarkedRows(CInstance* self, CInstance* other, const std::string& path) {
  QJRValue file = StringValue(path);
  QJRValue text = CallGlobal(self, other, s_sheetReadAll, {&file});
  QJRValue csv = CallGlobal(self, other, s_sheetCsvToArray, {&text});
  QJRValue title(kImportTitle);
  QJRValue header(1.0);
  QJRValue mark(kImportMark);
  return CallGlobal(self, other, s_sheetFilter, {&csv, &title, &header, &mark});
}

void LogTable(CInstance* self, CInstance* other, const char* logName, QJRValue& table) {
  const std::string name = logName;
  // The name becomes part of the format, so it must hold no placeholder of its own.
  Log(self, other, FillIn(self, other, "\n\nARRAY JSON " + name + " >>>>>>>> {0}", table));
  Log(self, other, "!!!!!!!!!!!!! ARRAY JSON " + name + " COMPLETO !!!!!!!!!!!!!");
}

void SaveAndReload(CInstance* self, CInstance* other, QJRValue& table, const std::string& path,
                   const char* global) {
  QJRValue file = StringValue(path);
  CallGlobal(self, other, s_sheetSave, {&table, &file});
  // What array_from_json_file_carregar does, with the reason when it finds
  // nothing: a file that was not written would otherwise empty the table the
  // game plays with, and the import would report it done.
  QJRValue reloaded;
  if (LoadContentFile(self, other, file, reloaded) != CipherRead::kRead) {
    QJRValue message =
        StringValue("ERRO! O arquivo de conteúdo " + path + " não pôde ser lido depois de gravado.");
    QJRValue fatal(true);
    Call(s_sheetShowError, self, other, {&message, &fatal});
    // Keeps the failed read from reaching SetGlobal even if show_error comes back.
    return;
  }
  QJMemberName name(global);
  SetGlobal(name, reloaded);
  // The log lays out the global just set, not the table passed in, so it shows what came through
  // the file.
  QJRValue laidOut = Global(name);
  QJRValue indent(4.0);
  QJRValue prefix("|||");
  QJRValue formatted = CallGlobal(self, other, s_sheetJsonFormat, {&laidOut, &indent, &prefix});
  Log(self, other,
      FillIn(self, other, std::string("\n ## RESULTADO ## \n|| ") + global + " : \n{0}\n\n", formatted));
}

void ConvertSheet(CInstance* self, CInstance* other, int argc, RValue** args, const Sheet& sheet) {
  QJStackFrame frame("sheet conversion", 1);
  Banner(self, other, sheet.startLine);
  frame.Line(2);
  const std::string csvPath = PathIn(self, other, QJArgument(argc, args, 0), sheet.csvFile);
  const std::string contentPath = PathIn(self, other, QJArgument(argc, args, 1), sheet.contentFile);
  frame.Line(3);
  QJRValue csv = ReadMarkedRows(self, other, csvPath);
  frame.Line(5);
  // Starts as one empty row; ordinary column imports add the others as values need them. With no
  // values at all, that row stays empty and the conversion's read of its cell is an index error.
  QJRValue table = NewArray(self, other, 1);
  QJArraySet(table, 0, NewArray(self, other, 0));
  frame.Line(6);
  // These go first because they create the rows; a gathered import only appends to rows that
  // exist.
  for (const ColumnEntry& entry : sheet.columns)
    table = ImportColumn(self, other, csv, QJRValue(entry.title), table, entry.column, entry.code);
  // With cells "5" and "7", turn 1 leaves [5] and turn 2 makes [5, "7"], then [5, 7]. The import
  // creates the list only in a row too short to reach the gathered column, so that column should
  // lie beyond those filled above.
  for (int n = 1; n <= sheet.gathered.count; ++n) {
    QJRValue turn(static_cast<double>(n));
    // A whole number's text has no decimals, so turn 2 looks for the title "2".
    QJRValue title = Call(s_sheetFillIn, self, other, {&turn});
    table = ImportColumn(self, other, csv, title, table, sheet.gathered.column, 13);
  }
  frame.Line(7);
  QJRValue first(0.0);
  // Column 0 must hold the ids. Positions are counted after filtering, so leaving out the sheet's
  // row for id 2 puts id 3 at position 2 and brings up a message.
  CallGlobal(self, other, s_sheetCheckIds, {&first, &table});
  frame.Line(8);
  LogTable(self, other, sheet.logName, table);
  frame.Line(9);
  SaveAndReload(self, other, table, contentPath, sheet.global);
}

}  // namespace sheet_conversion
