// The runtime's generic chained hash table as maps use it: a fixed array of
// buckets (it never grows, so iteration order is the bucket order of the
// hashes), each a doubly linked chain in insertion order.
#pragma once

#include <cstdint>
#include <new>

#include "Files/Code/QJMemory.h"
#include "Files/DataStructures/DsHashIndex.h"

template <typename T>
struct HashNode {
  HashNode* m_pPrev;
  HashNode* m_pNext;
  uint32_t m_hash;
  T* m_pObj;
};

// What DeleteNode and Clear do with a node's element.
enum eDeleteType {
  eDeleteType_None = 0,
  eDeleteType_Delete = 1,   // destroy and delete it
  eDeleteType_Free = 2,     // free its memory without destroying it
  eDeleteType_Destroy = 3,  // destroy it in place, then free its memory
  eDeleteType_InNode = 4,   // destroy it in place: its memory is its node's (InsertNew)
};

template <typename T>
class DsHash {
 public:
  struct Bucket {
    HashNode<T>* m_pFirst;
    HashNode<T>* m_pLast;
  };

  // bucketCount >= 1; the mask is bucketCount - 1, used as given. When that
  // many buckets cannot be allocated, fallbackCount (>= 1) are used instead.
  explicit DsHash(int bucketCount, int fallbackCount = 1) {
    m_buckets = bucketCount == kSpareBucketCount ? Spares().Take() : nullptr;
    if (m_buckets == nullptr) {
      m_buckets = static_cast<Bucket*>(QJAlloc(sizeof(Bucket) * static_cast<size_t>(bucketCount)));
      if (m_buckets == nullptr) {
        bucketCount = fallbackCount;
        m_buckets = static_cast<Bucket*>(QJAlloc(sizeof(Bucket) * static_cast<size_t>(bucketCount)));
      }
      for (int i = 0; i < bucketCount; ++i) m_buckets[i] = Bucket{nullptr, nullptr};
    }
    m_bucketCount = bucketCount;
    m_mask = bucketCount - 1;
  }
  ~DsHash() {
    // Every node is made by InsertNew, its element in the node's own block.
    Clear(eDeleteType_InNode);
    // Clear left every bucket empty, as a new table's: kept for the next
    // table of that size (every event map is one).
    if (m_bucketCount != kSpareBucketCount || !Spares().Give(m_buckets)) QJFree(m_buckets);
  }
  DsHash(const DsHash&) = delete;
  DsHash& operator=(const DsHash&) = delete;

  Bucket& BucketOf(uint32_t hash) const { return m_buckets[hash & static_cast<uint32_t>(m_mask)]; }

  // Appends a node carrying a new default-initialised element in the same
  // block, right after the node: a look-up reaching the node finds the
  // element in the same cache line rather than with one more load from
  // elsewhere. Such a node is deleted with eDeleteType_InNode.
  HashNode<T>* InsertNew(uint32_t hash) {
    auto* block = static_cast<NodeWithElement*>(QJAlloc(sizeof(NodeWithElement)));
    return Link(&block->node, hash, new (&block->element) T);
  }

  // Where a walk along the chain for hash may start: every node carrying
  // hash lies at or after it. Null when no node carries hash (with the index
  // built) or the bucket is empty.
  HashNode<T>* FirstWithHash(uint32_t hash) const {
    return m_index.Active() ? m_index.First(hash) : BucketOf(hash).m_pFirst;
  }

  void DeleteNode(HashNode<T>* node, eDeleteType type) {
    if (m_index.Active() && m_index.First(node->m_hash) == node) {
      HashNode<T>* next = node->m_pNext;
      while (next != nullptr && next->m_hash != node->m_hash) next = next->m_pNext;
      m_index.Removed(node, next);
    }
    Bucket& bucket = BucketOf(node->m_hash);
    if (node->m_pPrev != nullptr) {
      node->m_pPrev->m_pNext = node->m_pNext;
    } else {
      bucket.m_pFirst = node->m_pNext;
    }
    if (node->m_pNext != nullptr) {
      node->m_pNext->m_pPrev = node->m_pPrev;
    } else {
      bucket.m_pLast = node->m_pPrev;
    }
    DisposeElement(node->m_pObj, type);
    QJFree(node);
    --m_count;
  }

