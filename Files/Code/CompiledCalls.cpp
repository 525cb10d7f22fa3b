/*
 * Carries out calls to built-ins, scripts, extension functions and method values. Arguments arrive
 * as an array of pointers; compiled functions receive it as it is, while built-ins, extensions and
 * interpreted methods get a contiguous block made by ArgumentCopies. A numeric id given as a
 * callee is first turned into a method, so both forms share one path. Scripts are found through a
 * table built on first use and kept until QJKZL_ResetScriptTable drops it.
 */
#include "Files/Code/CompiledCalls.h"

#include <cstring>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/ExtensionCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/ObjectConversions.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Script/Script.h"

bool g_strictMethodOther = true;  // game options may clear it

namespace {

std::vector<CScript*>* g_ppScriptArray = nullptr;

std::vector<CScript*>& ScriptArray() {
  if (g_ppScriptArray == nullptr) {
    g_ppScriptArray = new std::vector<CScript*>(static_cast<size_t>(Script_Number()), nullptr);
    for (int i = 0; i < Script_Number(); ++i) {
      CScript* script = Script_Data(i);
      if (script == nullptr) continue;
      // The table is ordered by code index, not by position in the script list. The mask drops the
      // top bit, so 0x80000005 lands in slot 5, and the index cannot be negative.
      const int index = static_cast<int>(script->m_codeIndex & 0x7FFFFFFFu);
      // Scripts whose index lies beyond the table are left out, and slots nobody claims stay null,
      // so users of the table must test for null.
      if (index < Script_Number()) (*g_ppScriptArray)[static_cast<size_t>(index)] = script;
    }
  }
  return *g_ppScriptArray;
}

// The values handed to a built-in or an interpreted call, with or without
// counting, released together.
class ArgumentCopies {
 public:
  ArgumentCopies(int count, RValue** arguments, bool counted) : m_count(count), m_counted(counted) {
    // Most calls fit the inline block; a heap block per call cost the draw
    // built-ins a tenth of their time.
    m_values = count <= kInline ? m_inline : new RValue[static_cast<size_t>(count)];
    for (int i = 0; i < count; ++i) {
      if (counted) {
        COPY_RValue(&m_values[i], arguments[i]);
      } else {
        // Only the fields are copied, so the block borrows what the caller's values refer to, and
        // the destructor must not release it.
        RValue_CopyFields(&m_values[i], arguments[i]);
      }
    }
  }
  ~ArgumentCopies() {
    if (m_counted) {
      for (int i = 0; i < m_count; ++i) {
        FREE_RValue(&m_values[i]);
        RValue_SetUndefined(&m_values[i]);
      }
    }
    // The inline block goes with the object; only a heap block, used when count exceeds kInline,
    // is deleted.
    if (m_values != m_inline) delete[] m_values;
  }
  // A member-wise copy would share m_values, so a heap block would be deleted twice and an inline
  // one would point into the other object.
  ArgumentCopies(const ArgumentCopies&) = delete;
  ArgumentCopies& operator=(const ArgumentCopies&) = delete;
  RValue* values() const { return m_values; }

 private:
  static constexpr int kInline = kLegacyInlineArguments;
  RValue m_inline[kInline];
  RValue* m_values;
  int m_count;
  bool m_counted;
};

bool IsIdKind(const RValue* value) {
  switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
      return true;
    case VALUE_REF:
      // A ref counts as an id only if it refers to a script; refs of other types are not callable.
      return RefTypeOf(value->v64) == REFTYPE_SCRIPT;
    default:
      return false;
  }
}

bool IsCallableId(int id) {
  // Ids come in two ranges: built-ins from 0 up to the_numb, and scripts from
  // FUNCTION_ID_SCRIPT_BASE on, where the script must also exist.
  if (id >= 0 && id < the_numb) return true;
  return id >= FUNCTION_ID_SCRIPT_BASE && Script_Data(id - FUNCTION_ID_SCRIPT_BASE) != nullptr;
}

void ResetResult(RValue& result) {
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
}

}  // namespace

RValue& QJKZL_CallLegacyCopying(CInstance* self, CInstance* other, RValue& result, int argumentCount,
                                int index, RValue** arguments) {
  ArgumentCopies copies(argumentCount, arguments, false);
  ResetResult(result);
  Setting<RFunction*> running(g_pFunction, &the_functions[index]);
  the_functions[index].f_routine(result, self, other, argumentCount, copies.values());
  return result;
}

