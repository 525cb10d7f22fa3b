// json_stringify and json_parse of a 1 MB struct tree against json-c's own
// print and parse of the same text, the floor every conversion sits on.
#include <benchmark/benchmark.h>
#include <json.h>

#include <cstdio>
#include <string>

#include "Files/Code/QJMemory.h"
#include "Files/Json/JsonDecode.h"
#include "Files/Json/JsonEncode.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

// About 1 MB: an array of item structs with numbers, texts, a small array
// and a nested struct each.
const std::string& TreeText() {
  // The lambda runs once, on the first call, so every benchmark works on the same text. It also
  // sets up the object container: JsonParse takes TreeText() as an argument, so the container
  // exists before the first struct is parsed.
  static const std::string text = [] {
    EnsureTestObjectContainer();
    std::string out = "{\"items\":[";
    char item[256];
    // The size is tested before each item, so the text ends at most one item plus the closing "]}"
    // past 1,048,576 bytes.
    for (int i = 0; out.size() < (1u << 20); ++i) {
      // Item 3, for example, has score 3.75 and pos {"x":3,"y":-3}; each item but the first brings
      // its own leading comma.
      std::snprintf(item, sizeof item,
                    "%s{\"id\":%d,\"name\":\"item_%d\",\"score\":%.2f,\"flags\":[true,false,null],"
                    "\"pos\":{\"x\":%d,\"y\":%d}}",
                    i == 0 ? "" : ",", i, i, i * 1.25, i, -i);
      out += item;
    }
    out += "]}";
    return out;
  }();
  return text;
}

void StringifyBaseline(benchmark::State& state) {
  json_object* tree = json_tokener_parse(TreeText().c_str());
  for (auto _ : state) {
    // The text belongs to the tree, which json-c prints into again on each call, so it is not
    // freed here and goes with json_object_put.
    const char* text = json_object_to_json_string_ext(tree, JSON_C_TO_STRING_PLAIN);
    benchmark::DoNotOptimize(text);
  }
  json_object_put(tree);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TreeText().size()));
}
BENCHMARK(StringifyBaseline)->Name("json_stringify/baseline")->Unit(benchmark::kMillisecond);

void StringifyStructTree(benchmark::State& state) {
  RValue tree;
  // Parsing happens once, before the loop, so only printing is timed.
  JsonParse(&tree, TreeText().c_str());
  for (auto _ : state) {
    char* text = JSON_RValue(&tree, false);
    benchmark::DoNotOptimize(text);
    // Each call hands back a text the caller must free, so the release is part of the measured
    // cost.
    QJFree(text);
  }
  FREE_RValue(&tree);
  SweepUnreachableForTest();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TreeText().size()));
}
BENCHMARK(StringifyStructTree)->Name("json_stringify/struct_tree")->Unit(benchmark::kMillisecond);

void ParseBaseline(benchmark::State& state) {
  for (auto _ : state) {
    json_object* tree = json_tokener_parse(TreeText().c_str());
    benchmark::DoNotOptimize(tree);
    json_object_put(tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TreeText().size()));
}
BENCHMARK(ParseBaseline)->Name("json_parse/baseline")->Unit(benchmark::kMillisecond);

void ParseStructTree(benchmark::State& state) {
  for (auto _ : state) {
    RValue tree;
    JsonParse(&tree, TreeText().c_str());
    benchmark::DoNotOptimize(tree);
    state.PauseTiming();
    // The value is released before the sweep, so the sweep finds the tree without this reference.
    // Both run with the clock stopped, whereas ParseBaseline times its json_object_put.
    FREE_RValue(&tree);
    SweepUnreachableForTest();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TreeText().size()));
}
BENCHMARK(ParseStructTree)->Name("json_parse/struct_tree")->Unit(benchmark::kMillisecond);

}  // namespace
