// Method values: "method" binds a function (a script, a built-in, or the
// function of another method) to an optional self. Unbound methods made from
// a function index are cached, so every callback given as that index is the
// same object.
#pragma once

#include "Files/Code/QJObjectBase.h"

class CInstance;

// The prototype of every method object, made on first use.
QJObjectBase* GetMethodPrototype();
// Forgets the method prototype (the last collection frees it).
void MethodPrototype_Reset();

void F_Method(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_MethodGetIndex(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                      RValue* arguments);
void F_MethodGetObject(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                       RValue* arguments);
void F_MethodCall(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);

// The function index of a callable method value (-1 when none matches).
int MethodGetIndex(const RValue* value);
// Direct entry for compiled code; returns its first value argument unchanged.
RValue& QJKZL_method(CInstance* self, RValue& value, RValue& function);

// Forgets the cached unbound methods (they stay global objects); for a game
// restart and for tests that rebuild the registry.
void F_Method_ClearCache();

// Registers "method", "method_get_index", "method_get_self", "method_call".
void InitMethodFunctions();

// Whether the value holds a method (a script reference object).
bool IsMethodObject(const QJObjectBase* object);
bool IsMethodValue(const RValue* value);
inline bool IsMethodValue(const RValue& value) { return IsMethodValue(&value); }
