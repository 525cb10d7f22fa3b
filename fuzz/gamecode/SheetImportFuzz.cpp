// The localisation sheet import on arbitrary reply text: the CSV rows
// against the rules followed one character at a time, then the table built
// from them, which must hold the fixed header and only trimmed rows of six
// cells with an id.
#include <cstdlib>

#include "fuzz/gamecode/ReferenceCharacters.h"
#include "game/code/presentation/LocalisationRules.h"

namespace {

void CheckTable(const game_text::CsvRows& table) {
  if (table.empty() || table[0].size() != 1 + game_code::kLanguageCodes.size()) std::abort();
  if (table[0][0] != game_code::kIdColumnTitle) std::abort();
  for (size_t k = 0; k < game_code::kLanguageCodes.size(); ++k)
    if (table[0][k + 1] != game_code::kLanguageCodes[k]) std::abort();
  for (size_t r = 1; r < table.size(); ++r) {
    if (table[r].size() != table[0].size() || table[r][0].empty()) std::abort();
    for (const std::string& cell : table[r])
      if (game_code::TrimmedCell(cell) != cell) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz_reference::ScriptText(data, size);
  const game_text::CsvRows rows = game_code::ParseSheetCsv(text);
  if (rows != fuzz_reference::CsvRows(text, true)) std::abort();
  game_text::CsvRows table;
  if (game_code::BuildStringsTable(rows, table)) CheckTable(table);
  return 0;
}
