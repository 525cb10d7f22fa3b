// The one handler of every built-in name that is registered but not built
// yet. Each group registers all of its names in its own order (registry
// indices follow from it) with this handler, and each built family then binds
// its own handlers by name (Function_Replace), so a name still bound here is
// one a script cannot use yet; tests/data/function/unbuilt_names.txt lists
// them.
#pragma once

struct RValue;
class CInstance;

// Raises "<name> is not available yet" with the name it was called by
// (several names share it).
void F_NotAvailableYet(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                       RValue* arguments);
