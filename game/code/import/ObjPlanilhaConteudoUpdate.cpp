// obj_planilha_conteudo_update: the developers' content import. Its creation
// asks where the project's content folder is and requests the content
// spreadsheet's eleven sheets into a temporary folder beside it; its
// asynchronous HTTP event follows the downloads and, once every sheet is in,
// converts ten of them into the content files, writes and reads back a test
// save, deletes the temporary folder and ends the game.
//
// Only the internal build of the game code runs it (the RUNNER_GAME_INTERNO
// build option); every other build refuses and ends the game. The export
// service's host and the document id are settings (LocalisationRules.h):
// without them the tool says which is missing and ends the game. A sheet
// that still fails after its last try ends the game without converting
// anything, so the content files are never half rebuilt from a partial
// download, and nothing waits for ever.
#include <cstdlib>
#include <iterator>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/presentation/LocalisationRules.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

#ifdef RUNNER_GAME_INTERNO
constexpr bool kInternoBuild = true;
#else
constexpr bool kInternoBuild = false;
#endif

QJBuiltin s_cuShowMessage("show_message");
QJBuiltin s_cuGameEnd("game_end");
QJBuiltin s_cuSaveName("get_save_filename");
QJBuiltin s_cuFilenamePath("filename_path");
QJBuiltin s_cuDirectoryDestroy("directory_destroy");
QJBuiltin s_cuFillIn("string");

QJMemberName s_cuGetCsv("planilha_google_get_csv");
QJMemberName s_cuHttpEvent("planilha_google_http_event");
QJMemberName s_cuIsComplete("planilha_google_is_complete");
QJMemberName s_cuSaveGame("save_game");
QJMemberName s_cuLoadGame("load_game");

QJMemberName s_cuPath("path_conteudo");
QJMemberName s_cuTemp("path_conteudo_temp");
QJMemberName s_cuGids("array_gids_planilha_conteudo");
QJMemberName s_cuRequests("planilha_google_requests");
// Set once the tool has finished or given up: results that still arrive
// before the game stops change nothing.
QJMemberName s_cuDone("planilha_conteudo_encerrada");

// The sheets, in request order: [gid, CSV file name].
constexpr const char* kSheets[][2] = {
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

// The converters, in the order they must run: the healer reads back the
// characters' file and completes it.
QJMemberName s_cuConverters[] = {
    QJMemberName("json_conteudo_create_form_csv_armas"),
    QJMemberName("json_conteudo_create_form_csv_personagens_jogaveis"),
    QJMemberName("json_conteudo_create_form_csv_benzedeira"),
    QJMemberName("json_conteudo_create_form_csv_cartas"),
    QJMemberName("json_conteudo_create_form_csv_itens"),
    QJMemberName("json_conteudo_create_form_csv_modificadores"),
    QJMemberName("json_conteudo_create_form_csv_efeitos_temp"),
    QJMemberName("json_conteudo_create_form_csv_inimigos"),
    QJMemberName("json_conteudo_create_form_csv_comp_quebraveis"),
    QJMemberName("json_conteudo_create_form_csv_coletaveis"),
};

constexpr char kHashes[] = "########################################################";
constexpr char kTestSave[] = "memory_card_teste.txt";
// An entry of planilha_google_requests: its CSV name, state and tries.
constexpr int kEntryFile = 1, kEntryState = 3, kEntryTries = 5;

void Message(CInstance* self, CInstance* other, const std::string& text) {
  QJRValue message = StringValue(text);
  Call(s_cuShowMessage, self, other, {&message});
}

std::string Filled(CInstance* self, CInstance* other, const char* format, const QJRValue& value) {
  QJRValue text(format), argument(value);
  return Text(self, other, Call(s_cuFillIn, self, other, {&text, &argument}));
}

void Hashes(CInstance* self, CInstance* other, int lines) {
  for (int i = 0; i < lines; ++i) DebugLine(self, other, kHashes);
}

QJRValue Member(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()); }

