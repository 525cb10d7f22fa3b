// Binding the scripts and running the global initialisation scripts.
#include <cstdio>

#include "Files/Base/Console.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Code/VMDebuggerLink.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Script/CodeChunks.h"
#include "Files/Script/Script.h"
#include "Files/Variable/GlobalVariables.h"

namespace {

void SetErrorText(const char* text) {
  if (Code_Error_String != nullptr) Code_Error_String->dec();
  Code_Error_String = RefString::CreateCopy(text);
}

const char* ErrorText() {
  return Code_Error_String != nullptr && Code_Error_String->get() != nullptr ? Code_Error_String->get() : "";
}

// Shows the script error at once: the preparation stops with its own message.
void RaiseCompilationError(const char* name) {
  char message[1024];
  std::snprintf(message, sizeof message, "COMPILATION ERROR in Script: %s\n%s",
                name != nullptr ? name : "<undefined>", ErrorText());
  Error_Show_Action(message, false, true);
}

}  // namespace

bool CScript::Compile() {
  const uint32_t index = m_codeIndex & 0x7FFFFFFFu;
  if (g_fQJC) {
    m_pCompiledEntry = QJC_FunctionEntry(int(index));
    if (m_pCompiledEntry == nullptr) {
      char text[256];
      std::snprintf(text, sizeof text, "code entry %u has no compiled function", index);
      SetErrorText(text);
      return false;
    }
    return true;
  }
  if (g_ppQJCode == nullptr || index >= uint32_t(g_nQJCode)) {
    SetErrorText("no code record for the script");
    return false;
  }
  delete m_pCode;
  m_pCode = new CCode(int(m_codeIndex), false);
  return true;
}

bool Script_Prepare() {
  // The prototype every method value shares exists before any script runs.
  GetMethodPrototype();

  for (int i = 0; i < Script_Number(); ++i) {
    CScript* script = Script_Data(i);
    if (script == nullptr) continue;
    if (!script->Compile()) {
      RaiseCompilationError(script->m_name);
      return false;
    }
  }

  if (VM_DebuggerLink().startUpWait != nullptr) VM_DebuggerLink().startUpWait();

  const int32_t count = g_numGlobalScripts;
  for (int32_t i = 0; i < g_nGlobalScriptUnits; ++i) delete g_ppGlobalScripts[i];
  delete[] g_ppGlobalScripts;
  g_ppGlobalScripts = count > 0 ? new CCode*[size_t(count)]() : nullptr;
  g_nGlobalScriptUnits = count > 0 ? count : 0;

  RValue result;
  RValue_SetUndefined(&result);
  bool ok = true;
  for (int32_t i = 1; i <= count && New_Room != ROOM_CHANGE_END_GAME; ++i) {
    const uint32_t codeIndex = ReadU32LE(g_pGlobalScripts + 4 * size_t(i - 1));
    if (g_fQJC && !Code_RequireCompiled(codeIndex, "Global initialisation script")) {
      ok = false;
      break;
    }
    CCode* unit = new CCode(int(codeIndex), false);
    g_ppGlobalScripts[i - 1] = unit;
    // The global object stands for an instance as self and other.
    CInstance* global = reinterpret_cast<CInstance*>(g_pGlobal);
    try {
      Code_Execute(global, global, unit, &result, 0);
    } catch (const QJKZLException& exception) {
      // The frame boundary of a global script: the game's handler or the
      // report, then the end of the process.
      QJCatchKZLException(exception);
      ok = false;
      break;
    }
  }
  FREE_RValue(&result);
  return ok;
}
