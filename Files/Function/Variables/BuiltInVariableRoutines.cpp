/*
 * Installs the built-in variables' routines by group: instance variables first, then global ones,
 * then physics ones.
 */
#include "Files/Function/Variables/BuiltInVariableRoutines.h"

#include "Files/Function/Variables/GlobalVariables.h"
#include "Files/Function/Variables/InstanceVariables.h"
#include "Files/Physics/PhysicsVariables.h"

void InitBuiltInVariableRoutines() {
  InstanceVariables_Install();
  GlobalVariables_Install();
  PhysicsVariables_Install();
}
