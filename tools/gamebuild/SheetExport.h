// The game's content tables written back as the content spreadsheet's sheets,
// for the tests of the sheet converters and of the content import: each
// table of game/data/content/ as the sheet the converter reads, so that
// converting the sheet gives the table again. A sheet has a row 0 above its
// titles, the titles in row 1, the "IMPORTAR PRO KAZMER?" column holding
// "SIM" on every data row, one column the converter does not read, and its
// columns in an order of their own (not the table's).
#pragma once

#include <string>
#include <vector>

#include "tools/gamemanifest/Manifest.h"

namespace gamebuild {

struct ExportedSheet {
  std::string csvFile;                         // "ARMAS.csv"
  std::vector<std::vector<std::string>> rows;  // row 0, titles, data rows
};

// The ten converted sheets: weapons, cards, collectibles, breakable
// compartments, temporary effects, enemies, items, modifiers, playable
// characters (without cell 28), and the healer's (general rows from
// BENZEDEIRA, each character's from cell 28 of its PERSONAGENS_JOGAVEIS row). Empty, with a message in error,
// when a table is missing or holds a value the sheet cannot say.
std::vector<ExportedSheet> ExportContentSheets(const manifest::Manifest& manifest, std::string& error);

// The column of a title in row 1, -1 when none.
int SheetColumn(const ExportedSheet& sheet, const std::string& title);

// CSV text: cells holding a comma, a double quote, CR or LF are quoted (a
// quote doubled inside), every row ends with lineEnd ("\n" or "\r\n").
std::string SheetCsv(const ExportedSheet& sheet, const std::string& lineEnd = "\n");

}  // namespace gamebuild
