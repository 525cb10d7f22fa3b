// The content sheets' HTTP results of any shape through
// planilha_google_http_event and planilha_google_is_complete, and a sheet
// that arrived through its converter: script errors only, never a crash. A
// sheet is written only from a complete 2xx reply, and a written sheet is
// on disk.
//
// Input: a byte choosing the request the result answers (one past the last:
// none), a byte for the transfer status (-1, 0 or 1), two bytes for the HTTP
// status, then the reply's body.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Files/Code/FunctionRegistry.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/Variables/BuiltInVariableRoutines.h"
#include "Files/IO/LoadSave.h"
#include "Files/Variable/BuiltInVariables.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/gamecode/ScriptWorld.h"
#include "game/code/presentation/LocalisationRules.h"
#include "game/code/system/CodeValues.h"

// Replays one faked HTTP answer against freshly queued sheet downloads and aborts when the files
// on disk disagree with that answer. Setup runs once: it points the save directory at a scratch
// folder, replaces the network, message and asset functions with stubs, and runs the global
// scripts whose functions are later called by name. For each input, RunOne queues the requests,
// publishes the answer through g_HTTP_AsyncLoad, runs the event and completion functions, then
// compares the folder and the request states with what the status values allow. The folder, the
// request counter and the script global planilha_google_requests outlive an input, so RunOne
// resets them before queuing.
RValue& kzl_GlobalScript_scr_utilitarios(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_array_csv(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_planilha_conteudo_conexao(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_conteudo_criptografia(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_planilha_conexao_armas(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_planilha_conexao_cartas(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_planilha_conexao_personagens_jogaveis(CInstance*, CInstance*, RValue&, int,
                                                                   RValue**);

namespace {

namespace fs = std::filesystem;

struct Sheet {
  const char* gid;
  const char* csvFile;
  const char* converter;
};
// A row's position doubles as its request id, because the pairs are queued in this order and the
// http_get stub counts from 0. CARTAS.csv, at index 2, is therefore answered by id 2.
const Sheet kSheets[] = {
    {"1129019998", "ARMAS.csv", "json_conteudo_create_form_csv_armas"},
    {"68010234", "PERSONAGENS_JOGAVEIS.csv", "json_conteudo_create_form_csv_personagens_jogaveis"},
    {"25006520", "CARTAS.csv", "json_conteudo_create_form_csv_cartas"},
};
// Limits the whole input, header included, so a body has at most 65536 - 4 = 65532 bytes.
constexpr size_t kMaxReply = 1 << 16;
// Index of the state text within one request's array.
constexpr int kState = 3;

fs::path& Folder() {
  static fs::path folder;
  return folder;
}

double s_nextRequest = 0;
void Quiet(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetUndefined(&result); }
// Sends nothing and hands out consecutive ids, the first after a reset being 0.
void CountingGet(RValue& result, CInstance*, CInstance*, int, RValue*) {
  RValue_SetReal(&result, s_nextRequest++);
}
// Answers 1 for whatever asset name is asked, so a lookup doesn't depend on loaded assets.
void Sprites(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetReal(&result, 1); }

QJBuiltin s_mapCreate("ds_map_create");
QJBuiltin s_mapAdd("ds_map_add");
QJBuiltin s_mapDestroy("ds_map_destroy");

void Add(QJRValue& map, const char* key, QJRValue value) {
  QJRValue name(key);
  game_code::Call(s_mapAdd, fuzz_world::Global(), fuzz_world::Global(), {&map, &name, &value});
}

// Returns false when no scratch folder could be made; every input is then skipped without touching
// the disk.
bool Setup() {
  fuzz_world::StartRuntime();
  INITIALIZE_Variable_BuiltIn();
  InitBuiltInVariableRoutines();
  const std::string scratch = MakeFuzzScratchFolder("fuzz_sheet_downloads");
  if (scratch.empty()) return false;
  LoadSave::SetBundleDirectory(scratch);
  LoadSave::SetSaveDirectory(scratch + "/save");
  Folder() = fs::path(scratch) / "save";
  // Creates the save folder as well as its content subfolder, which the converters receive as
  // their output path.
  fs::create_directories(Folder() / "content");
  ::setenv(game_code::kContentSheetHostVariable, "https://planilhas.example", 1);
  Function_Replace("show_debug_message", Quiet);
  Function_Replace("show_message", Quiet);
  Function_Replace("http_get", CountingGet);
  Function_Replace("asset_get_index", Sprites);
  for (PFUNC_QJC script :
       {kzl_GlobalScript_scr_utilitarios, kzl_GlobalScript_scr_funcoes_array_csv,
        kzl_GlobalScript_scr_planilha_conteudo_conexao, kzl_GlobalScript_scr_conteudo_criptografia,
        kzl_GlobalScript_scr_planilha_conexao_armas, kzl_GlobalScript_scr_planilha_conexao_cartas,
        kzl_GlobalScript_scr_planilha_conexao_personagens_jogaveis})
    fuzz_world::Run(script, {});
  return true;
}

// A state that isn't a string reads as empty, so it fails the comparison with "pronto" like any
// wrong text.
std::string State(const QJRValue& requests, int i) {
  const QJRValue entry(requests[i]);
  const QJRValue state(entry[kState]);
  return state.Kind() == VALUE_STRING ? RValue_StringText(&state) : "";
}

}  // namespace

namespace {

// One input; its script values are gone when it returns, before the sweep.
void RunOne(const uint8_t* data, size_t size) {
  const int sheets = int(std::size(kSheets));
  // With three sheets the remainder is 0 to 3: a byte of 6 answers id 2, while 7 gives 3, an id no
  // request has.
  const int answered = data[0] % (sheets + 1);
  const double status = double(data[1] % 3) - 1;
  // Low byte first: 200, 0 gives 200, and 44, 1 gives 44 + 256 = 300, just outside the accepted
  // range.
  const double httpStatus = double(data[2] | (data[3] << 8));
  const std::string body(reinterpret_cast<const char*>(data + 4), size - 4);

  // A fresh list of requests: ids 0, 1, 2 for the three sheets.
  for (const Sheet& sheet : kSheets) fs::remove(Folder() / sheet.csvFile);
  // Drops the previous input's requests; together with the counter's reset this keeps ids equal to
  // table positions.
  QJMemberSet(g_pGlobal, QJMemberName("planilha_google_requests").Id(), QJRValue());
  s_nextRequest = 0;
  QJRValue pairs = game_code::NewArray(fuzz_world::Global(), fuzz_world::Global(), sheets);
  for (int i = 0; i < sheets; ++i) {
    QJRValue pair = game_code::NewArray(fuzz_world::Global(), fuzz_world::Global(), 2);
    QJArraySet(pair, 0, QJRValue(kSheets[i].gid));
    QJArraySet(pair, 1, QJRValue(kSheets[i].csvFile));
    QJArraySet(pairs, i, pair);
  }
  QJMemberName get("planilha_google_get_csv"), event("planilha_google_http_event"),
      complete("planilha_google_is_complete");
  QJRValue document("doc"), folder((Folder().string() + "/").c_str());
  game_code::CallGlobal(fuzz_world::Global(), fuzz_world::Global(), get, {&document, &pairs, &folder});

  QJRValue map = game_code::Call(s_mapCreate, fuzz_world::Global(), fuzz_world::Global());
  Add(map, "id", QJRValue(double(answered)));
  Add(map, "status", QJRValue(status));
  Add(map, "http_status", QJRValue(httpStatus));
  Add(map, "result", QJRValue(body.c_str()));
  // The event finds its answer through this handle, so the map has to stay alive until both calls
  // below have returned.
  g_HTTP_AsyncLoad = int(map.asReal());
  try {
    game_code::CallGlobal(fuzz_world::Global(), fuzz_world::Global(), event, {});
    game_code::CallGlobal(fuzz_world::Global(), fuzz_world::Global(), complete, {});
  } catch (const QJKZLException&) {
    std::abort();  // the download functions raise nothing on any reply
  }
  // Cleared before the map is destroyed, so the global never holds the handle of a dead map.
  g_HTTP_AsyncLoad = -1;
  game_code::Call(s_mapDestroy, fuzz_world::Global(), fuzz_world::Global(), {&map});

  const QJRValue requests = QJMemberGet(g_pGlobal, QJMemberName("planilha_google_requests").Id());
  // Both conditions matter: status 0 with 204 counts as good, but status 1 with 200 does not.
  const bool good = status == 0 && httpStatus >= 200 && httpStatus <= 299;
  for (int i = 0; i < sheets; ++i) {
    const bool written = fs::exists(Folder() / kSheets[i].csvFile);
    // When no request was answered, all sheets take this branch and none may exist. The removal at
    // the start makes any file found here this input's own.
    if (i != answered || !good) {
      if (written) std::abort();
      continue;
    }
    if (State(requests, i) != "pronto" || !written) std::abort();
    // The sheet that arrived through its converter: a content file or a
    // script error.
    QJMemberName converter(kSheets[i].converter);
    QJRValue content(((Folder() / "content").string() + "/").c_str());
    // Unlike the download calls above, a converter may reject arbitrary text, so its script error
    // is accepted.
    try {
      game_code::CallGlobal(fuzz_world::Global(), fuzz_world::Global(), converter, {&folder, &content});
    } catch (const QJKZLException&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  // RunOne reads four header bytes and subtracts 4 from the size, so shorter inputs must stop
  // here.
  if (!ready || size < 4 || size > kMaxReply) return 0;
  RunOne(data, size);
  SweepUnreachableForTest();
  return 0;
}
