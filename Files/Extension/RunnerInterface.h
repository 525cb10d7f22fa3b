// The table of runner services a native extension receives from its
// initialisation entry: 100 function or data pointers in a fixed order that
// native code compiled against it relies on. Self-contained so that a native
// library can include it.
#pragma once

#include <cstddef>

constexpr size_t kRunnerInterfaceSlots = 100;

struct QJRunnerInterface {
  void* slots[kRunnerInterfaceSlots];
};
static_assert(sizeof(QJRunnerInterface) == 800, "native code expects 100 pointers");

// Slot numbers native code calls back through most.
enum RunnerInterfaceSlot : size_t {
  kSlotDebugPrint = 0,                // void (const char* format, ...)
  kSlotReleasePrint = 1,              // void (const char* format, ...)
  kSlotCreateString = 28,             // void (RValue* value, const char* text)
  kSlotAsyncEventWithMap = 45,        // void (int map, int subtype)
  kSlotAsyncEventWithMapBuffer = 46,  // void (int map, int buffer, int subtype)
  kSlotCreateDsMap = 47,              // int (int count, ...)
  kSlotDsMapAddNumber = 48,           // bool (int map, const char* key, double value)
  kSlotDsMapAddText = 49,             // bool (int map, const char* key, const char* text)
  kSlotDsMapAddInt64 = 50,            // bool (int map, const char* key, int64_t value)
  kSlotLiveConnection = 54,           // bool*
  kSlotStructCreate = 75,             // void (RValue* value)
  kSlotStructAddBool = 76,            // void (RValue* object, const char* name, bool value)
  kSlotStructAddDouble = 77,          // void (RValue* object, const char* name, double value)
  kSlotStructAddInt32 = 78,           // void (RValue* object, const char* name, int value)
  kSlotStructAddRValue = 79,          // void (RValue* object, const char* name, RValue* value)
  kSlotStructAddText = 80,            // void (RValue* object, const char* name, const char* text)
  kSlotRunFromIDE = 97,               // bool ()
};

// The symbol of a library's initialisation entry:
// void QJExtensionInitialise(const QJRunnerInterface*, size_t).
constexpr const char* kExtensionInitialiseSymbol = "_Z21QJExtensionInitialisePK17QJRunnerInterfacem";
