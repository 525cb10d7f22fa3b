// The gc_* built-ins: request a collection, switch automatic collection off
// and on, set and read the marking budget per step, and read the statistics
// of the last collection.
#pragma once

#include "Files/Code/QJObjectBase.h"

void F_GCCollect(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_GCEnable(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_GCIsEnabled(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_GCGetStats(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_GCTargetFrameTime(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                         RValue* arguments);
void F_GCGetTargetFrameTime(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                            RValue* arguments);

// Registers the six gc_* names in their order (part of the miscellaneous
// group's registration).
void AddCollectorFunctions();
