/*
 * Reads the arguments of array built-ins that call a script function per element, and makes those
 * calls. CallbackWalk ties the readers together: array first, then callback, then the range from
 * arguments 2 and 3. Test goes through Map, and Map through Call, which does the invoking.
 */
#include "Files/Function/Math/ArrayCallbacks.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Function/Common/BuiltinArguments.h"

namespace {

QJObjectBase* ReadCallbackArgument(int count, RValue* given, CInstance* self, CInstance* other) {
  PaddedArguments<2> arguments(count, given);
  return QJGetMethod(arguments, 1, self, other);
}

}  // namespace

ArrayCallback::ArrayCallback(int count, RValue* arguments, CInstance* self, CInstance* other)
    : m_method(ReadCallbackArgument(count, arguments, self, other)), m_self(self), m_other(other) {}

void ArrayCallback::Call(QJRValue& answer, int count, RValue* arguments) {
  struct Release {
    int count;
    RValue* arguments;
    ~Release() {
      for (int i = 0; i < count; ++i) FREE_RValue(&arguments[i]);
    }
  } release{count, arguments};
  // A caller may reuse one answer across calls, so its old value is released before the reset.
  FREE_RValue(&answer);
  RValue_SetUndefined(&answer);
  RValue callable;
  RValue_SetObject(&callable, m_method);
  CALL_RValue(m_self, m_other, answer, callable, count, arguments);
}

void ArrayCallback::Map(QJRValue& answer, RefDynamicArrayOfRValue* array, int index) {
  RValue arguments[2];
  // Call frees its arguments, so the element is copied and the array keeps its own value.
  COPY_RValue(&arguments[0], &array->m_Array[index]);
  RValue_SetReal(&arguments[1], index);
  Call(answer, 2, arguments);
}

bool ArrayCallback::Test(RefDynamicArrayOfRValue* array, int index) {
  QJRValue answer;
  Map(answer, array, index);
  return BOOL_RValue(&answer);
}

OffsetAndCount ReadOffsetAndCount(int argumentCount, RValue* arguments, int offsetIndex, int length) {
  OffsetAndCount read;
  // The full length may overshoot: with length 10 and offset 3, computeIterationValues cuts 10 to
  // 7.
  read.count = length;
  if (argumentCount > offsetIndex) read.offset = QJGetReal(arguments, offsetIndex);
  if (argumentCount > offsetIndex + 1) read.count = QJGetReal(arguments, offsetIndex + 1);
  return read;
}

bool ReadWalkRange(const RefDynamicArrayOfRValue* array, int count, RValue* arguments, int offsetIndex,
                   IterationRange& range) {
  // Returning here leaves offset and count unread, so a wrong one raises nothing for an empty
  // array.
  if (array == nullptr || array->m_length == 0) return false;
  const OffsetAndCount read = ReadOffsetAndCount(count, arguments, offsetIndex, array->m_length);
  range = computeIterationValues(array->m_length, read.offset, read.count);
  // A count of 0.5 truncates to 0 elements, hence false.
  return range.number > 0;
}

RefDynamicArrayOfRValue* ReadArrayArgument(int count, RValue* given, bool writable) {
  PaddedArguments<1> arguments(count, given);
  return QJGetArray(arguments, 0, writable);
}

CallbackWalk::CallbackWalk(int count, RValue* arguments, CInstance* self, CInstance* other, bool writable)
    : array(ReadArrayArgument(count, arguments, writable)), callback(count, arguments, self, other) {
  // The range reflects the length now; a callback that resizes the array does not update it.
  ready = callback.Valid() && ReadWalkRange(array, count, arguments, 2, range);
}
