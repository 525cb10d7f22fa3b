// Stand-in for the flex-panel lookup of the debugger's command 22 until flex
// panels exist: no node has a script struct.
#pragma once

#include <cstdint>

class QJObjectBase;

QJObjectBase* DebugFlexPanel_StructForNode(uint64_t handle);
