// obj_planilha_conteudo_update's two events: the refusal of a build that is
// not the internal one, the tool's start (settings, save dialog, the eleven
// requests), and its HTTP event: sheets arriving in any order, the
// conversion once the last one is in, and giving up on a sheet that keeps
// failing. http_get answers 100, 101, ...; the ten converters, save_game and
// load_game are recorders bound under their global names (the converters
// themselves are tested on their own and end to end in the bundle).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/File/FileHandlers.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/import/CsvTables.h"
#include "game/code/presentation/LocalisationRules.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/SaveFile.h"
#include "tests/game/code/GameWorld.h"

void kzl_Object_obj_planilha_conteudo_update_Create_0(CInstance* self, CInstance* other);
void kzl_Object_obj_planilha_conteudo_update_Other_62(CInstance* self, CInstance* other);

namespace {

namespace fs = std::filesystem;
using game_world::Builtin;

int s_nextRequest = 100;
std::string s_saveAnswer;

std::string Arg(int argc, RValue* args, int i) {
  return i < argc && args[i].Kind() == VALUE_STRING ? RValue_StringText(&args[i]) : "?";
}
void CountingGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
  game_world::LogCall("http_get(" + Arg(argc, args, 0) + ")");
  RValue_SetReal(&result, s_nextRequest++);
}
void SaveDialog(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
  game_world::LogCall("get_save_filename(" + Arg(argc, args, 0) + ", " + Arg(argc, args, 1) + ")");
  QJRValue answer(s_saveAnswer.c_str());
  COPY_RValue(&result, &answer);
}

// A recorder bound under a global script name: logs its name and arguments.
template <const char* kName>
RValue& Recorder(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  std::string line = std::string(kName) + "(";
  for (int i = 0; i < argc; ++i) line += (i ? ", " : "") + game_world::Show(*args[i]);
  game_world::LogCall(line + ")");
  RValue_SetUndefined(&result);
  return result;
}

constexpr char kArmas[] = "json_conteudo_create_form_csv_armas";
constexpr char kPersonagens[] = "json_conteudo_create_form_csv_personagens_jogaveis";
constexpr char kBenzedeira[] = "json_conteudo_create_form_csv_benzedeira";
constexpr char kCartas[] = "json_conteudo_create_form_csv_cartas";
constexpr char kItens[] = "json_conteudo_create_form_csv_itens";
constexpr char kModificadores[] = "json_conteudo_create_form_csv_modificadores";
constexpr char kEfeitos[] = "json_conteudo_create_form_csv_efeitos_temp";
constexpr char kInimigos[] = "json_conteudo_create_form_csv_inimigos";
constexpr char kQuebraveis[] = "json_conteudo_create_form_csv_comp_quebraveis";
constexpr char kColetaveis[] = "json_conteudo_create_form_csv_coletaveis";
constexpr char kSaveGame[] = "save_game";
constexpr char kLoadGame[] = "load_game";

struct Binding {
  const char* name;
  PFUNC_QJC recorder, original;
};
const Binding kBindings[] = {
    {kArmas, Recorder<kArmas>, kzl_Script_json_conteudo_create_form_csv_armas},
    {kPersonagens, Recorder<kPersonagens>, kzl_Script_json_conteudo_create_form_csv_personagens_jogaveis},
    {kBenzedeira, Recorder<kBenzedeira>, kzl_Script_json_conteudo_create_form_csv_benzedeira},
    {kCartas, Recorder<kCartas>, kzl_Script_json_conteudo_create_form_csv_cartas},
    {kItens, Recorder<kItens>, kzl_Script_json_conteudo_create_form_csv_itens},
    {kModificadores, Recorder<kModificadores>, kzl_Script_json_conteudo_create_form_csv_modificadores},
    {kEfeitos, Recorder<kEfeitos>, kzl_Script_json_conteudo_create_form_csv_efeitos_temp},
    {kInimigos, Recorder<kInimigos>, kzl_Script_json_conteudo_create_form_csv_inimigos},
    {kQuebraveis, Recorder<kQuebraveis>, kzl_Script_json_conteudo_create_form_csv_comp_quebraveis},
    {kColetaveis, Recorder<kColetaveis>, kzl_Script_json_conteudo_create_form_csv_coletaveis},
    {kSaveGame, Recorder<kSaveGame>, kzl_Script_save_game},
    {kLoadGame, Recorder<kLoadGame>, kzl_Script_load_game},
};

