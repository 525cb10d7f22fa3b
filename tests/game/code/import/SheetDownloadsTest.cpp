// The content sheets' downloads of scr_planilha_conteudo_conexao through
// their global names: the requests made, each HTTP result written to its
// sheet's file or marked failed, and the completeness check that asks again.
// http_get is a double that answers 100, 101, ...; the results are maps
// handed over as async_load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/File/FileHandlers.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/presentation/LocalisationRules.h"
#include "tests/game/code/GameWorld.h"

namespace {

namespace fs = std::filesystem;
using game_world::Array;
using game_world::Builtin;
using game_world::Call;
using game_world::Show;

int s_nextRequest = 100;
void CountingGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
  game_world::LogCall(std::string("http_get(") + (argc > 0 ? RValue_StringText(&args[0]) : "") + ")");
  RValue_SetReal(&result, s_nextRequest++);
}

const char* const kSheetGids[][2] = {
    {"1664201125", "ClassificacoesEAuxiliares.csv"},
    {"1129019998", "ARMAS.csv"},
    {"68010234", "PERSONAGENS_JOGAVEIS.csv"},
    {"2039819072", "BENZEDEIRA.csv"},
    {"25006520", "CARTAS.csv"},
    {"2127297598", "ITENS.csv"},
    {"2126673534", "MODIFICADORES.csv"},
    {"1801906175", "EFEITOS_TEMP.csv"},
    {"233732468", "INIMIGOS.csv"},
    {"1324863186", "COMP_QUEBRAVEIS.csv"},
    {"2013274695", "COLETAVEIS.csv"},
};
constexpr char kHost[] = "https://planilhas.example";
constexpr char kFolder[] = "baixadas/";

std::string Address(const char* gid) {
  return std::string(kHost) + "/spreadsheets/d/doc/export?format=csv&gid=" + gid;
}

