// The content sheet converters in the started bundle: the game's own content
// tables exported as the spreadsheet's sheets (tools/gamebuild/SheetExport.h)
// and converted back through the converters' global names into a fresh
// folder. Each written file, deciphered by the cipher's independent reference
// script, must hold the table the builder wrote for the bundle.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/RoomList.h"
#include "game/code/presentation/LocalisationRules.h"
#include "game/code/system/cipher/CipherKeys.h"
#include "tests/common/http/LoopbackHttpServer.h"
#include "tests/tools/gamebuild/StartedBundle.h"
#include "tools/gamebuild/SheetExport.h"
#include "tools/gamemanifest/JsonValue.h"

namespace {

using namespace game_bundle_test;
using manifest::JsonValue;

// The converters in the order the import tool calls them, with the table
// each writes and the width of its rows.
struct Converter {
  const char* function;
  const char* table;
  const char* global;
  int width;
  const char* start;  // the banner's middle line
};
const Converter kConverters[] = {
    {"json_conteudo_create_form_csv_armas", "ARMAS", "conteudo_armas", 28,
     "################## Iniciando ARMAS! ####################"},
    {"json_conteudo_create_form_csv_benzedeira", "BENZEDEIRA", "benzedeira_atributos_gerais", 9,
     "################# Iniciando BENZEDEIRA! ################"},
    {"json_conteudo_create_form_csv_cartas", "CARTAS", "conteudo_cartas", 12,
     "################# Iniciando CARTAS! ####################"},
    {"json_conteudo_create_form_csv_itens", "ITENS", "conteudo_itens", 20,
     "################## Iniciando ITENS! ####################"},
    {"json_conteudo_create_form_csv_modificadores", "MODIFICADORES", "conteudo_modificadores", 18,
     "############### Iniciando MODIFICADORES! ###############"},
    {"json_conteudo_create_form_csv_efeitos_temp", "EFEITOS_TEMP", "conteudo_efeitos_temp", 18,
     "############ Iniciando EFEITOS TEMPORÁRIOS! ############"},
    {"json_conteudo_create_form_csv_inimigos", "INIMIGOS", "conteudo_inimigos", 28,
     "################# Iniciando INIMIGOS! ##################"},
    {"json_conteudo_create_form_csv_comp_quebraveis", "COMP_QUEBRAVEIS", "conteudo_comp_quebraveis", 8,
     "######## Iniciando COMPARTIMENTOS QUEBRÁVEIS! ##########"},
    {"json_conteudo_create_form_csv_coletaveis", "COLETAVEIS", "conteudo_coletaveis", 9,
     "################ Iniciando COLETAVEIS! #################"},
};
// The healer also rewrites the characters' file.
constexpr char kCharacters[] = "PERSONAGENS_JOGAVEIS";

// The globals the converters replace, put back when the test ends: the
// suite's other tests play with the tables the boot loaded.
class KeptGlobals {
 public:
  KeptGlobals() {
    for (const Converter& c : kConverters) kept_.emplace_back(c.global, Get(c.global));
    kept_.emplace_back("conteudo_personagens_jogaveis", Get("conteudo_personagens_jogaveis"));
  }
  ~KeptGlobals() {
    for (const auto& [name, value] : kept_) QJMemberSet(g_pGlobal, QJMemberName(name.c_str()).Id(), value);
  }
  KeptGlobals(const KeptGlobals&) = delete;
  KeptGlobals& operator=(const KeptGlobals&) = delete;

