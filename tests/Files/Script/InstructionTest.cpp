#include <gtest/gtest.h>

#include <vector>

#include "Files/Script/CodeChunks.h"
#include "Files/Script/ParamSize.h"
#include "InstructionWords.h"

namespace {

using script_test::Op;

TEST(ParamSizeTest, OperandSizesByType) {
  const int32_t table[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int t = 0; t < 16; ++t) EXPECT_EQ(g_paramSize[t], table[t]) << t;
  const int32_t loader[8] = {8, 4, 4, 8, 4, 4, 4, 0};
  for (int t = 0; t < 8; ++t) EXPECT_EQ(ParamSize(t), loader[t]) << t;
  EXPECT_EQ(ParamSize(0x13), 8);  // masked to 4 bits: type 3
  EXPECT_EQ(ParamSize(0x52), 4);
  EXPECT_EQ(InstructionSize(Op(1, 0, true)), 12u);
  EXPECT_EQ(InstructionSize(Op(1, 0, false)), 4u);
  EXPECT_EQ(InstructionSize(Op(1, 7, true)), 4u);
}

TEST(OpcodeConversionTest, EveryOldOpcode) {
  for (uint32_t old = 0; old < 32; ++old) {
    uint32_t expected = old;
    if (old >= 1 && old <= 16) expected = old + 4;
    if (old >= 17 && old <= 22) expected = 21;
    if (old >= 23 && old <= 30) expected = old - 1;
    EXPECT_EQ(OldOpcodeToNew(old), expected) << old;
  }
}

TEST(OpcodeConversionTest, ComparisonsCarryTheirKindAndOperandsAreSteppedOver) {
  // Comparison 19 (kind 3) with its low byte set; an instruction with an
  // 8-byte operand whose operand words look like instructions; a plain one.
  std::vector<uint32_t> words = {Op(19) | 0x12, Op(3, 0, true), Op(19), Op(19), Op(30, 2)};
  auto* bytes = reinterpret_cast<uint8_t*>(words.data());
  EXPECT_EQ(RewriteOldCodeInstruction(bytes, 0), 4u);
  EXPECT_EQ(words[0], Op(21) | 3u << 8 | 0x12);
  RewriteOldCode(bytes + 4, 16);
  EXPECT_EQ(words[1], Op(7, 0, true));
  EXPECT_EQ(words[2], Op(19));  // operand words untouched
  EXPECT_EQ(words[3], Op(19));
  EXPECT_EQ(words[4], Op(29, 2));
  // The newer walk changes nothing and lands on the same boundaries.
  EXPECT_EQ(Code_Patch_Instruction(bytes, 4), 16u);
}

}  // namespace
