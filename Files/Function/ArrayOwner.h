// Sets the current array owner for a scope and restores it on every way out:
// writes made on an array's behalf under its own owner never copy it.
#pragma once

#include <cstdint>

#include "Files/Code/RefArray.h"

class ArrayOwnerScope {
 public:
  explicit ArrayOwnerScope(int64_t owner) : m_saved(g_CurrentArrayOwner) { g_CurrentArrayOwner = owner; }
  ~ArrayOwnerScope() { g_CurrentArrayOwner = m_saved; }
  ArrayOwnerScope(const ArrayOwnerScope&) = delete;
  ArrayOwnerScope& operator=(const ArrayOwnerScope&) = delete;

 private:
  int64_t m_saved;
};
