/*
 * Turns library and function names into numbered records that can be called later, using two
 * tables that live as long as the process: open libraries by full path, and function records by
 * index. Defining a function resolves the name to a path, opens the library unless it is already
 * open, finds the symbol and fills a record. Unloading removes the library from the first table
 * and clears the module in its records, so indices keep their meaning until DLL_Clear empties the
 * second. A failed open leaves its reason in a shared text, which the caller prints before another
 * open can replace it.
 */
#include "Files/Extension/NativeLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/Base/Console.h"
#include "Files/DataStructures/DsMapAddInternal.h"
#include "Files/DataStructures/DsService.h"
#include "Files/IO/LoadSave.h"

// Nothing in this file reads the flag: with it set, defining still opens libraries and gives out
// indices.
bool g_bExtensionsDisabled = false;

namespace {

namespace fs = std::filesystem;

// A record's position is its index, so single records are not erased. Holding them by unique_ptr
// keeps their addresses fixed while the vector grows, so a pointer from DLL_GetFunc lasts until
// DLL_Clear.
std::vector<std::unique_ptr<DLL_RFunction>>& Functions() {
  static std::vector<std::unique_ptr<DLL_RFunction>> functions;
  return functions;
}

// The reason for the latest failed Open. A success does not clear it, so it means something just
// after a failure.
std::string g_lastDiagText;

// A plain file name: nothing that could reach another folder.
bool IsPlainName(const std::string& name) {
  // ".." is refused anywhere in the name, so "a..b.so" fails too.
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

std::string ExecutableFolder() {
  const fs::path exe(LoadSave::GetExeName());
  return exe.has_parent_path() ? exe.parent_path().string() : ".";
}

// Every library opened and not yet unloaded, by full path: each is opened
// once, whether or not a function of it was defined, and closed once.
struct OpenLibrary {
  std::string path;
  void* module;
};

std::vector<OpenLibrary>& Libraries() {
  static std::vector<OpenLibrary> libraries;
  return libraries;
}

// Compares the text of the path, so two spellings of one file would count as two libraries.
void* LiveModule(const std::string& path) {
  for (const OpenLibrary& library : Libraries())
    if (library.path == path) return library.module;
  return nullptr;
}

void* Open(const std::string& path) {
  // An empty path is how DLL_GetFullPath reports a refused name.
  if (path.empty()) {
    g_lastDiagText = "the name may not name another folder";
    return nullptr;
  }
  if (void* live = LiveModule(path)) return live;
  // Lazy binding resolves function references at their first call, so an unresolved one does not
  // fail the load here.
  void* module = ::dlopen(path.c_str(), RTLD_LAZY);
  if (module == nullptr) {
    // dlerror clears its message once read, so it is called once and the pointer kept.
    const char* error = ::dlerror();
    g_lastDiagText = error != nullptr ? error : "unknown error";
    return nullptr;
  }
  Libraries().push_back({path, module});
  return module;
}

// Tries the plain name first and then leaves convention as the caller set it; it changes only when
// the mangled name matches.
void* FindSymbol(void* module, const char* name, int& convention) {
  if (void* address = ::dlsym(module, name)) return address;
  // The mangled name of a function with the runner's built-in signature.
  const std::string mangled = "_Z" + std::to_string(std::strlen(name)) + name + "R6RValueP9CInstanceS2_iPS_";
  // The name's length is part of the mangled form: "Foo" is looked up as
  // "_Z3FooR6RValueP9CInstanceS2_iPS_".
  if (void* address = ::dlsym(module, mangled.c_str())) {
    convention = kNativeConventionBuiltin;
    return address;
  }
  return nullptr;
}

// Closes the library at that path; its records keep their index but lose
// their module.
void Unload(const std::string& path) {
  std::vector<OpenLibrary>& libraries = Libraries();
  for (size_t i = 0; i < libraries.size(); ++i) {
    if (libraries[i].path != path) continue;
    // Copied out because erase destroys the entry, while the module is still needed to find its
    // records and close it.
    void* module = libraries[i].module;
    libraries.erase(libraries.begin() + std::ptrdiff_t(i));
    for (const auto& record : Functions())
      if (record->module == module) record->module = nullptr;
    ::dlclose(module);
    return;
  }
}

using RegisterCallbacksFunction = void (*)(void*, void*, void*, void*);

void CallRegisterCallbacks(void* function) {
  // F_DsMapAdd_Internal is overloaded; the pointer types select the number and the text version,
  // which a direct cast to void* could not.
  bool (*addNumber)(int, const char*, double) = F_DsMapAdd_Internal;
  bool (*addText)(int, const char*, const char*) = F_DsMapAdd_Internal;
  reinterpret_cast<RegisterCallbacksFunction>(function)(
      reinterpret_cast<void*>(&CreateAsynEventWithDSMap), reinterpret_cast<void*>(&CreateDsMap),
      reinterpret_cast<void*>(addNumber), reinterpret_cast<void*>(addText));
}

}  // namespace

std::string DLL_GetFullPath(const char* name) {
  if (name == nullptr || !IsPlainName(name)) return {};
  const std::string bundle = LoadSave::GetBundleDirectory();
  if (!bundle.empty()) {
    const std::string inBundle = bundle + "/" + name;
    if (LoadSave::FileExistsAt(inBundle)) return inBundle;
  }
  // Existence is not checked here: a file missing from both folders still gives this path, and the
  // failure shows up in dlopen.
  return ExecutableFolder() + "/" + name;
}

void* DLL_TryLoadModule(const char* name, std::string& path) {
  path = DLL_GetFullPath(name);
  void* module = Open(path);
  const std::string shown = path.empty() ? (name != nullptr ? name : "") : path;
  if (module == nullptr && name != nullptr && !path.empty()) {
    // A name made for another platform: its base name as a shared object.
    const std::string given(name);
    // The last dot counts: "Foo.dll" leads to "Foo.so" and then "libFoo.so", and "a.b.dll" to
    // "a.b.so". A name without a dot gets no second try.
    const size_t dot = given.rfind('.');
    if (dot != std::string::npos) {
      const std::string base = given.substr(0, dot);
      for (const std::string& candidate : {base + ".so", "lib" + base + ".so"}) {
        const std::string full = DLL_GetFullPath(candidate.c_str());
        if (full.empty()) continue;
        if ((module = Open(full)) != nullptr) {
          // path now names the library that really opened; DLL_Define stores and matches records
          // by it.
          path = full;
          break;
        }
      }
    }
  }
  if (module == nullptr)
    rel_csol->Output("dlopen(%s) failed with error: \"%s\"\n", shown.c_str(), g_lastDiagText.c_str());
  return module;
}

int DLL_Define(const char* name, const char* function, int convention, int argumentCount, const int* kinds,
               bool resultIsString) {
  std::string path;
  void* module = DLL_TryLoadModule(name, path);
  return DLL_Define(module, path, function, convention, argumentCount, kinds, resultIsString);
}

int DLL_Define(void* module, const std::string& path, const char* function, int convention, int argumentCount,
               const int* kinds, bool resultIsString) {
  if (module == nullptr || function == nullptr) return -1;
  auto& functions = Functions();
  int index = -1;
  for (size_t i = 0; i < functions.size(); ++i)
    if (functions[i]->path == path && functions[i]->externalName == function) index = int(i);
  if (index < 0) {
    // Runs before the limits because it may switch convention to built-in, and built-in functions
    // take script values directly, so the limits do not concern them.
    void* address = FindSymbol(module, function, convention);
    if (convention != kNativeConventionBuiltin) {
      if (argumentCount > kNativeMaxArguments) {
        dbg_csol->Output("ERROR :: Extension function %s has too many parameters (limit 16) - has %d\n",
                         function, argumentCount);
        return -1;
      }
      bool anyText = false;
      for (int i = 0; kinds != nullptr && i < argumentCount && i < kNativeMaxArguments; ++i)
        anyText = anyText || kinds[i] != 0;
      // Calls with texts are generated for at most 4 parameters: four with a text pass, five with
      // one text are refused.
      if (argumentCount > 4 && anyText) {
        dbg_csol->Output(
            "ERROR :: Extension function %s has more than 4 parameters and they are not all numbers\n",
            function);
        return -1;
      }
    }
    if (address == nullptr) {
      if (kinds != nullptr) {
        std::string list;
        for (int i = 0; i < argumentCount && i < kNativeMaxArguments; ++i) {
          if (i > 0) list += ", ";
          list += std::to_string(kinds[i]);
        }
        if (list.size() > 512) list.resize(512);
        rel_csol->Output("Could not find function \"%s\" in \"%s\" with argument types [%s].\n", function,
                         path.c_str(), list.c_str());
      }
      return -1;
    }
    auto record = std::make_unique<DLL_RFunction>();
    record->path = path;
    record->module = module;
    record->externalName = function;
    record->function = address;
    record->convention = convention;
    functions.push_back(std::move(record));
    index = int(functions.size()) - 1;
  }
  DLL_RFunction& record = *functions[size_t(index)];
  // A library defined again after it was freed is live again.
  if (record.module == nullptr) record.module = module;
  record.argumentCount = argumentCount;
  // Slots past the count are zeroed, so defining again with fewer parameters leaves no old text
  // kinds behind.
  for (int i = 0; i < kNativeMaxArguments; ++i)
    record.argumentKinds[i] = kinds != nullptr && i < argumentCount ? kinds[i] : 0;
  record.resultKind = resultIsString ? 1 : 0;
  // A match anywhere in the name is enough, and the function is called on each definition, before
  // the index is returned.
  if (std::strstr(function, "RegisterCallbacks") != nullptr) CallRegisterCallbacks(record.function);
  return index;
}

void DLL_Free(const char* name) {
  if (name == nullptr) return;
  const std::string path = DLL_GetFullPath(name);
  if (!path.empty()) Unload(path);
}

// Closes the newest library first. The path is copied because Unload erases the entry that owns
// it.
void DLL_Free_All() {
  while (!Libraries().empty()) Unload(std::string(Libraries().back().path));
}

const DLL_RFunction* DLL_GetFunc(int index) {
  const auto& functions = Functions();
  return index >= 0 && size_t(index) < functions.size() ? functions[size_t(index)].get() : nullptr;
}

int DLL_FunctionCount() { return int(Functions().size()); }

// Unloading comes first because it walks the records. Afterwards indices start again at 0 and
// pointers from DLL_GetFunc are dangling.
void DLL_Clear() {
  DLL_Free_All();
  Functions().clear();
}

int DLL_CallInitFunction(const char* path, const char* function, const char* argument) {
  if (path == nullptr || function == nullptr) return -1;
  // Going through Open puts the library in the table, so DLL_Free_All closes it too, though no
  // function record is made.
  void* module = Open(path);
  if (module == nullptr) {
    rel_csol->Output("dlopen(%s) failed with error: \"%s\"\n", path, g_lastDiagText.c_str());
    return -1;
  }
  int convention = 0;
  void* address = FindSymbol(module, function, convention);
  if (address == nullptr) {
    rel_csol->Output("Could not find function \"%s\" in \"%s\" with argument types [%s].\n", function, path,
                     "1");
    return -1;
  }
  reinterpret_cast<void (*)(const char*)>(address)(argument != nullptr ? argument : "");
  return 0;
}