const char* const kSheetFiles[] = {
    "ClassificacoesEAuxiliares.csv",
    "ARMAS.csv",
    "PERSONAGENS_JOGAVEIS.csv",
    "BENZEDEIRA.csv",
    "CARTAS.csv",
    "ITENS.csv",
    "MODIFICADORES.csv",
    "EFEITOS_TEMP.csv",
    "INIMIGOS.csv",
    "COMP_QUEBRAVEIS.csv",
    "COLETAVEIS.csv",
};
const char* const kGids[] = {"1664201125", "1129019998", "68010234",  "2039819072", "25006520",  "2127297598",
                             "2126673534", "1801906175", "233732468", "1324863186", "2013274695"};
constexpr char kHost[] = "https://planilhas.example";
const std::string kHashes(56, '#');

const char* const kMembers[] = {"path_conteudo", "path_conteudo_temp", "array_gids_planilha_conteudo",
                                "planilha_google_requests", "planilha_conteudo_encerrada"};

class ContentImportTool : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    GameCodeTest::SetUp();
    game_world::RecordBuiltins({"show_message", "show_debug_message", "game_end", "file_text_close",
                                "http_get", "get_save_filename"});
    Function_Replace("http_get", CountingGet);
    Function_Replace("get_save_filename", SaveDialog);
    Function_Replace("file_text_close", F_FileTextClose);
    s_nextRequest = 100;
    s_saveAnswer = "conteudos/salvar_aqui.csv";
    ::setenv(game_code::kContentSheetHostVariable, kHost, 1);
    ::setenv(game_code::kContentSheetDocumentVariable, "doc", 1);
    for (const Binding& b : kBindings) {
      QJMemberName name(b.name);
      game_code::BindGlobalFunction(Self(), name, b.recorder);
    }
    ClearMembers();
    fs::remove_all(Save() + "conteudos");
    game_world::TakeCalls();
  }
  void TearDown() override {
    for (const Binding& b : kBindings) {
      QJMemberName name(b.name);
      game_code::BindGlobalFunction(Self(), name, b.original);
    }
    ClearMembers();
    fs::remove_all(Save() + "conteudos");
    ::unsetenv(game_code::kContentSheetHostVariable);
    ::unsetenv(game_code::kContentSheetDocumentVariable);
    GameCodeTest::TearDown();
  }
  // The tool runs on the global object here, which holds its members.
  static CInstance* Self() { return AsInstance(g_pGlobal); }
  static std::string Save() { return game_world::WorldFolder() + "/save/"; }
  static void ClearMembers() {
    for (const char* member : kMembers) QJMemberSet(g_pGlobal, QJMemberName(member).Id(), QJRValue());
  }
  static QJRValue Member(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }

  static void Create() { kzl_Object_obj_planilha_conteudo_update_Create_0(Self(), Self()); }
  // One HTTP result delivered to the tool's event.
  static void Deliver(double id, double status, double httpStatus, const char* body) {
    const QJRValue map = Builtin("ds_map_create");
    Builtin("ds_map_add", {map, "id", id});
    Builtin("ds_map_add", {map, "status", status});
    Builtin("ds_map_add", {map, "http_status", httpStatus});
    Builtin("ds_map_add", {map, "result", body});
    g_HTTP_AsyncLoad = int(map.asReal());
    kzl_Object_obj_planilha_conteudo_update_Other_62(Self(), Self());
    g_HTTP_AsyncLoad = -1;
    Builtin("ds_map_destroy", {map});
  }
  static std::vector<std::string> Calls(const char* prefix) {
    std::vector<std::string> calls;
    for (const std::string& call : game_world::TakeCalls())
      if (call.rfind(prefix, 0) == 0) calls.push_back(call);
    return calls;
  }
  static std::vector<std::string> Converted(const std::vector<std::string>& calls) {
    std::vector<std::string> names;
    for (const std::string& call : calls)
      if (call.rfind("json_conteudo", 0) == 0) names.push_back(call.substr(0, call.find('(')));
    return names;
  }
  static int Count(const std::vector<std::string>& calls, const std::string& call) {
    return int(std::count(calls.begin(), calls.end(), call));
  }
};

