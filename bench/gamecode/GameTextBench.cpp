// csv_para_array and json_format on 100 KB and 300 KB of UTF-8 text with
// accented cells, against libcsv reading the same CSV into rows of strings
// and json-c parsing and pretty-printing the same document. The "linear"
// groups run the 100 KB text three times as the baseline of one 300 KB run:
// a ratio near 1 means time grows linearly with the text.
#include <benchmark/benchmark.h>
#include <csv.h>
#include <json.h>

#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/Collector.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Runner/Startup.h"

RValue& kzl_Script_csv_para_array(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_Script_json_format(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

constexpr size_t kSmall = 100 * 1024;
constexpr size_t kLarge = 300 * 1024;

// Spreadsheet rows: ids, accented names, quoted cells with commas and
// doubled quotes, numbers with decimal commas.
std::string CsvText(size_t bytes) {
  const char* const names[] = {"Ação", "Coração", "Pão de queijo", "Jabuticabá", "Caatinga", "Sertão"};
  std::string text = "ID,NOME,DESCRICAO,VALOR,PESO\n";
  for (int row = 0; text.size() < bytes; ++row) {
    text += "CA" + std::to_string(row % 1000) + "," + names[row % 6] +
            ",\"Uma carta, com \"\"aspas\"\" e vírgula\"," + std::to_string(row % 97) + ",\"" +
            std::to_string(row % 13) + ",5\"\n";
  }
  return text;
}

// Compact JSON of objects with accented strings, escapes, numbers and arrays.
std::string JsonText(size_t bytes) {
  std::string text = "{\"cartas\":[";
  for (int item = 0; text.size() < bytes; ++item) {
    if (item > 0) text += ",";
    text +=
        "{\"id\":\"CA" + std::to_string(item) +
        "\",\"nome\":\"Coração de \\\"Sertão\\\"\",\"custo\":[1,2,3],\"peso\":" + std::to_string(item % 50) +
        ".5,\"ativa\":true}";
  }
  return text + "]}";
}

const std::string& Csv(size_t bytes) {
  static const std::string small = CsvText(kSmall), large = CsvText(kLarge);
  return bytes == kSmall ? small : large;
}
const std::string& Json(size_t bytes) {
  static const std::string small = JsonText(kSmall), large = JsonText(kLarge);
  return bytes == kSmall ? small : large;
}

void Start() {
  static bool started = [] {
    MemoryManager::Init();  // as the platform layer starts it: small blocks come from buckets
    InitKZLFunctions();     // the built-ins the game's code calls by name
    return true;
  }();
  (void)started;
}

// passes calls of function with text, its other arguments left to their defaults.
void RunCompiled(benchmark::State& state, PFUNC_QJC function, const std::string& text, int passes) {
  QJRValue argument(text.c_str());
  RValue* arguments[] = {&argument};
  for (int i = 0; i < passes; ++i) {
    QJRValue result;
    function(nullptr, nullptr, result, 1, arguments);
    benchmark::DoNotOptimize(result.pRefArray);
  }
  // The game collects once a frame; without it every pass would take fresh
  // pages for blocks the last one no longer holds.
  state.PauseTiming();
  DoFullGC();
  state.ResumeTiming();
}

// libcsv into rows of strings, as csv_para_array gives them.
struct CsvRows {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
};
void CsvField(void* field, size_t length, void* data) {
  static_cast<CsvRows*>(data)->row.emplace_back(static_cast<const char*>(field), length);
}
void CsvRowEnd(int, void* data) {
  auto* rows = static_cast<CsvRows*>(data);
  rows->rows.push_back(std::move(rows->row));
  rows->row.clear();
}

void CsvBaseline(benchmark::State& state) {
  const std::string& text = Csv(size_t(state.range(0)));
  for (auto _ : state) {
    csv_parser parser;
    csv_init(&parser, CSV_APPEND_NULL);
    CsvRows rows;
    csv_parse(&parser, text.data(), text.size(), CsvField, CsvRowEnd, &rows);
    csv_fini(&parser, CsvField, CsvRowEnd, &rows);
    csv_free(&parser);
    benchmark::DoNotOptimize(rows.rows.data());
    // Freed untimed, as the compiled function's rows are (by the collector).
    state.PauseTiming();
    rows = CsvRows{};
    state.ResumeTiming();
  }
}

void CsvParaArray(benchmark::State& state) {
  Start();
  const std::string& text = Csv(size_t(state.range(0)));
  for (auto _ : state) RunCompiled(state, kzl_Script_csv_para_array, text, 1);
}

void JsonBaseline(benchmark::State& state) {
  const std::string& text = Json(size_t(state.range(0)));
  for (auto _ : state) {
    json_object* document = json_tokener_parse(text.c_str());
    const char* laidOut =
        json_object_to_json_string_ext(document, JSON_C_TO_STRING_PRETTY | JSON_C_TO_STRING_SPACED);
    benchmark::DoNotOptimize(laidOut);
    json_object_put(document);
  }
}

void JsonFormat(benchmark::State& state) {
  Start();
  const std::string& text = Json(size_t(state.range(0)));
  for (auto _ : state) RunCompiled(state, kzl_Script_json_format, text, 1);
}

// Three 100 KB runs against one 300 KB run.
void CsvThreeSmall(benchmark::State& state) {
  Start();
  for (auto _ : state) RunCompiled(state, kzl_Script_csv_para_array, Csv(kSmall), 3);
}
void CsvOneLarge(benchmark::State& state) {
  Start();
  for (auto _ : state) RunCompiled(state, kzl_Script_csv_para_array, Csv(kLarge), 1);
}
void JsonThreeSmall(benchmark::State& state) {
  Start();
  for (auto _ : state) RunCompiled(state, kzl_Script_json_format, Json(kSmall), 3);
}
void JsonOneLarge(benchmark::State& state) {
  Start();
  for (auto _ : state) RunCompiled(state, kzl_Script_json_format, Json(kLarge), 1);
}

}  // namespace

BENCHMARK(CsvBaseline)
    ->Name("csv/baseline")
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(CsvParaArray)
    ->Name("csv/csv_para_array")
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(JsonBaseline)
    ->Name("json/baseline")
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(JsonFormat)
    ->Name("json/json_format")
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(CsvThreeSmall)->Name("csv_linear/baseline")->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2);
BENCHMARK(CsvOneLarge)
    ->Name("csv_linear/csv_para_array_300k")
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(JsonThreeSmall)->Name("json_linear/baseline")->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2);
BENCHMARK(JsonOneLarge)
    ->Name("json_linear/json_format_300k")
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.2);
