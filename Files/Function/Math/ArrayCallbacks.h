// Calling a script function for array elements, and the optional offset and
// count arguments of the walking built-ins.
#pragma once

#include "Files/Code/QJRValue.h"
#include "Files/Function/Math/ArrayBuiltins.h"

class CInstance;
class QJObjectBase;
struct RefDynamicArrayOfRValue;

class ArrayCallback {
 public:
  // The second argument (a method value, or a function id made into one); a
  // wrong or missing one raises the reader's message. Valid() is false only
  // when that message was suppressed.
  ArrayCallback(int count, RValue* arguments, CInstance* self, CInstance* other);
  bool Valid() const { return m_method != nullptr; }
  // answer becomes function(arguments...), called with the built-in's self
  // and other; the arguments are released afterwards, errors included.
  void Call(QJRValue& answer, int count, RValue* arguments);
  // function(element, index) read as true or false; the element is read from
  // the array's storage at index as it is at the call (the caller checks
  // that the index is inside).
  bool Test(RefDynamicArrayOfRValue* array, int index);
  // function(element, index) for the element at index.
  void Map(QJRValue& answer, RefDynamicArrayOfRValue* array, int index);

 private:
  QJObjectBase* m_method;
  CInstance* m_self;
  CInstance* m_other;
};

// The offset and count at offsetIndex and offsetIndex + 1 read as numbers,
// missing ones being 0 and the length.
struct OffsetAndCount {
  double offset = 0;
  double count = 0;
};
OffsetAndCount ReadOffsetAndCount(int argumentCount, RValue* arguments, int offsetIndex, int length);

// The range of a walk over array with its offset and count at offsetIndex;
// false when there is nothing to visit (no array, an empty one, an empty
// range).
bool ReadWalkRange(const RefDynamicArrayOfRValue* array, int count, RValue* arguments, int offsetIndex,
                   IterationRange& range);

// The first argument as an array (writable: refusing immutable ones), read
// even when missing.
RefDynamicArrayOfRValue* ReadArrayArgument(int count, RValue* arguments, bool writable);

// What a built-in calling a function for elements works on: the array
// (first argument), the callback (second), and the range from the offset
// and count after them. Ready() is false when there is nothing to visit.
struct CallbackWalk {
  CallbackWalk(int count, RValue* arguments, CInstance* self, CInstance* other, bool writable);
  bool Ready() const { return ready; }

  RefDynamicArrayOfRValue* array;
  ArrayCallback callback;
  IterationRange range;
  bool ready = false;
};