std::string Message(const std::string& text) { return "show_message(\"" + text + "\")"; }

TEST_F(ContentImportTool, TheDeliveredBuildRefusesAndEndsTheGame) {
  Create();
  EXPECT_EQ(
      game_world::TakeCalls(),
      (std::vector<std::string>{Message("MODO ATUALIZAÇÃO DE PLANILHA DE CONTEÚDO!\n\n\nERRO : Config de "
                                        "destino precisa ser 'Interno'..."),
                                "game_end()"}));
  for (const char* member : kMembers) EXPECT_EQ(Member(member).Kind(), VALUE_UNDEFINED) << member;
  // A result that still reaches the refused tool changes nothing.
  Deliver(100, 0, 200, "x");
  EXPECT_TRUE(game_world::TakeCalls().empty());
  EXPECT_FALSE(fs::exists(Save() + "conteudos"));
}

TEST_F(ContentImportTool, TheStartAsksForTheFolderAndRequestsTheElevenSheets) {
  game_code::ContentImportStart(Self(), Self());
  std::vector<std::string> expected = {
      Message(
          "MODO ATUALIZAÇÃO DE PLANILHA DE CONTEÚDO!\n\n\nVamos salvar um arquivo qualquer na pasta "
          "'datafiles/conteudos' do projeto, apenas para sabermos onde salvar as planilhas de conteúdo csv"),
      "get_save_filename(planilha csv|*.csv, salvar_aqui.csv)"};
  for (const char* gid : kGids)
    expected.push_back(std::string("http_get(") + kHost + "/spreadsheets/d/doc/export?format=csv&gid=" + gid +
                       ")");
  EXPECT_EQ(game_world::TakeCalls(), expected);
  EXPECT_EQ(game_world::Show(Member("path_conteudo")), "\"conteudos/\"");
  EXPECT_EQ(game_world::Show(Member("path_conteudo_temp")), "\"conteudos/temp/\"");
  const QJRValue sheets = Member("array_gids_planilha_conteudo");
  ASSERT_EQ(game_code::Length(sheets), 11);
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(game_world::Show(QJRValue(sheets[i])),
              std::string("[\"") + kGids[i] + "\", \"" + kSheetFiles[i] + "\"]");
  EXPECT_EQ(game_code::Length(Member("planilha_google_requests")), 11);
}

