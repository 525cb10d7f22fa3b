// The built-in variable table: names such as x, room or current_time that
// scripts read and assign like variables, served by a getter and (when
// assignable) a setter. A built-in's index is its variable id, fixed by the
// registration order; instance built-ins come first, then global ones.
#pragma once

#include <cstdint>

struct RValue;
class CInstance;

// Getter and setter alike: (self, array index or ARRAY_INDEX_NO_INDEX, value).
// A getter fills value (handed over empty); a setter only reads it.
using BuiltInRoutine = bool (*)(CInstance* self, int arrayIndex, RValue* value);

struct RVariableRoutine {
  char* f_name;
  BuiltInRoutine f_get;
  BuiltInRoutine f_set;
  bool f_canset;
};

constexpr int MAX_BUILTIN_VARIABLES = 500;

extern RVariableRoutine builtin_variables[MAX_BUILTIN_VARIABLES];
extern int builtin_numb;
// Number of instance built-ins: ids from here up are global built-ins.
extern int g_nStartGlobalVariables;

void INITIALIZE_Variable_BuiltIn();
void Variable_BuiltIn_Add(const char* name, BuiltInRoutine getter, BuiltInRoutine setter);
// Gives a registered built-in its routines (the modules that serve a
// built-in install them); false when the name is not registered.
bool Variable_BuiltIn_Replace(const char* name, BuiltInRoutine getter, BuiltInRoutine setter);
int Variable_BuiltIn_Find(const char* name);
const char* Variable_BuiltIn_Find_Name(int index);
bool Variable_GetBuiltIn_Direct(CInstance* object, int id, int arrayIndex, RValue* result);
bool Variable_SetBuiltIn_Direct(CInstance* object, int id, int arrayIndex, RValue* value);
// Writes "vnames.txt" into directory (the working directory when null).
bool CreateNameFile(const char* directory = nullptr);
void FINALIZE_Variable_Main();

// Registration in id order (BuiltInRegistration.cpp).
void InitLocalVariables();
void InitGlobalVariables();
void InitQujaBuiltInVariables();
namespace Rollback {
void InitMultiplayerVariables();
}
namespace Wallpaper {
void InitWallpaperVariables();
}
