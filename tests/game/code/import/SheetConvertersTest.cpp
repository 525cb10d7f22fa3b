// The content sheet converters of the scr_planilha_conexao_* scripts, called
// through their global names on sheets written here: the shared procedure on
// the weapons sheet, the enemies' gathered turn columns, and the healer's
// rows. The sheets of every table, taken from the game's own content, are
// converted end to end in the bundle's tests (ContentSheetsBundleTest).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/cipher/CipherFile.h"
#include "tests/game/code/GameWorld.h"

namespace {

namespace fs = std::filesystem;
using game_world::Array;
using game_world::Call;
using game_world::ErrorOf;
using game_world::Show;
using Row = std::vector<std::string>;

// Both folder names end in a slash because the file name is put straight after them. The sheets
// are served by the file doubles, while the content files are real ones under the save folder.
constexpr char kSheets[] = "planilhas/";
constexpr char kContent[] = "importados/";
// The log line of 56 number signs that the converter writes twice before and twice after its
// starting line.
const std::string kBanner(56, '#');

// The place on disk of a file the game code saves, for the tests that read, spoil or remove it
// directly.
std::string Saved(const std::string& name) { return game_world::WorldFolder() + "/save/" + name; }

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The JSON text a content file holds ("" when there is none).
std::string ContentText(const std::string& name) {
  std::string text;
  // Text that does not decode counts as no content, so a test that compares two results has to
  // make sure that they are not both empty.
  if (!game_cipher::DecodeFile(game_world::kTestContentKey, Bytes(Saved(kContent + name)), text)) return "";
  return text;
}

// A cell as the sheet's CSV writes it.
std::string Quoted(const std::string& cell) {
  // Only a cell with a comma, a quote or a line break needs quotes, and a quote inside it is
  // doubled. The cell 2,5 is written as "2,5" in quotes, since its decimal comma would otherwise
  // split it in two.
  if (cell.find_first_of(",\"\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (const char c : cell) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// A sheet given as its titles and data rows, written as CSV with a row 0
// above the titles; the file doubles read it line by line.
struct Sheet {
  // The position of a title here is the position of its cell in every row.
  Row titles;
  std::vector<Row> rows;

  int Column(const std::string& title) const {
    for (size_t i = 0; i < titles.size(); ++i)
      if (titles[i] == title) return int(i);
    // Set turns this -1 into a huge index that at() refuses with an exception, so a mistyped title
    // fails the test instead of changing some other cell.
    return -1;
  }
  // The row counts from the first data row, not from the top of the written sheet.
  void Set(size_t row, const std::string& title, const std::string& value) {
    rows.at(row).at(size_t(Column(title))) = value;
  }
  std::vector<Row> Rows() const {
    std::vector<Row> all{titles};
    all.insert(all.end(), rows.begin(), rows.end());
    return all;
  }
  std::string Csv() const {
    std::string text = "planilha de teste";
    // Pads row 0 to the width of the titles: three titles give the text followed by two commas.
    for (size_t i = 1; i < titles.size(); ++i) text += ",";
    text += "\n";
    for (const Row& row : Rows()) {
      for (size_t i = 0; i < row.size(); ++i) text += (i > 0 ? "," : "") + Quoted(row[i]);
      // Every row, the last one too, ends in a line break. Install depends on it, since it drops
      // whatever follows the last break.
      text += "\n";
    }
    return text;
  }
  // Cuts at every line break, those inside quoted cells included. The title "RECARGA\n(em
  // segundos)" therefore reaches the file double as two lines, and the code that reads the sheet
  // has to join them again.
  void Install(const std::string& file) const {
    std::vector<std::string> lines;
    const std::string text = Csv();
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    game_world::SetTextFile(kSheets + file, lines);
  }
  // The columns in another order, with a column the converter never reads.
  Sheet Shuffled() const {
    Sheet other;
    other.titles.push_back("COLUNA EXTRA");
    other.rows.assign(rows.size(), Row{"lixo"});
    // The index is unsigned, so it is tested before it is lowered and stops after column 0. Titles
    // A, B, C become COLUNA EXTRA, C, B, A.
    for (size_t c = titles.size(); c-- > 0;) {
      other.titles.push_back(titles[c]);
      // Reads cell c of every row, so each row must be as long as the titles.
      for (size_t r = 0; r < rows.size(); ++r) other.rows[r].push_back(rows[r][c]);
    }
    return other;
  }
};

// The weapons sheet's titles in table order, then the import column.
const Row kWeaponTitles = {"ID",
                           "NOME",
                           "É UMA ARMA NÍVEL MÁXIMO?",
                           "ID ARMA ORIGINAL",
                           "DANO",
                           "RECARGA\n(em segundos)",
                           "NÚMERO DE PROJÉTEIS",
                           "VELOCIDADE DOS PROJÉTEIS",
                           "ÁREA",
                           "DURAÇÃO\n(em segundos)",
                           "CHANCE DE CRÍTICO",
                           "INICIAL?",
                           "DESBLOQUEIO COM MINI-CHEFE?",
                           "MINI-CHEFE ID",
                           "DESBLOQUEIO COM CARTOMANTE?",
                           "DESBLOQUEIO COM COMP. QUEBRÁVEL?",
                           "DESBLOQUEIO COM MANHA?",
                           "POR RARIDADE",
                           "POR MATERIAL",
                           "POR ESSÊNCIA",
                           "POR AFETO",
                           "POR ENTIDADE",
                           "CARTA ID",
                           "FUNÇÃO ATAQUE",
                           "FUNÇÃO PROJETIL DANO",
                           "NOME SPRITE CARTA",
                           "NOME SPRITE PLANEJAMENTO",
                           "NOME SPRITE ATAQUE",
                           "IMPORTAR PRO KAZMER?"};

// One cell for each of the 29 titles, in their order, with the import mark last. The cells vary
// their spelling on purpose: yes stands as "sim", "S" and "y", no as "NÃO", "N" and an empty cell,
// and the numbers come with a decimal comma, a percent sign or nothing at all.
Row WeaponRow(const std::string& id, const std::string& mark = "SIM") {
  return {id,           "Peixeira " + id,
          "NÃO",        "",
          "10",         "2,5",
          "1",          "50%",
          "",           "1",
          "0,05",       "sim",
          "N",          "",
          "S",          "",
          "y",          "Comum",
          "Ferro, Aço", "Água",
          "",           "Fogo",
          "CA000",      "ATK",
          "DANO_P",     "spr_carta",
          "spr_plano",  "spr_ataque",
          mark};
}

// What one weapon row of the sheet above becomes.
std::string WeaponShown(const std::string& id) {
  // There are 28 cells, as the import mark is not carried over. "2,5" becomes 2.5, "50%" becomes
  // 0.5 and the empty area 0. "Ferro, Aço" becomes a list without the blank after the comma, while
  // an empty list cell becomes a list holding one empty text. The sprites stay names.
  return "[\"" + id + "\", \"Peixeira " + id +
         "\", 0, \"\", 10, 2.5, 1, 0.5, 0, 1, 0.05, 1, 0, [\"\"], 1, 0, 1, \"Comum\", [\"Ferro\", \"Aço\"], "
         "[\"Água\"], [\"\"], [\"Fogo\"], \"CA000\", \"ATK\", \"DANO_P\", \"spr_carta\", \"spr_plano\", "
         "\"spr_ataque\"]";
}

// A test installs a sheet as a text file, runs a converter with the two folders, and then looks at
// what it left: the global table, the encoded content file, and the recorded log and message
// calls. SetUp gives every test an empty content folder and the sprites of the weapon row, and
// TearDown puts the replaced globals back.
class SheetConverters : public game_world::GameCodeTest {
 protected:
  // The converters replace these globals; the world's other tests read
  // them as the start left them.
  static constexpr const char* kReplaced[] = {"conteudo_armas", "conteudo_inimigos",
                                              "benzedeira_atributos_gerais", "conteudo_personagens_jogaveis"};
  // Holds the globals' values in the order of kReplaced; TearDown pairs the two by index.
  std::vector<QJRValue> kept;

  void SetUp() override {
    GameCodeTest::SetUp();
    // Taken before a test can run a converter, as these are the values that go back at the end.
    for (const char* global : kReplaced) kept.push_back(game_world::Global(global));
    game_world::RecordBuiltins({"show_debug_message"});
    // Empties the content folder, so that a file found there later was written by the test itself.
    fs::remove_all(Saved(kContent));
    fs::create_directories(Saved(kContent));
    // The planning sprite exists only in its 1k form.
    game_world::SetAssets({{"spr_carta", 10}, {"spr_plano_1k", 11}, {"spr_ataque", 12}});
  }

  void TearDown() override {
    // Runs over what was kept and not over kReplaced, so a set-up that stopped early does not lead
    // to reading past the end.
    for (size_t i = 0; i < kept.size(); ++i) game_world::SetGlobal(kReplaced[i], kept[i]);
    GameCodeTest::TearDown();
  }

  static Sheet Weapons(std::vector<Row> rows) { return Sheet{kWeaponTitles, std::move(rows)}; }

  // Gives the text of the error the converter raised, or "" when it ran to its end. A test of a
  // good sheet has to check for "" before it trusts the tables.
  static std::string Convert(const char* converter) { return ErrorOf(converter, {kSheets, kContent}); }

  // The log lines of the converter's run, without the column imports' and
  // the row builder's own.
  static std::vector<std::string> OwnLines() {
    // Reading the calls uses them up, so a test gets these lines once. The filter goes by the
    // texts as the game code spells them, "contruído" included; a corrected spelling there would
    // let those lines through and upset the counts.
    std::vector<std::string> lines;
    for (const std::string& call : game_world::TakeCalls())
      if (call.rfind("show_debug_message(", 0) == 0 &&
          call.find("array sendo contruído") == std::string::npos &&
          call.find("array de atributo da benzedeira") == std::string::npos)
        lines.push_back(call);
    return lines;
  }
  static std::string Log(const std::string& text) { return "show_debug_message(\"" + text + "\")"; }
};

TEST_F(SheetConverters, TheWeaponsSheetBecomesItsTableFileAndGlobal) {
  Weapons({WeaponRow("AR000"), WeaponRow("AR001")}).Install("ARMAS.csv");
  // Drops what was recorded so far, so that the first line read later is the converter's first.
  game_world::TakeCalls();
  ASSERT_EQ(Convert("json_conteudo_create_form_csv_armas"), "");
  const std::string table = "[" + WeaponShown("AR000") + ", " + WeaponShown("AR001") + "]";
  EXPECT_EQ(Show(game_world::Global("conteudo_armas")), table);
  const QJRValue row(game_world::Global("conteudo_armas")[0]);
  // The sheet's 29 columns less the import column.
  EXPECT_EQ(row.pRefArray->m_length, 28);
  // The file keeps the name the sheet gives, although the only asset for it is "spr_plano_1k": the
  // suffix helps to find the sprite but is not stored.
  EXPECT_NE(ContentText("ARMAS.zklemt").find("\"spr_plano\""), std::string::npos);
  const std::vector<std::string> lines = OwnLines();
  ASSERT_GE(lines.size(), 8u);
  const std::string start = "################## Iniciando ARMAS! ####################";
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
            (std::vector<std::string>{Log(kBanner), Log(kBanner), Log(start), Log(kBanner), Log(kBanner)}));
  const std::string tableLog =
      "show_debug_message(\"\n\nARRAY JSON ARMAS >>>>>>>> [ [ \"AR000\",\"Peixeira AR000\",0,";
  // Only the beginning is compared, because the rest of the line is the whole table in another
  // notation than Show's.
  EXPECT_EQ(lines[5].substr(0, tableLog.size()), tableLog);
  EXPECT_EQ(lines[6], Log("!!!!!!!!!!!!! ARRAY JSON ARMAS COMPLETO !!!!!!!!!!!!!"));
  const std::string resultLog = "show_debug_message(\"\n ## RESULTADO ## \n|| conteudo_armas : \n|||[";
  EXPECT_EQ(lines[7].substr(0, resultLog.size()), resultLog);
  // The last eight characters are three bars, the bracket, two line breaks, and the quote and
  // bracket that close the recorded call.
  EXPECT_EQ(lines[7].substr(lines[7].size() - 8), "|||]\n\n\")");
  EXPECT_EQ(lines.size(), 8u);
}

TEST_F(SheetConverters, RowsAreKeptOnlyWhereTheImportCellIsExactlySim) {
  // A row moved from the place its id gives gets the id check's message;
  // the file is written all the same.
  struct Case {
    const char* name;
    std::vector<Row> rows;
    // The ids expected in the table, in sheet order.
    std::vector<std::string> kept;
    // The ids whose digits differ from their place in the finished table. In the first case AR003
    // comes second, at position 1, and 3 is not 1.
    std::vector<std::string> misplaced;
  };
  const Case cases[] = {
      {"lower case and a trailing blank are no mark",
       {WeaponRow("AR000"), WeaponRow("AR001", "sim"), WeaponRow("AR002", "SIM "), WeaponRow("AR003")},
       {"AR000", "AR003"},
       {"AR003"}},
      {"a dropped row moves the later ones up",
       {WeaponRow("AR000", "NÃO"), WeaponRow("AR001"), WeaponRow("AR002")},
       {"AR001", "AR002"},
       {"AR001", "AR002"}},
  };
  // The id check reports through show_message, so that call has to be recorded as well.
  game_world::RecordBuiltins({"show_message"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Weapons(c.rows).Install("ARMAS.csv");
    game_world::TakeCalls();
    ASSERT_EQ(Convert("json_conteudo_create_form_csv_armas"), "");
    std::vector<std::string> messages, expected;
    for (const std::string& call : game_world::TakeCalls())
      if (call.rfind("show_message(", 0) == 0) messages.push_back(call);
    for (const std::string& id : c.misplaced)
      expected.push_back("show_message(\"O conteúdo " + id + " não corresponde ao ID apropriado.\")");
    // Compared as a whole list, so the messages must come in table order and no correctly placed
    // id may cause one.
    EXPECT_EQ(messages, expected);
    std::string table = "[";
    // The text starts as a single bracket, so a separator is added only once a row stands behind
    // it.
    for (const std::string& id : c.kept) table += (table.size() > 1 ? ", " : "") + WeaponShown(id);
    EXPECT_EQ(Show(game_world::Global("conteudo_armas")), table + "]");
  }
}

TEST_F(SheetConverters, ColumnsAreFoundByTitleInAnyOrderBesideOtherColumns) {
  const Sheet sheet = Weapons({WeaponRow("AR000"), WeaponRow("AR001")});
  sheet.Install("ARMAS.csv");
  ASSERT_EQ(Convert("json_conteudo_create_form_csv_armas"), "");
  const std::string inOrder = ContentText("ARMAS.zklemt");
  // The encoded bytes are kept beside the decoded text: the second run must repeat the encoding
  // itself, not just the content.
  const std::vector<uint8_t> firstBytes = Bytes(Saved(std::string(kContent) + "ARMAS.zklemt"));
  // Converting again gives the same file, byte for byte.
  ASSERT_EQ(Convert("json_conteudo_create_form_csv_armas"), "");
  EXPECT_EQ(Bytes(Saved(std::string(kContent) + "ARMAS.zklemt")), firstBytes);
  // The same rows with the columns reversed and an unknown column in front. Equal content shows
  // that cells are found by title and not by position.
  sheet.Shuffled().Install("ARMAS.csv");
  ASSERT_EQ(Convert("json_conteudo_create_form_csv_armas"), "");
  EXPECT_EQ(ContentText("ARMAS.zklemt"), inOrder);
  // Without this, two files that failed to decode would both give "" and pass as equal.
  ASSERT_FALSE(inOrder.empty());
}

// Each failure stops the converter before it writes: the content file and the
// global keep what they held.
TEST_F(SheetConverters, AFailingSheetLeavesTheFileAndTheGlobalAsTheyWere) {
  // The earlier content goes through the game's own save function, so the file that must survive
  // is a real content file and its bytes can be compared after each failure.
  const QJRValue before = Array({Array({"AR900", "antes"})});
  Call("array_to_json_file_salvar", {before, (std::string(kContent) + "ARMAS.zklemt").c_str()});
  const std::vector<uint8_t> beforeBytes = Bytes(Saved(std::string(kContent) + "ARMAS.zklemt"));
  struct Case {
    const char* name;
    Sheet sheet;
    // False leaves the sheet out altogether, so that the converter finds no file to read.
    bool installed;
  };
  Sheet titlesInRowZero = Weapons({WeaponRow("AR000")});
  Sheet blankForLineBreak = Weapons({WeaponRow("AR000")});
  // Title 5 is the recharge time, whose line break is part of its name; a blank in its place makes
  // it a different title.
  blankForLineBreak.titles[5] = "RECARGA (em segundos)";
  Sheet missingTitle = Weapons({WeaponRow("AR000")});
  // Title 27 is the attack sprite, the last one before the import column. One letter too many is
  // enough for it not to be found.
  missingTitle.titles[27] = "NOME SPRITE ATAQUES";
  Sheet shortRow = Weapons({WeaponRow("AR000"), WeaponRow("AR001")});
  // Keeps 20 cells and adds the mark as the 21st. The header has its import column at index 28, so
  // this row has no cell there.
  shortRow.rows[1].resize(20);
  shortRow.rows[1].push_back("SIM");
  const Case cases[] = {
      {"no row marked", Weapons({WeaponRow("AR000", "NÃO")}), true},
      {"no sheet file", Weapons({}), false},
      {"a blank where the title breaks its line", blankForLineBreak, true},
      {"a title missing", missingTitle, true},
      {"no import column", Sheet{Row(kWeaponTitles.begin(), kWeaponTitles.end() - 1), {}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts the world again, and the one without a sheet counts on that to be rid of
    // the sheet before it. The assets are then set once more, so that a missing sprite is not what
    // stops the converter.
    game_world::Start();
    game_world::SetAssets({{"spr_carta", 10}, {"spr_plano_1k", 11}, {"spr_ataque", 12}});
    // A text no converter would produce, so any write to the global shows.
    game_world::SetGlobal("conteudo_armas", QJRValue("global de antes"));
    if (c.installed) c.sheet.Install("ARMAS.csv");
    // All five cases end in the same index error, whichever part of the sheet is lacking.
    EXPECT_NE(Convert("json_conteudo_create_form_csv_armas").find("index out of bounds"), std::string::npos);
    EXPECT_EQ(Bytes(Saved(std::string(kContent) + "ARMAS.zklemt")), beforeBytes);
    EXPECT_EQ(Show(game_world::Global("conteudo_armas")), "\"global de antes\"");
  }
  // Titles placed in row 0 are never read: the row under them is the header.
  {
    game_world::Start();
    Sheet sheet = Weapons({WeaponRow("AR000")});
    std::vector<std::string> lines;
    std::string titles;
    // The lines are made by hand because Csv always puts a row of its own above the titles.
    for (size_t i = 0; i < sheet.titles.size(); ++i) titles += (i > 0 ? "," : "") + Quoted(sheet.titles[i]);
    // Row 1, the header, holds just the import title, and the row below it is marked SIM. The row
    // therefore passes the import filter, and the failure comes from the other titles, which stand
    // only in row 0.
    const std::string text = titles + "\nIMPORTAR PRO KAZMER?\nSIM\n";
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    game_world::SetTextFile(std::string(kSheets) + "ARMAS.csv", lines);
    EXPECT_NE(Convert("json_conteudo_create_form_csv_armas").find("index out of bounds"), std::string::npos);
    EXPECT_EQ(Bytes(Saved(std::string(kContent) + "ARMAS.zklemt")), beforeBytes);
  }
  // A row shorter than the header.
  {
    game_world::Start();
    game_world::SetAssets({{"spr_carta", 10}, {"spr_plano_1k", 11}, {"spr_ataque", 12}});
    // The first weapon is complete, so the failure comes from the second row, and the good row
    // before it must not be written either.
    shortRow.Install("ARMAS.csv");
    EXPECT_NE(Convert("json_conteudo_create_form_csv_armas").find("index out of bounds"), std::string::npos);
    EXPECT_EQ(Bytes(Saved(std::string(kContent) + "ARMAS.zklemt")), beforeBytes);
  }
}

TEST_F(SheetConverters, ABadCellStopsTheConverterWithItsOwnError) {
  struct Case {
    const char* title;
    const char* cell;
    // A part of the message to look for; an empty text accepts any error but insists that there is
    // one.
    const char* error;
  };
  const Case cases[] = {
      {"NOME SPRITE CARTA", "spr_nenhum", "Asset 'spr_nenhum' solicidado, mas não encontrado no projeto."},
      {"DANO", "dez", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Sheet sheet = Weapons({WeaponRow("AR000")});
    // Spoils one cell of a weapon that otherwise converts, so the error can come only from that
    // cell.
    sheet.Set(0, c.title, c.cell);
    sheet.Install("ARMAS.csv");
    const std::string error = Convert("json_conteudo_create_form_csv_armas");
    if (*c.error != '\0')
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    else
      EXPECT_NE(error, "");
    // Set-up emptied the content folder, so no text here means that the converter wrote no table.
    EXPECT_TRUE(ContentText("ARMAS.zklemt").empty());
  }
}

// A content file that cannot be written (its folder is a file here) does not
// read back: the global keeps its table and the converter says so, rather
// than emptying the table the game plays with.
TEST_F(SheetConverters, AFileThatDoesNotReadBackLeavesTheGlobalAndRaises) {
  Weapons({WeaponRow("AR000")}).Install("ARMAS.csv");
  // A plain file now has the name the converter is given as its folder, so nothing can be created
  // beneath it.
  std::ofstream(Saved("bloqueado")) << "not a folder";
  game_world::SetGlobal("conteudo_armas", QJRValue("global de antes"));
  const std::string error = ErrorOf("json_conteudo_create_form_csv_armas", {kSheets, "bloqueado/"});
  // The error has to name the file, folder included.
  EXPECT_NE(error.find("bloqueado/ARMAS.zklemt"), std::string::npos) << error;
  EXPECT_EQ(Show(game_world::Global("conteudo_armas")), "\"global de antes\"");
  // The file lies outside the content folder that set-up clears, so the test has to remove it
  // itself.
  fs::remove(Saved("bloqueado"));
}

TEST_F(SheetConverters, TheIdCheckComparesOnlyTheDigitsWithThePosition) {
  game_world::RecordBuiltins({"show_message"});
  struct Case {
    const char* name;
    std::vector<const char*> ids;
    std::vector<std::string> messages;
  };
  // The digits of an id are joined before they are compared: "P0E0" reads as 0 and is right at
  // position 0, while "1A1" reads as 11 and is wrong at position 1. After a gap every later id is
  // reported: PE002 at position 1 and PE003 at position 2.
  const Case cases[] = {
      {"ids in place, whatever their letters", {"AR000", "XY001", "002"}, {}},
      {"ids 0, 2, 3", {"PE000", "PE002", "PE003"}, {"PE002", "PE003"}},
      {"digits read as one number", {"P0E0", "1A1"}, {"1A1"}},
      {"an empty table", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJRValue table = Array({});
    // Each row is a filler cell and then the id, which fits the 1 passed below as the index of the
    // id's cell. Writing at index i, one past the last element, makes the table grow.
    for (size_t i = 0; i < c.ids.size(); ++i) QJArraySet(table, int(i), Array({"x", c.ids[i]}));
    game_world::TakeCalls();
    EXPECT_EQ(ErrorOf("conteudo_check_ids", {1.0, table}), "");
    std::vector<std::string> expected;
    for (const std::string& id : c.messages)
      expected.push_back("show_message(\"O conteúdo " + id + " não corresponde ao ID apropriado.\")");
    // No message at all is expected for ids in place and for the empty table.
    EXPECT_EQ(game_world::TakeCalls(), expected);
  }
  // An id without a digit is a number that cannot be read.
  EXPECT_NE(ErrorOf("conteudo_check_ids", {0.0, Array({Array({"AR"})})}), "");
}

// The playable characters' sheet, in table order (cell 28 has no column).
const Row kCharacterTitles = {"ID",
                              "NOME",
                              "DIA | VIDA",
                              "DIA | CURA",
                              "DIA | VELOCIDADE MOVIMENTO",
                              "DIA | ARMADURA",
                              "DIA | RECARGA ATAQUE",
                              "DIA | DANO",
                              "DIA | NUMERO DE PROJETEIS",
                              "DIA | VELOCIDADE DOS PROJETEIS",
                              "DIA | AREA ATAQUE",
                              "DIA | DURAÇÃO ARMAS",
                              "DIA | FREQUÊNCIA CRÍTICOS",
                              "DIA | ÁREA COLETA",
                              "DIA | GANHO DE PONTOS DE BENÇÃO",
                              "NOITE | VIDA",
                              "NOITE | CURA",
                              "NOITE | VELOCIDADE MOVIMENTO",
                              "NOITE | ARMADURA",
                              "NOITE | RECARGA ATAQUE",
                              "NOITE | DANO",
                              "NOITE | NUMERO DE PROJETEIS",
                              "NOITE | VELOCIDADE DOS PROJETEIS",
                              "NOITE | AREA ATAQUE",
                              "NOITE | DURAÇÃO ARMAS",
                              "NOITE | FREQUÊNCIA CRÍTICOS",
                              "NOITE | ÁREA COLETA",
                              "NOITE | GANHO DE PONTOS DE BENÇÃO",
                              "SPR DIA - PARADO",
                              "SPR DIA - ANDANDO",
                              "SPR DIA - CORRENDO",
                              "SPR DIA - MASCARA COLISÃO DANO",
                              "SPR DIA - MASCARA COLISÃO MOVIMENTO",
                              "SPR NOITE - PARADO",
                              "SPR NOITE - ANDANDO",
                              "SPR NOITE - CORRENDO",
                              "SPR NOITE - MASCARA COLISÃO DANO",
                              "SPR NOITE - MASCARA COLISÃO MOVIMENTO",
                              "SPR ACAMPAMENTO - PARADO",
                              "SPR ACAMPAMENTO - ANDANDO",
                              "SPR ACAMPAMENTO - CORRENDO",
                              "SPR ACAMPAMENTO - MASCARA COLISÃO MOVIMENTO",
                              "SPR UI DIA - AVATAR",
                              "SPR UI NOITE - IDENTIFICA SLOT PLANEJAMENTO",
                              "SPR UI NOITE - AVATAR",
                              "SPR UI DIA - IDENTIFICA SLOT PLANEJAMENTO"};

// A character whose attribute k holds k and whose sprite at cell j is "spr_j";
// the sheet's columns reversed, the import column last.
Sheet Characters(const std::vector<std::pair<std::string, std::string>>& idsAndMarks) {
  Sheet inOrder{kCharacterTitles, {}};
  // The mark is the last cell of the rows built here; once Shuffled has turned the columns round,
  // it stands second, after the extra column.
  inOrder.titles.push_back("IMPORTAR PRO KAZMER?");
  for (const auto& [id, mark] : idsAndMarks) {
    Row row = {id, "Nome " + id};
    // Cells 2 to 27 are the 13 day and 13 night attributes. The sprites go on at cell 29, so the
    // title at index 28 belongs to cell 29, and each later one is shifted by one as well.
    for (int k = 2; k < 28; ++k) row.push_back(std::to_string(k));
    for (int cell = 29; cell < 47; ++cell) row.push_back("spr_" + std::to_string(cell));
    row.push_back(mark);
    inOrder.rows.push_back(row);
  }
  return inOrder.Shuffled();
}

TEST_F(SheetConverters, CharactersAre47CellsWithTheHealersCellLeftAtZero) {
  std::vector<std::pair<std::string, int>> sprites;
  // Every sprite name of the sheet is made an asset, because an unknown name would stop the
  // converter.
  for (int cell = 29; cell < 47; ++cell) sprites.emplace_back("spr_" + std::to_string(cell), cell);
  game_world::SetAssets(sprites);
  game_world::RecordBuiltins({"show_message"});
  // "Sim" and " SIM" are not exact marks, so PE009 and PE008 drop out. PE000, PE002 and PE003
  // remain at positions 0, 1 and 2, and the last two are reported as misplaced.
  Characters({{"PE000", "SIM"}, {"PE009", "Sim"}, {"PE002", "SIM"}, {"PE008", " SIM"}, {"PE003", "SIM"}})
      .Install("PERSONAGENS_JOGAVEIS.csv");
  game_world::TakeCalls();
  ASSERT_EQ(Convert("json_conteudo_create_form_csv_personagens_jogaveis"), "");
  std::vector<std::string> messages;
  for (const std::string& call : game_world::TakeCalls())
    if (call.rfind("show_message(", 0) == 0) messages.push_back(call);
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "show_message(\"O conteúdo PE002 não corresponde ao ID apropriado.\")",
                          "show_message(\"O conteúdo PE003 não corresponde ao ID apropriado.\")"}));
  const QJRValue table = game_world::Global("conteudo_personagens_jogaveis");
  ASSERT_EQ(table.pRefArray->m_length, 3);
  std::string row = "[\"PE003\", \"Nome PE003\"";
  for (int k = 2; k < 28; ++k) row += ", " + std::to_string(k);
  // Cell 28 has no column in this sheet. The converter leaves 0 there, and the healer's converter
  // puts the upgrades in its place.
  row += ", 0";
  for (int cell = 29; cell < 47; ++cell) row += ", \"spr_" + std::to_string(cell) + "\"";
  // The last row is the one compared, since it has dropped rows before it and would show cells
  // mixed up between rows.
  EXPECT_EQ(Show(QJRValue(table[2])), row + "]");
  // The file holds the same rows.
  const std::string file = "[[\"PE000\",\"Nome PE000\",2.0,3.0,4.0,5.0,";
  // In the file whole numbers are written with a decimal, 2.0, where Show gives 2.
  EXPECT_EQ(ContentText("PERSONAGENS_JOGAVEIS.zklemt").substr(0, file.size()), file);
}

// The enemies' sheet: 23 plain columns, then the turn columns "1" to "30".
const Row kEnemyTitles = {"ID",
                          "NOME",
                          "ID DESCRIÇÃO WIKI",
                          "TIPO",
                          "MAPAS",
                          "APARECE EM QUAIS DIAS?",
                          "CORPO A CORPO?",
                          "LONGA DISTÂNCIA?",
                          "CATEGORIA DO DROP",
                          "CHANCE DO DROP",
                          "VIDA MAX",
                          "VELOCIDADE DE MOVIMENTO",
                          "DANO POR SEGUNDO (MELEE)",
                          "DANO (PROJÉTIL)",
                          "RECARGA\n(em segundos)",
                          "NÚMERO DE PROJÉTEIS",
                          "VELOCIDADE DOS PROJÉTEIS",
                          "DURAÇÃO DO ATAQUE\n(em segundos)",
                          "FUNÇÃO COMPORTAMENTO",
                          "SPRITE INIMIGO PARADO (DIA)",
                          "SPRITE INIMIGO ANDANDO (DIA)",
                          "SPRITE INIMIGO ATACANDO (DIA)",
                          "SPRITE INIMIGO PROJÉTIL (DIA)"};

// An enemy whose turn n holds n / 8 (three decimals for odd n), turn 5 empty;
// the turn columns in descending order.
Sheet Enemies(const std::vector<int>& turns) {
  // The plain cells mix their notations: "1;2,3" separates the days by both a semicolon and a
  // comma, and "0,5" has a decimal comma.
  Sheet sheet{kEnemyTitles, {}};
  Row row = {"IN000", "Calango", "WIKI",  "MINI CHEFE", "MAPA",  "1;2,3", "SIM",  "NÃO",
             "Comum", "0,5",     "30",    "250",        "10",    "0",     "1",    "0",
             "0",     "0",       "MELEE", "spr_p",      "spr_a", "spr_t", "spr_j"};
  // Going backwards puts column "30" first and "1" last, so a converter that took the turns in
  // sheet order would give them reversed.
  for (auto turn = turns.rbegin(); turn != turns.rend(); ++turn) {
    sheet.titles.push_back(std::to_string(*turn));
    char value[32];
    // Turn 3 gives 0.375 and is written "0,375", while turn 8 gives just "1". The format drops
    // trailing zeros, and the loop below turns the point into the comma the sheets use.
    std::snprintf(value, sizeof value, "%g", *turn / 8.0);
    std::string text = *turn == 5 ? "" : value;
    for (char& c : text)
      if (c == '.') c = ',';
    row.push_back(text);
  }
  sheet.titles.push_back("IMPORTAR PRO KAZMER?");
  row.push_back("SIM");
  sheet.rows = {row};
  return sheet;
}

// Turns run from 1, so skipping 0 leaves none out.
std::vector<int> Turns(int skipped) {
  std::vector<int> turns;
  for (int n = 1; n <= 30; ++n)
    if (n != skipped) turns.push_back(n);
  return turns;
}

TEST_F(SheetConverters, EnemiesGatherTheirTurnsInTurnOrderWithTheirDecimals) {
  game_world::SetAssets({{"spr_p", 1}, {"spr_a", 2}, {"spr_t", 3}, {"spr_j", 4}});
  struct Case {
    int skipped;
    size_t count;
  };
  // Without turn 7 the list closes up instead of leaving a hole: its element 6 is then turn 8,
  // with the value 1.
  for (const Case c : {Case{0, 30}, Case{7, 29}}) {
    SCOPED_TRACE(c.skipped);
    Enemies(Turns(c.skipped)).Install("INIMIGOS.csv");
    ASSERT_EQ(Convert("json_conteudo_create_form_csv_inimigos"), "");
    const QJRValue enemy(game_world::Global("conteudo_inimigos")[0]);
    // The 23 plain cells, four cells without a column, and the list of turns as cell 27.
    ASSERT_EQ(enemy.pRefArray->m_length, 28);
    // The type has become its number, 1 for "MINI CHEFE", and the days a list of three numbers.
    EXPECT_EQ(Show(enemy).substr(0, 60),
              "[\"IN000\", \"Calango\", \"WIKI\", 1, \"MAPA\", [1, 2, 3], 1, 0, [\"C");
    for (int cell = 23; cell <= 26; ++cell) EXPECT_EQ(Show(QJRValue(enemy[cell])), "0") << cell;
    const QJRValue turns(enemy[27]);
    ASSERT_EQ(size_t(turns.pRefArray->m_length), c.count);
    const std::vector<int> expected = Turns(c.skipped);
    // The values can be compared exactly, because eighths have an exact binary form. The empty
    // cell of turn 5 has to keep its place as 0, or all later turns would move up.
    for (size_t i = 0; i < c.count; ++i)
      EXPECT_EQ(QJRValue(turns[int(i)]).asReal(), expected[i] == 5 ? 0 : expected[i] / 8.0) << expected[i];
  }
  // Read back from the file, cells 23 to 26 still hold 0 and 0.375 its three decimals.
  EXPECT_NE(ContentText("INIMIGOS.zklemt").find(",0.0,0.0,0.0,0.0,[0.125,0.25,0.375,0.5,0.0,"),
            std::string::npos)
      << ContentText("INIMIGOS.zklemt");
}

TEST_F(SheetConverters, EnemiesWithoutTheFirstTurnStopBeforeWriting) {
  game_world::SetAssets({{"spr_p", 1}, {"spr_a", 2}, {"spr_t", 3}, {"spr_j", 4}});
  Enemies(Turns(1)).Install("INIMIGOS.csv");
  // A gap further on only shortens the list, but the first turn is required: without column "1"
  // the converter stops with the index error.
  EXPECT_NE(Convert("json_conteudo_create_form_csv_inimigos").find("index out of bounds"), std::string::npos);
  EXPECT_FALSE(fs::exists(Saved(std::string(kContent) + "INIMIGOS.zklemt")));
}

// The healer's sheet: general rows and each character's day and night rows.
const Row kHealerTitles = {"IMPORTAR PRO KAZMER?",
                           "ID PERSONAGEM",
                           "ATRIBUTOS",
                           "PODE UPGRADAR?",
                           "ID TEXTO TITULO",
                           "ID TEXTO DESCRIÇÃO",
                           "N 1",
                           "N 2",
                           "N 3",
                           "N 4",
                           "N 5",
                           "C 2",
                           "C 3",
                           "C 4",
                           "C 5"};
// The order fixes the result: the upgrade of name k is element k of the general table, in whatever
// order the sheet has its columns. The names must match the sheet's cells, accents and brackets
// included.
const char* const kGeneral[] = {"Número de ressurreições",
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
// The sheet holds each name twice per character, with "DIA | " or "NOITE | " before it. The order
// is that of the upgrades within each half.
const char* const kPeriodUpgrades[] = {"Vida máxima",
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

// Row k of a character's (or the general) upgrades: value k + level / 10,
// price 10 × level; the texts name the row.
Row HealerRow(const std::string& who, const std::string& name, int k) {
  // Follows the order of kHealerTitles: the first six cells, then five values and four prices.
  // Level 1 has no price column, so the prices start at level 2. Row 3 is not upgradable, has the
  // values "3,1" to "3,5" and the prices 20 to 50.
  Row row = {
      "SIM", who, name, k % 2 == 0 ? "sim" : "NÃO", "T_" + std::to_string(k), "D_" + std::to_string(k)};
  for (int level = 1; level <= 5; ++level) row.push_back(std::to_string(k) + "," + std::to_string(level));
  for (int level = 2; level <= 5; ++level) row.push_back(std::to_string(10 * level));
  return row;
}
// The five levels are pairs of price and value. Level 1 gets the price 0 although the sheet has no
// column for it, so row 3 gives [0, 3.1], [20, 3.2] and so on up to [50, 3.5].
std::string HealerShown(int k) {
  std::string shown = "[1, " + std::string(k % 2 == 0 ? "1" : "0") + ", \"T_" + std::to_string(k) +
                      "\", \"D_" + std::to_string(k) + "\", [0, " + std::to_string(k) + ".1]";
  for (int level = 2; level <= 5; ++level)
    shown +=
        ", [" + std::to_string(10 * level) + ", " + std::to_string(k) + "." + std::to_string(level) + "]";
  return shown + "]";
}

Sheet Healer(const std::vector<std::string>& characters, bool nights = true) {
  Sheet sheet{kHealerTitles, {}};
  // The general rows come first, so data row k is general upgrade k; the tests that spoil a cell
  // rely on these indices.
  for (int k = 0; k < 14; ++k) sheet.rows.push_back(HealerRow("GERAL", kGeneral[k], k));
  for (const std::string& id : characters) {
    for (int k = 0; k < 12; ++k)
      sheet.rows.push_back(HealerRow(id, std::string("DIA | ") + kPeriodUpgrades[k], k));
    // Without the night rows each character keeps its 12 day rows, which is the incomplete sheet
    // one of the failure cases needs. Night rows are numbered from 20, so that no night value
    // equals a day value.
    if (!nights) continue;
    for (int k = 0; k < 12; ++k)
      sheet.rows.push_back(HealerRow(id, std::string("NOITE | ") + kPeriodUpgrades[k], 20 + k));
  }
  return sheet;
}

// The healer's converter also needs the characters' content file, which it reads and writes back
// with cell 28 filled. This fixture adds that file to the one above, and each test then supplies
// just the healer's sheet.
class HealerSheet : public SheetConverters {
 protected:
  void SetUp() override {
    SheetConverters::SetUp();
    // The characters' file as the characters' converter leaves it: 47
    // cells, cell 28 holding 0.
    QJRValue characters = Array({});
    for (const char* id : {"PE000", "PE001"}) {
      QJRValue row = Array({});
      // Each cell holds its own index, so a cell that was moved or overwritten shows at once.
      for (int i = 0; i < 47; ++i) QJArraySet(row, i, QJRValue(double(i)));
      QJArraySet(row, 0, QJRValue(id));
      QJArraySet(row, 28, QJRValue(0.0));
      QJArraySet(characters, characters.pRefArray->m_length, row);
    }
    Call("array_to_json_file_salvar",
         {characters, (std::string(kContent) + "PERSONAGENS_JOGAVEIS.zklemt").c_str()});
  }
  // One element of cell 28: the period's name and then its 12 upgrades. The day half starts at row
  // number 0 and the night half at 20.
  static std::string Half(const char* period, int first) {
    std::string shown = std::string("[\"") + period + "\"";
    for (int k = 0; k < 12; ++k) shown += ", " + HealerShown(first + k);
    return shown + "]";
  }
};

TEST_F(HealerSheet, GeneralRowsAndEachCharactersDayAndNightHalves) {
  // PE009 has rows in the sheet but is not in the characters' file, so the table must still have
  // two characters afterwards.
  Sheet sheet = Healer({"PE000", "PE001", "PE009"});
  // A second row of the same name comes later and is not read.
  sheet.rows.push_back(HealerRow("GERAL", "Sorte", 99));
  sheet.Shuffled().Install("BENZEDEIRA.csv");
  ASSERT_EQ(Convert("json_conteudo_create_form_csv_benzedeira"), "");
  std::string general = "[";
  for (int k = 0; k < 14; ++k) general += (k > 0 ? ", " : "") + HealerShown(k);
  EXPECT_EQ(Show(game_world::Global("benzedeira_atributos_gerais")), general + "]");
  const QJRValue characters = game_world::Global("conteudo_personagens_jogaveis");
  ASSERT_EQ(characters.pRefArray->m_length, 2);
  for (int i = 0; i < 2; ++i) {
    const QJRValue row(characters[i]);
    ASSERT_EQ(row.pRefArray->m_length, 47);
    // Cell 28 goes from 0 to a pair of halves, day before night.
    EXPECT_EQ(Show(QJRValue(row[28])), "[" + Half("Dia", 0) + ", " + Half("Noite", 20) + "]");
    // The other cells pass through.
    EXPECT_EQ(Show(QJRValue(row[27])), "27");
    EXPECT_EQ(Show(QJRValue(row[46])), "46");
  }
  // The file holds the table the global was set from.
  EXPECT_NE(ContentText("PERSONAGENS_JOGAVEIS.zklemt").find("[[\"Dia\",[1.0,true,\"T_0\""), std::string::npos)
      << ContentText("PERSONAGENS_JOGAVEIS.zklemt").substr(0, 400);
  // The two banner lines come first, so the starting line is at index 2.
  const std::vector<std::string> lines = OwnLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], Log("################# Iniciando BENZEDEIRA! ################"));
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      Log("\n\n########## Iniciando Atributos do personagem: PE001 ########## ")),
            lines.end());
}

TEST_F(HealerSheet, EmptyCellsAndLevelOne) {
  Sheet sheet = Healer({"PE000", "PE001"});
  // Row 1 ("Sorte"): level 3 without a price or a value; level 1 priced in
  // a column of no level.
  sheet.Set(1, "C 3", "");
  // Price and value are both empty, and each becomes -314 on its own. The levels after it keep
  // their places.
  sheet.Set(1, "N 3", "");
  // The rows get their cell along with the title, so that they stay as long as the header. The 77
  // must not appear anywhere: level 1 keeps its price of 0.
  sheet.titles.push_back("C 1");
  for (Row& row : sheet.rows) row.push_back("77");
  sheet.Install("BENZEDEIRA.csv");
  ASSERT_EQ(Convert("json_conteudo_create_form_csv_benzedeira"), "");
  EXPECT_EQ(Show(QJRValue(game_world::Global("benzedeira_atributos_gerais")[1])),
            "[1, 0, \"T_1\", \"D_1\", [0, 1.1], [20, 1.2], [-314, -314], [40, 1.4], [50, 1.5]]");
}

TEST_F(HealerSheet, MissingRowsStopTheConverterWhereThePartSays) {
  const std::string charactersFile = std::string(kContent) + "PERSONAGENS_JOGAVEIS.zklemt";
  const std::vector<uint8_t> charactersBefore = Bytes(Saved(charactersFile));
  struct Case {
    const char* name;
    Sheet sheet;
    // Whether the general table's file is there after the failure. It is written before the
    // characters are worked on, so a fault in a character's rows comes too late to prevent it.
    bool generalWritten;
    // An empty text is found in every string, so those cases ask only that there is some error.
    const char* named;  // a text the error holds
  };
  Sheet unaccented = Healer({"PE000", "PE001"});
  // Data row 2 is the general upgrade of that name; without its accents it no longer matches the
  // name the converter looks for.
  unaccented.Set(2, "ATRIBUTOS", "Ganho de Pontos de Bencao");
  Sheet badPrice = Healer({"PE000", "PE001"});
  // The price is read first: its error comes before the value's.
  badPrice.Set(0, "C 2", "caro");
  badPrice.Set(0, "N 2", "muito");
  const Case cases[] = {
      {"a general name without its accents names nothing", unaccented, false, ""},
      {"a character with only day rows", Healer({"PE000", "PE001"}, false), true, ""},
      {"a price that is no number", badPrice, false, "caro"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game_world::Start();
    // Removes what an earlier case may have written, so that the check for the file speaks of this
    // case alone.
    fs::remove(Saved(std::string(kContent) + "BENZEDEIRA.zklemt"));
    game_world::RecordBuiltins({"show_debug_message"});
    c.sheet.Install("BENZEDEIRA.csv");
    const std::string error = Convert("json_conteudo_create_form_csv_benzedeira");
    EXPECT_NE(error, "");
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    EXPECT_EQ(fs::exists(Saved(std::string(kContent) + "BENZEDEIRA.zklemt")), c.generalWritten);
    // The characters' file must keep its bytes in every case, even when the converter had already
    // begun with the first character.
    EXPECT_EQ(Bytes(Saved(charactersFile)), charactersBefore);
    if (c.generalWritten) {
      const std::vector<std::string> lines = OwnLines();
      // The line that names PE000 shows that the converter had got past the general part and
      // failed within the first character.
      EXPECT_NE(std::find(lines.begin(), lines.end(),
                          Log("\n\n########## Iniciando Atributos do personagem: PE000 ########## ")),
                lines.end());
    }
  }
}

// A characters file that does not read stops the converter after the general
// upgrades, with a line naming the file; the file stays as it was.
TEST_F(HealerSheet, AnUnreadableCharactersFileIsNamedAndLeftAlone) {
  const std::string charactersFile = Saved(std::string(kContent) + "PERSONAGENS_JOGAVEIS.zklemt");
  // Replaces the good file that set-up wrote with text that is no content file.
  std::ofstream(charactersFile, std::ios::binary | std::ios::trunc) << "not a content file";
  game_world::SetGlobal("conteudo_personagens_jogaveis", QJRValue("antes"));
  Healer({"PE000"}).Install("BENZEDEIRA.csv");
  // Unlike missing rows, this ends without an error: the converter returns early and tells of it
  // only in the log.
  ASSERT_EQ(Convert("json_conteudo_create_form_csv_benzedeira"), "");
  // The general upgrades do not depend on the characters' file, so their global is set all the
  // same.
  EXPECT_EQ(Show(QJRValue(game_world::Global("benzedeira_atributos_gerais")[0])), HealerShown(0));
  std::ifstream file(charactersFile, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "not a content file");
  EXPECT_EQ(Show(game_world::Global("conteudo_personagens_jogaveis")), "\"antes\"");
  const std::vector<std::string> lines = OwnLines();
  // Stops the test before back() is called on an empty list, which would be undefined behaviour.
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("importados/PERSONAGENS_JOGAVEIS.zklemt"), std::string::npos) << lines.back();
}

}  // namespace