TEST_F(ContentImportTool, WithoutItsSettingsOrAFolderTheToolEndsTheGameWithoutARequest) {
  struct Case {
    const char* name;
    const char* host;      // nullptr: unset
    const char* document;  // nullptr: unset
    const char* chosen;
    std::vector<std::string> calls;
  };
  const std::string missing = "MODO ATUALIZAÇÃO DE PLANILHA DE CONTEÚDO!\n\n\nERRO : defina ";
  const Case cases[] = {
      {"no host",
       nullptr,
       "doc",
       "conteudos/salvar_aqui.csv",
       {Message(missing + "RUNNER_CONTENT_SHEET_HOST (https://...) para baixar a planilha de conteúdo."),
        "game_end()"}},
      {"a plain http host",
       "http://planilhas.example",
       "doc",
       "conteudos/salvar_aqui.csv",
       {Message(missing + "RUNNER_CONTENT_SHEET_HOST (https://...) para baixar a planilha de conteúdo."),
        "game_end()"}},
      {"no document",
       kHost,
       nullptr,
       "conteudos/salvar_aqui.csv",
       {Message(missing + "RUNNER_CONTENT_SHEET_DOCUMENT para baixar a planilha de conteúdo."),
        "game_end()"}},
      {"an empty document",
       kHost,
       "",
       "conteudos/salvar_aqui.csv",
       {Message(missing + "RUNNER_CONTENT_SHEET_DOCUMENT para baixar a planilha de conteúdo."),
        "game_end()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearMembers();
    for (auto [variable, value] : {std::pair{game_code::kContentSheetHostVariable, c.host},
                                   std::pair{game_code::kContentSheetDocumentVariable, c.document}}) {
      if (value == nullptr)
        ::unsetenv(variable);
      else
        ::setenv(variable, value, 1);
    }
    s_saveAnswer = c.chosen;
    game_code::ContentImportStart(Self(), Self());
    EXPECT_EQ(game_world::TakeCalls(), c.calls);
    EXPECT_EQ(game_code::Length(Member("planilha_google_requests")), 0);
  }
  // A cancelled dialog: one line, the end, no request.
  ::setenv(game_code::kContentSheetHostVariable, kHost, 1);
  ::setenv(game_code::kContentSheetDocumentVariable, "doc", 1);
  ClearMembers();
  s_saveAnswer = "";
  game_code::ContentImportStart(Self(), Self());
  const std::vector<std::string> calls = game_world::TakeCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1], "get_save_filename(planilha csv|*.csv, salvar_aqui.csv)");
  EXPECT_EQ(calls[2],
            "show_debug_message(\"Nenhum arquivo escolhido: a atualização de conteúdo foi cancelada.\")");
  EXPECT_EQ(calls[3], "game_end()");
  Deliver(100, 0, 200, "x");
  EXPECT_TRUE(game_world::TakeCalls().empty());
}

