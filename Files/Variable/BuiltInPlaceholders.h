// The routines every built-in starts with until the module that serves it
// installs its own. Replaced, built-in by built-in, when the global, instance
// and physics built-ins land: the getter gives undefined, the setter ignores
// the value.
#pragma once

struct RValue;
class CInstance;

bool GV_Placeholder(CInstance* self, int arrayIndex, RValue* value);
bool SV_Placeholder(CInstance* self, int arrayIndex, RValue* value);
