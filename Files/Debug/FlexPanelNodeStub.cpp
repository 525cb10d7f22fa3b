/*
 * Answers null for any handle, without looking at it.
 */
#include "Files/Debug/FlexPanelNodeStub.h"

QJObjectBase* DebugFlexPanel_StructForNode(uint64_t) { return nullptr; }
