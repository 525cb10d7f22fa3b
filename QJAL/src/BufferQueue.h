// A stream's pair of PCM blocks travelling between a free list (for the
// decoder) and a filled list (for the renderer's source).
#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>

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
  // The two blocks fit in either list, so a fixed ring holds each list: a
  // deque would allocate and free a node every few dozen hand-overs while a
  // voice streams.
  class BlockFifo {
   public:
    bool empty() const { return m_size == 0; }
    DecodingBuffer* front() const { return m_items[m_head]; }
    void pop_front() {
      m_head = (m_head + 1) % 2;
      --m_size;
    }
    void push_back(DecodingBuffer* block) {
      assert(m_size < 2);  // a block handed over twice
      if (m_size == 2) return;
      m_items[(m_head + m_size) % 2] = block;
      ++m_size;
    }
    void clear() { m_head = m_size = 0; }

   private:
    DecodingBuffer* m_items[2] = {};
    int m_head = 0;
    int m_size = 0;
  };

  BufferQueuePool* m_pool;
  void* m_block = nullptr;
  DecodingBuffer* m_buffers[2] = {};
  BlockFifo m_free;
  BlockFifo m_filled;
  qjal::mutex m_lock;
  std::atomic<uint64_t> m_refs{0};
};
