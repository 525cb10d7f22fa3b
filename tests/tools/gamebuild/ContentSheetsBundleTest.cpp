// The content sheet converters in the started bundle: the game's own content
// tables exported as the spreadsheet's sheets (tools/gamebuild/SheetExport.h)
// and converted back through the converters' global names into a fresh
// folder. Each written file, deciphered by the cipher's independent reference
// script, must hold the table the builder wrote for the bundle.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/Dialog/HeadlessDialogPanels.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/Http/HttpRequestHandler.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/RoomList.h"
#include "game/code/import/CsvTables.h"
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
  // Called with each message while its box would show.
  static inline std::function<void(const std::string&)> s_onMessage;
  static void RecordMessage(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    s_messages.push_back(argc > 0 && args[0].Kind() == VALUE_STRING ? RValue_StringText(&args[0]) : "?");
    if (s_onMessage) s_onMessage(s_messages.back());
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
    s_onMessage = nullptr;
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
  // After the game's own rooms: only the developer views, which nothing in
  // play reaches either, follow it.
  const std::set<int> developerViews = {Room_Find("rm_ridizado_show_all"),
                                        Room_Find("rm_data_analytics_view")};
  std::vector<int> after;
  for (int next = int(Builtin("room_next", {room}).asReal()); next >= 0 && after.size() < 8;
       next = int(Builtin("room_next", {next}).asReal()))
    after.push_back(next);
  EXPECT_EQ(std::set<int>(after.begin(), after.end()), developerViews);
  EXPECT_EQ(after.size(), developerViews.size());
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

// The sheet server program (tests/tools/sheetserver), running beside the
// game until closed: its own process, so its TLS never shares the game's.
class SheetServerProcess {
 public:
  explicit SheetServerProcess(const std::vector<std::string>& arguments) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> words = {CONTENT_SHEET_SERVER};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, CONTENT_SHEET_SERVER, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toServer_ = in[1];
    fromServer_ = fdopen(out[0], "r");
    url_ = Line();
  }
  ~SheetServerProcess() { Close(); }
  SheetServerProcess(const SheetServerProcess&) = delete;
  SheetServerProcess& operator=(const SheetServerProcess&) = delete;
  // "https://127.0.0.1:<port>", "" when the program did not start.
  const std::string& Url() const { return url_; }
  // Stops the server: the request targets it saw, in arrival order.
  std::vector<std::string> Close() {
    std::vector<std::string> targets;
    if (toServer_ >= 0) ::close(toServer_);
    toServer_ = -1;
    if (fromServer_ == nullptr) return targets;
    for (std::string line = Line(); !line.empty(); line = Line()) targets.push_back(line);
    fclose(fromServer_);
    fromServer_ = nullptr;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return targets;
  }

 private:
  std::string Line() {
    std::string line;
    for (int c = fgetc(fromServer_); c != EOF && c != '\n'; c = fgetc(fromServer_)) line += char(c);
    return line;
  }
  pid_t pid_ = -1;
  int toServer_ = -1;
  FILE* fromServer_ = nullptr;
  std::string url_;
};

// The save dialog answered with one path; every other dialog as headless.
class SaveDialogAnswer : public HeadlessDialogPanels {
 public:
  explicit SaveDialogAnswer(std::string path) : path_(std::move(path)) { DialogPanels_Set(this); }
  ~SaveDialogAnswer() override { DialogPanels_Set(nullptr); }
  SaveDialogAnswer(const SaveDialogAnswer&) = delete;
  SaveDialogAnswer& operator=(const SaveDialogAnswer&) = delete;
  std::string PickFile(bool save, const char*, const char*, const char*, const char*) override {
    ++picks;
    return save ? path_ : std::string();
  }
  int picks = 0;

 private:
  std::string path_;
};

