// Operand sizes of the bytecode: an instruction is one 32-bit word, plus,
// when bit 30 is set, an operand whose size depends on the operand type.
#pragma once

#include <cstdint>

// Operand bytes of types 0 to 15 (bits 16-19 of the instruction word).
inline constexpr int32_t g_paramSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};

// Operand bytes of a type (masked to 4 bits): 8, 4, 4, 8, 4, 4, 4 for types
// 0 to 6, and 0 from 7 on.
int32_t ParamSize(int32_t type);

// Bytes of the instruction whose first word is word.
inline uint32_t InstructionSize(uint32_t word) {
  return 4u + ((word & 0x40000000u) != 0 ? uint32_t(ParamSize(int32_t((word >> 16) & 0xFFu))) : 0u);
}
