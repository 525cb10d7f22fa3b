// json_stringify and json_parse of a 1 MB struct tree against json-c's own
// print and parse of the same text, the floor every conversion sits on.
#include <benchmark/benchmark.h>
#include <json.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Files/Code/GCArrayThing.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/SlotTable.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Json/JsonDecode.h"
#include "Files/Json/JsonEncode.h"

namespace {

// The container of global objects: made before anything else, so the shared
// prototypes made on first use are recorded as global objects.
void EnsureGlobalObjects() {
  if (g_pGCObjectContainer == nullptr) g_pGCObjectContainer = new GCObjectContainer();
}

// Stands in for a full collection: frees every object that neither is a
// global object nor hangs off one (through members and prototypes), members
// first, then the objects.
void FreeEverythingMade() {
  const int capacity = g_slotObjects.capacity();
  std::vector<char> kept(static_cast<size_t>(capacity), 0);
  std::vector<QJObjectBase*> work;
  auto keep = [&](QJObjectBase* object) {
    if (object == nullptr || object->m_slot < 0 || object->m_slot >= capacity || kept[object->m_slot]) return;
    kept[object->m_slot] = 1;
    work.push_back(object);
  };
  auto keepValue = [&](const RValue* value) {
    const uint32_t kind = value->Kind();
    if (kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) keep(value->pObj);
  };
  for (int slot = 0; slot < capacity; ++slot) {
    QJObjectBase* object = g_slotObjects.at(slot);
    if (object != nullptr && (object == g_pGCObjectContainer || g_pGCObjectContainer->Contains(object))) keep(object);
  }
  while (!work.empty()) {
    QJObjectBase* object = work.back();
    work.pop_back();
    keep(object->m_pPrototype);
    if (object->m_qjvarsMap != nullptr) {
      for (int i = 0; i < object->m_qjvarsMap->capacity(); ++i) {
        const StructVarsMap::Element& element = object->m_qjvarsMap->ElementAt(i);
        if (element.hash != 0) keepValue(element.cell);
      }
    }
    if (object->m_qjvars != nullptr) {
      for (uint32_t i = 0; i < object->m_varsCapacity; ++i) keepValue(&object->m_qjvars[i]);
    }
  }
  std::vector<QJObjectBase*> dead;
  for (int slot = 0; slot < capacity; ++slot) {
    QJObjectBase* object = g_slotObjects.at(slot);
    if (object != nullptr && !kept[slot]) dead.push_back(object);
  }
  for (QJObjectBase* object : dead) {
    if (object->m_kind == OBJECT_KIND_ARRAY_HOLDER) {
      RefDynamicArrayOfRValue* array = static_cast<GCArrayThing*>(object)->m_pArray;
      for (int32_t i = 0; i < array->m_length; ++i) {
        FREE_RValue(&array->m_Array[i]);
        RValue_SetUndefined(&array->m_Array[i]);
      }
    }
    QJObjectBase::FreeVars(object, true, nullptr);
  }
  for (QJObjectBase* object : dead) QJObjectBase::Free(object, false);
}

// About 1 MB: an array of item structs with numbers, texts, a small array
// and a nested struct each.
const std::string& TreeText() {
  static const std::string text = [] {
    EnsureGlobalObjects();
    std::string out = "{\"items\":[";
    char item[256];
    for (int i = 0; out.size() < (1u << 20); ++i) {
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
    const char* text = json_object_to_json_string_ext(tree, JSON_C_TO_STRING_PLAIN);
    benchmark::DoNotOptimize(text);
  }
  json_object_put(tree);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TreeText().size()));
}
BENCHMARK(StringifyBaseline)->Name("json_stringify/baseline")->Unit(benchmark::kMillisecond);

void StringifyStructTree(benchmark::State& state) {
  RValue tree;
  JsonParse(&tree, TreeText().c_str());
  for (auto _ : state) {
    char* text = JSON_RValue(&tree, false);
    benchmark::DoNotOptimize(text);
    QJFree(text);
  }
  FREE_RValue(&tree);
  FreeEverythingMade();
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
    FREE_RValue(&tree);
    FreeEverythingMade();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TreeText().size()));
}
BENCHMARK(ParseStructTree)->Name("json_parse/struct_tree")->Unit(benchmark::kMillisecond);

}  // namespace
