/*
 * Connects extension function ids to records in the native function table and routes calls through
 * them. Extension_PrePrepare fills g_bindings from the loaded packages, after which calls by id,
 * by function index or through the installed call table all meet in Extension_Call_DLL_Function.
 * The packages' own init and final functions run separately and need both the package list and the
 * bindings, so they belong between Extension_PrePrepare and Extension_Free.
 */
#include "Files/Extension/ExtensionBinding.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "Files/Code/ExtensionCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Extension/ExtensionPackage.h"
#include "Files/Extension/NativeLibrary.h"
#include "Files/Extension/RunnerInterface.h"
#include "Files/Extension/RunnerServices.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/Script.h"

namespace {

// The packages written in the scripting language live in this folder and
// have no native side.
constexpr const char* kScriptPackageFolder = "QujaGames";

// The function pointer reaches into a package's include list, so a binding must not outlive the
// package list.
struct Binding {
  int record = -1;  // index into the native function table
  int kind = -1;    // 0 once bound
  const CExtensionFunction* function = nullptr;
};

// By id. The ids come from the game data: kept in a map, a large id costs
// no more than a small one.
std::unordered_map<int, Binding> g_bindings;
QJRunnerInterface g_interface{};
bool g_interfaceSet = false;

// Compares at most three characters after the last dot, with case: "a.dll" is native, "a.kzl" is
// not, and a name without a dot is not either.
bool IsNativeFile(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return false;
  return fileName.compare(dot + 1, 3, "kzl") != 0;
}

bool Callable(int id) {
  const auto found = g_bindings.find(id);
  return found != g_bindings.end() && found->second.kind == 0;
}

// Drops the yes or no of the call: through the table, an id without a binding just leaves result
// untouched.
void CallById(CInstance* self, CInstance* other, int id, int argumentCount, RValue* arguments,
              RValue* result) {
  Extension_Call_DLL_Function(self, other, id, argumentCount, arguments, result);
}

void InstallCalls() {
  ExtensionCallTable table;
  table.findName = Extension_Function_FindId;
  table.argumentCount = Extension_Function_ArgumentCount;
  table.callable = Callable;
  table.call = CallById;
  ExtensionCalls_Install(table);
}

using InitialiseEntry = void (*)(const QJRunnerInterface*, size_t);

// Walks the include files' init (or final) function names.
bool RunEntryFunctions(bool initialise) {
  for (const auto& package : Extension_Packages()) {
    if (package == nullptr) continue;
    for (const CExtensionFile& file : package->includes) {
      const std::string& name = initialise ? file.initFunction : file.finalFunction;
      if (name.empty()) continue;
      // The function needs a self and an other; this temporary instance serves as both and is
      // deleted on every way out, including the rethrow below.
      CInstance* instance = new CInstance(0.0f, 0.0f, 0, initialise ? g_DummyObjectIndex : 0, false);
      RValue arguments[16];
      for (RValue& argument : arguments) RValue_SetUndefined(&argument);
      RValue result;
      RValue_SetUndefined(&result);
      bool ok = true;
      // A script wins over a package function of the same name: for "start" the script looked up
      // is "kzl_Script_start".
      const int script = Script_Find(("kzl_Script_" + name).c_str());
      try {
        if (script >= 0) {
          ok = Script_Perform(FUNCTION_ID_SCRIPT_BASE + script, instance, instance, 0, &result, arguments);
        } else if (const CExtensionFunction* function = package->FunctionFindName(name.c_str())) {
          Extension_Call_DLL_Function(instance, instance, function->id, 0, arguments, &result);
        } else {
          ok = false;
          QJError(initialise ? "Could not locate initialization function %s"
                             : "Could not locate finalization function %s",
                  name.c_str());
        }
      } catch (...) {
        FREE_RValue(&result);
        delete instance;
        throw;
      }
      FREE_RValue(&result);
      delete instance;
      if (!ok) return false;
    }
  }
  return true;
}

}  // namespace

void Extension_SetRunnerInterface(const QJRunnerInterface& table) {
  g_interface = table;
  g_interfaceSet = true;
}

// Can be run again, since the old bindings are dropped first. The packages must not be changed
// afterwards without unbinding, as the bindings point into them.
void Extension_PrePrepare() {
  InstallCalls();
  g_bindings.clear();
  for (const auto& package : Extension_Packages()) {
    if (package == nullptr || package->folder == kScriptPackageFolder) continue;
    for (CExtensionFile& file : package->includes) {
      if (!IsNativeFile(file.fileName)) continue;
      std::string path;
      void* module = DLL_TryLoadModule(file.fileName.c_str(), path);
      // Functions are defined even when the module did not load, so their ids still count as
      // callable; a negative id gets no binding.
      for (CExtensionFunction& function : file.functions) {
        function.package = package.get();
        if (function.id < 0) continue;
        int kinds[kNativeMaxArguments];
        for (int i = 0; i < kNativeMaxArguments; ++i)
          kinds[i] = function.GetArgType(i) == kExtensionKindString ? 1 : 0;
        // When two functions share an id, the later one replaces the earlier binding.
        Binding& binding = g_bindings[function.id];
        binding.function = &function;
        binding.record =
            DLL_Define(module, path, function.externalName.c_str(), function.kind == 12 ? 0 : 1,
                       function.argumentCount, kinds, function.resultKind == kExtensionKindString);
        binding.kind = 0;
      }
      if (module == nullptr) continue;
      const int entry = DLL_Define(module, path, kExtensionInitialiseSymbol, 0, 0, nullptr, false);
      if (const DLL_RFunction* record = DLL_GetFunc(entry)) {
        // The table is a local copy, so the pointer handed to the library is good only during this
        // call. Services set after this point do not reach libraries already initialised.
        QJRunnerInterface table = g_interfaceSet ? g_interface : Extension_BaseRunnerInterface();
        reinterpret_cast<InitialiseEntry>(record->function)(&table, sizeof table);
      }
    }
  }
}

bool Extension_Call_DLL_Function(CInstance* self, CInstance* other, int id, int argumentCount,
                                 RValue* arguments, RValue* result) {
  // The check also keeps the lookup below from inserting an empty binding for an unknown id.
  if (!Callable(id)) return false;
  DLL_Call(self, other, g_bindings[id].record, argumentCount, arguments, result);
  return true;
}

// Function index 500007 becomes id 7.
bool Ext_Call(CInstance* self, CInstance* other, int functionIndex, int argumentCount, RValue* arguments,
              RValue* result) {
  return Extension_Call_DLL_Function(self, other, functionIndex - FUNCTION_ID_EXTENSION_BASE, argumentCount,
                                     arguments, result);
}

bool Extension_Initialize() { return RunEntryFunctions(true); }
bool Extension_Finalize() { return RunEntryFunctions(false); }

void Extension_Unbind() { g_bindings.clear(); }

// Bindings hold indexes into the native function table, so they go before DLL_Clear empties it.
void FINALIZATION_Support_DLL() {
  Extension_Free();
  DLL_Clear();
}

// Unbinding comes first because the bindings point at functions owned by the packages.
void Extension_Free() {
  Extension_Unbind();
  Extension_Packages().clear();
}
