// The buffer queues of streamed voices, recycled instead of made per voice:
// 64 at first, grown on demand, resized with the voice count.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "QJAL/src/Mutex.h"

class BufferQueue;

class BufferQueuePool {
 public:
  static constexpr size_t INITIAL_QUEUES = 64;

  // Needs a current context: every queue's blocks are renderer buffers.
  explicit BufferQueuePool(size_t count = INITIAL_QUEUES);
  ~BufferQueuePool();
  BufferQueuePool(const BufferQueuePool&) = delete;
  BufferQueuePool& operator=(const BufferQueuePool&) = delete;

  // The oldest free queue; with none free, a new one the pool keeps.
  BufferQueue* GetQueue();
  // Called by the queue's last holder: reset and free again.
  void ReturnQueue(BufferQueue* queue);
  // Only while no queue is in use: n owned queues, all free, in order.
  void Resize(size_t n);

  size_t GetSize();
  size_t GetFreeCount();

 private:
  // Guards both sequences. Taken under a context lock (a source's release),
  // never around another library lock.
  qjal::mutex m_lock;
  std::deque<BufferQueue*> m_free;
  std::vector<BufferQueue*> m_queues;
};
