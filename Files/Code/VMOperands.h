// Stack entries as the value instructions see them: typed reads and writes
// at unaligned stack addresses, the value type a variable entry acts as, and
// releasing what an entry holds. Internal to the interpreter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Code/RValue.h"
#include "Files/Code/VMExec.h"

template <typename T>
inline T VM_Read(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

template <typename T>
inline void VM_Write(uint8_t* at, const T& value) {
  std::memcpy(static_cast<void*>(at), &value, sizeof value);
}

// A variable entry moved field by field. A value built field by field (as
// the value layer's copies build them) and then moved as 16 bytes stalls on
// store forwarding, which in a variable push costs more than the read.
inline void VM_WriteValue(uint8_t* at, const RValue& value) {
  VM_Write(at, value.val);
  VM_Write(at + offsetof(RValue, flags), value.flags);
  VM_Write(at + offsetof(RValue, kind), value.kind);
}
inline RValue VM_ReadValue(const uint8_t* at) {
  RValue value;
  value.val = VM_Read<double>(at);
  value.flags = VM_Read<uint32_t>(at + offsetof(RValue, flags));
  value.kind = VM_Read<uint32_t>(at + offsetof(RValue, kind));
  return value;
}

// One operand of a value instruction, by its effective type (VM_TYPE_*):
// double in d, float in f, int, long and bool in i, string in s (not counted
// here). type -1: none that the operation can use.
struct VMOperand {
  int32_t type = -1;
  double d = 0;
  float f = 0;
  int64_t i = 0;
  RefString* s = nullptr;

  const char* Text() const { return s != nullptr && s->get() != nullptr ? s->get() : ""; }
};

// Reads the entry of declared type at at. A variable acts as double (kinds
// real and bool), string, int or long; any other kind raises
// "<name> :<which>: illegal array use" and its kin and leaves type -1.
VMOperand VM_LoadOperand(const uint8_t* at, uint32_t type, VMExec* exec, const char* name, int which);
void VM_ReleaseCountedEntry(uint8_t* at, uint32_t type);
// Drops what the entry of declared type at at holds (a string's count, a
// variable's value). Numbers hold nothing, and a variable holding no counted
// or collected value only becomes undefined.
inline void VM_ReleaseEntry(uint8_t* at, uint32_t type) {
  if (type <= VM_TYPE_BOOL) return;
  if (type == VM_TYPE_VARIABLE && !KindIsReference(VM_Read<uint32_t>(at + offsetof(RValue, kind)))) {
    RValue nothing;
    RValue_SetUndefined(&nothing);
    VM_Write(at, nothing);
    return;
  }
  VM_ReleaseCountedEntry(at, type);
}
// Writes value as an entry of stackType at at: a variable gets the kind of
// the value's type (undefined when it has none); a non-variable entry takes
// the value converted to its type.
void VM_StoreEntry(uint8_t* at, uint32_t stackType, const VMOperand& value);
// The double of an integer or double operand.
inline double VM_AsDouble(const VMOperand& value) {
  return value.type == VM_TYPE_DOUBLE ? value.d : double(value.i);
}
// A double truncated toward zero to a 64-bit integer, saturating (NaN is 0).
int64_t VM_TruncToInt64(double value);
// Releases the entries a run leaves on its stack, from sp down to the frame,
// by the shape conversion recorded.
void VM_ReleaseStack(uint8_t* sp, const VMStackShapes* shapes, int32_t node);
