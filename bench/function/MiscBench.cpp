// Two paths of the miscellaneous group that games take every frame:
// show_debug_message of a 100-byte text to the debug log file, against
// fputs of the same line into a file opened for appending per line as the
// log sink does; and event_inherited climbing a three-level chain (child,
// parent, grandparent, each a compiled Create), against handlers that call
// Perform_Event_Object on the parent themselves.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/QJRValue.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Function/Misc/DebugBuiltins.h"
#include "Files/Function/Misc/EventBuiltins.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/Event.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/CodeBinding.h"

namespace {

const bool g_memoryReady = (MemoryManager::Init(), true);

// --- show_debug_message ---

const std::string& LogFileName() {
  static const std::string name = [] {
    char pattern[] = "/tmp/misc_bench_XXXXXX";
    const int descriptor = mkstemp(pattern);
    if (descriptor >= 0) close(descriptor);
    return std::string(pattern);
  }();
  return name;
}

const std::string kText(100, 'x');

void MessageBaseline(benchmark::State& state) {
  const std::string line = kText + "\n";
  for (auto _ : state) {
    FILE* file = std::fopen(LogFileName().c_str(), "a+");
    std::fputs(line.c_str(), file);
    std::fclose(file);
  }
  std::remove(LogFileName().c_str());
}

void MessageToFileSink(benchmark::State& state) {
  g_fInhibitDefaultOutput = true;  // the log file only
  g_DebugConsoleOutput = true;
  g_DebugConsoleOutputFileName = LogFileName().c_str();
  QJRValue text(kText.c_str());
  for (auto _ : state) QJKZL_show_debug_message(text);
  g_DebugConsoleOutput = false;
  g_DebugConsoleOutputFileName = nullptr;
  g_fInhibitDefaultOutput = false;
  std::remove(LogFileName().c_str());
}

// --- event_inherited ---

bool g_direct = false;
int64_t g_reachedTop = 0;

void ClimbOneLevel(CInstance* self, CInstance* other) {
  if (g_direct) {
    Perform_Event_Object(self, other, Object_Data(Current_Object)->m_ParentIndex, Current_Event_Type,
                         Current_Event_Number, false);
  } else {
    QJKZL_event_inherited(self, other);
  }
}
void TopCreate(CInstance*, CInstance*) { ++g_reachedTop; }

template <typename F>
PFUNC_QJC AsEntry(F* function) {
  return reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(function));
}

QJCompiledFunction g_functions[] = {
    {"kzl_Object_bench_top_Create_0", AsEntry(TopCreate), nullptr},
    {"kzl_Object_bench_level_Create_0", AsEntry(ClimbOneLevel), nullptr},
};

// Grandparent 0, parent 1, child 2, each with its own Create; one created
// instance of the child in a running room.
CInstance* ChainInstance() {
  static CInstance* child = nullptr;
  if (child != nullptr) return child;
  g_fQJC = true;
  QJC_StubSetFunctionTable(g_functions, 2);
  Object_Init();
  for (int level = 0; level < 3; ++level) {
    CObjectKZ* object = Object_Data(Object_Add());
    object->m_ParentIndex = level - 1;
    auto* event = new CEvent();
    event->m_pCode = new CCode(level == 0 ? 0 : 1, false);
    event->m_OwnerObject = object->m_Index;
    object->InsertOwnEvent(EventKey(0, 0), event);
  }
  PatchParents();
  static CRoom room;
  Run_Room = &room;
  child = CInstance::Alloc(0, 0, 100000, 2, true);
  child->i_flags |= INSTANCE_CREATED;
  room.m_Active.Append(child);
  return child;
}

void Climb(benchmark::State& state, bool direct) {
  CInstance* child = ChainInstance();
  g_direct = direct;
  g_reachedTop = 0;
  for (auto _ : state) Perform_Event(child, child, 0, 0);
  if (g_reachedTop != int64_t(state.iterations())) state.SkipWithError("the chain did not reach the top");
}
void InheritedBaseline(benchmark::State& state) { Climb(state, true); }
void InheritedEntry(benchmark::State& state) { Climb(state, false); }

}  // namespace

BENCHMARK(MessageBaseline)->Name("show_debug_message/baseline")->MinWarmUpTime(0.2);
BENCHMARK(MessageToFileSink)->Name("show_debug_message/file_sink")->MinWarmUpTime(0.2);
BENCHMARK(InheritedBaseline)->Name("event_inherited/baseline")->MinWarmUpTime(0.2);
BENCHMARK(InheritedEntry)->Name("event_inherited/QJKZL_event_inherited")->MinWarmUpTime(0.2);