RValue& QJKZL_CallScriptFunction(CInstance* self, CInstance* other, RValue& result, int argumentCount,
                                 int scriptId, RValue** arguments) {
  std::vector<CScript*>& scripts = ScriptArray();
  // Both forms of id are accepted: FUNCTION_ID_SCRIPT_BASE + 7 and a bare 7 reach the same slot.
  const int index = scriptId >= FUNCTION_ID_SCRIPT_BASE ? scriptId - FUNCTION_ID_SCRIPT_BASE : scriptId;
  // An index outside the table returns with result untouched, whereas an empty slot or a script
  // without a compiled function yields the 0 set below.
  if (index < 0 || index >= static_cast<int>(scripts.size())) return result;
  // The old contents are released before the result becomes 0.
  FREE_RValue(&result);
  RValue_SetReal(&result, 0);
  CScript* script = scripts[static_cast<size_t>(index)];
  if (script != nullptr && script->m_pCompiledEntry != nullptr &&
      script->m_pCompiledEntry->function != nullptr) {
    script->m_pCompiledEntry->function(self, other, result, argumentCount, arguments);
  }
  return result;
}

bool RValue_IsCallable(const RValue* value) {
  if (value->kind == VALUE_OBJECT) {
    // An object is callable only if it is a script reference; other objects are turned down
    // without an id lookup.
    return value->pObj != nullptr && value->pObj->m_kind == OBJECT_KIND_SCRIPTREF;
  }
  if (!IsIdKind(value)) return false;
  return IsCallableId(INT32_RValue(value));
}

RValue& QJKZL_CallMethodGeneral(CInstance* self, CInstance* other, RValue& result, int argumentCount,
                                RValue* callee, RValue** arguments) {
  // Holds the method built from a numeric id. It is declared at function level because callee
  // points to it until the call ends.
  QJRValue made;
  if (IsIdKind(callee)) {
    const int id = INT32_RValue(callee);
    if (id < 0 || !IsCallableId(id)) {
      // If QJError returns, callee is still a number, so the method test below stops the call and
      // leaves result as it was.
      QJError("attempting to call invalid function with script index %d", id);
    } else {
      RValue methodArguments[2];
      RValue_SetUndefined(&methodArguments[0]);
      RValue_SetReal(&methodArguments[1], static_cast<double>(id));
      F_Method(made, self, other, 2, methodArguments);
      callee = &made;
    }
  }
  if (callee->Kind() != VALUE_OBJECT || callee->pObj == nullptr ||
      callee->pObj->m_kind != OBJECT_KIND_SCRIPTREF) {
    QJError("argument is not a method, unable to call");
    return result;
  }
  // Taken before the result is released: the callee may be the result itself
  // (f = f()), and the release clears it.
  auto* method = static_cast<CScriptRef*>(callee->pObj);
  ResetResult(result);
  QJKZL_BindMethodSelf(method, self, other);
  // A method with a compiled entry takes the argument pointers directly; without one, the call
  // needs the contiguous, counted copies made below.
  if (method->m_callQJC != nullptr) {
    method->m_callQJC(self, other, result, argumentCount, arguments);
    return result;
  }
  ArgumentCopies copies(argumentCount, arguments, true);
  Call_ScriptRef_Direct(self, other, result, method, argumentCount, copies.values());
  return result;
}

RValue& QJKZL_CallExtensionFunction(CInstance* self, CInstance* other, RValue& result, int argumentCount,
                                    int extensionId, RValue** arguments) {
  ArgumentCopies copies(argumentCount, arguments, true);
  // The callee gets the extension's own index, with the base subtracted. Unlike the other calls
  // here, result is handed over without being released first.
  Extension_Function_Call(self, other, extensionId - FUNCTION_ID_EXTENSION_BASE, argumentCount,
                          copies.values(), &result);
  return result;
}

// Needed when the set of scripts or their code indices change, because the table keeps its size
// and raw script pointers from the first build. Calling it before any build is harmless, as
// deleting null does nothing.
void QJKZL_ResetScriptTable() {
  delete g_ppScriptArray;
  g_ppScriptArray = nullptr;
}

RValue& QJKZL_CallLegacyProfiled(CInstance* self, CInstance* other, RValue& result, int argumentCount,
                                 int index, RValue** arguments) {
  // The block lives until the return, so the measured scope takes in the argument copying and the
  // result reset as well as the routine.
  CProfiler::ScopeBlock profile(g_Profiler, PRF_FUNCTION, index);
  return QJKZL_CallLegacyCopying(self, other, result, argumentCount, index, arguments);
}
