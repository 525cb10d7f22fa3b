// The counted string record every string value points at. Kept apart from
// the string makers (RefString.h) so that the value header can raise and drop
// counts inline.
#pragma once

#include <atomic>
#include <cstdint>

template <typename T>
class _RefThing;

// Top bit of the length: the text is a constant the record does not own.
constexpr uint32_t REFSTRING_CONSTANT_BIT = 0x80000000u;

template <>
class _RefThing<char const*> {
 public:
  const char* m_thing;  // zero-terminated text, or null
  int32_t m_refCount;
  uint32_t m_size;  // length in bytes (low 31 bits) | REFSTRING_CONSTANT_BIT
  // The map-key hash of the text (DsMap_KeyHash) once a look-up worked it
  // out, with kKeyHashKnown set; 0 until then. A record's text never changes
  // after it is made, so the hash never goes stale. Read and written as an
  // atomic (relaxed): keys sharing a record may be hashed on two threads.
  mutable uint64_t m_keyHash;

  const char* get() const { return m_thing; }
  uint32_t size() const { return m_size & ~REFSTRING_CONSTANT_BIT; }
  bool isConstant() const { return (m_size & REFSTRING_CONSTANT_BIT) != 0; }

  // The hash computeHash(text) gives, worked out on the first call only.
  // Every caller must pass the same function (the map-key hash).
  template <typename ComputeHash>
  uint32_t keyHash(ComputeHash computeHash) const {
    std::atomic_ref<uint64_t> cached(m_keyHash);
    uint64_t known = cached.load(std::memory_order_relaxed);
    if ((known & kKeyHashKnown) == 0) {
      known = kKeyHashKnown | computeHash(m_thing);
      cached.store(known, std::memory_order_relaxed);
    }
    return static_cast<uint32_t>(known);
  }

  // Counts belong to the main thread, like the values holding them (the
  // collector thread hands its releases back rather than dropping counts):
  // raising and dropping one is a plain inline step with no lock.
  void inc() { ++m_refCount; }
  // Drops one count; at zero frees an owned text and the record itself. The
  // record must not be used afterwards.
  void dec() {
    if (--m_refCount == 0) FreeRecord();
  }

  // A new record (count 1) with a copy of text; null text gives a null text.
  static _RefThing* CreateCopy(const char* text);
  // A new record (count 1) that takes over text allocated with QJAlloc.
  static _RefThing* Adopt(char* text, uint32_t length);
  // A new record (count 1) pointing at a constant text it never frees.
  static _RefThing* CreateConstant(const char* text);

 private:
  static constexpr uint64_t kKeyHashKnown = uint64_t{1} << 32;
  void FreeRecord();
};
using RefString = _RefThing<char const*>;
static_assert(sizeof(RefString) == 24, "string record layout");
