/*
 * Moves two fixed blocks between a decoder and a renderer under one lock. A block leaves the free
 * list to be filled, joins the filled list, and comes back by its buffer id once played. The
 * reference count decides whether decoding goes on and when the queue returns to its pool.
 */
#include "QJAL/src/BufferQueue.h"

#include "QJAL/src/BufferQueuePool.h"
#include "QJAL/src/CheckAL.h"
#include "QJAL/src/Memory.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"

BufferQueue::BufferQueue(BufferQueuePool* pool) : m_pool(pool) {
  // One allocation of 32768 bytes serves both blocks; the second starts at byte 16384.
  m_block = qjal::malloc(2 * BUFFER_SIZE);
  uint32_t ids[2] = {};
  qjalGenBuffers(2, ids);
  QJAL_CHECK_AL("Generating buffers");
  for (int i = 0; i < 2; ++i) {
    m_buffers[i] = new DecodingBuffer(static_cast<char*>(m_block) + i * BUFFER_SIZE, BUFFER_SIZE, ids[i]);
    m_free.push_back(m_buffers[i]);
  }
}

BufferQueue::~BufferQueue() {
  uint32_t ids[2] = {m_buffers[0]->GetId(), m_buffers[1]->GetId()};
  qjalDeleteBuffers(2, ids);
  QJAL_CHECK_AL("Deleting buffers");
  delete m_buffers[0];
  delete m_buffers[1];
  qjal::free(m_block);
}

DecodingBuffer* BufferQueue::GetFreeBuffer() {
  qjal::mutex_lock hold(m_lock);
  if (m_refs.load() < EXPECTED_REFS || m_free.empty()) return nullptr;
  DecodingBuffer* block = m_free.front();
  m_free.pop_front();
  return block;
}

void BufferQueue::ReturnFreeBuffer(DecodingBuffer* block) {
  // The caller took this block off its list, so it can be reset before the lock is taken.
  block->Reset();
  qjal::mutex_lock hold(m_lock);
  m_free.push_back(block);
}

// For a caller that knows only the renderer's buffer name; an id that matches neither block is
// ignored.
void BufferQueue::ReturnFreeBuffer(unsigned id) {
  qjal::mutex_lock hold(m_lock);
  for (DecodingBuffer* block : m_buffers) {
    if (block->GetId() == id) {
      block->Reset();
      m_free.push_back(block);
      return;
    }
  }
}

DecodingBuffer* BufferQueue::GetFilledBuffer() {
  qjal::mutex_lock hold(m_lock);
  if (m_filled.empty()) return nullptr;
  DecodingBuffer* block = m_filled.front();
  m_filled.pop_front();
  return block;
}

void BufferQueue::ReturnFilledBuffer(DecodingBuffer* block) {
  qjal::mutex_lock hold(m_lock);
  // With one holder or none left, nobody remains to play the block, so it is emptied and freed
  // instead of queued.
  if (m_refs.load() > 1) {
    m_filled.push_back(block);
  } else {
    block->Reset();
    m_free.push_back(block);
  }
}

void BufferQueue::ReclaimFilledBuffers() {
  qjal::mutex_lock hold(m_lock);
  while (!m_filled.empty()) {
    DecodingBuffer* block = m_filled.front();
    m_filled.pop_front();
    block->Reset();
    m_free.push_back(block);
  }
}

void BufferQueue::Reset() {
  qjal::mutex_lock hold(m_lock);
  // Both lists are emptied first, so each block is put back exactly once wherever it was, even if
  // it was on neither list.
  m_free.clear();
  m_filled.clear();
  for (DecodingBuffer* block : m_buffers) {
    block->Reset();
    m_free.push_back(block);
  }
  m_refs.store(0);
}

void BufferQueue::DecRef() {
  // fetch_sub returns the count before the decrement, so 1 marks the last holder. The pool may
  // then hand the queue to another voice, so nothing here may touch it afterwards.
  if (m_refs.fetch_sub(1) == 1 && m_pool) m_pool->ReturnQueue(this);
}

void BufferQueue::SetName(const char* name) {
  for (DecodingBuffer* block : m_buffers) qjalBufferDebugName(block->GetId(), name);
}
