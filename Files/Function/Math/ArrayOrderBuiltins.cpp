// Reordering: array_sort, array_shuffle(_ext), array_reverse(_ext). The sort
// is our own (GuardedSort): comparators are script functions that may raise
// errors or answer inconsistently.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Files/Base/GuardedSort.h"
#include "Files/Base/QJRandom.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/Compare.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Math/ArrayBuiltins.h"
#include "Files/Function/Math/ArrayCallbacks.h"

namespace {

// The sort-callback stack: a comparator that sorts again uses its own entry;
// a comparison always calls the top one.
std::vector<ArrayCallback*> g_arraySortData;

// Pushes a sort's comparison for as long as the sort runs, errors included.
class SortCallbackEntry {
 public:
  explicit SortCallbackEntry(ArrayCallback* callback) { g_arraySortData.push_back(callback); }
  ~SortCallbackEntry() { g_arraySortData.pop_back(); }
  SortCallbackEntry(const SortCallbackEntry&) = delete;
  SortCallbackEntry& operator=(const SortCallbackEntry&) = delete;
};

int CompareAscending(const RValue& a, const RValue& b) { return QJCompareVal(a, b, g_KZLMathEpsilon, false); }

// The top comparison with counted copies of both elements (a first); its
// answer read as an int32: negative puts a first, so 0.9 means equal.
int CompareWithCallback(const RValue& a, const RValue& b) {
  RValue arguments[2];
  COPY_RValue(&arguments[0], &a);
  COPY_RValue(&arguments[1], &b);
  QJRValue answer;
  g_arraySortData.back()->Call(answer, 2, arguments);
  return INT32_RValue(&answer);
}

// The elements of an array moved out for a sort whose comparator is a script
// function: it may resize or empty the array it sorts, so the sort never
// works in the array's storage. Meanwhile the array holds undefined in their
// places; afterwards (errors included) they go back, the array grown back to
// hold them all and whatever the comparator stored in their places released.
class SortedOutside {
 public:
  explicit SortedOutside(RefDynamicArrayOfRValue* array)
      : m_array(array), m_elements(array->m_Array, array->m_Array + array->m_length) {
    for (int i = 0; i < array->m_length; ++i) RValue_SetUndefined(&array->m_Array[i]);
  }
  ~SortedOutside() {
    if (m_array->m_length < static_cast<int>(m_elements.size())) {
      ResizeArray(m_array, static_cast<int>(m_elements.size()));
    }
    for (size_t i = 0; i < m_elements.size(); ++i) {
      FREE_RValue(&m_array->m_Array[i]);
      m_array->m_Array[i] = m_elements[i];
    }
  }
  SortedOutside(const SortedOutside&) = delete;
  SortedOutside& operator=(const SortedOutside&) = delete;
  RValue* data() { return m_elements.data(); }
  size_t size() const { return m_elements.size(); }

 private:
  RefDynamicArrayOfRValue* m_array;
  std::vector<RValue> m_elements;
};

void F_ArraySort(RValue&, CInstance* self, CInstance* other, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  RefDynamicArrayOfRValue* array = QJGetArray(arguments, 0, true);
  if (array == nullptr) return;
  const RValue& order = static_cast<RValue*>(arguments)[1];
  if (order.kind == VALUE_BOOL) {
    const bool ascending = QJGetBool(arguments, 1);
    if (array->m_Array == nullptr) return;
    if (ascending) {
      GuardedSort(array->m_Array, static_cast<size_t>(array->m_length),
                  [](const RValue& a, const RValue& b) { return CompareAscending(a, b) < 0; });
    } else {
      GuardedSort(array->m_Array, static_cast<size_t>(array->m_length),
                  [](const RValue& a, const RValue& b) { return CompareAscending(a, b) > 0; });
    }
    return;
  }
  ArrayCallback callback(count, given, self, other);
  if (!callback.Valid() || array->m_Array == nullptr) return;
  SortCallbackEntry entry(&callback);
  SortedOutside elements(array);
  GuardedSort(elements.data(), elements.size(),
              [](const RValue& a, const RValue& b) { return CompareWithCallback(a, b) < 0; });
}

// The slice a shuffle works on: range.number elements from its lowest index.
struct ShuffleSlice {
  int first = 0;
  int number = 0;
};

ShuffleSlice ReadShuffleSlice(RefDynamicArrayOfRValue* array, int count, RValue* given) {
  ShuffleSlice slice;
  IterationRange range;
  if (!ReadWalkRange(array, count, given, 1, range)) return slice;
  slice.number = range.number;
  slice.first = range.step > 0 ? range.start : range.start - range.number + 1;
  return slice;
}

// 8 n exchanges of two positions drawn one after the other (possibly the same).
void ShuffleElements(RValue* elements, int n) {
  if (n <= 0) return;
  for (int swaps = 8 * n; swaps > 0; --swaps) {
    const uint32_t i = QJRandom(n);
    const uint32_t j = QJRandom(n);
    std::swap(elements[i], elements[j]);
  }
}

void F_ArrayShuffle(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  RefDynamicArrayOfRValue* shuffled = NewResultArray(result);
  RefDynamicArrayOfRValue* array = ReadArrayArgument(count, given, false);
  const ShuffleSlice slice = ReadShuffleSlice(array, count, given);
  if (slice.number == 0) return;
  for (int k = slice.number - 1; k >= 0; --k)
    WriteArrayElement(shuffled, k, &array->m_Array[slice.first + k]);
  ShuffleElements(shuffled->m_Array, slice.number);
}

void F_ArrayShuffleExt(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  RefDynamicArrayOfRValue* array = ReadArrayArgument(count, given, true);
  const ShuffleSlice slice = ReadShuffleSlice(array, count, given);
  if (slice.number == 0) return;
  ShuffleElements(array->m_Array + slice.first, slice.number);
}

// The k-th visited element goes to index n - 1 - k: a forward range comes
// out reversed, a backward one in ascending order.
void F_ArrayReverse(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  RefDynamicArrayOfRValue* reversed = NewResultArray(result);
  RefDynamicArrayOfRValue* array = ReadArrayArgument(count, given, false);
  IterationRange range;
  if (!ReadWalkRange(array, count, given, 1, range)) return;
  SizeResultArray(reversed, range.number);
  int k = 0;
  WalkArrayRange(array, range, [&](int index) {
    WriteArrayElement(reversed, range.number - 1 - k++, &array->m_Array[index]);
    return true;
  });
}

void F_ArrayReverseExt(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  SetRealResult(result, 0);
  RefDynamicArrayOfRValue* array = ReadArrayArgument(count, given, true);
  IterationRange range;
  if (!ReadWalkRange(array, count, given, 1, range)) return;
  for (int k = 0; k < range.number / 2; ++k) {
    std::swap(array->m_Array[range.start + k * range.step],
              array->m_Array[range.start + (range.number - 1 - k) * range.step]);
  }
  SetRealResult(result, range.number);
}

}  // namespace

int ArraySortCallbackDepth() { return static_cast<int>(g_arraySortData.size()); }

void AddArrayOrderFunctions() {
  Function_Add("array_sort", F_ArraySort, 2, true);
  Function_Add("array_shuffle", F_ArrayShuffle, -1, true);
  Function_Add("array_shuffle_ext", F_ArrayShuffleExt, -1, true);
  Function_Add("array_reverse", F_ArrayReverse, -1, true);
  Function_Add("array_reverse_ext", F_ArrayReverseExt, -1, true);
}
