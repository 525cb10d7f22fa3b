#pragma once

#include <cstdint>

namespace script_test {

constexpr uint32_t kOperand = 0x40000000u;  // bit 30: an operand follows

// An instruction word of an opcode with an operand of a type.
constexpr uint32_t Op(uint32_t opcode, uint32_t type = 0, bool operand = false) {
  return (opcode & 0x1F) << 24 | (type & 0xFF) << 16 | (operand ? kOperand : 0u);
}

}  // namespace script_test
