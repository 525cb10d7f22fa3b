/*
 * Turns the game's content tables back into sheets of text cells. Nine tables go through a common
 * path, and the BENZEDEIRA sheet is put together from its own table and one cell of each
 * character. Rows are gathered as maps from title to text, and Finish then fixes the column order
 * and lays them out. A cell that does not fit throws a Failure, which ExportContentSheets turns
 * into a message and an empty result, so there is no partial export. SheetColumn and SheetCsv work
 * on finished sheets.
 */
#include "tools/gamebuild/SheetExport.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <string_view>

#include "tools/gamemanifest/AttributeTexts.h"

namespace gamebuild {

namespace {

using manifest::ContentTable;
using manifest::JsonValue;

// This column and the next come from no content table; Finish adds them to the sheet and fills
// them itself.
constexpr char kImportTitle[] = "IMPORTAR PRO KAZMER?";
constexpr char kExtraTitle[] = "OBSERVAÇÕES";

// The texts of the enumerated cells, each at its number: the names the
// sheet's writers choose from.
const std::vector<std::string> kCardTypes = {
    "BOA | Aquisição de Arma",    "BOA | Arma Nível Máximo",  "BOA | Aquisição de Item",
    "BOA | Modificador de Arma",  "BOA | Evento Temporário",  "RUIM | Perda de Item",
    "RUIM | Modificador de Arma", "RUIM | Evento Temporário", "ESPECIAL"};
// The position is the number stored in the content, so the order must not change: 0 is "PONTOS DE
// BENÇÃO" and 5 is "RÉIS".
const std::vector<std::string> kCollectibleTypes = {
    "PONTOS DE BENÇÃO", "CARTAS (ARMAS)", "CARTAS (ITENS)", "CARTAS (MODIFICADORES)",
    "CARTAS (EVENTOS)", "RÉIS",           "COMIDA",         "CARTAS NOVAS",
    "EFEITO IMEDIATO"};
const std::vector<std::string> kEnemyTypes = {"COMUM", "MINI CHEFE", "CHEFE"};

// Matched by position with the rows of the BENZEDEIRA table, which HealerSheet requires to be as
// many as these.
const char* const kGeneralUpgrades[] = {"Número de ressurreições",
                                        "Sorte",
                                        "Ganho de Pontos de Benção",
                                        "Ganho de Réis",
                                        "Re-rolls",
                                        "Banimentos",
                                        "Cartas do Calango",
                                        "Cartas da Cartomante",
                                        "Cartas ganhas no planejamento",
                                        "Max. de cartas na mão",
                                        "Número de Armas",
                                        "Número de Itens Passivos",
                                        "Número de Mod. Bons [Graças]",
                                        "Número de Mod. Ruins [Pragas]"};
// Matched by position with cells 1 to 12 of each half of a character's healer data.
const char* const kCharacterUpgrades[] = {"Vida máxima",
                                          "Cura",
                                          "Armadura",
                                          "Recarga das armas",
                                          "Dano das armas",
                                          "Número de projéteis",
                                          "Velocidade dos projéteis",
                                          "Duração da armas",
                                          "Frequência de críticos",
                                          "Área dos ataques",
                                          "Velocidade de Movimento",
                                          "Área de coleta"};

// A number as its shortest text that reads back to the same double.
std::string NumberText(const JsonValue& value) {
  // Integers skip the floating-point path, so large ones keep all their digits.
  if (value.kind == JsonValue::Kind::Int) return std::to_string(value.integer);
  char text[64];
  // to_chars writes no terminating zero, so the returned end marks the length. The buffer is ample
  // for the shortest form of any double.
  const auto end = std::to_chars(text, text + sizeof text, value.number).ptr;
  return std::string(text, end);
}

// Thrown by the helpers below and caught in ExportContentSheets, so it does not leave this code.
struct Failure {
  std::string message;
};

// A cell of a plain column: texts as they are, numbers as numbers, yes/no
// words for bools, lists joined with commas.
std::string CellText(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::String:
      return value.text;
    case JsonValue::Kind::Bool:
      return value.boolean ? "SIM" : "NÃO";
    case JsonValue::Kind::Int:
    case JsonValue::Kind::Double:
      return NumberText(value);
    case JsonValue::Kind::Array: {
      std::string joined;
      // Nested lists are flattened: [1,[2,3]] becomes "1,2,3", and an empty list becomes an empty
      // text. SheetCsv quotes the cell because of the commas.
      for (size_t i = 0; i < value.items.size(); ++i) joined += (i > 0 ? "," : "") + CellText(value.items[i]);
      return joined;
    }
    default:
      // Reached by null and by objects, which have no cell form.
      throw Failure{std::string("a cell holds ") + manifest::KindName(value.kind)};
  }
}

std::string MemberText(const std::vector<std::string>& texts, const JsonValue& value,
                       const std::string& title) {
  // With three texts 0, 1 and 2 pass and 3 throws. A fraction is cut when it is turned into the
  // index, so 1.5 reads entry 1.
  if (!value.IsNumber() || value.AsDouble() < 0 || value.AsDouble() >= double(texts.size()))
    throw Failure{"\"" + title + "\" holds no member of its kind"};
  return texts[size_t(value.AsDouble())];
}

// The texts of the enumerated columns, by table and title; nullptr for a
// plain column.
const std::vector<std::string>* MemberTexts(const std::string& table, const std::string& title) {
  // Static because the function returns its address, which has to stay valid after the call.
  static const std::vector<std::string> attributes(std::begin(manifest::kAttributeTexts),
                                                   std::end(manifest::kAttributeTexts));
  if (table == "CARTAS" && title == "TIPO DE CARTA") return &kCardTypes;
  if (table == "COLETAVEIS" && title == "TIPO") return &kCollectibleTypes;
  if (table == "INIMIGOS" && title == "TIPO") return &kEnemyTypes;
  if (table == "ITENS" && title == "ATRIBUTO MELHORADO") return &attributes;
  return nullptr;
}

// A sheet under construction: titles and rows of cells by title.
struct Builder {
  std::vector<std::string> titles;
  std::vector<std::map<std::string, std::string>> rows;

