// The variable reference of the push and pop instructions and the reads and
// writes it names. Internal to the interpreter.
#pragma once

#include <cstdint>

#include "Files/Code/VMExec.h"

struct RValue;

// The interpreter's own scopes (beside the owner codes -1 to -5 and
// instance and object numbers).
enum : int32_t {
  VM_SCOPE_BUILTIN = -6,
  VM_SCOPE_LOCAL = -7,
  VM_SCOPE_LOCAL_OR_SELF = -8,
  VM_SCOPE_STACK = -9,
  VM_SCOPE_KEYED = -10,
  VM_SCOPE_ENCLOSING_ARGUMENT = -13,
  VM_SCOPE_NEVER_SET = -14,
  VM_SCOPE_ARGUMENTS = -15,
  VM_SCOPE_STATIC = -16,
};

// Bits of the reference word.
enum : uint32_t {
  VM_REF_ID_MASK = 0x07FFFFFFu,
  VM_REF_PREPARE_ARRAY = 1u << 28,
  VM_REF_SCOPE_IN_WORD = 1u << 29,
  VM_REF_INSTANCE_ID = 1u << 30,
  VM_REF_NO_INDEX = 1u << 31,
};

struct VMReference {
  int32_t id = -1;
  int32_t scope = 0;
  int32_t index = INT32_MIN;
  bool prepare = false;
  bool multi = false;
};

// Stack bytes the parts of a reference take when a scope of the
// instruction's own comes with it: the popped index and scope words and the
// values of scopes -9 (one) and -10 (two, the key on top). A scope popped
// from the stack never brings values.
int32_t VM_ReferenceBytes(uint32_t word, uint32_t reference, bool push);
int32_t VM_ReferenceValues(uint32_t word, uint32_t reference);

class QJObjectBase;

// Slot id of an object with numbered slots (locals, statics, the global
// object), made on first use; null when the object has no such slot.
RValue* VM_ObjectSlot(QJObjectBase* object, int32_t id);
// Reads the variable into result; values are the scope values on the stack
// (key first for -10). False: the read failed (messages are the caller's).
bool VM_ReadVariable(VMExec* exec, const VMReference& ref, RValue* values, RValue* result);
// Stores a copy of value; false when the store failed.
bool VM_WriteVariable(VMExec* exec, const VMReference& ref, RValue* values, RValue* value);
