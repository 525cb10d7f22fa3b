#include "Files/Object/Event.h"

#include "Files/Code/CodeUnit.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Script/CodeBinding.h"

CEvent::~CEvent() { delete m_pCode; }

bool CEvent::LoadFromChunk(const uint8_t* record, uint8_t*, const char* user) {
  delete m_pCode;
  m_pCode = nullptr;
  if (!Wad_InImage(record, 4)) return false;
  const uint32_t actions = ReadU32LE(record);
  if (actions == 0) return true;
  if (!Wad_InImage(record + 4, 4)) return false;
  const uint32_t actionOffset = ReadU32LE(record + 4);
  if (actionOffset == 0) return true;
  uint8_t* action = nullptr;
  if (!Wad_Pointer(actionOffset, 36, action)) return false;
  const int32_t codeIndex = static_cast<int32_t>(ReadU32LE(action + 32));
  if (codeIndex == -1 || !g_fQJC) return true;
  // Every event's code must be one of the game's compiled functions.
  if (!Code_RequireCompiled(static_cast<uint32_t>(codeIndex), user)) return false;
  m_pCode = new CCode(codeIndex, false);
  return true;
}

void CEvent::Execute(CInstance* self, CInstance* other) {
  const bool relative = Code_Main_GET_Argument_Relative();
  Code_Main_SET_Argument_Relative(0);
  if (m_pCode == nullptr) {
    Code_Main_SET_Argument_Relative(relative ? 1 : 0);
    return;
  }
  // Restore the flag even when the event's code raises a script error.
  struct Restore {
    bool value;
    ~Restore() { Code_Main_SET_Argument_Relative(value ? 1 : 0); }
  } restore{relative};
  // Nearly every event is a compiled event function: called here as
  // ExecuteIt would, without its result value (an event leaves none), since
  // input and step walks run thousands of events a frame.
  if (PFUNC_QJC_EVENT function = Code_EventFunction(m_pCode)) {
    Code_Error_Occured = false;
    function(self, other);
    return;
  }
  RValue result;
  RValue_SetUndefined(&result);
  Code_Execute(self, other, m_pCode, &result);
  FREE_RValue(&result);
}
