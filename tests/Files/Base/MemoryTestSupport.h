#pragma once

#include "Files/Base/MemoryManager.h"

// Routes small requests to the pools for one test, whatever the build option,
// so the pool code is exercised under the sanitizers too.
class BucketsOn {
 public:
  BucketsOn() : m_was(MemoryManager::BucketsEnabled()) { MemoryManager::EnableBuckets(true); }
  ~BucketsOn() { MemoryManager::EnableBuckets(m_was); }

 private:
  bool m_was;
};

class BucketsOff {
 public:
  BucketsOff() : m_was(MemoryManager::BucketsEnabled()) { MemoryManager::EnableBuckets(false); }
  ~BucketsOff() { MemoryManager::EnableBuckets(m_was); }

 private:
  bool m_was;
};
