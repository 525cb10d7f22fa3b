// The with-environment record on the interpreter stack and what the
// verifier and the stack release need to know of it. Internal to the
// interpreter.
#pragma once

#include <cstdint>

#include "Files/Code/VMExec.h"

// Bytes of a with record: iteration state, cursor, next target or target
// array, saved other, saved self.
constexpr int32_t kVMWithRecordSize = 32;
// The stack-shape type of a with record (no instruction type uses it).
constexpr uint32_t kVMShapeWithRecord = 9;

// Bytes a stack-shape entry of that type takes.
inline int32_t VM_ShapeSize(uint32_t type) {
  return type == kVMShapeWithRecord ? kVMWithRecordSize : ParamSizeOnStack(type);
}
// Whether the push-environment at byte offset at takes its target from a
// value on the stack: the word before it, an instruction of its own, pushes
// the immediate -9.
bool VM_WithTakesValue(const uint8_t* code, const int32_t* index, int32_t at);
// Frees the target array a record may hold (the record stays in place).
void VM_ReleaseWithRecord(uint8_t* at);

uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec);
uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec);
