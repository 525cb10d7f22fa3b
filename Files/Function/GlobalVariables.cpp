/*
 * Installs the game state, system, view and room variable tables, and reports true only if each of
 * them succeeded.
 */
#include "Files/Function/GlobalVariables.h"

#include "Files/Camera/ViewVariables.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/BuiltInVariableTable.h"
#include "Files/Variable/BuiltInVariableValues.h"
#include "Files/Variable/BuiltInPlaceholders.h"

namespace {

// Read afresh from Current_Room, as a room reference rather than a plain number.
bool GV_Room(CInstance*, int, RValue* value) { return BuiltInRef(value, REFTYPE_ROOM, Current_Room); }

// Assigning room waits for the room-change command.
const BuiltInVariableRoutines kRoomVariable[] = {{"room", GV_Room, SV_Placeholder}};

}  // namespace

bool GlobalVariables_Install() {
  bool all = GameStateVariables_Install();
  // The call stands left of &&, so it still runs after an earlier failure; "all && ..." would skip
  // it.
  all = SystemVariables_Install() && all;
  all = ViewVariables_Install() && all;
  return BuiltInVariableTable_Install(kRoomVariable) && all;
}