  void Title(const std::string& title) {
    // Cells are stored by title, so a title can stand for one column only; adding it again changes
    // nothing.
    if (std::find(titles.begin(), titles.end(), title) == titles.end()) titles.push_back(title);
  }
};

uint32_t Fnv(std::string_view text) {
  uint32_t hash = 2166136261u;
  // 32-bit FNV-1a, where the multiplication is meant to wrap. The cast to uint8_t gives the bytes
  // of accented letters the same value whether char is signed or not.
  for (const char c : text) hash = (hash ^ uint8_t(c)) * 16777619u;
  return hash;
}

// Lays out the sheet: row 0 holds a note, row 1 the titles, and the data starts at row 2.
// SheetColumn relies on this layout. The builder's row maps are changed along the way, so it is
// not for use afterwards.
ExportedSheet Finish(const std::string& csvFile, Builder& builder) {
  builder.Title(kImportTitle);
  builder.Title(kExtraTitle);
  // An order of the sheet's own, the same on every run.
  std::vector<std::string> order = builder.titles;
  // Sorting by hash makes the order depend on the titles alone. Titles with equal hashes stay in
  // the order they were added.
  std::stable_sort(order.begin(), order.end(),
                   [](const std::string& a, const std::string& b) { return Fnv(a) < Fnv(b); });
  ExportedSheet sheet;
  sheet.csvFile = csvFile;
  std::vector<std::string> top(order.size());
  // There is a first cell in any case, since two titles were added just above.
  top[0] = "Exportada do conteúdo do jogo; a linha 1 tem os títulos";
  sheet.rows.push_back(top);
  sheet.rows.push_back(order);
  int n = 0;
  for (std::map<std::string, std::string>& cells : builder.rows) {
    cells[kImportTitle] = "SIM";
    // Numbered from 0, so the first data row gets "nota 0".
    cells[kExtraTitle] = "nota " + std::to_string(n++);
    std::vector<std::string> row;
    // A title the row has no entry for yields an empty cell, which keeps the rows as long as the
    // title row.
    for (const std::string& title : order) row.push_back(cells[title]);
    sheet.rows.push_back(row);
  }
  return sheet;
}

// Throws instead of returning null, so callers can use the result directly. The reference points
// into the manifest.
const ContentTable& TableNamed(const manifest::Manifest& manifest, const std::string& name) {
  for (const ContentTable& table : manifest.content)
    if (table.name == name) return table;
  throw Failure{"no content table " + name};
}

const JsonValue& Cell(const JsonValue& row, size_t i, const std::string& table) {
  // Checked before the access, because a row is plain JSON and may be of another kind or too
  // short.
  if (row.kind != JsonValue::Kind::Array || i >= row.items.size())
    throw Failure{table + " has a row shorter than its columns"};
  return row.items[i];
}

// The enemies' cells 23 to 26 are no sheet column, and cell 27's thirty
// numbers are the columns "1" to "30".
constexpr size_t kEnemyFirstUnsheeted = 23;
// Bounds the skipped range from above: with 23 and 27, cells 23, 24, 25 and 26 are left out.
constexpr size_t kEnemyFrequencies = 27;

// The characters' cell 28 is the healer's data, from the healer's sheet.
constexpr size_t kCharacterHealerCell = 28;

// Both loops of PlainSheet ask this, so the titles and the cells leave out the same columns.
bool Unsheeted(const ContentTable& table, size_t c) {
  if (table.name == "INIMIGOS") return c >= kEnemyFirstUnsheeted && c < kEnemyFrequencies;
  return table.name == "PERSONAGENS_JOGAVEIS" && c == kCharacterHealerCell;
}

// Goes over the columns twice, first for the titles and then for the cells of each row. The two
// passes must treat a column alike: a cell stored under a title that was not added would not
// appear in the sheet.
ExportedSheet PlainSheet(const ContentTable& table) {
  Builder builder;
  const bool enemies = table.name == "INIMIGOS";
  for (size_t c = 0; c < table.columns.size(); ++c) {
    if (Unsheeted(table, c)) continue;
    if (enemies && c == kEnemyFrequencies) {
      // One content cell spreads over thirty columns here; the row loop below fills them under the
      // same names.
      for (int turn = 1; turn <= 30; ++turn) builder.Title(std::to_string(turn));
      continue;
    }
    builder.Title(table.columns[c].title);
  }
  for (const JsonValue& row : table.rows) {
    std::map<std::string, std::string> cells;
    for (size_t c = 0; c < table.columns.size(); ++c) {
      if (Unsheeted(table, c)) continue;
      const manifest::ColumnSpec& column = table.columns[c];
      const JsonValue& value = Cell(row, c, table.name);
      if (enemies && c == kEnemyFrequencies) {
        if (value.kind != JsonValue::Kind::Array || value.items.size() != 30)
          throw Failure{"an enemy's frequencies are not thirty numbers"};
        // Titles count from 1 and the list from 0, so column "1" takes item 0 and column "30" item
        // 29.
        for (int turn = 1; turn <= 30; ++turn) cells[std::to_string(turn)] = CellText(value.items[turn - 1]);
      } else if (const std::vector<std::string>* texts = MemberTexts(table.name, column.title)) {
        // Enumerated columns are tested before the column's kind, so the kind has no say for them.
        cells[column.title] = MemberText(*texts, value, column.title);
      } else if (column.kind == "signed") {
        // Only the sign survives: 2 becomes "BOM", while 0 and -1 both become "RUIM".
        cells[column.title] = value.AsDouble() > 0 ? "BOM" : "RUIM";
      } else {
        cells[column.title] = CellText(value);
      }
    }
    builder.rows.push_back(std::move(cells));
  }
  return Finish(table.name + ".csv", builder);
}

// A price or value: the healer's mark of none (-314) is left empty.
std::string LevelNumber(const JsonValue& value) {
  if (!value.IsNumber()) throw Failure{"a healer level holds no number"};
  // The comparison is by value, so -314 is recognised whether it is stored as an integer or as a
  // double.
  return value.AsDouble() == -314 ? "" : NumberText(value);
}

// Adds one row from nine cells: 1 to 3 hold the upgrade flag and the two text ids, 4 to 8 hold the
// five levels as pairs. Cell 0 is not read.
void HealerRow(Builder& builder, const std::string& character, const std::string& name,
               const JsonValue& row) {
  if (row.kind != JsonValue::Kind::Array || row.items.size() != 9)
    throw Failure{"a healer row is not 9 cells"};
  std::map<std::string, std::string> cells;
  cells["ID PERSONAGEM"] = character;
  cells["ATRIBUTOS"] = name;
  cells["PODE UPGRADAR?"] = CellText(row.items[1]);
  cells["ID TEXTO TITULO"] = CellText(row.items[2]);
  cells["ID TEXTO DESCRIÇÃO"] = CellText(row.items[3]);
  for (int level = 1; level <= 5; ++level) {
    // Level 1 is cell 4 and level 5 is cell 8.
    const JsonValue& pair = row.items[3 + level];
    if (pair.kind != JsonValue::Kind::Array || pair.items.size() != 2)
      throw Failure{"a healer level is not a pair"};
    // The sheet has no "C 1" column, so the first number of level 1's pair is not exported.
    if (level > 1) cells["C " + std::to_string(level)] = LevelNumber(pair.items[0]);
    cells["N " + std::to_string(level)] = LevelNumber(pair.items[1]);
  }
  builder.rows.push_back(std::move(cells));
}

// Puts the general rows first, under the id "GERAL", then 24 rows for each character, 12 for each
// half.
ExportedSheet HealerSheet(const ContentTable& general, const ContentTable& characters) {
  Builder builder;
  for (const char* title :
       {"ID PERSONAGEM", "ATRIBUTOS", "PODE UPGRADAR?", "ID TEXTO TITULO", "ID TEXTO DESCRIÇÃO", "N 1", "N 2",
        "N 3", "N 4", "N 5", "C 2", "C 3", "C 4", "C 5"})
    builder.Title(title);
  // Must match exactly, because the loop below uses the row number as an index into the names.
  if (general.rows.size() != std::size(kGeneralUpgrades)) throw Failure{"BENZEDEIRA is not 14 rows"};
  for (size_t i = 0; i < general.rows.size(); ++i)
    HealerRow(builder, "GERAL", kGeneralUpgrades[i], general.rows[i]);
  for (const JsonValue& character : characters.rows) {
    const JsonValue& id = Cell(character, 0, characters.name);
    // The same cell that Unsheeted keeps out of the characters' own sheet, so its data appears
    // only here.
    const JsonValue& data = Cell(character, 28, characters.name);
    if (data.kind != JsonValue::Kind::Array || data.items.size() != 2)
      throw Failure{"a character's healer cell is not two halves"};
    const char* const periods[] = {"DIA", "NOITE"};
    for (int half = 0; half < 2; ++half) {
      const JsonValue& rows = data.items[size_t(half)];
      // The 13 cells are one that is not read, followed by the 12 named rows.
      if (rows.kind != JsonValue::Kind::Array || rows.items.size() != 13)
        throw Failure{"a character's healer half is not 13 cells"};
      // For i = 1 in the first half the row is named "DIA | Cura" and reads cell 2.
      for (size_t i = 0; i < 12; ++i)
        HealerRow(builder, CellText(id), std::string(periods[half]) + " | " + kCharacterUpgrades[i],
                  rows.items[i + 1]);
    }
  }
  return Finish("BENZEDEIRA.csv", builder);
}

}  // namespace