// The whole tool against a loopback sheet server serving the exporter's
// sheets (one failing once, one late), the save dialog naming a content
// folder: the ten content files come out as the builder wrote them, the
// test save is a readable ini while its box shows, the temporary folder is
// gone and the game has ended. The bundle's game code is the delivered
// build, so the instance's creation refuses first and the tool is then
// started on it as the internal build's creation starts it; the downloads
// and the conversion run through the instance's HTTP event as the runner
// delivers the results.
TEST_F(StartedBundle, TheContentImportToolRebuildsTheContentFilesFromTheSheetServer) {
  if (!HasPython()) GTEST_SKIP() << "python3 is not installed";
  const std::vector<gamebuild::ExportedSheet> sheets = ExportedSheets(*m);
  ASSERT_EQ(sheets.size(), 10u);
  KeptGlobals keep;
  const fs::path base = *folder / "save" / "ferramenta";
  const fs::path content = base / "conteudos";
  const Scratch scratch{{base, *folder / "decoded_built_tool", *folder / "decoded_tool"}};
  fs::remove_all(base);

  const std::map<std::string, std::string> gids = {{"ClassificacoesEAuxiliares.csv", "1664201125"},
                                                   {"ARMAS.csv", "1129019998"},
                                                   {"PERSONAGENS_JOGAVEIS.csv", "68010234"},
                                                   {"BENZEDEIRA.csv", "2039819072"},
                                                   {"CARTAS.csv", "25006520"},
                                                   {"ITENS.csv", "2127297598"},
                                                   {"MODIFICADORES.csv", "2126673534"},
                                                   {"EFEITOS_TEMP.csv", "1801906175"},
                                                   {"INIMIGOS.csv", "233732468"},
                                                   {"COMP_QUEBRAVEIS.csv", "1324863186"},
                                                   {"COLETAVEIS.csv", "2013274695"}};
  const auto target = [&](const std::string& csvFile) {
    return "/spreadsheets/d/doc/export?format=csv&gid=" + gids.at(csvFile);
  };
  // The exporter's sheets and a small auxiliary one, each as "<gid>.csv".
  const fs::path served = base / "servidas";
  fs::create_directories(served);
  for (const gamebuild::ExportedSheet& sheet : sheets)
    std::ofstream(served / (gids.at(sheet.csvFile) + ".csv"), std::ios::binary) << gamebuild::SheetCsv(sheet);
  std::ofstream(served / (gids.at("ClassificacoesEAuxiliares.csv") + ".csv"), std::ios::binary)
      << "\nCLASSIFICACAO,DESCRICAO\nA,auxiliar\n";
  // The cards fail once; the first sheets of the table arrive last.
  SheetServerProcess server({"doc", served.string(), "--fail-once", gids.at("CARTAS.csv"), "--late",
                             gids.at("ARMAS.csv"), "--late", gids.at("PERSONAGENS_JOGAVEIS.csv")});
  ASSERT_EQ(server.Url().rfind("https://127.0.0.1:", 0), 0u) << server.Url();

  HTTPRequestHandler::SetExtraCertificates(loopback::TestCertificatePath());
  ::setenv(game_code::kContentSheetHostVariable, server.Url().c_str(), 1);
  ::setenv(game_code::kContentSheetDocumentVariable, "doc", 1);
  runner_test::ConsoleCapture console;
  bool iniWhileShown = false;
  {
    RefusalRecorders recorders;
    SaveDialogAnswer dialog((content / "salvar_aqui.csv").string());
    const int id = QJKZL_instance_create(0, 0, Object_Find("obj_planilha_conteudo_update"));
    CInstance* tool = CInstance::Find(id);
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(RefusalRecorders::s_gameEnds, 1);  // the delivered build's creation
    RefusalRecorders::s_gameEnds = 0;
    RefusalRecorders::s_messages.clear();
    game_code::ContentImportStart(tool, tool);
    EXPECT_EQ(dialog.picks, 1);
    // The test save is a readable ini while the box that names it shows.
    const fs::path testSave = content / "temp" / "memory_card_teste.txt";
    RefusalRecorders::s_onMessage = [&](const std::string& message) {
      if (message.find("memory_card_teste.txt' foi criado") != std::string::npos)
        iniWhileShown = ReadText(testSave).find("[save]") != std::string::npos;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (RefusalRecorders::s_gameEnds == 0 && std::chrono::steady_clock::now() < end) {
      MainLoop_Process();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(RefusalRecorders::s_gameEnds, 1);
    if (Builtin("instance_exists", {id}).asBool()) Builtin("instance_destroy", {id});
  }
  ::unsetenv(game_code::kContentSheetHostVariable);
  ::unsetenv(game_code::kContentSheetDocumentVariable);
  HTTPRequestHandler::SetExtraCertificates("");

  // Eleven requests, one per sheet, then the failed sheet once more.
  const std::vector<std::string> targets = server.Close();
  ASSERT_EQ(targets.size(), 12u);
  const char* const order[] = {"ClassificacoesEAuxiliares.csv",
                               "ARMAS.csv",
                               "PERSONAGENS_JOGAVEIS.csv",
                               "BENZEDEIRA.csv",
                               "CARTAS.csv",
                               "ITENS.csv",
                               "MODIFICADORES.csv",
                               "EFEITOS_TEMP.csv",
                               "INIMIGOS.csv",
                               "COMP_QUEBRAVEIS.csv",
                               "COLETAVEIS.csv"};
  std::vector<std::string> firstEleven(targets.begin(), targets.begin() + 11), expected;
  for (const char* csvFile : order) expected.push_back(target(csvFile));
  std::sort(firstEleven.begin(), firstEleven.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(firstEleven, expected);
  EXPECT_EQ(targets.back(), target("CARTAS.csv"));
  EXPECT_TRUE(iniWhileShown);
  EXPECT_FALSE(fs::exists(content / "temp"));
  EXPECT_NE(console.Text().find("################## Tudo atualizado! ####################"),
            std::string::npos);

  std::vector<std::string> tables;
  for (const Converter& c : kConverters) tables.push_back(c.table);
  tables.push_back(kCharacters);
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(content))
    written.push_back(entry.path().filename().string());
  std::vector<std::string> expectedFiles;
  for (const std::string& table : tables) expectedFiles.push_back(table + ".zklemt");
  std::sort(written.begin(), written.end());
  std::sort(expectedFiles.begin(), expectedFiles.end());
  EXPECT_EQ(written, expectedFiles);
  const std::map<std::string, JsonValue> built =
      Decoded(*folder / "conteudos", tables, *folder / "decoded_built_tool");
  const std::map<std::string, JsonValue> converted = Decoded(content, tables, *folder / "decoded_tool");
  for (const std::string& table : tables) {
    std::string where;
    EXPECT_TRUE(SameJson(built.at(table), converted.at(table), where)) << table << where;
  }
}

}  // namespace
