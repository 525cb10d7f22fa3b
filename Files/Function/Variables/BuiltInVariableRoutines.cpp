#include "Files/Function/BuiltInVariableRoutines.h"

#include "Files/Function/GlobalVariables.h"
#include "Files/Function/InstanceVariables.h"

void InitBuiltInVariableRoutines() {
  InstanceVariables_Install();
  GlobalVariables_Install();
}
