// Reading another instance's variable from compiled code, by instance id, by
// object index and through an instance value, against reading the slot
// directly as compiled code does for self. The instances, their id map and the
// object table are the instance layer's own.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Files/Code/QJObjectBase.h"
#include "Files/Code/QJRValue.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Instance.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"
#include "bench/common/BenchRoom.h"
#include "tools/gamedata/ObjectWriter.h"

namespace {

constexpr int kObjects = 8;
constexpr int kInstances = 64;
constexpr int kFirstId = 100000;

// Eight objects loaded from a written "OBJT" chunk and 64 instances of them in
// the id map: the instance layer's own tables answer every lookup.
struct Fixture {
  Fixture() {
    INITIALIZE_Variable_BuiltIn();
    gamedata::ObjectListSpec list;
    for (int i = 0; i < kObjects; ++i) {
      gamedata::ObjectSpec object;
      object.name = "obj_" + std::to_string(i);
      list.objects.push_back(object);
    }
    g_subFunctionsOption = true;
    image = BenchObjects_Load(list);
    id = Code_Variable_FindAlloc_Slot_From_Name(nullptr, "hp");
    for (int i = 0; i < kInstances; ++i) {
      CInstance* instance = CInstance::Alloc(0, 0, kFirstId + i, i % kObjects, true);
      instance->SetID(kFirstId + i, true);
      QJRValue value(100.0);
      Variable_SetValue_Direct(instance, id, ARRAY_INDEX_NO_INDEX, &value);
      instances.push_back(instance);
    }
  }
  std::vector<uint8_t> image;
  std::vector<CInstance*> instances;
  int id;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_Baseline(benchmark::State& state) {
  Fixture& f = Shared();
  QJObjectBase* instance = f.instances[5];
  QJRValue result;
  for (auto _ : state) {
    result = *static_cast<QJRValue*>(instance->InternalGetQJVarRef(f.id));
    benchmark::DoNotOptimize(result);
  }
}

void BM_InstanceId(benchmark::State& state) {
  Fixture& f = Shared();
  const QJRValue target(100005.0);
  QJRValue result;
  for (auto _ : state) {
    QJKZL_Variable_GetValue(target, f.id, ARRAY_INDEX_NO_INDEX, &result);
    benchmark::DoNotOptimize(result);
  }
}

void BM_ObjectIndex(benchmark::State& state) {
  Fixture& f = Shared();
  const QJRValue target(5.0);
  QJRValue result;
  for (auto _ : state) {
    QJKZL_Variable_GetValue(target, f.id, ARRAY_INDEX_NO_INDEX, &result);
    benchmark::DoNotOptimize(result);
  }
}

void BM_InstanceValue(benchmark::State& state) {
  Fixture& f = Shared();
  QJObjectBase* instance = f.instances[5];
  QJRValue result;
  for (auto _ : state) {
    Variable_GetValue_Direct(instance, f.id, ARRAY_INDEX_NO_INDEX, &result, false, false);
    benchmark::DoNotOptimize(result);
  }
}

}  // namespace

BENCHMARK(BM_Baseline)->Name("read/baseline");
BENCHMARK(BM_InstanceId)->Name("read/instance_id");
BENCHMARK(BM_ObjectIndex)->Name("read/object_index");
BENCHMARK(BM_InstanceValue)->Name("read/instance_value");
