// Bytecode buffers: the instruction words of an interpreted code unit and
// the tables conversion builds for the dispatch loop (one handler per
// instruction, one instruction number per code word). Buffers over the same
// words share one conversion. Conversion also checks the words, because
// bytecode can arrive from a network peer: a buffer whose instructions run
// past its end, whose branches land outside it or inside an operand, or whose
// stack entries do not line up with what its instructions take is refused
// and never runs.
#pragma once

#include <cstdint>

#include "Files/Script/ParamSize.h"

struct VMExec;

// An instruction handler: (instruction word, stack pointer, operand address,
// run) -> new stack pointer.
using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec);

// What conversion learnt about the stack: for every instruction the types of
// the entries on the stack when it starts and when it is done, as nodes of a
// shared tree (a node is one entry on top of its parent; node 0 is the empty
// stack). The loop uses them to release what a run leaves behind.
struct VMStackShapes {
  struct Node {
    int32_t parent;
    uint8_t type;
  };
  Node* nodes = nullptr;
  int32_t nodeCount = 0;
  int32_t* entry = nullptr;  // per instruction; -1 when no path reaches it
  int32_t* exit = nullptr;   // per instruction, after its handler
  int32_t end = -1;          // at the end of the words; -1 when no path ends there
};

class VMBuffer {
 public:
  VMBuffer() = default;
  // Takes the words at code (size bytes); they are freed with the buffer
  // unless they lie inside the loaded game data file.
  VMBuffer(uint8_t* code, int32_t size) : m_size(size), m_pBuffer(code) {}
  virtual ~VMBuffer();
  VMBuffer(const VMBuffer&) = delete;
  VMBuffer& operator=(const VMBuffer&) = delete;

  // Builds (or takes over from another buffer over the same words) the
  // handler array and the offset index; returns at once when done before or
  // refused before (every script call asks).
  void convertBuffer() {
    if (m_pConvertedBuffer == nullptr && !m_refused) Convert();
  }
  // Releases the converted tables when this buffer built them; a buffer that
  // borrowed them leaves them alone.
  void freeBuffer();

  bool Converted() const { return m_pConvertedBuffer != nullptr; }
  // True when conversion found the words unsafe to run.
  bool Refused() const { return m_refused; }
  // The instruction number starting at byte offset, -1 when none does.
  int32_t InstructionAt(int64_t offset) const;

  int32_t m_size = 0;
  int32_t m_numLocals = 0;
  int32_t m_argWord = 0;
  uint8_t* m_pBuffer = nullptr;
  VMHandler* m_pConvertedBuffer = nullptr;
  int32_t* m_pJumpBuffer = nullptr;
  VMStackShapes* m_pShapes = nullptr;
  bool m_refused = false;

 private:
  void Convert();

  // The words the tables were built for (the map's key), should m_pBuffer
  // change afterwards.
  uint8_t* m_pConvertedKey = nullptr;
};

// A growable buffer that assembles instruction words; size is the capacity.
class VMWriteBuffer : public VMBuffer {
 public:
  explicit VMWriteBuffer(int32_t size);
  ~VMWriteBuffer() override;

  void Reserve(int32_t bytes);
  // Appends count 32-bit words.
  void Add(int count, ...);
  void AddVal(double value);
  void AddVal(int64_t value);
  void AddVal(float value);
  void AddVal(int32_t value);
  void AddVal(bool value);

  int32_t Used() const { return int32_t(m_pCurrent - m_pBuffer); }
  // A buffer of exactly the assembled words (a copy the caller owns), ready
  // to be converted and run.
  VMBuffer* Finish() const;

  uint8_t* m_pCurrent = nullptr;
};

// g_paramSize as sixteen 4-bit fields: the dispatch loop sizes every word,
// and a shift is quicker than a table load on its way to the next offset.
constexpr uint64_t VM_PackedParamSizes() {
  uint64_t packed = 0;
  for (int type = 0; type < 16; ++type) packed |= uint64_t(g_paramSize[type] & 15) << (4 * type);
  return packed;
}

// Operand bytes of an instruction word (0 without bit 30), by g_paramSize.
inline uint32_t VM_OperandSize(uint32_t word) {
  constexpr uint64_t packed = VM_PackedParamSizes();
  return (word & 0x40000000u) != 0 ? uint32_t(packed >> (((word >> 16) & 15u) * 4)) & 15u : 0u;
}
// The buffer whose converted words hold address at an instruction start,
// null when none does.
VMBuffer* VM_BufferAtInstruction(const uint32_t* address);
