// Installing a table of built-in variable routines by name, and the
// installers of the global groups.
#pragma once

#include <cstddef>

#include "Files/Variable/BuiltInVariables.h"

struct BuiltInVariableRoutines {
  const char* name;
  BuiltInRoutine getter;
  BuiltInRoutine setter;
};

// Every routine pair into the table; false when a name is not registered.
template <std::size_t N>
bool BuiltInVariableTable_Install(const BuiltInVariableRoutines (&routines)[N]) {
  bool all = true;
  for (const BuiltInVariableRoutines& entry : routines)
    all = Variable_BuiltIn_Replace(entry.name, entry.getter, entry.setter) && all;
  return all;
}

bool GameStateVariables_Install();
bool SystemVariables_Install();
