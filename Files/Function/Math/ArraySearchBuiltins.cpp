// Searching and callbacks: array_create_ext, array_find_index ...
// array_copy_while. A callback may shrink, empty or replace the array it is
// walking (the argument keeps the old record alive): every visit, and every
// read after a call, looks at the storage as it is then, and the walk ends at
// the first index no longer inside it.
#include "Files/Code/ArgReaders.h"
#include "Files/Code/Compare.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Math/ArrayBuiltins.h"
#include "Files/Function/Math/ArrayCallbacks.h"

namespace {

// The searches' equality: the element first, arrays never equal.
bool ElementMatches(const RValue& element, const RValue& value) {
  // The shared maths epsilon goes into each comparison, so a script's math_set_epsilon call also
  // changes what array_get_index, array_contains and array_contains_ext accept as equal.
  return QJCompareVal(element, value, g_KZLMathEpsilon, false) == 0;
}

// The result array is put in place before any check, so a missing argument, an unusable callback
// or a size below 1 still leaves the script with that new array. Otherwise the callback is called
// once per index, in rising order, with the index as its one argument, and its answer is stored
// there.
void F_ArrayCreateExt(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  if (count < 2) return;
  ArrayCallback callback(count, given, self, other);
  const int size = QJGetInt32(given, 0);
  if (!callback.Valid() || size < 1) return;
  RValue unset;
  RValue_SetUnset(&unset);
  // Writing the last slot first brings the array to its full length in one step: for size 5 this
  // writes slot 4, and the loop's writes then land inside the array instead of extending it one by
  // one.
  WriteArrayElement(array, size - 1, &unset);
  for (int i = 0; i < size; ++i) {
    RValue index;
    RValue_SetReal(&index, i);
    QJRValue answer;
    callback.Call(answer, 1, &index);
    WriteArrayElement(array, i, &answer);
  }
}

void F_ArrayFindIndex(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  // Set before the walk, so a walk that is not ready and a walk without a match both answer -1.
  SetRealResult(result, -1);
  CallbackWalk walk(count, given, self, other, false);
  if (!walk.Ready()) return;
  WalkArrayRange(walk.array, walk.range, [&](int index) {
    // The visitor's return value steers the walk: true moves on to the next index, false ends it.
    if (!walk.callback.Test(walk.array, index)) return true;
    SetRealResult(result, index);
    return false;
  });
}

// array_get_index and array_contains: the first visited element equal to the
// value; its index, or -1.
int FirstMatch(int count, RValue* given) {
  // The reads below go through the padded view because slots 0 and 1 are wanted whatever count is.
  // ReadWalkRange gets the original count and arguments instead, since it has to know which
  // optional ones were given.
  PaddedArguments<2> arguments(count, given);
  RefDynamicArrayOfRValue* array = QJGetArray(arguments, 0);
  IterationRange range;
  // The optional range starts at argument 2, right after the array and the value. In
  // array_contains_ext and array_reduce another argument stands there, so those two pass 3.
  if (!ReadWalkRange(array, count, given, 2, range)) return -1;
  const RValue& value = static_cast<RValue*>(arguments)[1];
  int found = -1;
  // "First" means first in walk order. In [7, 3, 7] a forward range finds index 0, while a range
  // with a negative step starting at the end finds index 2.
  WalkArrayRange(array, range, [&](int index) {
    if (!ElementMatches(array->m_Array[index], value)) return true;
    found = index;
    return false;
  });
  return found;
}

void F_ArrayGetIndex(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  SetRealResult(result, FirstMatch(count, given));
}

void F_ArrayContains(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  // Index 0 is a hit, so the test must be >= 0 and not a plain truth test.
  SetBoolResult(result, FirstMatch(count, given) >= 0);
}

// A linear scan that stops at the first equal value, so the caller pays up to visited elements
// times values comparisons. An empty list matches nothing.
bool MatchesAny(const RValue& element, const RefDynamicArrayOfRValue* values) {
  for (int v = 0; v < values->m_length; ++v) {
    if (ElementMatches(element, values->m_Array[v])) return true;
  }
  return false;
}

// With require_all, every visited element matching some value counts once;
// the answer is true as soon as the count reaches the number of values (so
// [1, 1] holds both of [1, 2]).
void F_ArrayContainsExt(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  SetBoolResult(result, false);
  PaddedArguments<2> arguments(count, given);
  RefDynamicArrayOfRValue* array = QJGetArray(arguments, 0);
  RefDynamicArrayOfRValue* values = QJGetArray(arguments, 1);
  if (array == nullptr || values == nullptr) return;
  // An empty list of values is contained in any array. This has to be decided before the walk,
  // because MatchesAny would find nothing and leave the answer false.
  if (values->m_length == 0) {
    SetBoolResult(result, true);
    return;
  }
  // Without a third argument a single match is enough.
  const bool requireAll = count >= 3 && QJGetBool(given, 2);
  IterationRange range;
  if (!ReadWalkRange(array, count, given, 3, range)) return;
  int matched = 0;
  WalkArrayRange(array, range, [&](int index) {
    if (!MatchesAny(array->m_Array[index], values)) return true;
    ++matched;
    // With require_all the walk goes on until the count is reached: three values need three
    // matching elements. Without it the first match falls through to the true answer.
    if (requireAll && matched < values->m_length) return true;
    SetBoolResult(result, true);
    return false;
  });
}

// array_any (stop at the first true) and array_all (stop at the first false).
void AnyOrAll(RValue& result, CInstance* self, CInstance* other, int count, RValue* given, bool all) {
  // The flag is both the starting answer and the test result that keeps the walk going. If nothing
  // is visited the starting answer stands: false for array_any, true for array_all.
  SetBoolResult(result, all);
  CallbackWalk walk(count, given, self, other, false);
  if (!walk.Ready()) return;
  WalkArrayRange(walk.array, walk.range, [&](int index) {
    // For array_all on results true, true, false, the first two equal the flag and go on; the
    // third differs, so the answer becomes false and the walk stops. array_any does the same with
    // the values swapped.
    if (walk.callback.Test(walk.array, index) == all) return true;
    SetBoolResult(result, !all);
    return false;
  });
}

void F_ArrayAny(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  AnyOrAll(result, self, other, count, given, false);
}

void F_ArrayAll(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  AnyOrAll(result, self, other, count, given, true);
}

// The callback's answer is dropped and the visitor returns true each time, so a callback cannot
// end the walk through what it returns. The result is not written.
void F_ArrayForEach(RValue&, CInstance* self, CInstance* other, int count, RValue* given) {
  CallbackWalk walk(count, given, self, other, false);
  if (!walk.Ready()) return;
  WalkArrayRange(walk.array, walk.range, [&](int index) {
    QJRValue dropped;
    walk.callback.Map(dropped, walk.array, index);
    return true;
  });
}

// Reads the array, callback and range separately instead of through CallbackWalk, because argument
// 2 is the initial value and the range only begins at argument 3. The accumulator is carried from
// call to call and becomes the result.
void F_ArrayReduce(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  RefDynamicArrayOfRValue* array = ReadArrayArgument(count, given, false);
  ArrayCallback callback(count, given, self, other);
  if (array == nullptr || !callback.Valid()) return;
  const bool hasInitial = count >= 3;
  IterationRange range;
  // An empty range is no reason to return here: with an initial value the walk visits nothing and
  // that value is the result.
  ReadWalkRange(array, count, given, 3, range);
  if (!hasInitial && range.number == 0) {
    QJError("array_reduce :: called with both empty array and no initial value");
    return;
  }
  QJRValue accumulator;
  if (hasInitial) {
    accumulator = &given[2];
  } else {
    accumulator = &array->m_Array[range.start];
    // The first visited element has become the accumulator, so the range is moved past it. For [4,
    // 5, 6] walked forward, the accumulator starts as 4, start becomes 1 and number 2, and the
    // callback runs for indexes 1 and 2.
    range.start += range.step;
    --range.number;
  }
  WalkArrayRange(array, range, [&](int index) {
    // The callback receives the accumulator, the element and the index, in that order.
    RValue call[3];
    COPY_RValue(&call[0], &accumulator);
    COPY_RValue(&call[1], &array->m_Array[index]);
    RValue_SetReal(&call[2], index);
    QJRValue answer;
    callback.Call(answer, 3, call);
    accumulator = answer;
    return true;
  });
  RValue_Assign(&result, &accumulator);
}

void F_ArrayFilter(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  RefDynamicArrayOfRValue* kept = NewResultArray(result);
  CallbackWalk walk(count, given, self, other, false);
  if (!walk.Ready()) return;
  // Sized for the case that everything is kept, then trimmed to what was written: 5 visited and 2
  // kept means 5 slots cut back to 2.
  SizeResultArray(kept, walk.range.number);
  int next = 0;
  WalkArrayRange(walk.array, walk.range, [&](int index) {
    const bool keep = walk.callback.Test(walk.array, index);
    // Has to stand between the callback and the read of the element. Ending the walk here still
    // returns what was kept so far, since the trim below runs either way.
    if (!ArrayHoldsIndex(walk.array, index)) return false;
    if (keep) WriteArrayElement(kept, next++, &walk.array->m_Array[index]);
    return true;
  });
  TrimResultArray(kept, next);
}

// Kept elements move to the write position, which starts at the range's
// start and follows the step; the rest of the array stays as it was.
void F_ArrayFilterExt(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  // The answer is the number of kept elements, which the script needs because the array keeps its
  // length. This function and array_map_ext write into the walked array and pass true to
  // CallbackWalk; the others here pass false.
  SetRealResult(result, 0);
  CallbackWalk walk(count, given, self, other, true);
  if (!walk.Ready()) return;
  // Keeping values above 4 in [5, 2, 8, 1]: 5 stays at index 0, 2 is dropped, 8 is copied to index
  // 1, 1 is dropped. The array ends as [5, 8, 8, 1] and the result is 2. With a negative step the
  // kept elements gather at the high end of the range.
  int write = walk.range.start;
  int kept = 0;
  WalkArrayRange(walk.array, walk.range, [&](int index) {
    const bool keep = walk.callback.Test(walk.array, index);
    if (!ArrayHoldsIndex(walk.array, index)) return false;
    if (!keep) return true;
    if (write != index) {
      QJRValue value(walk.array->m_Array[index]);  // the write may free the slot it came from
      WriteArrayElement(walk.array, write, &value);
    }
    // Advances only for a kept element, so the write position never overtakes the walk and no
    // element still to be visited is overwritten.
    write += walk.range.step;
    ++kept;
    return true;
  });
  SetRealResult(result, kept);
}

void F_ArrayMap(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  RefDynamicArrayOfRValue* mapped = NewResultArray(result);
  if (count < 2) {
    QJError("array_map : requires at least 2 arguments");
    return;
  }
  CallbackWalk walk(count, given, self, other, false);
  if (!walk.Ready()) return;
  SizeResultArray(mapped, walk.range.number);
  int visited = 0;
  WalkArrayRange(walk.array, walk.range, [&](int index) {
    QJRValue answer;
    walk.callback.Map(answer, walk.array, index);
    // Answers are stored in walk order, not at their source index: doubling [1, 2, 3] over a
    // backward range gives [6, 4, 2]. The source is not touched after the call, so no index check
    // is needed here.
    WriteArrayElement(mapped, visited++, &answer);
    return true;
  });
  // The walk can end before the whole range is visited, and the unused slots must then go.
  TrimResultArray(mapped, visited);
}

void F_ArrayMapExt(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  SetRealResult(result, 0);
  CallbackWalk walk(count, given, self, other, true);
  if (!walk.Ready()) return;
  int visited = 0;
  WalkArrayRange(walk.array, walk.range, [&](int index) {
    QJRValue answer;
    walk.callback.Map(answer, walk.array, index);
    // Here the answer goes back into the walked array. Without this check, a write after the
    // callback had shortened the array would make it longer again. Only answers really written are
    // counted.
    if (!ArrayHoldsIndex(walk.array, index)) return false;
    WriteArrayElement(walk.array, index, &answer);
    ++visited;
    return true;
  });
  SetRealResult(result, visited);
}

void F_ArrayCopyWhile(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  RefDynamicArrayOfRValue* copied = NewResultArray(result);
  CallbackWalk walk(count, given, self, other, false);
  if (!walk.Ready()) return;
  SizeResultArray(copied, walk.range.number);
  int next = 0;
  WalkArrayRange(walk.array, walk.range, [&](int index) {
    // The callback must run first and the index check second, because the callback is what can
    // shrink the array. The element that fails the test is not copied: taking values below 5 from
    // [1, 2, 9, 3] gives [1, 2].
    if (!walk.callback.Test(walk.array, index) || !ArrayHoldsIndex(walk.array, index)) return false;
    WriteArrayElement(copied, next++, &walk.array->m_Array[index]);
    return true;
  });
  TrimResultArray(copied, next);
}

}  // namespace

void AddArraySearchFunctions() {
  // array_create_ext has a fixed argument count. The others are registered with -1 because they
  // accept optional trailing arguments, and they look at count themselves.
  Function_Add("array_create_ext", F_ArrayCreateExt, 2, true);
  Function_Add("array_find_index", F_ArrayFindIndex, -1, true);
  Function_Add("array_get_index", F_ArrayGetIndex, -1, true);
  Function_Add("array_contains", F_ArrayContains, -1, true);
  Function_Add("array_contains_ext", F_ArrayContainsExt, -1, true);
  Function_Add("array_any", F_ArrayAny, -1, true);
  Function_Add("array_all", F_ArrayAll, -1, true);
  Function_Add("array_foreach", F_ArrayForEach, -1, true);
  Function_Add("array_reduce", F_ArrayReduce, -1, true);
  Function_Add("array_filter", F_ArrayFilter, -1, true);
  Function_Add("array_filter_ext", F_ArrayFilterExt, -1, true);
  Function_Add("array_map", F_ArrayMap, -1, true);
  Function_Add("array_map_ext", F_ArrayMapExt, -1, true);
  Function_Add("array_copy_while", F_ArrayCopyWhile, -1, true);
}
