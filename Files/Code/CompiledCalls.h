// The entry points through which compiled game code calls the runner:
// built-ins by registry index, scripts by id, methods by value, extension
// functions by id. Arguments come as an array of value addresses.
#pragma once

#include "Files/Code/CompiledCode.h"

struct RValue;
class CInstance;

// Set from the game options: a method bound to a struct runs with the
// caller's self as other.
extern bool g_strictMethodOther;

RValue& QJKZL_CallLegacyFunction(CInstance* self, CInstance* other, RValue& result, int argumentCount,
                                 int index, RValue** arguments);
RValue& QJKZL_CallScriptFunction(CInstance* self, CInstance* other, RValue& result, int argumentCount,
                                 int scriptId, RValue** arguments);
RValue& QJKZL_CallMethod(CInstance* self, CInstance* other, RValue& result, int argumentCount, RValue* callee,
                         RValue** arguments);
RValue& QJKZL_CallExtensionFunction(CInstance* self, CInstance* other, RValue& result, int argumentCount,
                                    int extensionId, RValue** arguments);
bool RValue_IsCallable(const RValue* value);
// Forgets the direct-call script table (rebuilt on next use).
void QJKZL_ResetScriptTable();
