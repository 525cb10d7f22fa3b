// The counted string record every string value points at. Kept apart from
// the string makers (RefString.h) so that the value header can raise and drop
// counts inline.
#pragma once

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

  const char* get() const { return m_thing; }
  uint32_t size() const { return m_size & ~REFSTRING_CONSTANT_BIT; }
  bool isConstant() const { return (m_size & REFSTRING_CONSTANT_BIT) != 0; }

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
  void FreeRecord();
};
using RefString = _RefThing<char const*>;
static_assert(sizeof(RefString) == 16, "string record layout");
