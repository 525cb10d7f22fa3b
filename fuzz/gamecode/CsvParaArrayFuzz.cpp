// csv_para_array's reader on arbitrary text, against the rules followed one
// character at a time with cells and rows as plain lists.
#include <cstdlib>

#include "fuzz/gamecode/ReferenceCharacters.h"
#include "game/code/system/TextRules.h"

namespace {

game_text::CsvRows Reference(const std::string& text) {
  const std::vector<std::string> ch = fuzz_reference::Characters(text);
  game_text::CsvRows rows;
  std::vector<std::string> row;
  std::string cell;
  bool inQuotes = false;
  for (size_t i = 0; i < ch.size(); ++i) {
    if (inQuotes) {
      if (ch[i] == "\"" && i + 1 < ch.size() && ch[i + 1] == "\"") {
        cell += "\"";
        ++i;
      } else if (ch[i] == "\"") {
        inQuotes = false;
      } else {
        cell += ch[i];
      }
    } else if (ch[i] == "\"") {
      inQuotes = true;
    } else if (ch[i] == ",") {
      row.push_back(cell);
      cell = "";
    } else if (ch[i] == "\n") {
      row.push_back(cell);
      rows.push_back(row);
      row = {};
      cell = "";
    } else {
      cell += ch[i];
    }
  }
  if (!cell.empty() || !row.empty()) {
    row.push_back(cell);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz_reference::ScriptText(data, size);
  if (game_text::ParseCsv(text) != Reference(text)) std::abort();
  return 0;
}
