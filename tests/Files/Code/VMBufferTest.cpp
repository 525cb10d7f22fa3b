// Conversion of bytecode buffers: shared tables, the specialised handlers,
// and the words that are refused before they run.
#include <cstring>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "tests/Files/Code/VMTestSupport.h"

using namespace vmtest;

namespace {

// A buffer over a copy of words that it owns.
VMBuffer* BufferOf(const std::vector<uint32_t>& words) {
  // The byte count stays the true one, so an empty vector gives a buffer of size 0 even though
  // four bytes are allocated for it below.
  const size_t bytes = words.size() * 4;
  // Asking for at least four bytes keeps the request above zero when there are no words.
  auto* code = static_cast<uint8_t*>(MemoryManager::Alloc(bytes > 0 ? bytes : 4, __FILE__, __LINE__, true));
  // An empty vector may give a null data pointer, which memcpy must not get even for a length of
  // 0.
  if (bytes > 0) std::memcpy(code, words.data(), bytes);
  return new VMBuffer(code, int32_t(bytes));
}

// Converts the words and picks the handler of one instruction. The number counts instructions and
// not words: in {push, operand, pop} the pop is number 1 although it is word 2. A null answer
// means that the words were not converted.
VMHandler FirstHandler(const std::vector<uint32_t>& words, int number = 0) {
  VMBuffer* buffer = BufferOf(words);
  buffer->convertBuffer();
  // The pointer is copied out before the buffer goes, because the table that holds it may go with
  // the buffer.
  VMHandler handler = buffer->Converted() ? buffer->m_pConvertedBuffer[number] : nullptr;
  delete buffer;
  return handler;
}

class VMBuffers : public VMTest {};

TEST_F(VMBuffers, BuffersOverTheSameWordsShareOneConversion) {
  VMBuffer* first = BufferOf({Word(VM_OP_PUSH_IMMEDIATE, 0, 0, 1), Word(VM_OP_POP_NULL, 0, I)});
  // Same address and same size as the first buffer, which is what lets the two meet on one
  // conversion.
  VMBuffer second(first->m_pBuffer, first->m_size);
  first->convertBuffer();
  second.convertBuffer();
  // Comparing the table pointers, and not their contents, is what tells sharing from two equal
  // conversions.
  EXPECT_EQ(second.m_pConvertedBuffer, first->m_pConvertedBuffer);
  EXPECT_EQ(second.m_pJumpBuffer, first->m_pJumpBuffer);
  second.freeBuffer();
  second.m_pBuffer = nullptr;  // the words are the first buffer's
  // The second buffer has let go by now, so these reads check that its release left the tables to
  // the first one. Both instructions are one word long, so word 1 maps to instruction 1.
  ASSERT_TRUE(first->Converted());
  EXPECT_EQ(first->m_pJumpBuffer[0], 0);
  EXPECT_EQ(first->m_pJumpBuffer[1], 1);
  EXPECT_NE(first->m_pConvertedBuffer[1], nullptr);
  delete first;
}

TEST_F(VMBuffers, ReleasedTablesAreNeverTakenOver) {
  VMBuffer* first = BufferOf({Word(VM_OP_PUSH_IMMEDIATE, 0, 0, 1)});
  first->convertBuffer();
  first->freeBuffer();
  // freeBuffer drops the tables and not the words, so the first buffer's pointer and size can
  // still be handed to another buffer. Same address and size as before, yet no old table may be
  // found under them.
  VMBuffer later(first->m_pBuffer, first->m_size);
  later.convertBuffer();  // converts afresh: the released tables are gone
  ASSERT_TRUE(later.Converted());
  EXPECT_EQ(later.m_pJumpBuffer[0], 0);
  later.freeBuffer();
  later.m_pBuffer = nullptr;
  delete first;
}

TEST_F(VMBuffers, AnEmptyBufferGetsOneEntryTables) {
  VMBuffer empty(nullptr, 0);
  empty.convertBuffer();
  // Zero words count as converted, so an empty unit is not mistaken for a refused one.
  ASSERT_TRUE(empty.Converted());
  EXPECT_EQ(empty.m_pConvertedBuffer[0], nullptr);
  EXPECT_EQ(empty.m_pJumpBuffer[0], 0);
}

TEST_F(VMBuffers, ConversionPicksTheSpecialisedHandlers) {
  // After a variable pushed as the value: a pop into local 0, no index.
  const uint32_t pushReference = 0xFF02FFF5u;
  // The two pops differ in the operand flag 0x40000000: the first has it and takes 0xA0000000 as
  // its operand, the second lacks it and must not get the local-variable handler. The pop is
  // instruction 1, since the 0 before it is the push's operand.
  EXPECT_EQ(FirstHandler({pushReference, 0, 0x4555FFF9u, 0xA0000000u}, 1), DoPopLocalVariable);
  EXPECT_NE(FirstHandler({pushReference, 0, 0x0555FFF9u}, 1), DoPopLocalVariable);
  struct Call {
    int32_t function;
    VMHandler handler;
  };
  // The numbers sit on both sides of each change of handler. Scripts start at 100000, and 499999
  // leaves the script handler because it takes its target from the first argument at run time.
  for (const Call& call : {Call{99999, DoCallLibrary}, Call{100000, DoCallKZL}, Call{499998, DoCallKZL},
                           Call{499999, DoCall}, Call{500000, DoCallKZL}, Call{500001, DoCall}}) {
    SCOPED_TRACE(call.function);
    EXPECT_EQ(FirstHandler({0x59020000u, uint32_t(call.function)}), call.handler);
  }
}

TEST_F(VMBuffers, TheConversionInstructionFromIntToVariableIsSpecialised) {
  // The push gives the conversion an int to work on; with an empty stack the unit would be refused
  // before a handler could be looked at.
  VMBuffer* buffer = BufferOf({Word(VM_OP_PUSH_IMMEDIATE, 0, 0, 1), Word(VM_OP_CONV, V, I)});
  buffer->convertBuffer();
  ASSERT_TRUE(buffer->Converted());
  EXPECT_EQ(buffer->m_pConvertedBuffer[1], DoConvIntToVariable);
  delete buffer;
}

TEST_F(VMBuffers, UnsafeWordsAreRefused) {
  // Carries the operand flag, so the word after each use is the int pushed and not an instruction.
  const uint32_t pushInt = 0x40000000u | I << 16;
  struct Case {
    const char* name;
    std::vector<uint32_t> words;
  };
  // Branch distances are words from the branch: 2 in a one-word unit leads to byte 8 of 4, and
  // 0x7FFFFF is -1, one word before the start. In the operand case word 2 is the 5 that belongs to
  // the push at word 1. Where paths meet, the taken branch reaches word 5 with nothing on the
  // stack, while falling through brings the pushed 2 along.
  const Case cases[] = {
      {"the last operand runs past the end", {0x40000000u | D << 16, 0}},
      {"a branch beyond the end", {Word(VM_OP_BRANCH, 0, 0, 2)}},
      {"a branch before the start", {Word(VM_OP_BRANCH, 0, 0, 0x7FFFFF)}},
      {"a branch into an operand", {Word(VM_OP_BRANCH, 0, 0, 2), pushInt, 5}},
      {"an operation on an empty stack", {Word(VM_OP_ADD, I, I)}},
      {"an entry taken as another type", {pushInt, 1, Word(VM_OP_CONV, I, S)}},
      {"a discard of what is not there", {Word(VM_OP_POP_NULL, 0, V)}},
      {"paths that meet with different stacks",
       {pushInt, 1, Word(VM_OP_BRANCH_TRUE, 0, 0, 3), pushInt, 2, Word(VM_OP_PUSH_IMMEDIATE, 0, 0, 0)}},
      {"a constant push without its operand", {Word(VM_OP_PUSH, 0, D)}},
      {"an element store without its value",
       {Word(VM_OP_PUSH_IMMEDIATE, 0, 0, 1), Word(VM_OP_CONV, V, I), pushInt, 0, 0xFF0FFFFDu}},
      {"an element read of an int", {pushInt, 1, pushInt, 0, 0xFF0FFFFEu}},
      // The operand flag with a type that has no operand: the id would be
      // read past the end (found by fuzzing the debugger's expressions).
      {"a built-in push whose type has no operand", {0x40000000u | Word(VM_OP_PUSH_BUILTIN, 0, 11, 3)}},
      {"a global push whose type has no operand", {0x40000000u | Word(VM_OP_PUSH_GLOBAL, 0, 11, 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VMBuffer* buffer = BufferOf(c.words);
    buffer->convertBuffer();
    EXPECT_TRUE(buffer->Refused());
    EXPECT_FALSE(buffer->Converted());
    delete buffer;
  }
}

TEST_F(VMBuffers, ARefusedUnitDoesNotRun) {
  Program program;
  program.Op(VM_OP_ADD, I, I);
  // The refusal comes out as a script error that names the unit, here "test", the name a run is
  // given.
  EXPECT_EQ(ErrorOfRun(program), "VM::Exec :: malformed bytecode in test");
}

TEST_F(VMBuffers, BranchesCountWordsFromTheirOwnOffset) {
  // The target is the branch's own offset plus four bytes a word: 12 - 4 = 8, and below 12 + 3 * 4
  // = 24.
  EXPECT_EQ(VM_BranchTarget(Word(VM_OP_BRANCH, 0, 0, 0x7FFFFF), 12), 8);  // -1: the word before
  EXPECT_EQ(VM_BranchTarget(Word(VM_OP_BRANCH, 0, 0, 3), 12), 24);
  // A countdown: the backward branch runs the body three times.
  Program program;
  // The sum goes 3, 5, 6 while n goes 3, 2, 1, 0. Offset 16 is reached from above and from the
  // branch at 68, and both bring two ints, as the conversion demands. With 0x8000 set, DUP moves
  // the top entry instead of copying it: 1 << 11 swaps the top two, 2 << 11 puts the top one under
  // two others. The distance -13 gives 68 - 52 = 16.
  program
      .PushI(3)                                        // 0
      .PushI(0)                                        // 8: the sum
      .W(Word(VM_OP_DUP, 0, I, 0x8000 | 1 << 11 | 1))  // 16: [sum, n]
      .W(Word(VM_OP_DUP, 0, I, 0))                     // 20: [sum, n, n]
      .W(Word(VM_OP_PUSH_IMMEDIATE, 0, 0, 0))          // 24
      .Set(6, I, I)                                    // 28: n > 0
      .Branch(VM_OP_BRANCH_FALSE, 10)                  // 32: to 72
      .W(Word(VM_OP_DUP, 0, I, 1))                     // 36: [sum, n, sum, n]
      .Op(VM_OP_ADD, I, I)                             // 40: [sum, n, sum + n]
      .W(Word(VM_OP_DUP, 0, I, 0x8000 | 2 << 11 | 1))  // 44: [sum + n, sum, n]
      .W(Word(VM_OP_PUSH_IMMEDIATE, 0, 0, 0xFFFF))     // 48
      .Op(VM_OP_ADD, I, I)                             // 52: [sum + n, sum, n - 1]
      .W(Word(VM_OP_DUP, 0, I, 0x8000 | 1 << 11 | 1))  // 56: [sum + n, n - 1, sum]
      .W(Word(VM_OP_POP_NULL, 0, I))                   // 60: [sum + n, n - 1]
      .W(Word(VM_OP_DUP, 0, I, 0x8000 | 1 << 11 | 1))  // 64: [n - 1, sum + n]
      .Branch(VM_OP_BRANCH, -13)                       // 68: to 16
      .W(Word(VM_OP_POP_NULL, 0, I));                  // 72: [sum]
  // There is no return in the words: the int left on the stack at their end becomes the result of
  // the run.
  RValue result = Run(program);
  EXPECT_EQ(result.Kind(), VALUE_INT32);
  EXPECT_EQ(result.v32, 6);
}

TEST_F(VMBuffers, TheWriteBufferGrowsByDoublingAndKeepsItsWords) {
  // Starting at 4 bytes, the 60 bytes written need the sizes 8, 16, 32 and 64 in turn, so several
  // moves have to carry the earlier words along.
  VMWriteBuffer words(4);
  for (int i = 0; i < 10; ++i) words.Add(1, uint32_t(i));
  words.AddVal(1.5);
  words.AddVal(int64_t(-2));
  // A bool takes a whole word, which is the last 4 in the expected 60 bytes.
  words.AddVal(true);
  EXPECT_EQ(words.Used(), 4 * 10 + 8 + 8 + 4);
  EXPECT_EQ(words.m_size, 64);
  uint32_t read[15];
  std::memcpy(read, words.m_pBuffer, sizeof read);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(read[i], uint32_t(i));
  double half;
  std::memcpy(&half, &read[10], 8);
  EXPECT_EQ(half, 1.5);
  EXPECT_EQ(read[12], 0xFFFFFFFEu);  // low word first
  EXPECT_EQ(read[13], 0xFFFFFFFFu);
  EXPECT_EQ(read[14], 1u);
}

}  // namespace
