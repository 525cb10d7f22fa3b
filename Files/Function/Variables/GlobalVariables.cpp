/*
 * Serves the room variable and registers the global built-in variables by running three other
 * installers before its own one-entry table.
 */
#include "Files/Function/Variables/GlobalVariables.h"

#include "Files/Camera/ViewVariables.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Variables/BuiltInVariableTable.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/Variable/BuiltInVariableValues.h"

namespace {

bool GV_Room(CInstance*, int, RValue* value) { return BuiltInRef(value, REFTYPE_ROOM, Current_Room); }

// Only a request: the frame loop changes the room after the step.
bool SV_Room(CInstance*, int, RValue* value) {
  Command_GotoRoom(QJGetInt32(value, 0), 0);
  return true;
}

const BuiltInVariableRoutines kRoomVariable[] = {{"room", GV_Room, SV_Room}};

}  // namespace

bool GlobalVariables_Install() {
  bool all = GameStateVariables_Install();
  // The call stands left of && so that it runs even after an earlier failure; all &&
  // SystemVariables_Install() would skip it.
  all = SystemVariables_Install() && all;
  all = ViewVariables_Install() && all;
  return BuiltInVariableTable_Install(kRoomVariable) && all;
}
