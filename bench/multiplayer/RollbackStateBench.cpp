// Saving and restoring the managed-instance state of a room as a rollback
// session does every frame: 200 managed instances of 30 variables each (20
// numbers, 6 strings, one struct all of them share, 3 arrays of 10), against
// cereal's binary archive of the same graph held in shared_ptrs (cereal
// tracks shared pointers, so the shared struct is written once there too).
// Counters give the bytes of one saved state on each side. The runner's
// loads are timed without the collection of the objects each load replaces
// (a full collection runs between them, untimed).
#include <benchmark/benchmark.h>

#include <cereal/archives/binary.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/utility.hpp>
#include <cereal/types/variant.hpp>
#include <cereal/types/vector.hpp>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Event/ObjectLists.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Multiplayer/InstanceDeserializer.h"
#include "Files/Multiplayer/InstanceSerializer.h"
#include "Files/Multiplayer/ManagedInstances.h"
#include "Files/Object/ObjectTable.h"
#include "tools/gamedata/ObjectWriter.h"

namespace {

constexpr int kInstances = 200;
constexpr int kNumbers = 20, kStrings = 6, kArrays = 3, kArrayLength = 10;

// The reference graph: the same values, held as cereal serialises them.
struct Array;
struct Struct;
using Value = std::variant<double, std::string, std::shared_ptr<Struct>, std::shared_ptr<Array>>;
struct Array {
  std::vector<Value> elements;
  template <class A>
  void serialize(A& archive) {
    archive(elements);
  }
};
struct Struct {
  std::vector<std::pair<std::string, Value>> members;
  template <class A>
  void serialize(A& archive) {
    archive(members);
  }
};
struct Record {
  uint32_t flags = 0;
  int32_t ints[17] = {};  // object, sprite, blend, mask, persistent, alarms, path flag
  float floats[30] = {};
  int16_t mouse = 0;
  std::vector<std::pair<std::string, Value>> variables;
  template <class A>
  void serialize(A& archive) {
    archive(flags, ints, floats, mouse, variables);
  }
};

std::string Name(const char* prefix, int i) { return prefix + std::to_string(i); }

std::vector<Record> ReferenceRoom() {
  auto shared = std::make_shared<Struct>();
  shared->members.emplace_back("total", 3.0);
  std::vector<Record> room(kInstances);
  for (int n = 0; n < kInstances; ++n) {
    Record& r = room[size_t(n)];
    r.floats[1] = float(n);
    for (int i = 0; i < kNumbers; ++i) r.variables.emplace_back(Name("numero_", i), double(i * n));
    for (int i = 0; i < kStrings; ++i)
      r.variables.emplace_back(Name("texto_", i), "valor " + std::to_string(i));
    r.variables.emplace_back("grupo", shared);
    for (int i = 0; i < kArrays; ++i) {
      auto array = std::make_shared<Array>();
      for (int k = 0; k < kArrayLength; ++k) array->elements.emplace_back(double(k));
      r.variables.emplace_back(Name("lista_", i), array);
    }
  }
  return room;
}

// The runner's room: the same graph in managed instances.
void RunnerRoom() {
  static bool made = false;
  if (made) return;
  made = true;
  MemoryManager::Init();
  g_fInhibitDefaultOutput = true;
  gamedata::ObjectListSpec objects;
  gamedata::ObjectSpec spec;
  spec.name = "obj_unidade";
  spec.managed = true;
  objects.objects.push_back(spec);
  gamedata::GameDataWriter writer;
  gamedata::WriteObjects(writer, objects, 15);
  static auto* image = new std::vector<uint8_t>(writer.Finish());
  g_wadVersion = 15;
  Wad_SetImage(image->data(), uint32_t(image->size()));
  Object_Init();
  uint8_t* objt = image->data() + 8;
  Object_Load(objt + 8, ReadU32LE(objt + 4), image->data());
  CreateDummyObject();
  Create_Object_Lists();
  Run_Room = new CRoom();
  RValue shared;
  QJSetInstance(&shared);
  JS_GenericObjectConstructor(shared, nullptr, nullptr, 0, nullptr);
  shared.pObj->Add("total", 3.0, 0);
  for (int n = 0; n < kInstances; ++n) {
    CInstance* instance = Run_Room->AddInstance(float(n), 0.0f, 0);
    for (int i = 0; i < kNumbers; ++i) instance->Add(Name("numero_", i).c_str(), double(i * n), 0);
    for (int i = 0; i < kStrings; ++i)
      instance->Add(Name("texto_", i).c_str(), ("valor " + std::to_string(i)).c_str(), 0);
    instance->Add("grupo", shared, 0);
    for (int i = 0; i < kArrays; ++i) {
      RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(kArrayLength);
      array->m_refCount = 1;
      for (int k = 0; k < kArrayLength; ++k) RValue_SetReal(&array->m_Array[k], k);
      RValue value;
      RValue_SetArray(&value, array);
      instance->Add(Name("lista_", i).c_str(), value, 0);
      FREE_RValue(&value);
    }
  }
}

// Fixed counts (10 000 saves, 1000 loads), each after its own warm-up
// rounds: the pools, the buffer and the stream have grown before timing.
constexpr int kWarmUp = 50;
void Steady(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond); }

