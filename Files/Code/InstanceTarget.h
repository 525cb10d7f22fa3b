// Resolves an instance target number (-1 self, -2 other, -3 all, an object
// index, an instance id) to the one instance it stands for: the first
// instance a with statement over that target would visit. With statements
// live in the event module above the runtime, which installs its lookup here
// from Event_Init. Before that, and in tests of the runtime alone, only self,
// other and instance numbers are resolved, directly.
#pragma once

class CInstance;
class QJObjectBase;

// Answers null when the target names no instance.
using InstanceTargetLookup = QJObjectBase* (*)(CInstance* self, CInstance* other, int target);

// Null puts the direct lookup back.
void InstanceTarget_SetLookup(InstanceTargetLookup lookup);
QJObjectBase* InstanceTarget_Find(CInstance* self, CInstance* other, int target);
