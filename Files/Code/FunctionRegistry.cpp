#include "Files/Code/FunctionRegistry.h"

#include <cstring>

#include "Files/Base/CHashMap.h"
#include "Files/Base/NameFilter.h"
#include "Files/Base/NameKey.h"
#include "Files/Code/ExtensionCalls.h"
#include "Files/Code/QJMemory.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Script/Script.h"

RFunction* the_functions = nullptr;
int the_numb = 0;
RFunction* g_pFunction = nullptr;

namespace {
int g_capacity = 0;
constexpr int kGrowth = 500;

// Name to registry index, so compiled code's look-ups at load time do not
// walk some 1,500 records each. A name registered twice keeps its first
// index, as the walk found it. The keys are the registered texts themselves.
// A CHashMap, so the asset lookup can hand it a name hashed once, with a
// filter in front for the names that are not built-ins.
struct BuiltinNames {
  CHashMap<const char*, int, 11> map;
  NameFilter filter;
};

BuiltinNames& BuiltinIndex() {
  static BuiltinNames index;
  return index;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

void Function_Add(const char* name, TRoutine routine, int argumentCount, bool) {
  if (the_numb >= g_capacity) {
    g_capacity += kGrowth;
    the_functions = static_cast<RFunction*>(
        QJRealloc(the_functions, sizeof(RFunction) * static_cast<size_t>(g_capacity)));
  }
  if (name != nullptr && !BuiltinIndex().map.Contains(name)) {
    BuiltinIndex().map.Insert(name, the_numb);
    BuiltinIndex().filter.Add(NameKey(name).hash);
  }
  the_functions[the_numb++] = RFunction{name, routine, argumentCount, nullptr};
}

void Function_Replace(const char* name, TRoutine routine) {
  const int index = Function_FindBuiltin(name);
  if (index < 0) return;
  the_functions[index].f_routine = routine;
  the_functions[index].f_quick = nullptr;
}

void Function_SetQuick(const char* name, TQuickRoutine routine) {
  const int index = Function_FindBuiltin(name);
  if (index >= 0) the_functions[index].f_quick = routine;
}

bool Code_Function_Find(const char* name, int* id) {
  *id = -1;
  if (name == nullptr || name[0] == '\0') return false;
  const int script = Script_Find(name);
  if (script >= 0) {
    *id = FUNCTION_ID_SCRIPT_BASE + script;
    return true;
  }
  const int extension = Extension_Function_GetId(name);
  if (extension >= 0) {
    *id = FUNCTION_ID_EXTENSION_BASE + extension;
    return true;
  }
  const int builtin = Function_FindBuiltin(name);
  if (builtin < 0) return false;
  *id = builtin;
  return true;
}

void Code_Function_GET_the_function(int index, const char** name, TRoutine* routine, int* argumentCount) {
  if (index < 0 || index >= the_numb) return;
  *name = the_functions[index].f_name;
  *routine = the_functions[index].f_routine;
  *argumentCount = the_functions[index].f_argnumb;
}

int Function_GetArguments(int id) {
  if (id >= FUNCTION_ID_EXTENSION_BASE)
    return Extension_Function_GetArguments(id - FUNCTION_ID_EXTENSION_BASE);
  if (id >= FUNCTION_ID_SCRIPT_BASE) return -1;
  if (id < 0 || id >= the_numb) return -100;
  return the_functions[id].f_argnumb;
}

const char* GetFunctionName(const RFunction* record) {
  return record != nullptr ? record->f_name : "Unknown Function";
}

void FINALIZE_Code_Function() {
  QJFree(the_functions);
  the_functions = nullptr;
  the_numb = 0;
  g_capacity = 0;
  BuiltinIndex().map.Clear();
  BuiltinIndex().filter.Forget();
}

int Function_Capacity() { return g_capacity; }

void INITIALIZE_Code_Constant() {
  // The platform's constants are registered by the platform group when it lands.
}

bool Code_Constant_Prepare() { return true; }

void FINALIZE_Code_Constant() {}

bool CheckConstName(const char* text) {
  if (text == nullptr || text[0] == '\0') return false;
  if (!IsAsciiLetter(text[0]) && text[0] != '_') return false;
  for (const char* c = text + 1; *c != '\0'; ++c) {
    if (!IsAsciiLetter(*c) && !(*c >= '0' && *c <= '9') && *c != '_') return false;
  }
  return true;
}

int Function_FindBuiltin(const char* name) {
  return name != nullptr ? Function_FindBuiltin(NameKey(name)) : -1;
}

int Function_FindBuiltin(const NameKey& key) {
  return FindFiltered(BuiltinIndex().filter, BuiltinIndex().map, key);
}
