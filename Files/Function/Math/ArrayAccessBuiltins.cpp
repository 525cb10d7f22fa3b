// Element access: array_length ... array_equals. Compiled code passes an
// array variable as a pointer to it; that pointer is followed. Every miss is
// raised with the built-in's own message.
#include <cstdint>

#include "Files/Base/Setting.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/Compare.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Math/ArrayBuiltins.h"
#include "Files/Support/Maths.h"

namespace {

// The value an argument names: a pointer argument refers to the variable.
RValue* Target(RValue* argument) {
  // Follows one pointer only. A null pointer is not followed; the argument itself comes back, and
  // the callers' array tests then turn it down.
  if (argument->Kind() == VALUE_PTR && argument->ptr != nullptr) return static_cast<RValue*>(argument->ptr);
  return argument;
}

// A value can have the array kind and still carry no array, so both parts are tested before
// pRefArray is used.
bool HoldsArray(const RValue* value) { return value->kind == VALUE_ARRAY && value->pRefArray != nullptr; }

// Anything that is not an array counts as length 0, which lets the length built-ins answer without
// raising an error.
int LengthOf(const RValue* value) { return HoldsArray(value) ? value->pRefArray->m_length : 0; }

// The flag is global and the accessors report a miss through it. It has to be cleared right before
// each access, or an earlier miss would be taken for a new one.
void ClearOutOfRange() { g_fIndexOutOfRange = false; }

// A value released on every way out, errors raised while it is held included.
struct Scratch {
  // Starts as undefined so that the destructor has a valid value to free even when nothing was
  // stored.
  Scratch() { RValue_SetUndefined(&value); }
  ~Scratch() { FREE_RValue(&value); }
  // A copy would free the same value a second time, so copying is ruled out.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  RValue value;
};

void F_ArrayLength1D(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetRealResult(result, LengthOf(&static_cast<RValue*>(arguments)[0]));
}

void F_ArrayLength2D(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const int i = QJGetInt32(arguments, 1);
  const RValue* outer = &static_cast<RValue*>(arguments)[0];
  int length = 0;
  // Both bounds are tested before the outer array is indexed. For [[1, 2, 3], [4]], index 0 gives
  // 3, and index 5 gives 0 without an error.
  if (i >= 0 && i < LengthOf(outer)) length = LengthOf(&outer->pRefArray->m_Array[i]);
  SetRealResult(result, length);
}

void F_ArrayHeight2D(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  // The argument is touched only when the count is exactly 1; any other count gives 0.
  SetRealResult(result, count == 1 ? LengthOf(&arguments[0]) : 0);
}

void F_ArrayGet(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  RValue* target = Target(&static_cast<RValue*>(arguments)[0]);
  if (target->kind != VALUE_ARRAY) {
    QJError("array_get :: argument 0 is not an array %d(%08x)", target->kind, target->kind);
    return;
  }
  if (target->pRefArray == nullptr) {
    QJError("array_get :: takes 2 arguments");
    return;
  }
  // The optional third argument is read from given because the padded list covers just two. The
  // count test comes first so that a missing one is not read.
  const bool reference = count >= 3 && QJGetBool(given, 2);
  const int index = QJGetInt32(arguments, 1);
  ClearOutOfRange();
  GET_RValue(&result, target, nullptr, index, reference, false);
  if (g_fIndexOutOfRange) {
    QJError("array_get :: Index [%d] out of range [%d]", g_nIndexOutOfRange1, g_nMaxIndexRange1);
  }
}

// The element write of value at index; false (and the message raised) when
// the index is out of range.
bool WriteElement(RValue* target, int index, RValue* value, const char* outOfRange) {
  // The outOfRange text must hold two %d places, filled with the index that missed and the limit,
  // in that order.
  ClearOutOfRange();
  SET_RValue_Array(target, value, nullptr, index);
  if (!g_fIndexOutOfRange) return true;
  QJError(outOfRange, g_nIndexOutOfRange1, g_nMaxIndexRange1);
  return false;
}

void F_ArraySet(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  RValue* argument = &static_cast<RValue*>(arguments)[0];
  RValue* target = Target(argument);
  if (count != 3 || !HoldsArray(target)) {
    QJError(argument->kind == VALUE_ARRAY ? "array_set :: takes 3 arguments"
                                          : "array_set :: argument 0 is not an array");
    return;
  }
  // given[2] may be used directly because the count was tested above.
  WriteElement(target, QJGetInt32(arguments, 1), &given[2],
               "array_set :: variable Index [%d] out of range [%d]");
}

void F_ArraySetPre(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  RValue* target = Target(&static_cast<RValue*>(arguments)[0]);
  if (count != 3 || !HoldsArray(target)) {
    QJError(target->kind == VALUE_ARRAY ? "array_set_pre :: takes 3 arguments"
                                        : "array_set_pre :: argument 0 is not an array");
    return;
  }
  // The result is assigned only after the write succeeded. This form gives the new value: setting
  // an element from 4 to 5 returns 5, where array_set_post returns 4.
  if (!WriteElement(target, QJGetInt32(arguments, 1), &given[2],
                    "array_set_pre :: variable Index [%d] out of range [%d]")) {
    return;
  }
  RValue_Assign(&result, &given[2]);
}

void F_ArraySetPost(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  RValue* target = Target(&static_cast<RValue*>(arguments)[0]);
  const int index = QJGetInt32(arguments, 1);
  ClearOutOfRange();
  // The old element is read into the result before the write replaces it. If the read fails,
  // nothing is written, and a message is raised only when the index was the reason.
  if (!GET_RValue(&result, target, nullptr, index, false, false) || g_fIndexOutOfRange) {
    if (g_fIndexOutOfRange) {
      QJError("array_set_post :: variable Index [%d] out of range [%d]", g_nIndexOutOfRange1,
              g_nMaxIndexRange1);
    }
    return;
  }
  if (HoldsArray(target)) {
    // The value comes from the padded list because this built-in, unlike its neighbours, does not
    // test the count.
    WriteElement(target, index, &static_cast<RValue*>(arguments)[2],
                 "array_set_post :: variable Index [%d] out of range [%d]");
  }
}

// Element i of the outer array as an array to index into, or null with the
// form's message raised. While the inner array is reached and written, the
// current array owner is the outer array's, so no write copies it.
RValue* InnerArray(RValue* outer, int i, bool grow, RValue& scratch, const char* form, const char* notArray) {
  ClearOutOfRange();
  // With grow set, the outer element is asked for with both flags on, for the forms that write;
  // the reading form passes false for both.
  if (!GET_RValue(&scratch, outer, nullptr, i, grow, grow)) {
    if (g_fIndexOutOfRange) {
      QJError("%s :: variable Index [%d] out of range [%d]", form, g_nIndexOutOfRange1, g_nMaxIndexRange1);
    }
    return nullptr;
  }
  // The returned pointer may be the scratch value itself, so the caller must keep scratch alive
  // until it has finished with the inner array.
  RValue* inner = &scratch;
  if (inner->Kind() == VALUE_PTR && inner->ptr != nullptr) inner = static_cast<RValue*>(inner->ptr);
  // The writing forms also accept a value of array kind that has no array behind it yet; the
  // reading form needs a real one.
  if (!HoldsArray(inner) && !(grow && inner->kind == VALUE_ARRAY)) {
    QJError("%s", notArray);
    return nullptr;
  }
  return inner;
}

void F_ArrayGet2D(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  RValue* target = Target(&static_cast<RValue*>(arguments)[0]);
  if (count != 3 || !HoldsArray(target)) {
    QJError(target->kind == VALUE_ARRAY ? "array_get_2D :: takes 3 arguments"
                                        : "array_get_2D :: argument 0 is not an array");
    return;
  }
  const int i = QJGetInt32(arguments, 1);
  const int j = QJGetInt32(arguments, 2);
  // m_Owner can be read here because HoldsArray was checked above. The owner is declared before
  // scratch, so scratch is released first, while this owner is still in place.
  Setting<int64_t> owner(g_CurrentArrayOwner, target->pRefArray->m_Owner);
  Scratch scratch;
  RValue* inner = InnerArray(target, i, false, scratch.value, "array_get_2d",
                             "array_get_2D :: first referenced entry is not an array");
  if (inner != nullptr) {
    // InnerArray used the same flag for the outer index, so it is cleared again before the inner
    // one is tried.
    ClearOutOfRange();
    GET_RValue(&result, inner, nullptr, j, false, false);
    if (g_fIndexOutOfRange) {
      QJError("array_get_2d :: variable Index [%d] out of range [%d]", g_nIndexOutOfRange1,
              g_nMaxIndexRange1);
    }
  }
}

// The write of array_set_2D and its pre form; false after a raised error.
bool Set2D(RValue* target, int i, int j, RValue* value, const char* form, const char* notArray) {
  // Callers must have made sure that target holds an array, since its owner is read without a
  // test.
  Setting<int64_t> owner(g_CurrentArrayOwner, target->pRefArray->m_Owner);
  Scratch scratch;
  RValue* inner = InnerArray(target, i, true, scratch.value, form, notArray);
  if (inner == nullptr) return false;
  ClearOutOfRange();
  // Writes through the pointer InnerArray returned, so the change lands in the nested array and
  // not in a copy of the outer one.
  SET_RValue(inner, value, nullptr, j);
  if (!g_fIndexOutOfRange) return true;
  QJError("%s :: variable Index [%d] out of range [%d]", form, g_nIndexOutOfRange1, g_nMaxIndexRange1);
  return false;
}

void F_ArraySet2D(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  if (count != 4) {
    QJError("array_set_2d :: takes 4 arguments");
    return;
  }
  // Follows a pointer argument and checks the array kind in there, so only the count is tested
  // here.
  QJKZL_array_set_2D(arguments[0], QJGetInt32(arguments, 1), QJGetInt32(arguments, 2), arguments[3]);
}

void F_ArraySet2DPre(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> arguments(count, given);
  RValue* target = Target(&static_cast<RValue*>(arguments)[0]);
  if (count != 4 || !HoldsArray(target)) {
    QJError(target->kind == VALUE_ARRAY ? "array_set_2d_pre :: takes 4 arguments"
                                        : "array_set_2d_pre :: argument 0 is not an array");
    return;
  }
  // As in array_set_pre, the new value becomes the result only if the write went through.
  if (Set2D(target, QJGetInt32(arguments, 1), QJGetInt32(arguments, 2), &given[3], "array_set_2d_pre",
            "array_set_2D_pre :: first referenced entry is not an array")) {
    RValue_Assign(&result, &given[3]);
  }
}

void F_ArraySet2DPost(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> arguments(count, given);
  RValue* target = Target(&static_cast<RValue*>(arguments)[0]);
  if (count != 4 || !HoldsArray(target)) {
    QJError(target->kind == VALUE_ARRAY ? "array_set_2d_post :: takes 4 arguments"
                                        : "array_set_2d_post :: argument 0 is not an array");
    return;
  }
  const int i = QJGetInt32(arguments, 1);
  const int j = QJGetInt32(arguments, 2);
  Setting<int64_t> owner(g_CurrentArrayOwner, target->pRefArray->m_Owner);
  Scratch scratch;
  RValue* inner = InnerArray(target, i, true, scratch.value, "array_set_2d_post",
                             "array_set_2D_post :: first referenced entry is not an array");
  if (inner == nullptr) return;
  ClearOutOfRange();
  GET_RValue(&result, inner, nullptr, j, false, false);
  // The old value is already in the result at this point. An index the read missed is not written,
  // and the test below covers a miss from either the read or the write.
  if (!g_fIndexOutOfRange) SET_RValue(inner, &given[3], nullptr, j);
  if (g_fIndexOutOfRange) {
    QJError("array_set_2d_post :: variable Index [%d] out of range [%d]", g_nIndexOutOfRange1,
            g_nMaxIndexRange1);
  }
}

void F_ArraySetOwner(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // The owner stays in force after the call, in contrast to the Setting objects in the 2D forms,
  // which hold it for one operation.
  g_CurrentArrayOwner = QJGetInt64(arguments, 0);
}

void FirstOrLast(RValue& result, int count, RValue* given, bool last) {
  PaddedArguments<1> arguments(count, given);
  RefDynamicArrayOfRValue* array = QJGetArray(arguments, 0);
  // A missing or empty array leaves the result as it came in; without this test the last index
  // would be -1.
  if (array == nullptr || array->m_length == 0) return;
  RValue_Assign(&result, &array->m_Array[last ? array->m_length - 1 : 0]);
}

void F_ArrayFirst(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  FirstOrLast(result, count, given, false);
}

void F_ArrayLast(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  FirstOrLast(result, count, given, true);
}

void F_ArrayEquals(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  if (count != 2) QJError("array_equals :: takes 2 arguments");  // goes on when errors are suppressed
  PaddedArguments<2> arguments(count, given);
  RefDynamicArrayOfRValue* a = QJGetArray(arguments, 0);
  RefDynamicArrayOfRValue* b = QJGetArray(arguments, 1);
  // The kinds are tested as well because ArrayEquals treats two null arrays as equal, so two
  // arguments that are no arrays could otherwise pass as a match.
  const bool bothArrays = static_cast<RValue*>(arguments)[0].Kind() == VALUE_ARRAY &&
                          static_cast<RValue*>(arguments)[1].Kind() == VALUE_ARRAY;
  SetBoolResult(result, bothArrays && ArrayEquals(a, b) == 0);
}

}  // namespace

