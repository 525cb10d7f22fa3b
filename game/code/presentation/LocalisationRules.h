// The localisation table's rules on plain C++ text (not a script of the
// game): the five language codes in their fixed order, and the sheet
// import's conversion of the spreadsheet's CSV export into the rows of
// "strings.array". The scripts of scr_localizacao and the import object call
// them, so the rules can be checked on their own.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "game/code/system/TextRules.h"

namespace game_code {

// The available languages, in the order of the table's columns.
inline constexpr std::array<const char*, 5> kLanguageCodes = {"EN", "PT", "PT-BA", "ES", "CH"};
inline constexpr char kStringsTableFile[] = "strings.array";
inline constexpr char kIdColumnTitle[] = "ID";

// The cell without the blanks around it, as string_trim cuts them.
std::string TrimmedCell(std::string_view cell);

// The rows of the sheet's CSV export: carriage returns outside quotes are
// dropped, the rest follows game_text::ReadCsv.
game_text::CsvRows ParseSheetCsv(std::string_view text);

// The table "strings.array" holds, from the sheet's rows: the header "ID"
// and the five codes, then one row per non-blank id with its five texts
// (trimmed; "" for a language the sheet lacks or a row too short). Titles
// match after trimming, exactly; a later column of the same title wins.
// False, with table untouched, when row 0 has no "ID" column.
bool BuildStringsTable(const game_text::CsvRows& sheet, game_text::CsvRows& table);

// The sheet import's settings, from the environment (never in the code):
// the export service's https address, the document and sheet ids and the
// file to write ("strings.array" when unset).
inline constexpr char kSheetHostVariable[] = "RUNNER_STRINGS_SHEET_HOST";
inline constexpr char kSheetDocumentVariable[] = "RUNNER_STRINGS_SHEET_DOCUMENT";
inline constexpr char kSheetIdVariable[] = "RUNNER_STRINGS_SHEET_ID";
inline constexpr char kSheetFileVariable[] = "RUNNER_STRINGS_SHEET_FILE";
// The content import's spreadsheet export service (https only).
inline constexpr char kContentSheetHostVariable[] = "RUNNER_CONTENT_SHEET_HOST";
// The content spreadsheet's document id.
inline constexpr char kContentSheetDocumentVariable[] = "RUNNER_CONTENT_SHEET_DOCUMENT";
struct SheetImportSettings {
  std::string host, document, sheet, file;
  // The import runs only when the document and the sheet are named.
  bool Asked() const { return !document.empty() && !sheet.empty(); }
};
SheetImportSettings ReadSheetImportSettings();

// host + "/spreadsheets/d/{document}/export?format=csv&gid={sheet}", with
// the ids percent-encoded (so an id cannot change the path or the query);
// "" unless host is an https address, since the sheet travels only over
// verified TLS.
std::string SheetExportAddress(std::string_view host, std::string_view document, std::string_view sheet);

}  // namespace game_code
