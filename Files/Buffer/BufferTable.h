// The table that maps script buffer handles to buffers, and the entry points
// the rest of the runner creates, finds and frees buffers through.
//
// A handle is a slot index. Slots are taken lowest-first; the capacity starts
// at 0, becomes 32 on the first creation and doubles whenever every slot is
// taken; it never shrinks. Taking and freeing slots is serialised by the
// table lock, so worker threads may create and free buffers while the main
// thread runs built-ins. Lookups take no lock: a grown table leaves the old
// array alive until FreeAllBuffers, so a lookup racing a growth reads either
// array, never freed memory.
#pragma once

#include <atomic>

#include "Files/Buffer/BufferTypes.h"

class IBuffer;
class Mutex;

// The table's capacity (what handle checks compare against).
extern std::atomic<int> g_BufferCount;
// Held by the main loop around each frame's step; created once by
// InitBufferFunctions, never taken by the table itself.
extern Mutex* g_pBufferMutex;

namespace buffer_table_detail {
using Slot = std::atomic<IBuffer*>;
// The current slot array. Written only under the table lock; read without it.
extern std::atomic<Slot*> g_Slots;
// Marks a slot whose buffer is still being built: taken for other creators,
// free for lookups. No buffer lives at this address.
inline IBuffer* ReservedSlotMark() { return reinterpret_cast<IBuffer*>(alignof(void*)); }
inline bool IsBuffer(IBuffer* buffer) { return buffer != nullptr && buffer != ReservedSlotMark(); }
}  // namespace buffer_table_detail

// The buffer of a handle; null outside 0 .. capacity - 1 or for a free or
// reserved slot. Inline: every buffer built-in looks its handle up.
inline IBuffer* GetIBuffer(int index) {
  const int capacity = g_BufferCount.load(std::memory_order_acquire);
  if (index < 0 || index >= capacity) return nullptr;
  IBuffer* buffer =
      buffer_table_detail::g_Slots.load(std::memory_order_acquire)[index].load(std::memory_order_acquire);
  return buffer_table_detail::IsBuffer(buffer) ? buffer : nullptr;
}
// The buffer whose data starts at `data` (a linear search), else null.
IBuffer* GetIBuffer(void* data);
inline int BufferManager_GetBufferCount() { return g_BufferCount.load(std::memory_order_acquire); }

// Takes the lowest free slot, growing the table when none is free, and marks
// it reserved; the caller stores a buffer with BufferTable_Store or frees it.
int AllocBuffer();
// Puts a buffer into a slot AllocBuffer reserved.
void BufferTable_Store(int index, IBuffer* buffer);
// A new zero-filled buffer of that size, type and alignment; its handle.
// Another type raises "Unknown buffer type, ..." and answers -1, no slot taken.
int CreateBuffer(int size, eBuffer_Format type, int alignment);
// A buffer over existing bytes; used size = size. A fast type copies the bytes
// into a new fast buffer (position at its end; the caller keeps `data`); any
// other type wraps them, freeing them later only when `owned`.
int AllocateIBuffer(void* data, int size, bool owned, eBuffer_Format type, int alignment);
// Deletes the buffer in the slot (if any) and frees the slot. The index must
// lie inside the table.
void FreeIBuffer(int index);
// Outcome of DeleteBufferIfUnused.
enum class BufferDeleteResult { Deleted, Free, InUse };
// Deletes the slot's buffer unless something else holds it (its reference
// count is positive: `holders` receives the count); a free slot is ignored.
BufferDeleteResult DeleteBufferIfUnused(int index, int& holders);
// Number of used slots; highest used index (-1 when none) and the capacity.
int CountBuffers(int& highest, int& capacity);
// Deletes every buffer and frees every slot (program end). The capacity and
// the retired arrays stay: another thread may still be reading them.
void FreeAllBuffers();
// FreeAllBuffers, then back to capacity 0 with the retired arrays released.
// Only when no other thread uses the table (tests, after shutdown).
void BufferTable_Reset();

// WriteArray of data type 1; an unknown index raises "Illegal Buffer Index %d"
// and answers -1.
int Buffer_Write_Array(int index, unsigned char* data, int size);
// "buffer_write" for compiled scripts: the Write status; an unknown index
// raises "Illegal Buffer Index %d" and answers -1.
struct RValue;
int QJKZL_BUFFER_Write(int index, int type, const RValue& value);
