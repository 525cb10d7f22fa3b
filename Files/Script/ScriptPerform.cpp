// Running a script or a built-in function by id.
#include <cstdio>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/RefString.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Script/Script.h"

namespace {

// Runs a script or a built-in function chosen by one id and answers whether it ran. Script_Perform
// splits the ids at SCRIPT_ID_BASE: from there up they become table indexes for PerformScript,
// below it they index the_functions for PerformBuiltin. PerformScript uses the script's code unit
// when there is one and the compiled function otherwise. After a failed unit, ReplaceErrorText
// puts the script's name before the shared error text; it formats first and releases the old
// string afterwards, because the text is read from that string.
void ReplaceErrorText(const char* scriptName) {
  char text[1024];
  const char* previous =
      Code_Error_String != nullptr && Code_Error_String->get() != nullptr ? Code_Error_String->get() : "";
  std::snprintf(text, sizeof text, "In script %s:\n%s", scriptName != nullptr ? scriptName : "<undefined>",
                previous);
  if (Code_Error_String != nullptr) Code_Error_String->dec();
  Code_Error_String = RefString::CreateCopy(text);
}

// A bytecode unit with a native function, or with an empty buffer, has
// nothing to run.
bool NothingToRun(const CCode* unit) {
  return unit->m_pCompiledEntry != nullptr ||
         (unit->m_pVM != nullptr && unit->m_pVM->m_size == 0);
}

bool PerformScript(CScript* script, CInstance* self, CInstance* other, int argumentCount, RValue* result,
                   RValue* arguments) {
  if (CCode* unit = script->GetCode()) {
    if (NothingToRun(unit)) return true;
    bool ok = Code_Execute_Special(self, other, unit, result, self != nullptr ? 1 : 0);
    if (!ok) ReplaceErrorText(script->m_name);
    // Running a unit uses up the arguments: each is freed and set to undefined, after a failed run
    // as well, so the caller's slots no longer hold freed values.
    for (int i = 0; i < argumentCount; ++i) {
      FREE_RValue(&arguments[i]);
      RValue_SetUndefined(&arguments[i]);
    }
    return ok;
  }
  if (script->m_pCompiledEntry == nullptr || script->m_pCompiledEntry->function == nullptr) return false;
  // The compiled function takes an array of pointers, and these point straight into the caller's
  // arguments.
  std::vector<RValue*> pointers(size_t(argumentCount > 0 ? argumentCount : 0));
  for (int i = 0; i < argumentCount; ++i) pointers[size_t(i)] = &arguments[i];
  script->m_pCompiledEntry->function(self, other, *result, argumentCount, pointers.data());
  return true;
}

bool PerformBuiltin(int id, CInstance* self, CInstance* other, int argumentCount, RValue* result,
                    RValue* arguments) {
  // The index is not checked here; Script_Perform has already limited id to the range from 0 to
  // the_numb - 1.
  Setting<RFunction*> running(g_pFunction, &the_functions[id]);
  QJStackFrame frame(the_functions[id].f_name, -1);
  the_functions[id].f_routine(*result, self, other, argumentCount, arguments);
  return true;
}

}  // namespace

bool Script_Perform(int id, CInstance* self, CInstance* other, int argumentCount, RValue* result,
                    RValue* arguments) {
  // A negative count, or a count without an array, becomes a call with no arguments, so the loops
  // over them never read a null array.
  if (argumentCount < 0 || (argumentCount > 0 && arguments == nullptr)) argumentCount = 0;
  if (id >= SCRIPT_ID_BASE) {
    CScript* script = Script_Data(id - SCRIPT_ID_BASE);
    if (script == nullptr) return false;
    return PerformScript(script, self, other, argumentCount, result, arguments);
  }
  if (id >= 0 && id < the_numb) return PerformBuiltin(id, self, other, argumentCount, result, arguments);
  return false;
}

bool Script_Perform(int id, CInstance* self, CInstance* other, RValue* result,
                    std::vector<RValue>* arguments) {
  if (arguments == nullptr || arguments->empty()) return Script_Perform(id, self, other, 0, result, nullptr);
  return Script_Perform(id, self, other, int(arguments->size()), result, arguments->data());
}