class SheetDownloads : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    GameCodeTest::SetUp();
    game_world::RecordBuiltins({"http_get", "show_message", "show_debug_message", "file_text_close"});
    Function_Replace("http_get", CountingGet);
    // The sheets are written to disk: the runner's own close, in place of
    // the world's in-memory files' double (no file is open for reading here).
    Function_Replace("file_text_close", F_FileTextClose);
    s_nextRequest = 100;
    ::setenv(game_code::kContentSheetHostVariable, kHost, 1);
    // The requests belong to the calling instance: here the global object.
    QJVariableRemove();
    fs::remove_all(game_world::WorldFolder() + "/save/" + kFolder);
    fs::create_directories(game_world::WorldFolder() + "/save/" + kFolder);
  }
  void TearDown() override {
    ::unsetenv(game_code::kContentSheetHostVariable);
    GameCodeTest::TearDown();
  }
  // Drops the list, so the next request starts a new one.
  static void QJVariableRemove() {
    QJMemberSet(g_pGlobal, QJMemberName("planilha_google_requests").Id(), QJRValue());
  }

  static QJRValue Pair(int i) { return Array({kSheetGids[i][0], kSheetGids[i][1]}); }
  static QJRValue AllPairs() {
    QJRValue pairs = Array({});
    for (int i = 0; i < 11; ++i) QJArraySet(pairs, i, Pair(i));
    return pairs;
  }
  static QJRValue Requests() { return game_world::Global("planilha_google_requests"); }
  static std::string State(int i) {
    const QJRValue entry(Requests()[i]);
    return RValue_StringText(&entry.pRefArray->m_Array[3]);
  }
  static std::vector<std::string> Gets() {
    std::vector<std::string> gets;
    for (const std::string& call : game_world::TakeCalls())
      if (call.rfind("http_get(", 0) == 0 || call.rfind("show_message(", 0) == 0) gets.push_back(call);
    return gets;
  }

  // One HTTP result delivered to the event function.
  static void Deliver(double id, double status, double httpStatus, const char* body) {
    const QJRValue map = Builtin("ds_map_create");
    Builtin("ds_map_add", {map, "id", id});
    Builtin("ds_map_add", {map, "status", status});
    Builtin("ds_map_add", {map, "http_status", httpStatus});
    Builtin("ds_map_add", {map, "result", body});
    g_HTTP_AsyncLoad = int(map.asReal());
    Call("planilha_google_http_event");
    g_HTTP_AsyncLoad = -1;
    Builtin("ds_map_destroy", {map});
  }
  static std::string Saved(const char* file) {
    std::ifstream in(game_world::WorldFolder() + "/save/" + kFolder + file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(SheetDownloads, ElevenPairsAreElevenRequestsInOrderAndAnotherCallAppends) {
  game_world::TakeCalls();
  Call("planilha_google_get_csv", {"doc", AllPairs(), kFolder});
  std::vector<std::string> expected;
  for (const auto& sheet : kSheetGids) expected.push_back("http_get(" + Address(sheet[0]) + ")");
  EXPECT_EQ(Gets(), expected);
  ASSERT_EQ(Requests().pRefArray->m_length, 11);
  EXPECT_EQ(Show(QJRValue(Requests()[1])).substr(0, 40), "[101, \"ARMAS.csv\", \"baixadas/\", \"baixand");
  // One pair alone is one request, appended to the list.
  Call("planilha_google_get_csv", {"doc", Pair(3), kFolder});
  EXPECT_EQ(Gets(), std::vector<std::string>{"http_get(" + Address("2039819072") + ")"});
  EXPECT_EQ(Requests().pRefArray->m_length, 12);
}

TEST_F(SheetDownloads, EachResultWritesItsSheetOrMarksItFailed) {
  Call("planilha_google_get_csv", {"doc", AllPairs(), kFolder});
  game_world::TakeCalls();
  struct Case {
    const char* name;
    double id, status, httpStatus;
    int entry;
    const char* state;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"a result for no entry", 99, 0, 200, 0, "baixando", {}},
      {"still receiving", 101, 1, 0, 1, "baixando", {}},
      {"a failed transfer", 101, -1, 0, 1, "erro", {"show_message(\"ERRO AO BAIXAR ARMAS.csv\")"}},
      {"an error page",
       102,
       0,
       404,
       2,
       "erro",
       {"show_message(\"ERRO AO BAIXAR PERSONAGENS_JOGAVEIS.csv\")"}},
      {"a sheet", 103, 0, 200, 3, "pronto", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deliver(c.id, c.status, c.httpStatus, "A,B\n1,2\n");
    EXPECT_EQ(State(c.entry), c.state);
    EXPECT_EQ(Gets(), c.messages);
  }
  // The runner's text files end their lines with CR LF; the reader drops the CR.
  std::string written = Saved("BENZEDEIRA.csv");
  std::erase(written, '\r');
  EXPECT_EQ(written, "A,B\n1,2\n");
  EXPECT_EQ(Saved("PERSONAGENS_JOGAVEIS.csv"), "");
  EXPECT_FALSE(fs::exists(game_world::WorldFolder() + "/save/" + kFolder + "PERSONAGENS_JOGAVEIS.csv"));
}

TEST_F(SheetDownloads, AFileThatCannotBeOpenedIsAFailure) {
  std::ofstream(game_world::WorldFolder() + "/save/arquivo") << "not a folder";
  Call("planilha_google_get_csv", {"doc", Pair(1), "arquivo/"});
  game_world::TakeCalls();
  Deliver(100, 0, 200, "x");
  EXPECT_EQ(State(0), "erro");
  EXPECT_EQ(Gets(),
            std::vector<std::string>{"show_message(\"Erro ao salvar um arquivo arquivo/ARMAS.csv!\")"});
  fs::remove(game_world::WorldFolder() + "/save/arquivo");
}

TEST_F(SheetDownloads, TheCheckAsksAgainOncePerFailureAndAtMostThreeTimes) {
  EXPECT_TRUE(Call("planilha_google_is_complete").asBool());  // no list yet
  Call("planilha_google_get_csv", {"doc", Array({Pair(1), Pair(4)}), kFolder});
  Deliver(101, 0, 200, "c");
  EXPECT_FALSE(Call("planilha_google_is_complete").asBool());
  Deliver(100, -1, 0, "");
  game_world::TakeCalls();
  // One new request for the failed sheet, then none until it answers.
  EXPECT_FALSE(Call("planilha_google_is_complete").asBool());
  EXPECT_EQ(Gets(), std::vector<std::string>{"http_get(" + Address("1129019998") + ")"});
  EXPECT_EQ(State(0), "baixando");
  EXPECT_FALSE(Call("planilha_google_is_complete").asBool());
  EXPECT_TRUE(Gets().empty());
  // The third failure is the last: the sheet stays failed.
  Deliver(102, -1, 0, "");
  EXPECT_FALSE(Call("planilha_google_is_complete").asBool());
  Deliver(103, 0, 500, "");
  game_world::TakeCalls();
  EXPECT_FALSE(Call("planilha_google_is_complete").asBool());
  EXPECT_TRUE(Gets().empty());
  EXPECT_EQ(State(0), "erro");
  // A sheet that arrives makes the list complete.
  QJVariableRemove();
  Call("planilha_google_get_csv", {"doc", Pair(1), kFolder});
  Deliver(104, 0, 200, "ok");
  EXPECT_TRUE(Call("planilha_google_is_complete").asBool());
}

TEST_F(SheetDownloads, WithoutAnHttpsHostNothingIsAsked) {
  ::setenv(game_code::kContentSheetHostVariable, "http://planilhas.example", 1);
  game_world::TakeCalls();
  Call("planilha_google_get_csv", {"doc", Pair(1), kFolder});
  EXPECT_TRUE(Gets().empty());
  EXPECT_EQ(Show(QJRValue(Requests()[0])).substr(0, 6), "[-1, \"");
}

}  // namespace
