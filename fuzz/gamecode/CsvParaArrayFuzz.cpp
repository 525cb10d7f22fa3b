// csv_para_array's reader on arbitrary text, against the rules followed one
// character at a time with cells and rows as plain lists.
#include <cstdlib>

#include "fuzz/gamecode/ReferenceCharacters.h"
#include "game/code/system/TextRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz_reference::ScriptText(data, size);
  if (game_text::ParseCsv(text) != fuzz_reference::CsvRows(text, false)) std::abort();
  return 0;
}
