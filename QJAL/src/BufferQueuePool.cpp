/*
 * Owns every queue in m_queues and lists the idle ones in m_free. GetQueue hands one out, and the
 * queue's last DecRef brings it back through ReturnQueue.
 */
#include "QJAL/src/BufferQueuePool.h"

#include "QJAL/src/BufferQueue.h"

BufferQueuePool::BufferQueuePool(size_t count) {
  m_queues.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    m_queues.push_back(new BufferQueue(this));
    m_free.push_back(m_queues.back());
  }
}

BufferQueuePool::~BufferQueuePool() {
  for (BufferQueue* queue : m_queues) delete queue;
}

BufferQueue* BufferQueuePool::GetQueue() {
  qjal::mutex_lock hold(m_lock);
  if (m_free.empty()) {
    // The new queue is owned at once but joins the free list only when it is returned.
    m_queues.push_back(new BufferQueue(this));
    return m_queues.back();
  }
  BufferQueue* queue = m_free.front();
  m_free.pop_front();
  return queue;
}

void BufferQueuePool::ReturnQueue(BufferQueue* queue) {
  // Reset comes before the push, so GetQueue cannot hand out a queue with old blocks or
  // references.
  queue->Reset();
  qjal::mutex_lock hold(m_lock);
  m_free.push_back(queue);
}

void BufferQueuePool::Resize(size_t n) {
  qjal::mutex_lock hold(m_lock);
  // Cleared first because the loop below may delete queues it points to; going from 64 to 32
  // deletes the last 32.
  m_free.clear();
  while (m_queues.size() < n) m_queues.push_back(new BufferQueue(this));
  while (m_queues.size() > n) {
    delete m_queues.back();
    m_queues.pop_back();
  }
  m_free.assign(m_queues.begin(), m_queues.end());
}

size_t BufferQueuePool::GetSize() {
  qjal::mutex_lock hold(m_lock);
  return m_queues.size();
}

size_t BufferQueuePool::GetFreeCount() {
  qjal::mutex_lock hold(m_lock);
  return m_free.size();
}
