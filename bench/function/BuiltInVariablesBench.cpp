// Built-in variables read and written through the entry points compiled code
// calls for another instance (x, image_index, depth), against touching the
// instance's fields directly; and a struct member read by name and by hash
// through the variable built-ins, against a standard hash map from names to
// values.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Files/Code/QJObjectBase.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Misc/VariableBuiltins.h"
#include "Files/Function/Variables/InstanceVariables.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Instance.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"
#include "bench/common/BenchRoom.h"
#include "tools/gamedata/ObjectWriter.h"

namespace {

// Seven benchmarks share one Fixture, which Shared builds on first use and keeps until the program
// exits. The built-in rows work on its instance through the ids looked up in the constructor, and
// the member rows read "member7" from its struct or its map, so kMembers must stay above 7. The
// write rows change the shared instance and empty the global depth-change list after their timed
// loops.
constexpr int kMembers = 16;

// One object loaded from a written "OBJT" chunk, one instance of it, and a
// struct of sixteen members beside a map holding the same names and values.
struct Fixture {
  // The order matters: the built-in variables are set up before three of them are looked up by
  // name, and the object list is loaded before an instance of object 0, its single entry, is
  // allocated.
  Fixture() {
    INITIALIZE_Variable_BuiltIn();
    InstanceVariables_Install();
    gamedata::ObjectListSpec list;
    gamedata::ObjectSpec object;
    object.name = "obj_bench";
    list.objects.push_back(object);
    g_subFunctionsOption = true;
    image = BenchObjects_Load(list);
    instance = CInstance::Alloc(0, 0, 100000, 0, true);
    instance->SetID(100000, true);
    RValue_SetObject(&target, instance);
    // Same order as the field versions touch them, so both sides do the same work.
    for (const char* name : {"x", "image_index", "depth"}) ids.push_back(Variable_BuiltIn_Find(name));

    structure = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    RValue_SetObject(&structValue, structure);
    for (int i = 0; i < kMembers; ++i) {
      // For i = 7 both the struct and the map end up with "member7" holding 7.0.
      const std::string name = "member" + std::to_string(i);
      const int id = Code_Variable_FindAlloc_Slot_From_Name(structure, name.c_str());
      QJRValue value{static_cast<double>(i)};
      Variable_SetValue_Direct(structure, id, ARRAY_INDEX_NO_INDEX, &value);
      map[name] = double(i);
    }
    // Same call and name as in the loop above, so this is the id that the value 7 was stored
    // under.
    hash = Code_Variable_FindAlloc_Slot_From_Name(structure, "member7");
  }
  // Holds the bytes BenchObjects_Load returned for as long as the fixture lives, not just during
  // the constructor.
  std::vector<uint8_t> image;
  CInstance* instance = nullptr;
  RValue target;
  std::vector<int> ids;
  QJObjectBase* structure = nullptr;
  RValue structValue;
  std::unordered_map<std::string, double> map;
  int hash = -1;
};

// The library may call a benchmark function several times while it settles on an iteration count;
// the static keeps those calls from loading the object again. Callers fetch the fixture before
// their loops, so building it is not timed.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_ReadFields(benchmark::State& state) {
  CInstance* instance = Shared().instance;
  for (auto _ : state) {
    // All three reads feed one sum that is handed to DoNotOptimize, so none can be dropped as
    // unused.
    double sum = instance->i_x;
    sum += instance->GetImageIndex();
    sum += instance->i_depth;
    benchmark::DoNotOptimize(sum);
  }
}

void BM_ReadBuiltIns(benchmark::State& state) {
  Fixture& f = Shared();
  QJRValue result;
  for (auto _ : state) {
    double sum = 0;
    for (int id : f.ids) {
      QJKZL_Variable_GetValue(f.target, id, ARRAY_INDEX_NO_INDEX, &result);
      sum += result.val;
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_WriteFields(benchmark::State& state) {
  CInstance* instance = Shared().instance;
  float step = 0;
  for (auto _ : state) {
    step += 1;
    // SetPosition takes both coordinates, so the current y is passed back to change x alone.
    instance->SetPosition(step, instance->i_y);
    instance->SetImageIndexExt(step);
    instance->i_imagedelta = 0;
    // Only a changed depth is stored and queued: with depth 3 and step 4 the instance gets 4 and
    // joins the list, while with both at 4 neither happens.
    if (instance->i_depth != step) {
      instance->i_depth = step;
      g_InstanceChangeDepth.AppendOnce(instance);
    }
    benchmark::ClobberMemory();
  }
  // The list is global and would otherwise carry the instance into the next run.
  g_InstanceChangeDepth.Clear();
}

void BM_WriteBuiltIns(benchmark::State& state) {
  Fixture& f = Shared();
  QJRValue value(0.0);
  for (auto _ : state) {
    value.val += 1;
    for (int id : f.ids) QJKZL_Variable_SetValue(f.target, id, ARRAY_INDEX_NO_INDEX, &value);
    benchmark::ClobberMemory();
  }
  g_InstanceChangeDepth.Clear();
}

void BM_MapByName(benchmark::State& state) {
  Fixture& f = Shared();
  // Made outside the loop, so hashing and comparing the name are timed but building the string is
  // not. The lookup result needs no end check because the fixture always inserts this key.
  const std::string name = "member7";
  for (auto _ : state) {
    auto found = f.map.find(name);
    benchmark::DoNotOptimize(found->second);
  }
}

void BM_StructGetByName(benchmark::State& state) {
  Fixture& f = Shared();
  RValue arguments[2];
  arguments[0] = f.structValue;
  // Gives the slot a defined state before the string is created in it.
  RValue_SetUndefined(&arguments[1]);
  QJCreateString(&arguments[1], "member7");
  RValue result;
  RValue_SetUndefined(&result);
  for (auto _ : state) {
    F_VariableInstanceGet(result, nullptr, nullptr, 2, arguments);
    benchmark::DoNotOptimize(result.val);
  }
  // Only the string was made here. The struct in arguments[0] belongs to the fixture and later
  // runs still read it, so it is left alone.
  FREE_RValue(&arguments[1]);
}

void BM_StructGetByHash(benchmark::State& state) {
  Fixture& f = Shared();
  RValue arguments[2];
  arguments[0] = f.structValue;
  // The id travels as a real number, so unlike the by-name version there is no string to free
  // afterwards.
  RValue_SetReal(&arguments[1], f.hash);
  RValue result;
  RValue_SetUndefined(&result);
  for (auto _ : state) {
    F_VariableInstanceGetFromHash(result, nullptr, nullptr, 2, arguments);
    benchmark::DoNotOptimize(result.val);
  }
}

}  // namespace

BENCHMARK(BM_ReadFields)->Name("builtin_read/baseline");
BENCHMARK(BM_ReadBuiltIns)->Name("builtin_read/get_value");
BENCHMARK(BM_WriteFields)->Name("builtin_write/baseline");
BENCHMARK(BM_WriteBuiltIns)->Name("builtin_write/set_value");
BENCHMARK(BM_MapByName)->Name("member_read/baseline");
BENCHMARK(BM_StructGetByName)->Name("member_read/struct_get");
BENCHMARK(BM_StructGetByHash)->Name("member_read/struct_get_from_hash");
