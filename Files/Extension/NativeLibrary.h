// Functions of native shared libraries: the table of defined functions,
// loading libraries, finding their symbols and calling them with script
// values. Main thread only.
#pragma once

#include <string>

class CInstance;
struct RValue;

constexpr int kNativeMaxArguments = 16;

// How a function is called: 0 and 1 are plain functions (called the same way
// here); 2 is a function with the runner's built-in signature, found by its
// mangled name, which receives the script values themselves.
enum : int { kNativeConventionBuiltin = 2 };

struct DLL_RFunction {
  std::string path;        // the library's full path
  void* module = nullptr;  // null once unloaded
  std::string externalName;
  void* function = nullptr;
  int convention = 0;
  int argumentCount = 0;
  int argumentKinds[kNativeMaxArguments] = {};  // non-zero: a text
  int resultKind = 0;                           // non-zero: a text
};

// "-ext": native calls answer 0 without calling anything.
extern bool g_bExtensionsDisabled;

// Where a library name is found: the bundle folder when the file is there,
// else the runner executable's folder. Empty for a name that could lead
// elsewhere (a "/" or ".."): libraries never come from the save area or any
// folder a script can write to.
std::string DLL_GetFullPath(const char* name);
// Loads the library of that name (each full path once), trying "<base>.so"
// and "lib<base>.so" when the name itself fails. path receives the full path
// tried first. Null on failure, after the "dlopen" console line.
void* DLL_TryLoadModule(const char* name, std::string& path);

// Defines a function of a library by name (loading it); -1 on failure.
int DLL_Define(const char* name, const char* function, int convention, int argumentCount, const int* kinds,
               bool resultIsString);
// Defines a function of a loaded library; the same path and symbol give the
// same index with the new description. -1 on failure, with a console line.
int DLL_Define(void* module, const std::string& path, const char* function, int convention, int argumentCount,
               const int* kinds, bool resultIsString);
// Calls record index. The result is 0 unless the record is live and the
// argument count matches (built-in convention functions take any count).
void DLL_Call(CInstance* self, CInstance* other, int index, int argumentCount, RValue* arguments,
              RValue* result);
// Unloads the library of that name; its records keep their index but lose
// their module, so later calls answer 0.
void DLL_Free(const char* name);
void DLL_Free_All();
const DLL_RFunction* DLL_GetFunc(int index);
int DLL_FunctionCount();
// Forgets every record, unloading first (shutdown).
void DLL_Clear();

// Calls a function of the library at path once with a text argument. The
// path must already be confined by the caller. 0, or -1 on failure. The
// library stays loaded until it is freed or the program ends.
int DLL_CallInitFunction(const char* path, const char* function, const char* argument);
