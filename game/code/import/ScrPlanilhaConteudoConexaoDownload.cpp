// The sheet downloads of scr_planilha_conteudo_conexao: planilha_google_get_csv
// asks the spreadsheet service's CSV export for each sheet, and keeps one
// entry per sheet in the calling instance's planilha_google_requests
// ([request id, CSV file name, folder, state, address, tries]);
// planilha_google_http_event writes a sheet that arrived to its file;
// planilha_google_is_complete tells whether all are in and asks again for
// the failed ones. The service's host is a setting (https only).
//
// Only a reply with an HTTP status of 200-299 is a sheet: an error page is a
// failed download, never written as the sheet. A sheet is asked for at most
// kMaxTries times; after that its entry stays "erro" for the tool to report,
// rather than asking for ever.
#include <cstdlib>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/presentation/LocalisationRules.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_dlHttpGet("http_get");
QJBuiltin s_dlShowMessage("show_message");
QJBuiltin s_dlFillIn("string");
QJBuiltin s_dlFindValue("ds_map_find_value");
QJBuiltin s_dlOpenWrite("file_text_open_write");
QJBuiltin s_dlWriteString("file_text_write_string");
QJBuiltin s_dlClose("file_text_close");
QJBuiltin s_dlFileExists("file_exists");
QJBuiltinVariable s_dlAsyncLoad("async_load");
QJMemberName s_dlRequests("planilha_google_requests");

constexpr int kId = 0, kFile = 1, kFolder = 2, kState = 3, kAddress = 4, kTries = 5;
constexpr double kMaxTries = kSheetDownloadTries;

QJRValue Requests(CInstance* self) { return QJMemberGet(AsObject(self), s_dlRequests.Id()); }

std::string Filled(CInstance* self, CInstance* other, const char* format, QJRValue value) {
  QJRValue text(format);
  return Text(self, other, Call(s_dlFillIn, self, other, {&text, &value}));
}

void Message(CInstance* self, CInstance* other, const std::string& text) {
  QJRValue message = StringValue(text);
  Call(s_dlShowMessage, self, other, {&message});
}

// The request of an address; -1 without one (no https host set).
QJRValue Request(CInstance* self, CInstance* other, QJRValue& address) {
  if (Text(self, other, address).empty()) return QJRValue(-1.0);
  return Call(s_dlHttpGet, self, other, {&address});
}

void AddEntry(CInstance* self, CInstance* other, QJRValue& requests, const std::string& document,
              const RValue& gid, const RValue& file, const RValue& folder) {
  const char* host = std::getenv(kContentSheetHostVariable);
  QJRValue address =
      StringValue(SheetExportAddress(host != nullptr ? host : "", document, Text(self, other, gid)));
  if (Text(self, other, address).empty())
    DebugLine(self, other,
              std::string("planilha_google_get_csv: no https sheet host in ") + kContentSheetHostVariable);
  QJRValue entry = NewArray(self, other, 6);
  QJArraySet(entry, kId, Request(self, other, address));
  QJArraySet(entry, kFile, file);
  QJArraySet(entry, kFolder, folder);
  QJArraySet(entry, kState, QJRValue("baixando"));
  QJArraySet(entry, kAddress, address);
  QJArraySet(entry, kTries, QJRValue(1.0));
  QJArraySet(requests, Length(requests), entry);
}

QJRValue Found(CInstance* self, CInstance* other, QJRValue& map, const char* key) {
  QJRValue name(key);
  return Call(s_dlFindValue, self, other, {&map, &name});
}

bool StateIs(const QJRValue& entry, const char* state) {
  return Equal(QJRValue(entry[kState]), QJRValue(state));
}

}  // namespace

