// The array built-ins: element access (one- and two-dimensional, with the
// pre- and post-assignment forms compound assignments use), shape (create,
// copy, resize, push, pop, shift, insert, delete) and equality; with the
// iteration range rule every built-in taking an offset and a count follows.
#pragma once

struct RValue;
struct RefDynamicArrayOfRValue;

// The elements a walk visits: start, start + step, ... (number of them). The
// offset lands inside the array (a negative one counts from the end); a
// negative count walks back toward index 0. NaN offsets and counts read as 0
// and as a backward walk to index 0.
struct IterationRange {
  int start = 0;
  int number = 0;
  int step = 1;
};
IterationRange computeIterationValues(int length, double offset, double count);

// Sets the array's length to max(n, 0): elements beyond it are released, new
// ones are the number 0. Returns true.
bool ResizeArray(RefDynamicArrayOfRValue* array, int n);
// 0 when the arrays are equal element by element (nested arrays compared
// deeply, other values under the maths epsilon), else 1.
int ArrayEquals(RefDynamicArrayOfRValue* a, RefDynamicArrayOfRValue* b);

// Direct entries for compiled code. array_get answers undefined for a value
// that holds no array instead of raising.
RValue& QJKZL_array_get(RValue& result, RValue& array, int index, bool makeReference);
void QJKZL_array_set(RValue& array, int index, RValue& value);
void QJKZL_array_set_2D(RValue& array, int i, int j, RValue& value);

// Registration at their place in the maths group.
void AddArrayAccessFunctions();
void AddArrayShapeFunctions();
void AddArraySearchFunctions();
void AddArrayOrderFunctions();
void AddArrayCombineFunctions();

// Entries on the sort-callback stack (sorts with a comparator running now).
int ArraySortCallbackDepth();