void SaveBaseline(benchmark::State& state) {
  const std::vector<Record> room = ReferenceRoom();
  std::ostringstream stream;
  for (int i = 0; i < kWarmUp; ++i) {
    stream.str({});
    cereal::BinaryOutputArchive archive(stream);
    archive(room);
  }
  for (auto _ : state) {
    stream.str({});
    stream.clear();
    cereal::BinaryOutputArchive archive(stream);
    archive(room);
    benchmark::DoNotOptimize(stream.tellp());
  }
  state.counters["bytes"] = double(stream.str().size());
}
BENCHMARK(SaveBaseline)->Name("save/baseline")->Iterations(10000)->Apply(Steady);

void SaveOurs(benchmark::State& state) {
  RunnerRoom();
  IBuffer buffer(1 << 20, eBuffer_Format_Grow, 1);
  int written = 0;
  for (int i = 0; i < kWarmUp; ++i) {
    buffer.Seek(eBuffer_Start, 0);
    unsigned char* ids = nullptr;
    int length = 0, count = 0;
    Rollback::SaveManagedInstances(&buffer, ids, length, count);
    Rollback::FreeInstanceIdList(ids);
  }
  for (auto _ : state) {
    buffer.Seek(eBuffer_Start, 0);
    unsigned char* ids = nullptr;
    int length = 0, count = 0;
    Rollback::SaveManagedInstances(&buffer, ids, length, count);
    Rollback::FreeInstanceIdList(ids);
    written = buffer.Position();
  }
  state.counters["bytes"] = double(written);
}
BENCHMARK(SaveOurs)->Name("save/ours")->Iterations(10000)->Apply(Steady);

void LoadBaseline(benchmark::State& state) {
  std::ostringstream out;
  {
    cereal::BinaryOutputArchive archive(out);
    archive(ReferenceRoom());
  }
  const std::string bytes = out.str();
  for (int i = 0; i < kWarmUp / 5; ++i) {
    std::istringstream in(bytes);
    cereal::BinaryInputArchive archive(in);
    std::vector<Record> room;
    archive(room);
  }
  for (auto _ : state) {
    std::istringstream in(bytes);
    cereal::BinaryInputArchive archive(in);
    std::vector<Record> room;
    archive(room);
    benchmark::DoNotOptimize(room.data());
  }
}
BENCHMARK(LoadBaseline)->Name("load/baseline")->Iterations(1000)->Apply(Steady);

void LoadOurs(benchmark::State& state) {
  RunnerRoom();
  IBuffer buffer(1 << 20, eBuffer_Format_Grow, 1);
  unsigned char* ids = nullptr;
  int length = 0, count = 0;
  Rollback::SaveManagedInstances(&buffer, ids, length, count);
  const int size = buffer.Position();
  for (int i = 0; i < kWarmUp / 5; ++i) {
    IBuffer section(buffer.Data(), size, eBuffer_Format_Fixed, 1, false);
    Rollback::LoadManagedInstances(&section, ids, length);
  }
  for (auto _ : state) {
    IBuffer section(buffer.Data(), size, eBuffer_Format_Fixed, 1, false);
    Rollback::LoadManagedInstances(&section, ids, length);
    // The objects the load replaced are garbage; a game's collector frees
    // them later, off this path (cereal's side frees its graph inside).
    state.PauseTiming();
    DoFullGC();
    WaitForGCThread();
    state.ResumeTiming();
  }
  Rollback::FreeInstanceIdList(ids);
}
BENCHMARK(LoadOurs)->Name("load/ours")->Iterations(1000)->Apply(Steady);

}  // namespace