RValue& kzl_Script_planilha_google_get_csv(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args) {
  QJStackFrame frame("kzl_Script_planilha_google_get_csv", 1);
  const std::string document = Text(self, other, QJArgument(argc, args, 0));
  const QJRValue sheets(QJArgument(argc, args, 1));
  const QJRValue folder(QJArgument(argc, args, 2));
  QJRValue requests = Requests(self);
  if (requests.Kind() == VALUE_UNSET || requests.Kind() == VALUE_UNDEFINED) {
    requests = NewArray(self, other, 0);
    QJMemberSet(AsObject(self), s_dlRequests.Id(), requests);
  }
  frame.Line(2);
  if (QJRValue(sheets[0]).Kind() == VALUE_ARRAY) {
    for (int i = 0; i < Length(sheets); ++i) {
      const QJRValue pair(sheets[i]);
      AddEntry(self, other, requests, document, pair[0], pair[1], folder);
    }
  } else {
    AddEntry(self, other, requests, document, sheets[0], sheets[1], folder);
  }
  return ReturnUndefined(result);
}

RValue& kzl_Script_planilha_google_http_event(CInstance* self, CInstance* other, RValue& result, int,
                                              RValue**) {
  QJStackFrame frame("kzl_Script_planilha_google_http_event", 1);
  const QJRValue requests = Requests(self);
  QJRValue map = s_dlAsyncLoad.Get(self);
  const QJRValue id = Found(self, other, map, "id");
  for (int i = 0; i < Length(requests); ++i) {
    frame.Line(2);
    QJRValue entry(requests[i]);
    if (!Equal(QJRValue(entry[kId]), id)) continue;
    const double status = Found(self, other, map, "status").asReal();
    if (status > 0) continue;
    const double code = Found(self, other, map, "http_status").asReal();
    if (status < 0 || code < 200 || code > 299) {
      Message(self, other, Filled(self, other, "ERRO AO BAIXAR {0}", QJRValue(entry[kFile])));
      QJArraySet(entry, kState, QJRValue("erro"));
      continue;
    }
    frame.Line(3);
    QJRValue body = Found(self, other, map, "result");
    QJRValue file = StringValue(Text(self, other, entry[kFolder]) + Text(self, other, entry[kFile]));
    DebugLine(self, other, Filled(self, other, "Arquivo sendo criado... {0}", file));
    QJRValue handle = Call(s_dlOpenWrite, self, other, {&file});
    const bool opened = !Equal(handle, QJRValue(-1.0));
    if (opened) {
      Call(s_dlWriteString, self, other, {&handle, &body});
      Call(s_dlClose, self, other, {&handle});
    }
    // The runner writes a text file when it is closed: a folder that cannot
    // hold it shows only then, and a sheet not on disk is no sheet.
    if (!opened || !Call(s_dlFileExists, self, other, {&file}).asBool()) {
      Message(self, other, Filled(self, other, "Erro ao salvar um arquivo {0}!", file));
      QJArraySet(entry, kState, QJRValue("erro"));
      continue;
    }
    DebugLine(self, other,
              Filled(self, other,
                     "CONTEUDO DA PLANILHA >>>>>>>>>>>>>> {0} <<<<<<<<<<<<<<< CONTEUDO DA PLANILHA", body));
    DebugLine(self, other, Filled(self, other, "Arquivo {0} salvo!", file));
    QJArraySet(entry, kState, QJRValue("pronto"));
  }
  return ReturnUndefined(result);
}

RValue& kzl_Script_planilha_google_is_complete(CInstance* self, CInstance* other, RValue& result, int,
                                               RValue**) {
  QJStackFrame frame("kzl_Script_planilha_google_is_complete", 1);
  const QJRValue requests = Requests(self);
  bool complete = true;
  for (int i = 0; i < Length(requests); ++i) {
    frame.Line(2);
    QJRValue entry(requests[i]);
    if (!StateIs(entry, "pronto")) complete = false;
    const double tries = QJRValue(entry[kTries]).asReal();
    if (!StateIs(entry, "erro") || tries >= kMaxTries) continue;
    QJRValue address(entry[kAddress]);
    QJArraySet(entry, kId, Request(self, other, address));
    QJArraySet(entry, kState, QJRValue("baixando"));
    QJArraySet(entry, kTries, QJRValue(tries + 1));
  }
  return Return(result, QJRValue(complete));
}
