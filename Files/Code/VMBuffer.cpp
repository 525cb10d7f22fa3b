/*
 * Turns raw instruction words into the tables the dispatch loop runs from, and assembles new
 * words. Conversion measures the words, fills the handler and offset tables, has the stack
 * checked, and only then enters the buffer in a map keyed by the address of its words. Later
 * buffers over the same words borrow the tables found there, and freeing is left to the buffer in
 * the map. A write buffer collects words in growing storage, from which Finish copies out a
 * separate, unconverted buffer.
 */
#include "Files/Code/VMBuffer.h"

#include <cstdarg>
#include <cstring>

#include "Files/Base/CHashMap.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMVerify.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Script/ParamSize.h"

namespace {

// Instruction words -> the buffer that converted them. An entry goes when its
// buffer releases its tables, so later words at the same address convert
// afresh instead of taking released tables.
CHashMap<unsigned char*, VMBuffer*, 3>& ConvertedBuffers() {
  static CHashMap<unsigned char*, VMBuffer*, 3> map;
  return map;
}

bool InGameData(const void* p) {
  const uint8_t* at = static_cast<const uint8_t*>(p);
  return g_pWADBaseAddress != nullptr && g_pWADEndAddress != nullptr && at >= g_pWADBaseAddress &&
         at <= g_pWADEndAddress;
}

template <typename T>
T* ClearedArray(int64_t count) {
  return static_cast<T*>(MemoryManager::Alloc(size_t(count) * sizeof(T), __FILE__, __LINE__, true));
}

}  // namespace

VMBuffer::~VMBuffer() {
  // Must come before the words are freed: the map entry is keyed by their address, which a new
  // allocation could reuse.
  freeBuffer();
  if (m_pBuffer != nullptr && !InGameData(m_pBuffer)) MemoryManager::Free(m_pBuffer);
}

int32_t VMBuffer::InstructionAt(int64_t offset) const {
  if (m_pJumpBuffer == nullptr || offset < 0 || offset >= m_size || (offset & 3) != 0) return -1;
  return m_pJumpBuffer[offset / 4];
}

void VMBuffer::Convert() {
  auto& map = ConvertedBuffers();
  if (VMBuffer** owner = map.Find(m_pBuffer); owner != nullptr && *owner != this) {
    m_pConvertedBuffer = (*owner)->m_pConvertedBuffer;
    m_pJumpBuffer = (*owner)->m_pJumpBuffer;
    m_pShapes = (*owner)->m_pShapes;
    m_pConvertedKey = m_pBuffer;
    return;
  }
  // Sizes that are no whole number of words, or words that stop inside an
  // instruction, have no safe reading.
  const int64_t size = m_size;
  if (size < 0 || (size & 3) != 0 || (size > 0 && m_pBuffer == nullptr)) {
    m_refused = true;
    return;
  }
  int64_t count = 0;
  // The first pass counts instructions and proves that the last one ends exactly at size, so the
  // second pass can read words and operands without checking again.
  for (int64_t at = 0; at < size; ++count) {
    uint32_t word;
    std::memcpy(&word, m_pBuffer + at, 4);
    at += 4 + VM_OperandSize(word);
    if (at > size) {
      m_refused = true;
      return;
    }
  }
  auto* handlers = ClearedArray<VMHandler>(count + 1);
  auto* index = ClearedArray<int32_t>(size / 4 + 1);
  // Bytes of 0xFF make each entry -1, and the second pass overwrites those where an instruction
  // starts. An instruction with an 8-byte operand followed by one without an operand fills 16
  // bytes and gives 0, -1, -1, 1.
  std::memset(index, 0xFF, size_t(size / 4) * sizeof(int32_t));
  int32_t number = 0;
  for (int64_t at = 0; at < size; ++number) {
    uint32_t word;
    std::memcpy(&word, m_pBuffer + at, 4);
    index[at / 4] = number;
    // A fused handler takes only this instruction's slot. The pass still steps by one instruction,
    // so the following ones keep their own numbers and handlers.
    VMHandler fused = VM_FusedHandler(m_pBuffer, at, size);
    handlers[number] = fused != nullptr ? fused : VM_HandlerFor(word, m_pBuffer + at + 4);
    at += 4 + VM_OperandSize(word);
  }
  auto* shapes = new VMStackShapes;
  if (!VM_VerifyStack(m_pBuffer, int32_t(size), int32_t(count), index, shapes)) {
    VM_FreeShapes(shapes);
    MemoryManager::Free(handlers);
    MemoryManager::Free(index);
    m_refused = true;
    return;
  }
  m_pConvertedBuffer = handlers;
  m_pJumpBuffer = index;
  m_pShapes = shapes;
  m_pConvertedKey = m_pBuffer;
  map.Insert(m_pBuffer, this);
}