// The healer sheet comes last. On success the error text is left as it was, so an empty list is
// the sign of failure.
std::vector<ExportedSheet> ExportContentSheets(const manifest::Manifest& manifest, std::string& error) {
  std::vector<ExportedSheet> sheets;
  try {
    for (const char* name : {"ARMAS", "CARTAS", "COLETAVEIS", "COMP_QUEBRAVEIS", "EFEITOS_TEMP", "INIMIGOS",
                             "ITENS", "MODIFICADORES", "PERSONAGENS_JOGAVEIS"})
      sheets.push_back(PlainSheet(TableNamed(manifest, name)));
    sheets.push_back(
        HealerSheet(TableNamed(manifest, "BENZEDEIRA"), TableNamed(manifest, "PERSONAGENS_JOGAVEIS")));
  } catch (const Failure& failure) {
    // The sheets made so far are dropped with the local list.
    error = failure.message;
    return {};
  }
  return sheets;
}

// Looks the title up in row 1 and gives its position. The result is -1 when the title is missing
// or the sheet has no title row.
int SheetColumn(const ExportedSheet& sheet, const std::string& title) {
  if (sheet.rows.size() < 2) return -1;
  const std::vector<std::string>& titles = sheet.rows[1];
  const auto found = std::find(titles.begin(), titles.end(), title);
  return found == titles.end() ? -1 : int(found - titles.begin());
}

// Joins cells with commas and ends each row, the last included, with the given line end. An empty
// cell leaves nothing between its commas.
std::string SheetCsv(const ExportedSheet& sheet, const std::string& lineEnd) {
  std::string text;
  for (const std::vector<std::string>& row : sheet.rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += ',';
      const std::string& cell = row[i];
      // Only cells with a comma, a quote or a line break need quoting; the others go out
      // unchanged.
      if (cell.find_first_of(",\"\r\n") == std::string::npos) {
        text += cell;
        continue;
      }
      text += '"';
      // A quote inside a quoted cell is doubled, so the cell a"b is written as "a""b".
      for (const char c : cell) text += c == '"' ? std::string("\"\"") : std::string(1, c);
      text += '"';
    }
    text += lineEnd;
  }
  return text;
}

}  // namespace gamebuild
