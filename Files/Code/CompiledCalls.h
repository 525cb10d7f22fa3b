// The entry points through which compiled game code calls the runner:
// built-ins by registry index, scripts by id, methods by value, extension
// functions by id. Arguments come as an array of value addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Base/Profiler.h"
#include "Files/Base/Setting.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptRef.h"

class CInstance;

// Set from the game options: a method bound to a struct runs with the
// caller's self as other.
extern bool g_strictMethodOther;

// Argument counts up to this are copied into a block on the stack.
constexpr int kLegacyInlineArguments = 16;

// RValue_CopyFields as two 8-byte moves, the value and then the flags and
// kind together, whatever the compiler makes of the fields at a call site.
inline void CopyCallArgument(RValue* destination, const RValue* source) {
  static_assert(sizeof(RValue) == 16 && offsetof(RValue, flags) == 8 && offsetof(RValue, kind) == 12);
  uint64_t flagsAndKind;
  std::memcpy(&flagsAndKind, reinterpret_cast<const unsigned char*>(source) + 8, 8);
  destination->v64 = source->v64;
  std::memcpy(reinterpret_cast<unsigned char*>(destination) + 8, &flagsAndKind, 8);
}

// The copying built-in call out of line: for more arguments than the stack
// block holds, and after a quicker form declined the call.
RValue& QJKZL_CallLegacyCopying(CInstance* self, CInstance* other, RValue& result, int argumentCount,
                                int index, RValue** arguments);
// Calls the built-in at registry index `index`. Every built-in call from
// compiled code comes through here, so it is inline: with the argument count
// known at the call site the copies unroll, and a short built-in is not
// outweighed by a second call around it. The copies are uncounted views in
// a stack block, as built-ins take their arguments as one array; a built-in
// with a quicker form is offered the addresses as they are first.
// The same call measured by the profiler; apart so the usual path stays short.
RValue& QJKZL_CallLegacyProfiled(CInstance* self, CInstance* other, RValue& result, int argumentCount,
                                 int index, RValue** arguments);
inline RValue& QJKZL_CallLegacyFunction(CInstance* self, CInstance* other, RValue& result, int argumentCount,
                                        int index, RValue** arguments) {
#ifndef RUNNER_PROFILE_HOOKS_OFF
  if (__builtin_expect(g_bProfile, 0)) {
    return QJKZL_CallLegacyProfiled(self, other, result, argumentCount, index, arguments);
  }
#endif
  if (__builtin_expect(argumentCount > kLegacyInlineArguments, 0)) {
    return QJKZL_CallLegacyCopying(self, other, result, argumentCount, index, arguments);
  }
  // Apart, so the usual call keeps its values in registers across the test.
  if (const TQuickRoutine quick = the_functions[index].f_quick; __builtin_expect(quick != nullptr, 0)) {
    if (quick(result, self, other, argumentCount, arguments)) return result;
    return QJKZL_CallLegacyCopying(self, other, result, argumentCount, index, arguments);
  }
  RValue values[kLegacyInlineArguments];
  for (int i = 0; i < argumentCount; ++i) CopyCallArgument(&values[i], arguments[i]);
  Function_ResetResult(result);
  RFunction* function = &the_functions[index];
  Setting<RFunction*> running(g_pFunction, function);
  function->f_routine(result, self, other, argumentCount, values);
  return result;
}
RValue& QJKZL_CallScriptFunction(CInstance* self, CInstance* other, RValue& result, int argumentCount,
                                 int scriptId, RValue** arguments);
// A method bound to a struct runs with it as self (the caller's self becoming
// other under the strict rule).
inline void QJKZL_BindMethodSelf(const CScriptRef* method, CInstance*& self, CInstance*& other) {
  if (method->m_boundThis.Kind() == VALUE_OBJECT && method->m_boundThis.pObj != nullptr) {
    if (g_strictMethodOther) other = self;
    self = reinterpret_cast<CInstance*>(method->m_boundThis.pObj);
  }
}

// Every call QJKZL_CallMethod does not finish inline: ids to turn into
// methods, values that are no method, methods without a compiled function.
RValue& QJKZL_CallMethodGeneral(CInstance* self, CInstance* other, RValue& result, int argumentCount,
                                RValue* callee, RValue** arguments);
// Calls the method callee holds. The common call, a method value with its
// compiled function, is inline: compiled code calls methods all the time and
// an out-of-line step would double the cost of a short one.
inline RValue& QJKZL_CallMethod(CInstance* self, CInstance* other, RValue& result, int argumentCount,
                                RValue* callee, RValue** arguments) {
  // The kind word whole: a marked method value takes the general call.
  if (__builtin_expect(callee->kind == VALUE_OBJECT && callee->pObj != nullptr &&
                           callee->pObj->m_kind == OBJECT_KIND_SCRIPTREF,
                       1)) {
    auto* method = static_cast<CScriptRef*>(callee->pObj);
    if (__builtin_expect(method->m_callQJC != nullptr, 1)) {
      // One test for the common result, a number or nothing, which has
      // nothing to release.
      if (__builtin_expect(KindIsReference(result.kind), 0)) FREE_RValue(&result);
      RValue_SetUndefined(&result);
      QJKZL_BindMethodSelf(method, self, other);
      method->m_callQJC(self, other, result, argumentCount, arguments);
      return result;
    }
  }
  return QJKZL_CallMethodGeneral(self, other, result, argumentCount, callee, arguments);
}
RValue& QJKZL_CallExtensionFunction(CInstance* self, CInstance* other, RValue& result, int argumentCount,
                                    int extensionId, RValue** arguments);
bool RValue_IsCallable(const RValue* value);
// Forgets the direct-call script table (rebuilt on next use).
void QJKZL_ResetScriptTable();
