// The enemies' sheet converter, warmed up, on a sheet of 500 enemies and 60
// columns (its 23 plain columns, the 30 turn columns, the import column and
// six it does not read), through its global name: reading the file, the
// import filter, 53 column imports (each logging the table built so far),
// writing and reading back the content file and the laid-out result line.
// Baseline: libcsv parsing the same text plus strtod of every cell. Aim
// (ours): at most 10x the baseline and under 2 s a conversion.
//
// The log lines are built as the game builds them; only their printing is
// left out (show_debug_message answers at once), since the console's speed
// is not the converter's.
//
// Three runs on the shared 8-core machine (load 12): 15.5x, 8.1x and 10.2x
// the baseline (median 10.2x), 270, 156 and 157 ms a conversion. Most of it
// is the column imports' log lines, each the whole table as text.
#include <benchmark/benchmark.h>
#include <csv.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/Collector.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/IO/LoadSave.h"
#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/system/CodeValues.h"

RValue& kzl_GlobalScript_scr_utilitarios(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_array_csv(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_planilha_conteudo_conexao(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_conteudo_criptografia(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_planilha_conexao_inimigos(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

namespace fs = std::filesystem;

constexpr int kEnemies = 500;

const char* const kPlainTitles[] = {"ID",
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
                                    "\"RECARGA\n(em segundos)\"",
                                    "NÚMERO DE PROJÉTEIS",
                                    "VELOCIDADE DOS PROJÉTEIS",
                                    "\"DURAÇÃO DO ATAQUE\n(em segundos)\"",
                                    "FUNÇÃO COMPORTAMENTO",
                                    "SPRITE INIMIGO PARADO (DIA)",
                                    "SPRITE INIMIGO ANDANDO (DIA)",
                                    "SPRITE INIMIGO ATACANDO (DIA)",
                                    "SPRITE INIMIGO PROJÉTIL (DIA)"};

// 60 columns: the import mark, the 23 plain ones, turns 1-30, six notes.
std::string SheetText() {
  std::string text = "planilha de inimigos\nIMPORTAR PRO KAZMER?";
  for (const char* title : kPlainTitles) text.append(",").append(title);
  for (int turn = 1; turn <= 30; ++turn) text.append(",").append(std::to_string(turn));
  for (int note = 0; note < 6; ++note) text.append(",NOTA ").append(std::to_string(note));
  text += "\n";
  for (int i = 0; i < kEnemies; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "IN%03d", i);
    text.append("SIM,").append(id).append(",Inimigo ").append(std::to_string(i)).append(",WIKI_").append(id);
    text.append(
        ",COMUM,MAPA_CAATINGA,\"1,2,3\",SIM,NÃO,Comum,\"0,5\",30,250,10,0,\"1,5\",0,0,0,INIMIGO_MELEE,");
    text.append("spr_parado,spr_andando,spr_ataque,spr_projetil");
    for (int turn = 1; turn <= 30; ++turn)
      text.append(",\"").append(std::to_string((i + turn) % 7)).append(",125\"");
    for (int note = 0; note < 6; ++note) text.append(",nota");
    text.append("\n");
  }
  return text;
}

const std::string& Sheet() {
  static const std::string text = SheetText();
  return text;
}

void Quiet(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetUndefined(&result); }
void AnySprite(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetReal(&result, 1); }

CInstance* Global() { return AsInstance(g_pGlobal); }

fs::path& Folder() {
  static fs::path folder;
  return folder;
}

void Start() {
  static const bool started = [] {
    MemoryManager::Init();
    InitKZLFunctions();
    Variable_CreateGlobalObject(nullptr);
    // The collector between runs keeps what the global object holds.
    GC_AddDynamicRootSource([]() -> QJObjectBase* { return g_pGlobal; });
    Function_Replace("show_debug_message", Quiet);
    Function_Replace("asset_get_index", AnySprite);
    Folder() = fs::temp_directory_path() / ("bench_sheet_converter_" + std::to_string(::getpid()));
    fs::create_directories(Folder() / "save");
    LoadSave::SetBundleDirectory(Folder().string());
    LoadSave::SetSaveDirectory((Folder() / "save").string());
    std::ofstream(Folder() / "save" / "INIMIGOS.csv", std::ios::binary) << Sheet();
    QJRValue ignored;
    for (PFUNC_QJC script :
         {kzl_GlobalScript_scr_utilitarios, kzl_GlobalScript_scr_funcoes_array_csv,
          kzl_GlobalScript_scr_planilha_conteudo_conexao, kzl_GlobalScript_scr_conteudo_criptografia,
          kzl_GlobalScript_scr_planilha_conexao_inimigos})
      script(Global(), Global(), ignored, 0, nullptr);
    std::atexit([] { fs::remove_all(Folder()); });
    return true;
  }();
  (void)started;
}

struct Cells {
  std::vector<std::string> cells;
  double sum = 0;
};
void Field(void* field, size_t length, void* data) {
  auto* cells = static_cast<Cells*>(data);
  cells->cells.emplace_back(static_cast<const char*>(field), length);
  cells->sum += std::strtod(cells->cells.back().c_str(), nullptr);
}
void RowEnd(int, void*) {}

void Baseline(benchmark::State& state) {
  const std::string& text = Sheet();
  for (auto _ : state) {
    csv_parser parser;
    csv_init(&parser, CSV_APPEND_NULL);
    Cells cells;
    csv_parse(&parser, text.data(), text.size(), Field, RowEnd, &cells);
    csv_fini(&parser, Field, RowEnd, &cells);
    csv_free(&parser);
    benchmark::DoNotOptimize(cells.sum);
  }
}

void Converter(benchmark::State& state) {
  Start();
  QJMemberName converter("json_conteudo_create_form_csv_inimigos");
  const std::string folder = (Folder() / "save").string() + "/";
  QJRValue sheets(folder.c_str());
  QJRValue content(folder.c_str());
  for (auto _ : state) {
    try {
      game_code::CallGlobal(Global(), Global(), converter, {&sheets, &content});
    } catch (const QJKZLException&) {
      state.SkipWithError("the conversion raised a script error");
      break;
    }
    state.PauseTiming();
    DoFullGC();
    state.ResumeTiming();
  }
  const QJRValue table = QJMemberGet(g_pGlobal, QJMemberName("conteudo_inimigos").Id());
  if (game_code::Length(table) != kEnemies) state.SkipWithError("the table does not hold every enemy");
}

}  // namespace

BENCHMARK(Baseline)->Name("inimigos_500x60/baseline")->Unit(benchmark::kMillisecond)->MinWarmUpTime(1);
BENCHMARK(Converter)
    ->Name("inimigos_500x60/json_conteudo_create_form_csv_inimigos")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(1);
