// How script data goes to the debugger: one value by its kind, a reference to
// an instance or any other object, and the four variable lists (a frame's
// locals, an instance's own variables, an object's members with its
// prototypes, the globals). With `enabled` false a list is its count word 0.
#pragma once

#include <cstdint>

#include "Files/Debug/DebugWire.h"

struct RValue;
class QJObjectBase;

// 100000 plus the number of instance-variable names the debugger has been
// sent with the game structure; ids from here up travel with their name.
extern int g_DebugVarNamesInst_Max;

namespace VM {
void WriteRValueToBuffer(const RValue* value, DbgWriter& out);
// An instance as its u32 id; anything else as 0xFFFFFFFF and an object value
// (the unset kind alone for null).
void WriteInstanceID(DbgWriter& out, QJObjectBase* object);
void GetLocalVariables(DbgWriter& out, QJObjectBase* locals, bool enabled);
void GetInstanceVariables(DbgWriter& out, QJObjectBase* object, bool enabled);
void GetObjectBaseVariables(DbgWriter& out, QJObjectBase* object, bool enabled);
void GetGlobalVariables(DbgWriter& out, bool enabled);
}  // namespace VM