void EndGame(CInstance* self, CInstance* other) {
  QJMemberSet(AsObject(self), s_cuDone.Id(), QJRValue(true));
  Call(s_cuGameEnd, self, other);
}

// The setting that is missing, or "" when both are there (the host only
// counts as an https address: the sheets travel over verified TLS only).
std::string MissingSetting() {
  const char* host = std::getenv(kContentSheetHostVariable);
  if (SheetExportAddress(host != nullptr ? host : "", "doc", "0").empty())
    return std::string(kContentSheetHostVariable) + " (https://...)";
  const char* document = std::getenv(kContentSheetDocumentVariable);
  if (document == nullptr || *document == '\0') return kContentSheetDocumentVariable;
  return "";
}

QJRValue SheetTable(CInstance* self, CInstance* other) {
  QJRValue table = NewArray(self, other, int(std::size(kSheets)));
  for (size_t i = 0; i < std::size(kSheets); ++i) {
    QJRValue pair = NewArray(self, other, 2);
    QJArraySet(pair, 0, QJRValue(kSheets[i][0]));
    QJArraySet(pair, 1, QJRValue(kSheets[i][1]));
    QJArraySet(table, int(i), pair);
  }
  return table;
}

// The entry of a sheet that failed on its last try, or undefined.
QJRValue GivenUp(const QJRValue& requests) {
  for (int i = 0; i < Length(requests); ++i) {
    const QJRValue entry(requests[i]);
    if (Equal(QJRValue(entry[kEntryState]), QJRValue("erro")) &&
        QJRValue(entry[kEntryTries]).asReal() >= kSheetDownloadTries)
      return entry;
  }
  return QJRValue();
}

void DestroyTemp(CInstance* self, CInstance* other) {
  QJRValue temp = Member(self, s_cuTemp);
  Call(s_cuDirectoryDestroy, self, other, {&temp});
}

// Every sheet is in: the content files, the test save, the clean-up.
void Convert(CInstance* self, CInstance* other) {
  QJStackFrame frame("obj_planilha_conteudo_update.Convert", 3);
  QJMemberSet(AsObject(self), s_cuDone.Id(), QJRValue(true));
  Message(self, other,
          "Planilhas baixadas!\n\nAgora vamos organizar os dados.\n\n > DICA: Veja o console (log) no "
          "Kazmer para mais informações");
  Hashes(self, other, 5);
  DebugLine(self, other, "################# Planilhas baixadas! ##################");
  Hashes(self, other, 5);
  DebugLine(self, other, "\n\n");
  frame.Line(5);
  QJRValue temp = Member(self, s_cuTemp), path = Member(self, s_cuPath);
  for (QJMemberName& converter : s_cuConverters) CallGlobal(self, other, converter, {&temp, &path});
  frame.Line(6);
  Hashes(self, other, 5);
  DebugLine(self, other, "################## Tudo atualizado! ####################");
  Hashes(self, other, 5);
  Message(self, other,
          "Dados atualizados!\n\nVamos gerar um arquivo ini de save do jogo e realizar um load_game() "
          "para teste.");
  frame.Line(8);
  DebugLine(
      self, other,
      Filled(self, other, "\n\n ################## Rodando >> save_game({0}memory_card_teste.txt);\n", temp));
  QJRValue save = StringValue(Text(self, other, temp) + kTestSave), plain(false), part(0.0);
  CallGlobal(self, other, s_cuSaveGame, {&save, &plain});
  DebugLine(
      self, other,
      Filled(self, other, "\n\n ################## Rodando >> load_game({0}memory_card_teste.txt);\n", temp));
  CallGlobal(self, other, s_cuLoadGame, {&save, &part, &plain});
  DebugLine(self, other, "\n");
  frame.Line(13);
  Message(self, other,
          Filled(self, other,
                 "O arquivo '{0}memory_card_teste.txt' foi criado contendo o save na estrutura ini. Você "
                 "pode ver-lô agora se desejar.",
                 temp));
  Message(self, other, "Agora vamos limpar os aquivos temporários e testes.");
  DestroyTemp(self, other);
  frame.Line(16);
  Hashes(self, other, 5);
  DebugLine(self, other, "\n\n Fechando projeto. \n\n");
  Hashes(self, other, 5);
  EndGame(self, other);
}

}  // namespace