// Returns 0 when equal and 1 when different, so callers must compare with 0. A null array counts
// as an empty one.
int ArrayEquals(RefDynamicArrayOfRValue* a, RefDynamicArrayOfRValue* b) {
  const int length = a != nullptr ? a->m_length : 0;
  if (length != (b != nullptr ? b->m_length : 0)) return 1;
  for (int i = 0; i < length; ++i) {
    const RValue& x = a->m_Array[i];
    const RValue& y = b->m_Array[i];
    // Nested arrays are compared by content: [1, [2, 3]] equals another [1, [2, 3]] but differs
    // from [1, [2, 4]]. Other values go through the script comparison with the global epsilon, so
    // numbers need not match exactly.
    if (x.kind == VALUE_ARRAY && y.kind == VALUE_ARRAY) {
      if (ArrayEquals(x.pRefArray, y.pRefArray) != 0) return 1;
    } else if (QJCompareVal(y, x, g_KZLMathEpsilon, false) != 0) {
      return 1;
    }
  }
  return 0;
}

// The direct form of array_get. A value that holds no array gives undefined without an error, and
// the same result object is returned for use in an expression.
RValue& QJKZL_array_get(RValue& result, RValue& array, int index, bool makeReference) {
  RValue* target = Target(&array);
  if (!HoldsArray(target)) {
    // The result may hold an earlier value, which is released before being overwritten.
    FREE_RValue(&result);
    RValue_SetUndefined(&result);
    return result;
  }
  ClearOutOfRange();
  GET_RValue(&result, target, nullptr, index, makeReference, false);
  if (g_fIndexOutOfRange) {
    QJError("array_get :: Index [%d] out of range [%d]", g_nIndexOutOfRange1, g_nMaxIndexRange1);
  }
  return result;
}