void VMBuffer::freeBuffer() {
  if (m_pConvertedBuffer == nullptr) return;
  auto& map = ConvertedBuffers();
  // Looks up the key saved at conversion, since m_pBuffer may point elsewhere by now. A borrower
  // finds another owner here and just drops its pointers.
  VMBuffer** owner = map.Find(m_pConvertedKey);
  if (owner != nullptr && *owner == this) {
    map.Delete(m_pConvertedKey);
    MemoryManager::Free(m_pConvertedBuffer);
    MemoryManager::Free(m_pJumpBuffer);
    VM_FreeShapes(m_pShapes);
  }
  m_pConvertedBuffer = nullptr;
  m_pJumpBuffer = nullptr;
  m_pShapes = nullptr;
  m_pConvertedKey = nullptr;
}

// Walks the whole map, which holds converting buffers and not borrowers, so the result is the
// owner of the tables. An address inside an operand gives null.
VMBuffer* VM_BufferAtInstruction(const uint32_t* address) {
  const auto* at = reinterpret_cast<const uint8_t*>(address);
  for (auto& element : ConvertedBuffers()) {
    VMBuffer* buffer = element.value;
    const uint8_t* base = element.key;
    if (at < base || at >= base + buffer->m_size) continue;
    if (buffer->InstructionAt(at - base) >= 0) return buffer;
  }
  return nullptr;
}

VMWriteBuffer::VMWriteBuffer(int32_t size) {
  // Reserve grows by doubling, which would never end from a capacity of zero.
  if (size < 4) size = 4;
  m_size = size;
  m_pBuffer = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(size), __FILE__, __LINE__, true));
  m_pCurrent = m_pBuffer;
}

VMWriteBuffer::~VMWriteBuffer() = default;

void VMWriteBuffer::Reserve(int32_t bytes) {
  const int32_t used = Used();
  if (m_size - used >= bytes) return;
  freeBuffer();  // the tables describe the old storage
  // With 4 bytes of capacity, all used, a request for 8 doubles to 8 and then 16, as 8 leaves just
  // 4 free.
  int64_t capacity = m_size;
  while (capacity - used < bytes) capacity *= 2;
  auto* storage = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(capacity), __FILE__, __LINE__, true));
  std::memcpy(storage, m_pBuffer, size_t(used));
  MemoryManager::Free(m_pBuffer);
  m_pBuffer = storage;
  m_pCurrent = storage + used;
  m_size = int32_t(capacity);
}

void VMWriteBuffer::Add(int count, ...) {
  Reserve(count * 4);
  va_list words;
  va_start(words, count);
  for (int i = 0; i < count; ++i) {
    const uint32_t word = va_arg(words, uint32_t);
    std::memcpy(m_pCurrent, &word, 4);
    m_pCurrent += 4;
  }
  va_end(words);
}

// The low half goes first: 1.0 becomes the words 0 and 0x3FF00000.
void VMWriteBuffer::AddVal(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  Add(2, uint32_t(bits), uint32_t(bits >> 32));
}
void VMWriteBuffer::AddVal(int64_t value) {
  Add(2, uint32_t(uint64_t(value)), uint32_t(uint64_t(value) >> 32));
}
void VMWriteBuffer::AddVal(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  Add(1, bits);
}
void VMWriteBuffer::AddVal(int32_t value) { Add(1, uint32_t(value)); }
void VMWriteBuffer::AddVal(bool value) { Add(1, value ? 1u : 0u); }

VMBuffer* VMWriteBuffer::Finish() const {
  const int32_t used = Used();
  auto* words =
      static_cast<uint8_t*>(MemoryManager::Alloc(size_t(used > 0 ? used : 4), __FILE__, __LINE__, true));
  std::memcpy(words, m_pBuffer, size_t(used));
  auto* buffer = new VMBuffer(words, used);
  buffer->m_numLocals = m_numLocals;
  buffer->m_argWord = m_argWord;
  return buffer;
}
