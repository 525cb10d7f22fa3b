// A native extension of our own for the extension tests: plain functions,
// one with the runner's built-in signature, a callback registration, the
// initialisation entry that calls back into the runner through its service
// table, and counters the tests read back.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Code/RValue.h"
#include "Files/Extension/RunnerInterface.h"

class CInstance;

namespace {

QJRunnerInterface g_table{};
size_t g_tableSize = 0;
int g_initEntryCalls = 0;
int g_packageInits = 0;
int g_packageFinals = 0;
int g_addCalls = 0;
std::string g_initReport;
std::string g_preGraphicsArgument;
RValue g_struct{};

using PostMap = void (*)(int, int);
using CreateMap = int (*)(int, ...);
using AddNumber = bool (*)(int, const char*, double);
using AddText = bool (*)(int, const char*, const char*);
PostMap g_post = nullptr;
CreateMap g_createMap = nullptr;
AddNumber g_addNumber = nullptr;
AddText g_addText = nullptr;

template <typename F>
F Slot(size_t slot) {
  return reinterpret_cast<F>(g_table.slots[slot]);
}

std::string g_text;

}  // namespace

// The initialisation entry: prints, makes a string value and reads it back,
// posts an event map, and builds a struct the tests take with ext_take_struct.
void QJExtensionInitialise(const QJRunnerInterface* table, size_t size) {
  ++g_initEntryCalls;
  g_table = *table;
  g_tableSize = size;
  Slot<void (*)(const char*, ...)>(kSlotDebugPrint)("test library: service table of %zu bytes\n", size);
  RValue text{};
  text.kind = VALUE_UNDEFINED;
  Slot<void (*)(RValue*, const char*)>(kSlotCreateString)(&text, "made by the runner");
  g_initReport = text.Kind() == VALUE_STRING ? text.pRefString->get() : "<not a string>";
  Slot<void (*)(RValue*)>(27)(&text);
  const int map = Slot<int (*)(int, ...)>(kSlotCreateDsMap)(0);
  Slot<bool (*)(int, const char*, double)>(kSlotDsMapAddNumber)(map, "from", 1);
  Slot<void (*)(int, int)>(kSlotAsyncEventWithMap)(map, 70);
  g_struct.kind = VALUE_UNDEFINED;
  Slot<void (*)(RValue*)>(kSlotStructCreate)(&g_struct);
  Slot<void (*)(RValue*, const char*, bool)>(kSlotStructAddBool)(&g_struct, "flag", true);
  Slot<void (*)(RValue*, const char*, double)>(kSlotStructAddDouble)(&g_struct, "ratio", 0.5);
  Slot<void (*)(RValue*, const char*, int)>(kSlotStructAddInt32)(&g_struct, "count", 7);
  RValue number{};
  number.kind = VALUE_REAL;
  number.val = 2.25;
  Slot<void (*)(RValue*, const char*, RValue*)>(kSlotStructAddRValue)(&g_struct, "value", &number);
  Slot<void (*)(RValue*, const char*, const char*)>(kSlotStructAddText)(&g_struct, "name", "test");
}

// The built-in signature: answers the argument count and each argument's
// kind as digits, so a test sees the script values arrived unconverted.
void ext_builtin(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  double code = count;
  for (int i = 0; i < count; ++i) code = code * 100 + double(arguments[i].Kind());
  result.kind = VALUE_REAL;
  result.val = code;
}

// Hands the struct the initialisation built over to the caller.
void ext_take_struct(RValue& result, CInstance*, CInstance*, int, RValue*) {
  Slot<void (*)(RValue*, const RValue*)>(25)(&result, &g_struct);
  Slot<void (*)(RValue*)>(27)(&g_struct);
}

extern "C" {

double ext_add(double a, double b) {
  ++g_addCalls;
  return a + b;
}

// The text followed by the number: ext_join(2.5, "ab") is "ab2.5".
const char* ext_join(double number, const char* text) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", number);
  g_text = std::string(text != nullptr ? text : "<none>") + buffer;
  return g_text.c_str();
}

const char* ext_null_text() { return nullptr; }

double ext_add_calls() { return g_addCalls; }
double ext_init_entry_calls() { return g_initEntryCalls; }
double ext_table_size() { return double(g_tableSize); }
const char* ext_init_report() { return g_initReport.c_str(); }

// The package's init and final functions say when they run, for the game
// played by the runner program.
double ext_package_init() {
  std::printf("extensions: package init %d\n", ++g_packageInits);
  std::fflush(stdout);
  return g_packageInits;
}
double ext_package_final() {
  std::printf("extensions: package final %d\n", ++g_packageFinals);
  std::fflush(stdout);
  return g_packageFinals;
}
double ext_package_inits() { return g_packageInits; }
double ext_package_finals() { return g_packageFinals; }

void ext_RegisterCallbacks(void* post, void* createMap, void* addNumber, void* addText) {
  g_post = reinterpret_cast<PostMap>(post);
  g_createMap = reinterpret_cast<CreateMap>(createMap);
  g_addNumber = reinterpret_cast<AddNumber>(addNumber);
  g_addText = reinterpret_cast<AddText>(addText);
}

// Posts an event whose map holds the number and a text, through the
// functions the registration handed over; 1 when they were there.
double ext_post_event(double value) {
  if (g_post == nullptr || g_createMap == nullptr) return 0;
  const int map = g_createMap(0);
  g_addNumber(map, "value", value);
  g_addText(map, "source", "test library");
  g_post(map, 70);
  return 1;
}

void PreGraphicsInitialisation(const char* argument) { g_preGraphicsArgument = argument; }
const char* ext_pre_graphics_argument() { return g_preGraphicsArgument.c_str(); }

}  // extern "C"