namespace game_code {

void ContentImportRefuse(CInstance* self, CInstance* other) {
  QJStackFrame frame("obj_planilha_conteudo_update.Refuse", 1);
  Message(self, other,
          "MODO ATUALIZAÇÃO DE PLANILHA DE CONTEÚDO!\n\n\nERRO : Config de destino precisa ser "
          "'Interno'...");
  Call(s_cuGameEnd, self, other);
}

void ContentImportStart(CInstance* self, CInstance* other) {
  QJStackFrame frame("obj_planilha_conteudo_update.Start", 1);
  const std::string missing = MissingSetting();
  if (!missing.empty()) {
    Message(self, other,
            "MODO ATUALIZAÇÃO DE PLANILHA DE CONTEÚDO!\n\n\nERRO : defina " + missing +
                " para baixar a planilha de conteúdo.");
    EndGame(self, other);
    return;
  }
  frame.Line(2);
  Message(self, other,
          "MODO ATUALIZAÇÃO DE PLANILHA DE CONTEÚDO!\n\n\nVamos salvar um arquivo qualquer na pasta "
          "'datafiles/conteudos' do projeto, apenas para sabermos onde salvar as planilhas de conteúdo csv");
  QJRValue filter("planilha csv|*.csv"), proposed("salvar_aqui.csv");
  QJRValue chosen = Call(s_cuSaveName, self, other, {&filter, &proposed});
  if (Text(self, other, chosen).empty()) {
    DebugLine(self, other, "Nenhum arquivo escolhido: a atualização de conteúdo foi cancelada.");
    EndGame(self, other);
    return;
  }
  frame.Line(3);
  const QJRValue path = Call(s_cuFilenamePath, self, other, {&chosen});
  QJMemberSet(AsObject(self), s_cuPath.Id(), path);
  QJRValue temp = StringValue(Text(self, other, path) + "temp/");
  QJMemberSet(AsObject(self), s_cuTemp.Id(), temp);
  frame.Line(4);
  QJRValue sheets = SheetTable(self, other);
  QJMemberSet(AsObject(self), s_cuGids.Id(), sheets);
  QJRValue document = StringValue(std::getenv(kContentSheetDocumentVariable));
  CallGlobal(self, other, s_cuGetCsv, {&document, &sheets, &temp});
}

}  // namespace game_code

void kzl_Object_obj_planilha_conteudo_update_Create_0(CInstance* self, CInstance* other) {
  if (kInternoBuild)
    ContentImportStart(self, other);
  else
    ContentImportRefuse(self, other);
}

// Each HTTP result: the sheet it answers is written (or marked failed); once
// every sheet is in, the conversion runs to the end within this event. A
// result while the tool has no requests (refused, cancelled) or after it is
// done changes nothing.
void kzl_Object_obj_planilha_conteudo_update_Other_62(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planilha_conteudo_update_Other_62", 1);
  // The members are unset until the tool starts (and never set when refused).
  const QJRValue done = Member(self, s_cuDone);
  const bool finished = done.Kind() != VALUE_UNSET && done.Kind() != VALUE_UNDEFINED && done.asBool();
  if (finished || Length(Member(self, s_cuRequests)) == 0) return;
  CallGlobal(self, other, s_cuHttpEvent, {});
  frame.Line(2);
  if (CallGlobal(self, other, s_cuIsComplete, {}).asBool()) {
    Convert(self, other);
    return;
  }
  const QJRValue failed = GivenUp(Member(self, s_cuRequests));
  if (failed.Kind() != VALUE_ARRAY) return;
  frame.Line(3);
  DebugLine(self, other,
            Filled(self, other, "ERRO : a planilha {0} não foi baixada; nada foi convertido.",
                   QJRValue(failed[kEntryFile])));
  DestroyTemp(self, other);
  EndGame(self, other);
}