void QJKZL_array_set(RValue& array, int index, RValue& value) {
  RValue* target = Target(&array);
  if (target->kind != VALUE_ARRAY) {
    QJError("array_set :: argument 0 is not an array");
    return;
  }
  // An array kind without an array behind it is stopped here, before WriteElement.
  if (target->pRefArray == nullptr) {
    QJError("array_set :: takes 3 arguments");
    return;
  }
  WriteElement(target, index, &value, "array_set :: variable Index [%d] out of range [%d]");
}

void QJKZL_array_set_2D(RValue& array, int i, int j, RValue& value) {
  RValue* target = Target(&array);
  if (target->kind != VALUE_ARRAY) {
    QJError("array_set_2d :: argument 0 is not an array");
    return;
  }
  // Set2D reads the owner through this pointer, so a null one has to leave first; no message is
  // raised for it.
  if (target->pRefArray == nullptr) return;
  Set2D(target, i, j, &value, "array_set_2d", "array_set_2D :: first referenced entry is not an array");
}

// array_length and array_length_1d share one handler, so a change to it alters both names.
void AddArrayAccessFunctions() {
  Function_Add("array_length", F_ArrayLength1D, 1, true);
  Function_Add("array_length_1d", F_ArrayLength1D, 1, true);
  Function_Add("array_length_2d", F_ArrayLength2D, 2, true);
  Function_Add("array_height_2d", F_ArrayHeight2D, 1, true);
  Function_Add("array_get", F_ArrayGet, 2, true);
  Function_Add("array_set", F_ArraySet, 3, true);
  Function_Add("array_set_pre", F_ArraySetPre, 3, true);
  Function_Add("array_set_post", F_ArraySetPost, 3, true);
  Function_Add("array_get_2D", F_ArrayGet2D, 2, true);
  Function_Add("array_set_2D", F_ArraySet2D, 3, true);
  Function_Add("array_set_2D_pre", F_ArraySet2DPre, 3, true);
  Function_Add("array_set_2D_post", F_ArraySet2DPost, 3, true);
  Function_Add("@@array_set_owner@@", F_ArraySetOwner, 1, true);
  Function_Add("array_first", F_ArrayFirst, 1, true);
  Function_Add("array_last", F_ArrayLast, 1, true);
  Function_Add("array_equals", F_ArrayEquals, 2, true);
}
