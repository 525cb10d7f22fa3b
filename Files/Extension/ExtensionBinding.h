// Binding the packages' functions to native symbols, calling them by id, and
// running the packages' initialisation and finalisation functions.
#pragma once

class CInstance;
struct QJRunnerInterface;
struct RValue;

// The services handed to every library's initialisation entry. Start-up
// installs them before the game data is read; the table is copied.
void Extension_SetRunnerInterface(const QJRunnerInterface& table);

// Loads every native include file of the packages, binds its functions to
// their symbols and calls the library's initialisation entry once. Also makes
// the packages' functions known to the call layer.
void Extension_PrePrepare();

// Calls extension function id through its binding: false for an id without one.
bool Extension_Call_DLL_Function(CInstance* self, CInstance* other, int id, int argumentCount,
                                 RValue* arguments, RValue* result);
// The same for a function index (500000 + id).
bool Ext_Call(CInstance* self, CInstance* other, int functionIndex, int argumentCount, RValue* arguments,
              RValue* result);

// Runs every include file's initialisation (finalisation) function: a script
// of that name, or the package's function of that name. False, after a script
// error, when one is neither or its script fails.
bool Extension_Initialize();
bool Extension_Finalize();

// Forgets the bindings.
void Extension_Unbind();
// Shutdown: the package list and the bindings go, and every library is
// unloaded and its records forgotten.
void FINALIZATION_Support_DLL();