 private:
  static QJRValue Get(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }
  std::vector<std::pair<std::string, QJRValue>> kept_;
};

// The script error a converter raised, "" when none.
std::string Convert(const char* function, const fs::path& sheets, const fs::path& content) {
  try {
    CallGlobal(function, {(sheets.string() + "/").c_str(), (content.string() + "/").c_str()});
  } catch (const QJKZLException& error) {
    if (error.value().Kind() != VALUE_OBJECT) return "(not a struct)";
    const char* message = RValue_StringText(error.value().pObj->FindValue("message"));
    return message != nullptr && *message != '\0' ? message : "(no message)";
  }
  return "";
}

void WriteSheets(const std::vector<gamebuild::ExportedSheet>& sheets, const fs::path& folder,
                 const std::string& lineEnd = "\n") {
  fs::create_directories(folder);
  for (const gamebuild::ExportedSheet& sheet : sheets)
    std::ofstream(folder / sheet.csvFile, std::ios::binary) << gamebuild::SheetCsv(sheet, lineEnd);
}

// Each file's text as the reference script deciphers it, by table name.
std::map<std::string, JsonValue> Decoded(const fs::path& folder, const std::vector<std::string>& tables,
                                         const fs::path& into) {
  std::map<std::string, JsonValue> decoded;
  const std::string script = std::string(RUNNER_TEST_DATA_DIR) + "/gamecipher/reference_cipher.py";
  fs::create_directories(into);
  std::string command = "CIPHER_KEY='" + game_cipher::ContentKey() + "' python3 '" + script +
                        "' decode-into '" + into.string() + "'";
  for (const std::string& table : tables) command += " '" + (folder / (table + ".zklemt")).string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  for (const std::string& table : tables) {
    std::string error;
    EXPECT_TRUE(manifest::ParseJson(ReadText(into / (table + ".txt")), decoded[table], error))
        << table << error;
  }
  return decoded;
}

// Equal as JSON, numbers by value. A sheet cannot say an empty list of texts
// (its empty cell is the list of one empty text), so the builder's [] stands
// for [""].
bool SameJson(const JsonValue& built, const JsonValue& converted, std::string& where) {
  if (built.IsNumber() && converted.IsNumber()) {
    if (built.AsDouble() == converted.AsDouble()) return true;
  } else if (built.kind == JsonValue::Kind::Array && converted.kind == JsonValue::Kind::Array) {
    if (built.items.empty() && converted.items.size() == 1 &&
        converted.items[0].kind == JsonValue::Kind::String && converted.items[0].text.empty())
      return true;
    if (built.items.size() == converted.items.size()) {
      for (size_t i = 0; i < built.items.size(); ++i) {
        if (!SameJson(built.items[i], converted.items[i], where)) {
          where = "[" + std::to_string(i) + "]" + where;
          return false;
        }
      }
      return true;
    }
  } else if (built.kind == converted.kind) {
    if (built.kind == JsonValue::Kind::String && built.text == converted.text) return true;
    if (built.kind == JsonValue::Kind::Bool && built.boolean == converted.boolean) return true;
  }
  where = ": built " + manifest::WriteJson(built, 0) + ", converted " + manifest::WriteJson(converted, 0);
  return false;
}

// Folders a test made, removed when it ends: the suite's other tests share
// the save area.
struct Scratch {
  std::vector<fs::path> paths;
  ~Scratch() {
    for (const fs::path& path : paths) fs::remove_all(path);
  }
};

// The game's content tables as the spreadsheet's sheets.
std::vector<gamebuild::ExportedSheet> ExportedSheets(const manifest::Manifest& manifest) {
  std::string error;
  std::vector<gamebuild::ExportedSheet> sheets = gamebuild::ExportContentSheets(manifest, error);
  EXPECT_EQ(sheets.size(), 10u) << error;
  return sheets;
}

// A fresh folder of content files, under the save area where the game
// writes; holding the builder's characters file when asked, which the healer
// converter reads.
fs::path FreshContent(const fs::path& bundle, const std::string& name, bool withCharacters = true) {
  const fs::path out = bundle / "save" / name;
  fs::remove_all(out);
  fs::create_directories(out);
  if (withCharacters)
    fs::copy_file(bundle / "conteudos" / (std::string(kCharacters) + ".zklemt"),
                  out / (std::string(kCharacters) + ".zklemt"));
  return out;
}

const gamebuild::ExportedSheet& SheetNamed(const std::vector<gamebuild::ExportedSheet>& sheets,
                                           const std::string& csvFile) {
  for (const gamebuild::ExportedSheet& sheet : sheets)
    if (sheet.csvFile == csvFile) return sheet;
  ADD_FAILURE() << csvFile;
  return sheets.at(0);
}

bool HasPython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

TEST_F(StartedBundle, ExportedContentSheetsConvertBackIntoTheBuildersFilesAndGlobals) {
  if (!HasPython()) GTEST_SKIP() << "python3 is not installed";
  const std::vector<gamebuild::ExportedSheet> sheets = ExportedSheets(*m);
  ASSERT_EQ(sheets.size(), 10u);
  KeptGlobals keep;
  runner_test::ConsoleCapture quiet;
  const fs::path csv = *folder / "save" / "planilhas";
  WriteSheets(sheets, csv);
  const fs::path out = FreshContent(*folder, "conteudos_importados");
  const Scratch scratch{{csv, out, *folder / "decoded_built", *folder / "decoded_converted"}};
  for (const Converter& c : kConverters) EXPECT_EQ(Convert(c.function, csv, out), "") << c.function;
  // Each opens with its banner: lines of 56 "#" around a start line of 56
  // characters (57 bytes where it holds an accented letter).
  const std::string hashes(56, '#');
  for (const Converter& c : kConverters) {
    const std::string start = c.start;
    size_t characters = 0;
    for (const char byte : start) characters += (uint8_t(byte) & 0xC0) != 0x80;
    EXPECT_EQ(characters, 56u) << start;
    EXPECT_NE(quiet.Text().find(hashes + "\n" + hashes + "\n" + start + "\n" + hashes + "\n" + hashes + "\n"),
              std::string::npos)
        << start;
  }

  std::vector<std::string> tables;
  for (const Converter& c : kConverters) tables.push_back(c.table);
  tables.push_back(kCharacters);
  const std::map<std::string, JsonValue> built =
      Decoded(*folder / "conteudos", tables, *folder / "decoded_built");
  const std::map<std::string, JsonValue> converted = Decoded(out, tables, *folder / "decoded_converted");
  for (const std::string& table : tables) {
    std::string where;
    EXPECT_TRUE(SameJson(built.at(table), converted.at(table), where)) << table << where;
  }
  // Each global is the table its file reads back as, each row as wide as its table's.
  for (const Converter& c : kConverters) {
    SCOPED_TRACE(c.table);
    const QJRValue global = Global(c.global);
    JsonValue value;
    std::string error;
    ASSERT_TRUE(manifest::ParseJson(ReadText(*folder / "decoded_converted" / (std::string(c.table) + ".txt")),
                                    value, error));
    const QJRValue text = Builtin("json_stringify", {global});
    const std::string stringified = RValue_StringText(&text);
    JsonValue fromGlobal;
    ASSERT_TRUE(manifest::ParseJson(stringified, fromGlobal, error)) << error;
    std::string where;
    EXPECT_TRUE(SameJson(value, fromGlobal, where)) << where;
    ASSERT_GT(global.pRefArray->m_length, 0);
    for (int i = 0; i < global.pRefArray->m_length; ++i)
      EXPECT_EQ(global.pRefArray->m_Array[i].pRefArray->m_length, c.width) << i;
  }
}

// The import tool's order: the characters' converter writes their file,
// the healer's completes cell 28 of every row from its own sheet; every
// content file comes out as the builder wrote it.
TEST_F(StartedBundle, TheTenContentSheetConvertersInTheToolsOrderRebuildEveryFile) {
  if (!HasPython()) GTEST_SKIP() << "python3 is not installed";
  const std::vector<gamebuild::ExportedSheet> sheets = ExportedSheets(*m);
  ASSERT_EQ(sheets.size(), 10u);
  KeptGlobals keep;
  runner_test::ConsoleCapture quiet;
  const fs::path csv = *folder / "save" / "planilhas_todas";
  WriteSheets(sheets, csv);
  const fs::path out = FreshContent(*folder, "conteudos_todos", false);
  const Scratch scratch{{csv, out, *folder / "decoded_built_10", *folder / "decoded_converted_10"}};
  const char* const order[] = {
      "json_conteudo_create_form_csv_armas",           "json_conteudo_create_form_csv_personagens_jogaveis",
      "json_conteudo_create_form_csv_benzedeira",      "json_conteudo_create_form_csv_cartas",
      "json_conteudo_create_form_csv_itens",           "json_conteudo_create_form_csv_modificadores",
      "json_conteudo_create_form_csv_efeitos_temp",    "json_conteudo_create_form_csv_inimigos",
      "json_conteudo_create_form_csv_comp_quebraveis", "json_conteudo_create_form_csv_coletaveis"};
  for (const char* function : order) ASSERT_EQ(Convert(function, csv, out), "") << function;
  EXPECT_NE(quiet.Text().find("############ Iniciando PERSONAGENS JOGAVEIS! ###########\n"),
            std::string::npos);
  // Every id stands where its digits say.
  EXPECT_EQ(quiet.Text().find("não corresponde ao ID apropriado"), std::string::npos);
  std::vector<std::string> tables;
  for (const Converter& c : kConverters) tables.push_back(c.table);
  tables.push_back(kCharacters);
  const std::map<std::string, JsonValue> built =
      Decoded(*folder / "conteudos", tables, *folder / "decoded_built_10");
  const std::map<std::string, JsonValue> converted = Decoded(out, tables, *folder / "decoded_converted_10");
  for (const std::string& table : tables) {
    std::string where;
    EXPECT_TRUE(SameJson(built.at(table), converted.at(table), where)) << table << where;
  }
  const QJRValue text = Builtin("json_stringify", {Global("conteudo_personagens_jogaveis")});
  JsonValue fromGlobal;
  std::string error;
  ASSERT_TRUE(manifest::ParseJson(RValue_StringText(&text), fromGlobal, error)) << error;
  std::string where;
  EXPECT_TRUE(SameJson(converted.at(kCharacters), fromGlobal, where)) << where;
  for (const JsonValue& row : fromGlobal.items) EXPECT_EQ(row.items.size(), 47u);
}

// The export service ends its lines with CR LF: the same sheet gives the
// same file.
TEST_F(StartedBundle, ACrLfContentSheetGivesTheSameFileAsItsLfForm) {
  if (!HasPython()) GTEST_SKIP() << "python3 is not installed";
  const std::vector<gamebuild::ExportedSheet> sheets = ExportedSheets(*m);
  ASSERT_EQ(sheets.size(), 10u);
  KeptGlobals keep;
  runner_test::ConsoleCapture quiet;
  const fs::path lf = *folder / "save" / "planilhas_lf", crlf = *folder / "save" / "planilhas_crlf";
  WriteSheets(sheets, lf);
  WriteSheets(sheets, crlf, "\r\n");
  const fs::path fromLf = FreshContent(*folder, "conteudos_lf"),
                 fromCrlf = FreshContent(*folder, "conteudos_crlf");
  const Scratch scratch{{lf, crlf, fromLf, fromCrlf}};
  for (const char* function :
       {"json_conteudo_create_form_csv_armas", "json_conteudo_create_form_csv_benzedeira"}) {
    ASSERT_EQ(Convert(function, lf, fromLf), "") << function;
    ASSERT_EQ(Convert(function, crlf, fromCrlf), "") << function;
  }
  for (const char* file : {"ARMAS.zklemt", "BENZEDEIRA.zklemt", "PERSONAGENS_JOGAVEIS.zklemt"})
    EXPECT_EQ(ReadText(fromLf / file), ReadText(fromCrlf / file)) << file;
}

// A cell naming no member of its kind, or a sprite the game lacks, stops the
// converter with its own message; nothing is written.
TEST_F(StartedBundle, ABadContentSheetCellStopsItsConverterWithItsMessage) {
  if (!HasPython()) GTEST_SKIP() << "python3 is not installed";
  const std::vector<gamebuild::ExportedSheet> sheets = ExportedSheets(*m);
  ASSERT_EQ(sheets.size(), 10u);
  KeptGlobals keep;
  runner_test::ConsoleCapture quiet;
  struct Case {
    const char* csvFile;
    const char* function;
    const char* title;
    const char* cell;
    const char* error;
  };
  const Case cases[] = {
      {"CARTAS.csv", "json_conteudo_create_form_csv_cartas", "TIPO DE CARTA", "BOA | Nada",
       "Valor inválido para TIPO_DE_CARTA: BOA | Nada"},
      {"COLETAVEIS.csv", "json_conteudo_create_form_csv_coletaveis", "TIPO", "OURO",
       "Valor inválido para TIPO_DE_COLETAVEL: OURO"},
      {"EFEITOS_TEMP.csv", "json_conteudo_create_form_csv_efeitos_temp", "TIPO", "BOA",
       "Valor inválido para EFEITOS_TEMP_TIPO: BOA"},
      {"INIMIGOS.csv", "json_conteudo_create_form_csv_inimigos", "TIPO", "CHEFÃO",
       "Valor inválido para TIPO_DE_INIMIGO: CHEFÃO"},
      {"MODIFICADORES.csv", "json_conteudo_create_form_csv_modificadores", "TIPO", "bom",
       "Valor inválido para MODIFICADORES_TIPO: bom"},
      {"ITENS.csv", "json_conteudo_create_form_csv_itens", "ATRIBUTO MELHORADO", "Sorte",
       "Valor inválido para ATRIBUTO_TIPO: Sorte"},
      {"COLETAVEIS.csv", "json_conteudo_create_form_csv_coletaveis", "NOME SPRITE DROP", "spr_sem_arte",
       "Asset 'spr_sem_arte' solicidado, mas não encontrado no projeto."},
  };
  const Scratch scratch{{*folder / "save" / "planilhas_ruins", *folder / "save" / "conteudos_ruins"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    gamebuild::ExportedSheet sheet = SheetNamed(sheets, c.csvFile);
    const int column = gamebuild::SheetColumn(sheet, c.title);
    ASSERT_GE(column, 0);
    sheet.rows.back()[size_t(column)] = c.cell;
    const fs::path csv = *folder / "save" / "planilhas_ruins";
    WriteSheets({sheet}, csv);
    const fs::path out = *folder / "save" / "conteudos_ruins";
    fs::remove_all(out);
    fs::create_directories(out);
    EXPECT_NE(Convert(c.function, csv, out).find(c.error), std::string::npos);
    EXPECT_TRUE(fs::is_empty(out));
  }
}

// The delivered build refuses the content import tool: its creation shows
// the refusal and ends the game, with the tool's settings naming a live
// server that then sees no request. The tool's room is the last room.
class RefusalRecorders {
 public:
  static inline std::vector<std::string> s_messages;
  static inline int s_gameEnds = 0;
  static void RecordMessage(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    s_messages.push_back(argc > 0 && args[0].Kind() == VALUE_STRING ? RValue_StringText(&args[0]) : "?");
    RValue_SetUndefined(&result);
  }
  static void RecordGameEnd(RValue& result, CInstance*, CInstance*, int, RValue*) {
    ++s_gameEnds;
    RValue_SetUndefined(&result);
  }
  RefusalRecorders() {
    s_messages.clear();
    s_gameEnds = 0;
    for (const auto& [name, routine] :
         {std::pair{"show_message", &RecordMessage}, {"game_end", &RecordGameEnd}}) {
      int index = -1;
      EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
      const char* known = nullptr;
      int count = 0;
      TRoutine original = nullptr;
      Code_Function_GET_the_function(index, &known, &original, &count);
      originals_.emplace_back(name, original);
      Function_Replace(name, routine);
    }
  }
  ~RefusalRecorders() {
    for (const auto& [name, original] : originals_) Function_Replace(name.c_str(), original);
  }
  RefusalRecorders(const RefusalRecorders&) = delete;
  RefusalRecorders& operator=(const RefusalRecorders&) = delete;

 private:
  std::vector<std::pair<std::string, TRoutine>> originals_;
};

TEST_F(StartedBundle, TheDeliveredBuildRefusesTheContentImportTool) {
  const int room = Room_Find("rm_planilha_conteudo_update");
  ASSERT_GE(room, 0);
  EXPECT_EQ(Builtin("room_next", {room}).asReal(), -1);
  loopback::HttpServer server(loopback::Transport::Tls);
  ::setenv(game_code::kContentSheetHostVariable, server.Url("").c_str(), 1);
  ::setenv(game_code::kContentSheetDocumentVariable, "doc", 1);
  {
    RefusalRecorders recorders;
    const int object = Object_Find("obj_planilha_conteudo_update");
    ASSERT_GE(object, 0);
    const int id = QJKZL_instance_create(0, 0, object);
    for (int frame = 0; frame < 5; ++frame) MainLoop_Process();
    EXPECT_EQ(
        RefusalRecorders::s_messages,
        std::vector<std::string>{"MODO ATUALIZAÇÃO DE PLANILHA DE CONTEÚDO!\n\n\nERRO : Config de destino "
                                 "precisa ser 'Interno'..."});
    EXPECT_EQ(RefusalRecorders::s_gameEnds, 1);
    if (Builtin("instance_exists", {id}).asBool()) Builtin("instance_destroy", {id});
  }
  ::unsetenv(game_code::kContentSheetHostVariable);
  ::unsetenv(game_code::kContentSheetDocumentVariable);
  EXPECT_TRUE(server.Targets().empty());
  server.Stop();
}

}  // namespace
