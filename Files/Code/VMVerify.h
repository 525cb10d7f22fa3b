// Static checking of bytecode before it runs: every path through the words
// is walked with the types of the stack entries it builds, so that no
// handler can take an entry of another type or size than the one it was
// given, or reach below the stack. Internal to the interpreter.
#pragma once

#include <cstdint>

#include "Files/Code/VMBuffer.h"

// Stack bytes a verified buffer may use at most.
constexpr int32_t kVMMaxVerifiedDepth = 65536;

// Fills shapes for the words of a buffer whose instructions were counted and
// indexed; false (shapes left for VM_FreeShapes) when some path takes an
// entry it was not given, branches outside the words or into an operand, or
// grows the stack beyond kVMMaxVerifiedDepth.
bool VM_VerifyStack(const uint8_t* code, int32_t size, int32_t count, const int32_t* index,
                    VMStackShapes* shapes);
void VM_FreeShapes(VMStackShapes* shapes);

// The declared result type of a two-operand operation (slot) on a left and a
// right operand of the non-variable types 0 to 6; -1 when the pair is not
// accepted.
int32_t VM_BinaryResult(uint32_t slot, uint32_t left, uint32_t right);
// The stack type a non-variable result takes: the accepted result, or int
// for a pair that raises an error.
inline uint32_t VM_BinaryStackType(uint32_t slot, uint32_t left, uint32_t right) {
  if (left == 5 || right == 5) return 5;
  const int32_t result = VM_BinaryResult(slot, left, right);
  return result < 0 ? 2u : uint32_t(result);
}
