// Argument pointers for calling compiled code, which takes its arguments by
// address, from a run of values.
#pragma once

#include <vector>

#include "Files/Code/RValue.h"

// Pointers to values, kept on the stack for the usual small counts.
class ArgumentPointers {
 public:
  ArgumentPointers(int count, RValue* values) {
    if (count > kInline) m_heap.resize(static_cast<size_t>(count));
    RValue** pointers = data();
    for (int i = 0; i < count; ++i) pointers[i] = &values[i];
  }
  RValue** data() { return m_heap.empty() ? m_inline : m_heap.data(); }

 private:
  static constexpr int kInline = 16;
  RValue* m_inline[kInline] = {};
  std::vector<RValue*> m_heap;
};