// Sheet indices in the order their results arrive.
struct Arrival {
  const char* name;
  std::vector<int> order;
};
const Arrival kArrivals[] = {
    {"table order", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"reversed", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    {"the unconverted sheet last", {3, 1, 7, 2, 10, 4, 9, 5, 8, 6, 0}},
};

TEST_F(ContentImportTool, TheConversionRunsInTheEventOfTheLastSheetWhateverTheOrder) {
  for (const Arrival& arrival : kArrivals) {
    SCOPED_TRACE(arrival.name);
    ClearMembers();
    s_nextRequest = 100;
    game_code::ContentImportStart(Self(), Self());
    game_world::TakeCalls();
    for (size_t n = 0; n < arrival.order.size(); ++n) {
      const int sheet = arrival.order[n];
      Deliver(100 + sheet, 0, 200, kSheetFiles[sheet]);
      const std::vector<std::string> calls = game_world::TakeCalls();
      if (n + 1 < arrival.order.size()) {
        ASSERT_TRUE(Converted(calls).empty()) << "after " << n + 1 << " sheets";
        ASSERT_EQ(Count(calls, "game_end()"), 0);
        continue;
      }
      EXPECT_EQ(Converted(calls),
                (std::vector<std::string>{kArmas, kPersonagens, kBenzedeira, kCartas, kItens, kModificadores,
                                          kEfeitos, kInimigos, kQuebraveis, kColetaveis}));
      EXPECT_EQ(Count(calls, std::string(kArmas) + "(\"conteudos/temp/\", \"conteudos/\")"), 1);
      // The banners and the end, in order.
      const std::string hashes = "show_debug_message(\"" + kHashes + "\")";
      std::vector<std::string> console;
      for (const std::string& call : calls)
        if (call.rfind("show_debug_message(\"#", 0) == 0 || call.rfind("json_", 0) == 0 ||
            call.rfind("save_game", 0) == 0 || call.rfind("load_game", 0) == 0 || call == "game_end()")
          console.push_back(call.rfind("json_", 0) == 0 ? "convert" : call);
      std::vector<std::string> expected(5, hashes);
      expected.push_back("show_debug_message(\"################# Planilhas baixadas! ##################\")");
      expected.insert(expected.end(), 5, hashes);
      expected.insert(expected.end(), 10, "convert");
      expected.insert(expected.end(), 5, hashes);
      expected.push_back("show_debug_message(\"################## Tudo atualizado! ####################\")");
      expected.insert(expected.end(), 5, hashes);
      expected.push_back("save_game(\"conteudos/temp/memory_card_teste.txt\", 0)");
      expected.push_back("load_game(\"conteudos/temp/memory_card_teste.txt\", 0, 0)");
      expected.insert(expected.end(), 10, hashes);
      expected.push_back("game_end()");
      EXPECT_EQ(console, expected);
      EXPECT_EQ(Count(calls, "show_debug_message(\"\n\n Fechando projeto. \n\n\")"), 1);
      EXPECT_EQ(Count(calls, Message("Agora vamos limpar os aquivos temporários e testes.")), 1);
      // Every sheet, the unconverted one too, went with the temporary folder.
      EXPECT_FALSE(fs::exists(Save() + "conteudos/temp"));
    }
    // A late result changes nothing.
    Deliver(100, 0, 200, "x");
    EXPECT_TRUE(game_world::TakeCalls().empty());
  }
}

TEST_F(ContentImportTool, AFailedSheetIsAskedAgainAndTheThirdFailureEndsTheGameUnconverted) {
  game_code::ContentImportStart(Self(), Self());
  for (int sheet = 0; sheet < 11; ++sheet)
    if (sheet != 4) Deliver(100 + sheet, 0, 200, "a");
  ASSERT_TRUE(fs::exists(Save() + "conteudos/temp/ARMAS.csv"));
  game_world::TakeCalls();
  // The first failure: asked again, nothing converted; then it arrives.
  Deliver(104, -1, 0, "");
  std::vector<std::string> calls = game_world::TakeCalls();
  EXPECT_EQ(Count(calls, Message("ERRO AO BAIXAR CARTAS.csv")), 1);
  EXPECT_EQ(
      Count(calls, std::string("http_get(") + kHost + "/spreadsheets/d/doc/export?format=csv&gid=25006520)"),
      1);
  EXPECT_TRUE(Converted(calls).empty());
  Deliver(111, 0, 200, "a");
  EXPECT_EQ(Converted(game_world::TakeCalls()).size(), 10u);

  // Failing three times (an error page counts as a failure) ends the game
  // without a conversion, naming the sheet.
  ClearMembers();
  s_nextRequest = 100;
  game_code::ContentImportStart(Self(), Self());
  for (int sheet = 1; sheet < 11; ++sheet) Deliver(100 + sheet, 0, 200, "a");
  game_world::TakeCalls();
  Deliver(100, -1, 0, "");
  Deliver(111, 0, 503, "<html>");
  calls = game_world::TakeCalls();
  EXPECT_EQ(Count(calls, "game_end()"), 0);
  Deliver(112, -1, 0, "");
  calls = game_world::TakeCalls();
  EXPECT_TRUE(Converted(calls).empty());
  EXPECT_EQ(Count(calls,
                  "show_debug_message(\"ERRO : a planilha ClassificacoesEAuxiliares.csv não foi baixada; "
                  "nada foi convertido.\")"),
            1);
  EXPECT_EQ(Count(calls, "game_end()"), 1);
  for (const std::string& call : calls) EXPECT_EQ(call.rfind("http_get", 0), std::string::npos) << call;
  EXPECT_FALSE(fs::exists(Save() + "conteudos/temp"));
  Deliver(113, 0, 200, "a");
  EXPECT_TRUE(game_world::TakeCalls().empty());
}

TEST_F(ContentImportTool, AResultForNoRequestChangesNothing) {
  game_code::ContentImportStart(Self(), Self());
  for (int sheet = 0; sheet < 10; ++sheet) Deliver(100 + sheet, 0, 200, "a");
  game_world::TakeCalls();
  Deliver(42, 0, 200, "a");
  Deliver(42, -1, 0, "");
  const std::vector<std::string> calls = game_world::TakeCalls();
  EXPECT_TRUE(calls.empty()) << calls.front();
  Deliver(110, 0, 200, "a");
  EXPECT_EQ(Converted(game_world::TakeCalls()).size(), 10u);
}

}  // namespace
