// Arguments padded to the count a handler reads.
#pragma once

#include "Files/Code/RValue.h"

// The first N arguments, missing ones reading as undefined. The registry does
// not hold callers to the registered count, so a handler that reads a fixed
// number of arguments reads them through this rather than past the array.
template <int N>
class PaddedArguments {
 public:
  PaddedArguments(int count, RValue* given) {
    if (count >= N) {
      m_arguments = given;
      return;
    }
    for (int i = 0; i < N; ++i) {
      if (i < count) {
        RValue_CopyFields(&m_padded[i], &given[i]);  // a view: nothing is released through it
      } else {
        RValue_SetUndefined(&m_padded[i]);
      }
    }
    m_arguments = m_padded;
  }
  PaddedArguments(const PaddedArguments&) = delete;
  PaddedArguments& operator=(const PaddedArguments&) = delete;

  operator RValue*() const { return m_arguments; }

 private:
  RValue* m_arguments;
  RValue m_padded[N];
};
