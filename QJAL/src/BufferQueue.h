// A stream's pair of PCM blocks travelling between a free list (for the
// decoder) and a filled list (for the renderer's source).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "QJAL/src/DecodingBuffer.h"
#include "QJAL/src/Mutex.h"

class BufferQueuePool;

class BufferQueue {
 public:
  static constexpr size_t BUFFER_SIZE = 0x4000;
  static constexpr uint64_t EXPECTED_REFS = 2;

  // Needs a current context: each block is carried by a renderer buffer. The
  // last holder's DecRef hands the queue back to its pool, if it has one.
  explicit BufferQueue(BufferQueuePool* pool = nullptr);
  ~BufferQueue();
  BufferQueue(const BufferQueue&) = delete;
  BufferQueue& operator=(const BufferQueue&) = delete;

  // Decoder side: a free block only while both holders remain.
  DecodingBuffer* GetFreeBuffer();
  void ReturnFreeBuffer(DecodingBuffer* block);
  void ReturnFilledBuffer(DecodingBuffer* block);
  // Renderer side.
  DecodingBuffer* GetFilledBuffer();
  void ReturnFreeBuffer(unsigned id);
  // Seeking: every filled block goes back to the free list in order.
  void ReclaimFilledBuffers();
  void Reset();

  void AddRef() { m_refs.fetch_add(1); }
  void DecRef();
  uint64_t GetRefs() const { return m_refs.load(); }
  void SetName(const char* name);

 private:
  BufferQueuePool* m_pool;
  void* m_block = nullptr;
  DecodingBuffer* m_buffers[2] = {};
  std::deque<DecodingBuffer*> m_free;
  std::deque<DecodingBuffer*> m_filled;
  qjal::mutex m_lock;
  std::atomic<uint64_t> m_refs{0};
};
