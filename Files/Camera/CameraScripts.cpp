// Running and storing a camera's begin, end and update scripts. A script is
// a number (a script index, -1 for none), a script reference or a callable
// method; methods run through the method call with the manager's script
// instance as self, indices through the script table with that instance as
// self and other.
#include "Files/Base/Setting.h"
#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraGCProxy.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Instance/Instance.h"
#include "Files/Script/Script.h"

namespace {

// Releases a script's answer on every way out.
class ScriptAnswer {
 public:
  ScriptAnswer() { RValue_SetUndefined(&value); }
  ~ScriptAnswer() { FREE_RValue(&value); }
  ScriptAnswer(const ScriptAnswer&) = delete;
  ScriptAnswer& operator=(const ScriptAnswer&) = delete;
  RValue value;
};

}  // namespace

bool ValidateValidScriptValue(const RValue* value, const char* name) {
  switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
      return true;
    case VALUE_OBJECT:
      if (value->pObj != nullptr && JS_IsCallable_Object(value->pObj)) return true;
      break;
    case VALUE_REF:
      if (RefTypeOf(value->v64) == REFTYPE_SCRIPT) return true;
      break;
    default:
      break;
  }
  QJError("%s :: invalid script reference", name);
  return false;
}

bool CCamera::ExecuteScript(RValue* script) {
  if (script == nullptr) return false;
  Setting<int> object(Current_Object, m_id);
  CInstance* self = g_CM.GetScriptInstance();
  ScriptAnswer answer;
  if (script->Kind() == VALUE_OBJECT) {
    Call_RValue(self, answer.value, *script, 0, nullptr);
    return true;
  }
  const int index = INT32_RValue(script);
  if (index == -1) return false;
  if (self == nullptr) return true;
  const int id = index > FUNCTION_ID_SCRIPT_BASE - 1 ? index : index + FUNCTION_ID_SCRIPT_BASE;
  Script_Perform(id, self, self, 0, &answer.value, nullptr);
  return true;
}

bool CCamera::Begin() { return ExecuteScript(&m_beginScript); }
bool CCamera::End() { return ExecuteScript(&m_endScript); }

void CCamera::StoreScript(RValue* slot, const RValue* value, const char* name) {
  if (!ValidateValidScriptValue(value, name)) return;
  if (value->Kind() == VALUE_OBJECT && m_proxy == nullptr) m_proxy = new Camera_GCProxy(this);
  if (m_proxy == nullptr) {
    RValue_Assign(slot, value);
    return;
  }
  ContextStackScope holder(m_proxy);
  RValue_Assign(slot, value);
}

void CCamera::SetBeginScript(const RValue* value) {
  StoreScript(&m_beginScript, value, "camera_set_begin_script");
}
void CCamera::SetEndScript(const RValue* value) { StoreScript(&m_endScript, value, "camera_set_end_script"); }
void CCamera::SetUpdateScript(const RValue* value) {
  StoreScript(&m_updateScript, value, "camera_set_update_script");
}
