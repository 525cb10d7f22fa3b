// Not a script of the game: the procedure every content sheet converter of
// the scr_planilha_conexao_* scripts runs, taking the sheet's names, texts
// and column map as data. A converter reads its sheet's CSV file, keeps the
// rows marked for import, builds the table column by column through the
// column import, writes the table's content file, and sets the table's
// global to what that file reads back. The healer converter, which builds
// its rows its own way, shares the opening and closing steps.
#pragma once

#include <span>
#include <string>

#include "Files/Code/GameCodeApi.h"

namespace sheet_conversion {

// One column import: the table column, the sheet column's title (matched
// exactly, line breaks included) and the cell type code.
struct ColumnEntry {
  int column;
  const char* title;
  int code;
};

// Sheet columns titled "1" to "count" appended, in that order, to a list in
// one table column (type code 13); count 0 when the sheet has none.
struct GatheredColumns {
  int column = 0;
  int count = 0;
};

struct Sheet {
  const char* gid;          // the spreadsheet tab's number; the download's business
  const char* csvFile;      // "ARMAS.csv"
  const char* contentFile;  // "ARMAS.zklemt"
  const char* global;       // "conteudo_armas"
  const char* startLine;    // 56 characters, as the banner's lines
  const char* logName;      // "ARMAS": the name in the table's log lines
  std::span<const ColumnEntry> columns;
  GatheredColumns gathered;
};

// The whole procedure for one sheet: argument 0 is the folder of the CSV
// files, argument 1 the folder of the content files, each put in front of a
// file name as it is.
void ConvertSheet(CInstance* self, CInstance* other, int argc, RValue** args, const Sheet& sheet);

// The shared steps, for the healer converter.

// Two lines of 56 "#", the start line, two more.
void Banner(CInstance* self, CInstance* other, const char* startLine);
// folder + file name.
std::string PathIn(CInstance* self, CInstance* other, const RValue& folder, const char* file);
// The sheet read from path and parsed, with its header row (row 1 of the
// file) as row 0 and only the rows whose import cell is exactly "SIM" after
// it. A file that cannot be read raises the index error here.
QJRValue ReadMarkedRows(CInstance* self, CInstance* other, const std::string& path);
// The table's two log lines under its log name.
void LogTable(CInstance* self, CInstance* other, const char* logName, QJRValue& table);
// Writes the table's content file and sets the global to the table read back
// from it, then logs the global laid out. A file that does not read back
// leaves the global as it was and raises a script error naming the file.
void SaveAndReload(CInstance* self, CInstance* other, QJRValue& table, const std::string& path,
                   const char* global);

}  // namespace sheet_conversion
