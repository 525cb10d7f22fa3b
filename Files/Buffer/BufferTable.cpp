#include "Files/Buffer/BufferTable.h"

#include <cstring>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Platform/Thread.h"

std::atomic<int> g_BufferCount{0};
std::atomic<buffer_table_detail::Slot*> buffer_table_detail::g_Slots{nullptr};
Mutex* g_pBufferMutex = nullptr;

namespace {

constexpr int kFirstCapacity = 32;

using buffer_table_detail::g_Slots;
using buffer_table_detail::IsBuffer;
using buffer_table_detail::Slot;

IBuffer* const kReserved = buffer_table_detail::ReservedSlotMark();

// Arrays a growth replaced, kept so that an unlocked lookup that loaded the
// old pointer still reads live memory.
std::vector<Slot*>* g_Retired = nullptr;

// Guards slot reservation, storing, freeing and growth. Taken alone: nothing
// else is locked while it is held (buffer deletion locks only the memory
// manager). Constant-initialised, so runner threads may create buffers
// before start-up has run.
SLock g_TableLock;

// Under g_TableLock: a new array of twice the capacity (32 at first) with the
// old slots copied over; the old array is retired, not freed.
void GrowLocked() {
  const int capacity = g_BufferCount.load(std::memory_order_relaxed);
  const int grown = capacity == 0 ? kFirstCapacity : capacity * 2;
  Slot* old = g_Slots.load(std::memory_order_relaxed);
  Slot* slots = new Slot[grown];
  for (int i = 0; i < grown; ++i) {
    slots[i].store(i < capacity ? old[i].load(std::memory_order_relaxed) : nullptr,
                   std::memory_order_relaxed);
  }
  if (old != nullptr) {
    if (g_Retired == nullptr) g_Retired = new std::vector<Slot*>;
    g_Retired->push_back(old);
  }
  // Slots first, then the capacity: a reader that sees the new capacity
  // also sees an array that large.
  g_Slots.store(slots, std::memory_order_release);
  g_BufferCount.store(grown, std::memory_order_release);
}

// Under g_TableLock: empties the slot, answering what it held.
// Buffer handles below the capacity pass handle validation; installed
// whenever the table is linked in.
int BufferTableCapacityForHandles() { return g_BufferCount.load(std::memory_order_acquire); }
const bool g_bufferHandlesInstalled =
    (HandleValidation_SetBufferCountSource(BufferTableCapacityForHandles), true);

IBuffer* TakeLocked(int index) {
  Slot* slots = g_Slots.load(std::memory_order_relaxed);
  return slots[index].exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace

IBuffer* GetIBuffer(void* data) {
  const int capacity = g_BufferCount.load(std::memory_order_acquire);
  Slot* slots = g_Slots.load(std::memory_order_acquire);
  for (int i = 0; i < capacity; ++i) {
    IBuffer* buffer = slots[i].load(std::memory_order_acquire);
    if (IsBuffer(buffer) && buffer->Data() == data) return buffer;
  }
  return nullptr;
}

int AllocBuffer() {
  SLockGuard guard(g_TableLock);
  const int capacity = g_BufferCount.load(std::memory_order_relaxed);
  Slot* slots = g_Slots.load(std::memory_order_relaxed);
  for (int i = 0; i < capacity; ++i) {
    if (slots[i].load(std::memory_order_relaxed) == nullptr) {
      slots[i].store(kReserved, std::memory_order_release);
      return i;
    }
  }
  GrowLocked();
  g_Slots.load(std::memory_order_relaxed)[capacity].store(kReserved, std::memory_order_release);
  return capacity;
}

void BufferTable_Store(int index, IBuffer* buffer) {
  // Stored under the lock: a growth copying the slots meanwhile would
  // otherwise carry the reserved mark into the new array and lose the buffer.
  SLockGuard guard(g_TableLock);
  g_Slots.load(std::memory_order_relaxed)[index].store(buffer, std::memory_order_release);
}

int CreateBuffer(int size, eBuffer_Format type, int alignment) {
  switch (type) {
    case eBuffer_Format_Fixed:
    case eBuffer_Format_Grow:
    case eBuffer_Format_Wrap:
    case eBuffer_Format_VBuffer: {
      const int index = AllocBuffer();
      BufferTable_Store(index, new Buffer_Standard(size, type, alignment));
      return index;
    }
    case eBuffer_Format_Fast: {
      const int index = AllocBuffer();
      BufferTable_Store(index, new Buffer_Fast(size, type, alignment));
      return index;
    }
  }
  QJError(
      "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
      "buffer_vbuffer");
  return -1;
}

int AllocateIBuffer(void* data, int size, bool owned, eBuffer_Format type, int alignment) {
  IBuffer* buffer = nullptr;
  if (type == eBuffer_Format_Fast) {
    buffer = new Buffer_Fast(size, type, alignment);
    buffer->WriteArray(eBuffer_U8, static_cast<const unsigned char*>(data), size);
  } else {
    buffer = new Buffer_Standard(data, size, type, alignment, owned);
  }
  buffer->SetUsedSize(size);
  const int index = AllocBuffer();
  BufferTable_Store(index, buffer);
  return index;
}

void FreeIBuffer(int index) {
  IBuffer* buffer = nullptr;
  {
    SLockGuard guard(g_TableLock);
    if (index < 0 || index >= g_BufferCount.load(std::memory_order_relaxed)) return;
    buffer = TakeLocked(index);
  }
  if (IsBuffer(buffer)) delete buffer;
}

BufferDeleteResult DeleteBufferIfUnused(int index, int& holders) {
  IBuffer* buffer = nullptr;
  {
    SLockGuard guard(g_TableLock);
    if (index < 0 || index >= g_BufferCount.load(std::memory_order_relaxed)) return BufferDeleteResult::Free;
    Slot& slot = g_Slots.load(std::memory_order_relaxed)[index];
    buffer = slot.load(std::memory_order_relaxed);
    if (!IsBuffer(buffer)) return BufferDeleteResult::Free;
    holders = buffer->m_RefCount;
    if (holders > 0) return BufferDeleteResult::InUse;
    slot.store(nullptr, std::memory_order_release);
  }
  delete buffer;
  return BufferDeleteResult::Deleted;
}

int CountBuffers(int& highest, int& capacity) {
  SLockGuard guard(g_TableLock);
  capacity = g_BufferCount.load(std::memory_order_relaxed);
  Slot* slots = g_Slots.load(std::memory_order_relaxed);
  highest = -1;
  int used = 0;
  for (int i = 0; i < capacity; ++i) {
    if (!IsBuffer(slots[i].load(std::memory_order_relaxed))) continue;
    ++used;
    highest = i;
  }
  return used;
}

void FreeAllBuffers() {
  std::vector<IBuffer*> doomed;
  {
    SLockGuard guard(g_TableLock);
    const int capacity = g_BufferCount.load(std::memory_order_relaxed);
    Slot* slots = g_Slots.load(std::memory_order_relaxed);
    for (int i = 0; i < capacity; ++i) {
      IBuffer* buffer = slots[i].load(std::memory_order_relaxed);
      if (!IsBuffer(buffer)) continue;  // a reserved slot belongs to its creator
      slots[i].store(nullptr, std::memory_order_release);
      doomed.push_back(buffer);
    }
  }
  for (IBuffer* buffer : doomed) delete buffer;
}

void BufferTable_Reset() {
  FreeAllBuffers();
  SLockGuard guard(g_TableLock);
  g_BufferCount.store(0, std::memory_order_release);
  delete[] g_Slots.exchange(nullptr, std::memory_order_acq_rel);
  if (g_Retired != nullptr) {
    for (Slot* slots : *g_Retired) delete[] slots;
    delete g_Retired;
    g_Retired = nullptr;
  }
}

int Buffer_Write_Array(int index, unsigned char* data, int size) {
  IBuffer* buffer = GetIBuffer(index);
  if (buffer == nullptr) {
    QJError("Illegal Buffer Index %d", index);
    return -1;
  }
  return buffer->WriteArray(eBuffer_U8, data, size);
}

int QJKZL_BUFFER_Write(int index, int type, const RValue& value) {
  IBuffer* buffer = GetIBuffer(index);
  if (buffer == nullptr) {
    QJError("Illegal Buffer Index %d", index);
    return -1;
  }
  return buffer->Write(type, const_cast<RValue*>(&value));
}