  void Clear(eDeleteType type) {
    m_index.Reset();
    // Buckets past the last node are already empty: a small map of many
    // buckets (an event's map) is cleared without walking them all.
    for (int i = 0; i < m_bucketCount && m_count > 0; ++i) {
      HashNode<T>* node = m_buckets[i].m_pFirst;
      while (node != nullptr) {
        HashNode<T>* next = node->m_pNext;
        DisposeElement(node->m_pObj, type);
        QJFree(node);
        --m_count;
        node = next;
      }
      m_buckets[i] = Bucket{nullptr, nullptr};
    }
  }

  // Iteration order: bucket 0 to the last, each chain first to last.
  HashNode<T>* First() const { return FirstFrom(0); }
  HashNode<T>* Last() const { return LastFrom(m_bucketCount - 1); }
  HashNode<T>* Next(const HashNode<T>* node) const {
    if (node->m_pNext != nullptr) return node->m_pNext;
    return FirstFrom(static_cast<int>(node->m_hash & static_cast<uint32_t>(m_mask)) + 1);
  }
  HashNode<T>* Previous(const HashNode<T>* node) const {
    if (node->m_pPrev != nullptr) return node->m_pPrev;
    return LastFrom(static_cast<int>(node->m_hash & static_cast<uint32_t>(m_mask)) - 1);
  }

  int Count() const { return m_count; }
  int BucketCount() const { return m_bucketCount; }

 private:
  // A node and its element in one block (InsertNew).
  struct NodeWithElement {
    HashNode<T> node;
    T element;
  };

  // Appends node, carrying hash and element, at the end of the hash's bucket.
  HashNode<T>* Link(HashNode<T>* node, uint32_t hash, T* element) {
    Bucket& bucket = BucketOf(hash);
    node->m_pPrev = bucket.m_pLast;
    node->m_pNext = nullptr;
    node->m_hash = hash;
    node->m_pObj = element;
    if (bucket.m_pLast != nullptr) {
      bucket.m_pLast->m_pNext = node;
    } else {
      bucket.m_pFirst = node;
    }
    bucket.m_pLast = node;
    ++m_count;
    if (m_index.Active()) {
      m_index.Added(node);
    } else if (m_count > kIndexedFromChainLength * m_bucketCount) {
      BuildIndex();
    }
    return node;
  }

  HashNode<T>* FirstFrom(int bucket) const {
    for (int i = bucket; i < m_bucketCount; ++i) {
      if (m_buckets[i].m_pFirst != nullptr) return m_buckets[i].m_pFirst;
    }
    return nullptr;
  }
  HashNode<T>* LastFrom(int bucket) const {
    for (int i = bucket; i >= 0; --i) {
      if (m_buckets[i].m_pLast != nullptr) return m_buckets[i].m_pLast;
    }
    return nullptr;
  }
  static void DisposeElement(T* element, eDeleteType type) {
    switch (type) {
      case eDeleteType_Delete:
        delete element;
        break;
      case eDeleteType_Free:
        ::operator delete(element);
        break;
      case eDeleteType_Destroy:
        element->~T();
        ::operator delete(element);
        break;
      case eDeleteType_InNode:
        element->~T();
        break;
      default:
        break;
    }
  }

  // Emptied bucket arrays of the default map size, kept per thread (a map
  // is mostly made and destroyed on one thread: event maps on the main one).
  static constexpr int kSpareBucketCount = 256;
  class SpareBuckets {
   public:
    static constexpr int kKept = 128;  // 512 KiB at most; a busy tick of ended voices
    SpareBuckets() = default;
    SpareBuckets(const SpareBuckets&) = delete;
    SpareBuckets& operator=(const SpareBuckets&) = delete;
    ~SpareBuckets() {
      while (m_count > 0) QJFree(m_arrays[--m_count]);
    }
    Bucket* Take() { return m_count > 0 ? m_arrays[--m_count] : nullptr; }
    bool Give(Bucket* buckets) {
      if (m_count == kKept) return false;
      m_arrays[m_count++] = buckets;
      return true;
    }

   private:
    Bucket* m_arrays[kKept] = {};
    int m_count = 0;
  };
  static SpareBuckets& Spares() {
    static thread_local SpareBuckets spares;
    return spares;
  }

  // Long chains (more than this many nodes a bucket on average) get the
  // index; short ones are walked as they are.
  static constexpr int kIndexedFromChainLength = 2;

  void BuildIndex() {
    for (HashNode<T>* node = First(); node != nullptr; node = Next(node)) m_index.Added(node);
  }

  Bucket* m_buckets;
  int m_bucketCount;
  int m_mask;
  int m_count = 0;
  HashFirstIndex<HashNode<T>> m_index;
};
