// Reading another instance's variable from compiled code, by instance id, by
// object index and through an instance value, against reading the slot
// directly as compiled code does for self.
#include <benchmark/benchmark.h>

#include <vector>

#include "Files/Code/QJObjectBase.h"
#include "Files/Code/QJRValue.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/InstanceAccess.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

namespace {

// A room of instances with an id index, as the instance layer keeps one.
class BenchWorld final : public InstanceWorld {
 public:
  explicit BenchWorld(int count) {
    for (int i = 0; i < count; ++i) {
      QJObjectBase* instance = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_INSTANCE, false);
      instances.push_back(instance);
      objectOf.push_back(i % 8);
    }
  }
  int IndexOf(QJObjectBase* instance) const {
    for (size_t i = 0; i < instances.size(); ++i)
      if (instances[i] == instance) return static_cast<int>(i);
    return -1;
  }
  QJObjectBase* FindById(int id) override {
    const int index = id - 100000;
    return index >= 0 && index < static_cast<int>(instances.size()) ? instances[index] : nullptr;
  }
  int Id(QJObjectBase* instance) override { return 100000 + IndexOf(instance); }
  uint32_t Flags(QJObjectBase*) override { return 0; }
  int ObjectIndex(QJObjectBase* instance) override { return objectOf[IndexOf(instance)]; }
  const char* ObjectName(int) override { return "obj"; }
  bool ObjectExists(int index) override { return index >= 0 && index < 8; }
  bool ObjectIsOrDescends(int object, int ancestor) override { return object == ancestor; }
  bool ObjectManaged(int) override { return false; }
  void ForEachOfObject(int index, InstanceVisitor visit, void* context) override {
    for (size_t i = static_cast<size_t>(index); i < instances.size(); i += 8)
      if (!visit(instances[i], context)) return;
  }
  void ForEachChanged(InstanceVisitor, void*) override {}
  void ForEachActivating(InstanceVisitor, void*) override {}
  bool HasRoom() override { return true; }
  void ForEachInRoom(InstanceVisitor visit, void* context) override {
    for (QJObjectBase* instance : instances)
      if (!visit(instance, context)) return;
  }

  std::vector<QJObjectBase*> instances;
  std::vector<int> objectOf;
};

struct Fixture {
  Fixture() : world(64) {
    INITIALIZE_Variable_BuiltIn();
    Instance_SetWorld(&world);
    id = Code_Variable_FindAlloc_Slot_From_Name(nullptr, "hp");
    for (QJObjectBase* instance : world.instances) {
      QJRValue value(100.0);
      Variable_SetValue_Direct(instance, id, ARRAY_INDEX_NO_INDEX, &value);
    }
  }
  BenchWorld world;
  int id;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_Baseline(benchmark::State& state) {
  Fixture& f = Shared();
  QJObjectBase* instance = f.world.instances[5];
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
  QJObjectBase* instance = f.world.instances[5];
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
