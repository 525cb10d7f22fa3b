/*
 * Turns the exported sheet's text into the rows of the strings table, and prepares the settings
 * and address for fetching it. ParseSheetCsv yields the raw rows; BuildStringsTable finds the
 * columns from row 0, then copies each later row in the fixed language order, passing its cells
 * through TrimmedCell. The settings are read from the environment anew on each call, and nothing
 * is cached here.
 */
#include "game/code/presentation/LocalisationRules.h"

#include <cstdlib>

#include "Files/Support/TextOps.h"
#include "game/code/system/TextRules.h"

namespace game_code {

std::string TrimmedCell(std::string_view cell) {
  // The runtime's trim reads a C string, so a cell ends at its first NUL
  // there too.
  const std::string text(cell.substr(0, cell.find('\0')));
  size_t start = 0;
  String_Trim_Start(text.c_str(), &start);
  // The end trim runs on the text from start onwards, so length counts from there and fits substr
  // as it is.
  size_t length = 0;
  String_Trim_End(text.c_str() + start, &length);
  return text.substr(start, length);
}

game_text::CsvRows ParseSheetCsv(std::string_view text) { return game_text::ParseCsv(text, true); }

bool BuildStringsTable(const game_text::CsvRows& sheet, game_text::CsvRows& table) {
  constexpr int kMissing = -1;
  int idColumn = kMissing;
  std::array<int, kLanguageCodes.size()> columns;
  columns.fill(kMissing);
  if (!sheet.empty()) {
    const std::vector<std::string>& header = sheet[0];
    for (size_t c = 0; c < header.size(); ++c) {
      const std::string title = TrimmedCell(header[c]);
      if (title == kIdColumnTitle) {
        idColumn = int(c);
        continue;
      }
      for (size_t k = 0; k < kLanguageCodes.size(); ++k) {
        if (title != kLanguageCodes[k]) continue;
        columns[k] = int(c);
        break;
      }
    }
  }
  if (idColumn == kMissing) return false;
  game_text::CsvRows built;
  built.push_back({kIdColumnTitle});
  for (const char* code : kLanguageCodes) built[0].push_back(code);
  // With the header EN, ID, PT the id column is 1 and columns holds 0, 2, -1, -1, -1, so the row
  // Play, BT, Jogar becomes BT, Play, Jogar and three empty texts. Rows that repeat an id are all
  // kept.
  for (size_t r = 1; r < sheet.size(); ++r) {
    const std::vector<std::string>& row = sheet[r];
    if (size_t(idColumn) >= row.size()) continue;
    std::string id = TrimmedCell(row[size_t(idColumn)]);
    if (id.empty()) continue;
    std::vector<std::string> out{std::move(id)};
    for (const int column : columns)
      out.push_back(column != kMissing && size_t(column) < row.size() ? TrimmedCell(row[size_t(column)])
                                                                      : "");
    built.push_back(std::move(out));
  }
  table = std::move(built);
  return true;
}

namespace {

std::string Setting(const char* variable) {
  // getenv gives null for an unset variable, and a std::string must not be built from null. Unset
  // and empty therefore read alike.
  const char* given = std::getenv(variable);
  return given != nullptr ? given : "";
}

}  // namespace

SheetImportSettings ReadSheetImportSettings() {
  SheetImportSettings settings{Setting(kSheetHostVariable), Setting(kSheetDocumentVariable),
                               Setting(kSheetIdVariable), Setting(kSheetFileVariable)};
  if (settings.file.empty()) settings.file = kStringsTableFile;
  return settings;
}

std::string SheetExportAddress(std::string_view host, std::string_view document, std::string_view sheet) {
  constexpr std::string_view kScheme = "https://";
  while (host.ends_with('/')) host.remove_suffix(1);
  // The trailing slashes are already gone, so a host of nothing but the scheme has shrunk to
  // "https:" and fails here. The match is case-sensitive.
  if (!host.starts_with(kScheme) || host.size() <= kScheme.size()) return "";
  return std::string(host) + "/spreadsheets/d/" + game_text::PercentEncoded(document) +
         "/export?format=csv&gid=" + game_text::PercentEncoded(sheet);
}

}  // namespace game_code
