// Arrays as compiled code uses them: copy-on-write under owner tokens,
// growth, element reads and writes, nested arrays and property objects.
#include <climits>

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/GCArrayThing.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/Code/ObjectTestSupport.h"

namespace {

using Arrays = ObjectTest;

// Reads val without looking at the kind, so it means something only for real elements. An index
// outside the array raises the script error of the subscript operator.
double At(const QJRValue& array, int index) { return array[index].val; }

TEST_F(Arrays, WritingElementFiveOfAnEmptyArrayGivesSixElementsWithZerosBefore) {
  // Starts as undefined; the first store turns the variable into an array.
  QJRValue array;
  QJArraySet(array, 5, QJRValue(7.0));
  ASSERT_EQ(array.Kind(), VALUE_ARRAY);
  EXPECT_EQ(array.pRefArray->m_length, 6);
  for (int i = 0; i < 5; ++i) {
    // The gap is filled with the real 0 and not with undefined, so scripts can calculate with it.
    EXPECT_EQ(array[i].kind, VALUE_REAL);
    EXPECT_EQ(At(array, i), 0.0);
  }
  EXPECT_EQ(At(array, 5), 7.0);
  EXPECT_EQ(GetContextStackDepth(), 0);
}

TEST_F(Arrays, InPlaceStoresOfEveryKindMoveTheRightCountsAndLeaveTheContextStack) {
  QJRValue array;
  // Makes four elements first, so the stores at index 2 below replace a value and never grow the
  // array.
  QJArraySet(array, 3, QJRValue(0.0));
  QJRValue text("text");
  QJRValue inner;
  QJArraySet(inner, 0, QJRValue(1.0));
  QJRValue undefined;
  // The order makes the element give up a string, an array and an undefined in turn, each replaced
  // by another kind. A count that is not given back shows in the totals after the loop.
  const QJRValue* stores[] = {&text, &inner, &undefined, &text, &inner};
  for (const QJRValue* value : stores) {
    SCOPED_TRACE(KindName(value));
    QJArraySet(array, 2, *value);
    EXPECT_EQ(array[2].kind, value->kind);
    EXPECT_EQ(GetContextStackDepth(), 0);
  }
  // The element holds the inner array last: one count of the text is back.
  EXPECT_EQ(text.pRefString->m_refCount, 1);
  // One count for the variable and one for the element.
  EXPECT_EQ(inner.pRefArray->m_refCount, 2u);
  // A plain number holds no count, so this store only has to give back the one of the inner array.
  QJArraySet(array, 2, QJRValue(5.0));
  EXPECT_EQ(inner.pRefArray->m_refCount, 1u);
  EXPECT_EQ(At(array, 2), 5.0);
}

TEST_F(Arrays, HoldersWithDifferentTokensGetAPrivateCopyOnWrite) {
  g_CurrentArrayOwner = 1;
  QJRValue first;
  QJArraySet(first, 0, QJRValue(10.0));
  // Copying the variable shares the record and adds a count; nothing is copied until a write.
  QJRValue second = first;
  EXPECT_EQ(second.pRefArray, first.pRefArray);
  EXPECT_EQ(first.pRefArray->m_refCount, 2u);

  g_CurrentArrayOwner = 2;
  // The record belongs to token 1 and has two holders, so a write under token 2 first makes a
  // copy. The copy gets the writer's token, and the first variable is left as the only holder of
  // the old record.
  QJArraySet(second, 0, QJRValue(20.0));
  EXPECT_NE(second.pRefArray, first.pRefArray);
  EXPECT_EQ(At(first, 0), 10.0);
  EXPECT_EQ(At(second, 0), 20.0);
  EXPECT_EQ(second.pRefArray->m_Owner, 2);
  EXPECT_EQ(first.pRefArray->m_refCount, 1u);
}

TEST_F(Arrays, HoldersUnderTheSameTokenShareWrites) {
  g_CurrentArrayOwner = 1;
  QJRValue first;
  QJArraySet(first, 0, QJRValue(10.0));
  QJRValue second = first;
  // The writer's token is the one the record was made under, so the write goes into the shared
  // record even with two holders.
  QJArraySet(second, 0, QJRValue(20.0));
  EXPECT_EQ(second.pRefArray, first.pRefArray);
  EXPECT_EQ(At(first, 0), 20.0);
}

// Compiled code never changes the owner token on its own, so the arrays it
// holds behave as references: two variables alias one array.
TEST_F(Arrays, UnderCompiledCodeArraysAliasUntilTheOwnerChanges) {
  QJRValue first;
  QJArraySet(first, 0, QJRValue(1.0));
  QJRValue second = first;
  // Even a write that grows the array keeps the record: the first variable sees the new length
  // through the same pointer.
  QJArraySet(second, 1, QJRValue(2.0));
  EXPECT_EQ(second.pRefArray, first.pRefArray);
  EXPECT_EQ(first.pRefArray->m_length, 2);

  // What "@@array_set_owner@@" does: a new token, after which a write by a
  // holder that shares the array copies it.
  g_CurrentArrayOwner = 0x5000;
  QJArraySet(second, 0, QJRValue(9.0));
  EXPECT_NE(second.pRefArray, first.pRefArray);
  EXPECT_EQ(At(first, 0), 1.0);
  EXPECT_EQ(At(second, 0), 9.0);
}

TEST_F(Arrays, WithCopyOnWriteOffNothingIsCopied) {
  // With the switch off the differing tokens below are ignored, and the write lands in the record
  // both variables share.
  g_fCopyOnWriteEnabled = false;
  g_CurrentArrayOwner = 1;
  QJRValue first;
  QJArraySet(first, 0, QJRValue(1.0));
  QJRValue second = first;
  g_CurrentArrayOwner = 2;
  QJArraySet(second, 0, QJRValue(5.0));
  EXPECT_EQ(second.pRefArray, first.pRefArray);
  EXPECT_EQ(At(first, 0), 5.0);
}

TEST_F(Arrays, StoringAnElementIntoAHigherIndexOfTheSameArrayStoresTheRightValue) {
  QJRValue array;
  QJArraySet(array, 0, QJRValue("first"));
  QJArraySet(array, 1, QJRValue(2.0));
  // Through SET_RValue, whose growth moves the storage the value lives in.
  SET_RValue(&array, &array.pRefArray->m_Array[0], nullptr, 40);
  // The value sat in the storage that growth replaces, so it has to be taken over before the old
  // cells are given up.
  EXPECT_STREQ(RValue_StringText(&array[40]), "first");
  // And through the compiled-code helper.
  QJArraySet(array, 100, array[1]);
  EXPECT_EQ(At(array, 100), 2.0);
  // Elements 0 and 40 hold the text; any other figure would mean that growing took or lost a
  // count.
  EXPECT_EQ(array[0].pRefString->m_refCount, 2);
}

TEST_F(Arrays, StoringAnElementOverItselfKeepsWhatItHolds) {
  QJRValue array;
  QJArraySet(array, 1, QJRValue("text"));
  {
    // The block ends the life of this variable, which leaves the element as the only holder of the
    // inner array.
    QJRValue inner;
    QJArraySet(inner, 0, QJRValue(3.0));
    QJArraySet(array, 0, inner);
  }
  // The elements hold the only counts of the inner array and the text.
  ASSERT_EQ(array[0].pRefArray->m_refCount, 1u);
  ASSERT_EQ(array[1].pRefString->m_refCount, 1);
  // Giving up the old value before counting the new one would take the count from 1 to 0 and free
  // the array that is about to be stored.
  QJArraySet(array, 0, array[0]);
  QJArraySet(array, 1, array[1]);
  ASSERT_EQ(array[0].Kind(), VALUE_ARRAY);
  EXPECT_EQ(array[0].pRefArray->m_refCount, 1u);
  EXPECT_EQ(At(array[0], 0), 3.0);
  EXPECT_EQ(array[1].pRefString->m_refCount, 1);
  EXPECT_STREQ(RValue_StringText(&array[1]), "text");
  EXPECT_EQ(GetContextStackDepth(), 0);
}

TEST_F(Arrays, ANegativeIndexStoresNothingAndFillsTheOutOfRangeRecord) {
  QJRValue array;
  QJArraySet(array, 2, QJRValue(1.0));
  QJArraySet(array, -1, QJRValue("lost"));
  EXPECT_EQ(array.pRefArray->m_length, 3);
  EXPECT_TRUE(g_fIndexOutOfRange);
  EXPECT_EQ(g_nIndexOutOfRange1, -1);
  // The record gives the length, 3, and not the last valid index; the second range is -1.
  EXPECT_EQ(g_nMaxIndexRange1, 3);
  EXPECT_EQ(g_nMaxIndexRange2, -1);
  EXPECT_EQ(GetContextStackDepth(), 0);

  // Cleared so that the next check cannot pass on the flag set by the first store.
  g_fIndexOutOfRange = false;
  QJRValue value(4.0);
  SET_RValue(&array, &value, nullptr, -3);
  EXPECT_TRUE(g_fIndexOutOfRange);
  EXPECT_EQ(g_nIndexOutOfRange1, -3);
  EXPECT_EQ(array.pRefArray->m_length, 3);
}

TEST_F(Arrays, ReadingOutsideGivesFalseTheRecordAndZero) {
  QJRValue array;
  QJArraySet(array, 1, QJRValue(1.0));
  struct Case {
    int index;
    int length;
  } cases[] = {{-1, 2}, {2, 2}, {100, 2}};
  // -1 and 2 are the nearest indices on either side of the two elements. A plain read reports them
  // through the return value and the record and does not raise a script error.
  for (const Case& c : cases) {
    QJRValue result("held before");  // released when the result becomes 0
    g_fIndexOutOfRange = false;
    EXPECT_FALSE(GET_RValue(&result, &array, nullptr, c.index, false, false));
    EXPECT_TRUE(g_fIndexOutOfRange);
    EXPECT_EQ(g_nIndexOutOfRange1, c.index);
    EXPECT_EQ(g_nIndexOutOfRange2, 0);
    EXPECT_EQ(g_nMaxIndexRange1, c.length);
    EXPECT_EQ(g_nMaxIndexRange2, -1);
    EXPECT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.val, 0.0);
  }
  QJRValue result;
  EXPECT_TRUE(GET_RValue(&result, &array, nullptr, 1, false, false));
  EXPECT_EQ(result.val, 1.0);
  // The no-index value asks for the variable itself, so the result is the whole array and not an
  // element.
  EXPECT_TRUE(GET_RValue(&result, &array, nullptr, ARRAY_INDEX_NO_INDEX, false, false));
  EXPECT_EQ(result.pRefArray, array.pRefArray);
}

TEST_F(Arrays, PrepareModeReadsMakeNestedArraysToWriteInto) {
  QJObjectBase* holder = NewStruct();
  // Names the object the outer array lives in, as prepare mode is told through this global; it is
  // cleared again at the end of the test.
  g_pGetRValueContainer = holder;
  QJRValue grid;  // grid[2][1] = "cell", as the interpreter prepares it
  QJRValue inner;
  // With both flags true the read makes what is missing: grid becomes an array of three elements,
  // element 2 becomes an array, and the result is a pointer to that element and not its value.
  ASSERT_TRUE(GET_RValue(&inner, &grid, nullptr, 2, true, true));
  ASSERT_EQ(inner.kind, VALUE_PTR);
  // The holder of the outer array is left here as the container for the nested store that follows.
  EXPECT_EQ(g_pArraySetContainer, grid.pRefArray->m_pOwner);
  auto* element = static_cast<RValue*>(inner.ptr);
  EXPECT_EQ(element->Kind(), VALUE_ARRAY);
  QJRValue text("cell");
  // Writes through the pointer straight into the grid's element, so it must come before anything
  // that could move the grid's storage.
  SET_RValue(element, &text, nullptr, 1);
  EXPECT_EQ(grid.pRefArray->m_length, 3);
  const RValue& row = grid[2];
  ASSERT_EQ(row.Kind(), VALUE_ARRAY);
  EXPECT_EQ(row.pRefArray->m_length, 2);
  EXPECT_STREQ(RValue_StringText(&row.pRefArray->m_Array[1]), "cell");
  g_pGetRValueContainer = nullptr;
}

TEST_F(Arrays, APrepareModeWriteIntoASharedArrayLeavesTheOtherHolderAlone) {
  g_CurrentArrayOwner = 1;
  QJRValue first;
  QJArraySet(first, 0, QJRValue(10.0));
  QJRValue second = first;
  g_CurrentArrayOwner = 2;
  QJRValue inner;
  // Preparing counts as a write: the shared record is copied before it grows to five elements, so
  // the first variable keeps its length of 1.
  ASSERT_TRUE(GET_RValue(&inner, &second, nullptr, 4, true, true));
  EXPECT_NE(second.pRefArray, first.pRefArray);
  EXPECT_EQ(first.pRefArray->m_length, 1);
  EXPECT_EQ(second.pRefArray->m_length, 5);
  EXPECT_EQ(At(second, 0), 10.0);
}

// Appending one element at a time must not move the storage on every
// append: the moves (each a copy of the whole array) stay logarithmic.
TEST_F(Arrays, AppendingMovesTheStorageOnlyLogarithmicallyOften) {
  constexpr int kAppends = 20000;
  QJRValue array;
  int moves = 0;
  const RValue* storage = nullptr;
  for (int i = 0; i < kAppends; ++i) {
    QJArraySet(array, i, QJRValue(static_cast<double>(i)));
    ASSERT_EQ(array.pRefArray->m_length, i + 1);
    ASSERT_GE(array.pRefArray->m_capacity, array.pRefArray->m_length);
    // A changed pointer counts as a move, and so does the first allocation, because storage starts
    // as null.
    if (array.pRefArray->m_Array != storage) ++moves;
    storage = array.pRefArray->m_Array;
  }
  // Doubling from one cell needs 15 moves to pass 20000, and growing by half about 25, so 40
  // leaves room for either. Growing by a fixed 100 cells would need 200.
  EXPECT_LE(moves, 40);
  for (int i = 0; i < kAppends; i += 997) EXPECT_EQ(At(array, i), i);
}

// A record with spare room is still copied before a holder under another
// token grows it, and holders under one token all see the new length.
TEST_F(Arrays, GrowingIntoSpareRoomKeepsCopyOnWrite) {
  g_CurrentArrayOwner = 1;
  QJRValue first;
  for (int i = 0; i < 5; ++i) QJArraySet(first, i, QJRValue(static_cast<double>(i)));
  // Without spare room the next store would move the storage, and the case this test is about
  // would not be reached.
  ASSERT_GT(first.pRefArray->m_capacity, 5);
  QJRValue same = first;
  // The token is the same, so the new element goes into the spare room and both holders see six
  // elements.
  QJArraySet(same, 5, QJRValue(50.0));
  EXPECT_EQ(same.pRefArray, first.pRefArray);
  EXPECT_EQ(first.pRefArray->m_length, 6);

  QJRValue other = first;
  g_CurrentArrayOwner = 2;
  // There may be room for a seventh element in place, but using it would lengthen the array for
  // the other holders too. The token is checked first and the growth happens in a copy.
  QJArraySet(other, 6, QJRValue(60.0));
  EXPECT_NE(other.pRefArray, first.pRefArray);
  EXPECT_EQ(first.pRefArray->m_length, 6);
  EXPECT_EQ(other.pRefArray->m_length, 7);
  EXPECT_EQ(At(other, 5), 50.0);
  EXPECT_EQ(At(other, 6), 60.0);
  QJRValue inner;
  // The first variable still shares its record with same, and that record belongs to token 1, so
  // preparing index 6 under token 2 gives it a copy of its own.
  ASSERT_TRUE(GET_RValue(&inner, &first, nullptr, 6, true, true));
  EXPECT_NE(first.pRefArray, other.pRefArray);
  EXPECT_EQ(other.pRefArray->m_length, 7);
  EXPECT_EQ(At(other, 6), 60.0);
}

TEST_F(Arrays, AnIndexNoArrayCanHoldIsAScriptErrorAndLeavesTheArray) {
  // The length needed for INT_MAX is one more than an int can hold, so adding 1 unchecked would
  // overflow. For 1 << 30 the sum still fits, and the index has to be refused for its size.
  for (int index : {INT_MAX, INT_MAX - 1, 1 << 30}) {
    SCOPED_TRACE(index);
    QJRValue array;
    QJArraySet(array, 1, QJRValue(1.0));
    EXPECT_NE(ScriptErrorOf([&] { QJArraySet(array, index, QJRValue(2.0)); }), "");
    ASSERT_EQ(array.Kind(), VALUE_ARRAY);
    EXPECT_EQ(array.pRefArray->m_length, 2);
    QJRValue value(3.0);
    EXPECT_NE(ScriptErrorOf([&] { SET_RValue(&array, &value, nullptr, index); }), "");
    QJRValue inner;
    // Prepare mode grows arrays as well, so it needs the same limit as the two stores.
    EXPECT_NE(ScriptErrorOf([&] { GET_RValue(&inner, &array, nullptr, index, true, true); }), "");
    EXPECT_EQ(array.pRefArray->m_length, 2);
  }
}

TEST_F(Arrays, AnIndexedStoreIntoAPlainStructReplacesItByAnArray) {
  QJRValue target = QJRValue(ObjectValue(NewStruct()));
  QJRValue value(3.0);
  // A plain struct has no elements, so the variable gives it up and becomes a new array of three
  // with the value at the end.
  SET_RValue(&target, &value, nullptr, 2);
  ASSERT_EQ(target.Kind(), VALUE_ARRAY);
  EXPECT_EQ(target.pRefArray->m_length, 3);
  EXPECT_EQ(At(target, 2), 3.0);
}

TEST_F(Arrays, ImmutableArraysRefuseWrites) {
  QJRValue array;
  QJArraySet(array, 0, QJRValue(1.0));
  array.pRefArray->m_flags |= ARRAY_FLAG_IMMUTABLE;
  // The refusal must come before the element is touched, and the context stack must be empty after
  // the error just as after a normal store.
  EXPECT_EQ(ScriptErrorOf([&] { QJArraySet(array, 0, QJRValue(2.0)); }),
            "Unable to write to immutable array");
  QJRValue value(2.0);
  EXPECT_EQ(ScriptErrorOf([&] { SET_RValue(&array, &value, nullptr, 0); }),
            "Unable to write to immutable array");
  EXPECT_EQ(At(array, 0), 1.0);
  EXPECT_EQ(GetContextStackDepth(), 0);
}

TEST_F(Arrays, ElementReadErrorsOfCompiledCode) {
  QJRValue array;
  QJArraySet(array, 1, QJRValue(1.0));
  // The size in the message is the length, so for a size of 2 the highest index that can be read
  // is 1.
  EXPECT_EQ(ScriptErrorOf([&] { (void)array[2]; }), "index out of bounds request 2 maximum size is 2");
  QJRValue number(1.0);
  EXPECT_EQ(ScriptErrorOf([&] { (void)number[0]; }), "trying to index variable that is not an array");
  QJRValue text("x");
  QJRValue result;
  // GET_RValue words its refusal differently from the subscript operator above, so the two texts
  // are checked apart.
  EXPECT_EQ(ScriptErrorOf([&] { GET_RValue(&result, &text, nullptr, 0, false, false); }),
            "trying to index a variable which is not an array");
  RValue unset = {{0}, 0, VALUE_UNSET};
  EXPECT_EQ(ScriptErrorOf([&] { ARRAY_RVAL_RValue(&unset, 0); }), "ARRAY argument is unset");
  // With errors suppressed the subscript still has to give an element back: it is undefined, and
  // the error flag is the only sign that something failed.
  g_fSuppressErrors = true;
  EXPECT_EQ(array[9].kind, VALUE_UNDEFINED);
  EXPECT_TRUE(Code_Error_Occured);
}

// A getter and a setter that record how they were called.
QJObjectBase* g_seenSelf = nullptr;
// The index is read as a raw 64-bit integer and not as a real; -1 here means the getter was called
// with a wrong count.
int64_t g_seenIndex = 0;
double g_stored = 0;
void Getter(RValue& result, CInstance* self, CInstance*, int count, RValue* arguments) {
  g_seenSelf = reinterpret_cast<QJObjectBase*>(self);
  g_seenIndex = count == 1 ? arguments[0].v64 : -1;
  RValue_SetReal(&result, 42.0);
}
// The count covers the value alone. The index comes after it in arguments[1] and is not counted,
// which is why a count of 1 goes with two readable arguments.
void Setter(RValue&, CInstance* self, CInstance*, int count, RValue* arguments) {
  g_seenSelf = reinterpret_cast<QJObjectBase*>(self);
  g_stored = count == 1 ? arguments[0].val : -1;
  g_seenIndex = arguments[1].v64;
}

TEST_F(Arrays, PropertyObjectsCallTheirGetterAndSetterWithTheBoundSelf) {
  QJObjectBase* bound = NewStruct();
  QJObjectBase* passed = NewStruct();
  QJRValue property;
  RValue_AssignProperty(&property, bound, Getter, Setter);
  ASSERT_EQ(property.pObj->m_kind, OBJECT_KIND_PROPERTY);
  EXPECT_STREQ(property.pObj->m_class, "Property");

  QJRValue result;
  // The self given at binding wins over the one passed in.
  GET_RValue_Property(&result, &property, passed, ARRAY_INDEX_NO_INDEX);
  EXPECT_EQ(result.val, 42.0);
  EXPECT_EQ(g_seenSelf, bound);
  // The no-index value reaches the getter unchanged, widened to 64 bits, so a getter can tell a
  // read without a subscript.
  EXPECT_EQ(g_seenIndex, -2147483648LL);

  QJRValue value(5.0);
  SET_RValue_Property(&property, &value, passed, 3);
  EXPECT_EQ(g_stored, 5.0);
  EXPECT_EQ(g_seenIndex, 3);
  // An ordinary store would have replaced the object by the value; here it only runs the setter.
  EXPECT_EQ(property.pObj->m_kind, OBJECT_KIND_PROPERTY);  // the target is not changed

  // Unbound: the self passed in; none at all is an error.
  QJRValue unbound;
  // No self and no setter: the first makes the caller's self count, the second makes every store
  // an error.
  RValue_AssignProperty(&unbound, nullptr, Getter, nullptr);
  GET_RValue_Property(&result, &unbound, passed, 0);
  EXPECT_EQ(g_seenSelf, passed);
  EXPECT_EQ(ScriptErrorOf([&] { GET_RValue_Property(&result, &unbound, nullptr, 0); }),
            "Dynamically bound property called with NULL self");
  EXPECT_EQ(ScriptErrorOf([&] { SET_RValue_Property(&unbound, &value, passed, 0); }),
            "Unable to set property");
}

TEST_F(Arrays, AnArrayElementHoldingAPropertyReadsThroughItsGetter) {
  QJObjectBase* bound = NewStruct();
  QJRValue array;
  QJRValue property;
  RValue_AssignProperty(&property, bound, Getter, Setter);
  QJArraySet(array, 0, property);
  QJRValue result;
  // The read runs the getter and returns its number; the caller does not see the property object
  // stored in the element.
  ASSERT_TRUE(GET_RValue(&result, &array, nullptr, 0, false, false));
  EXPECT_EQ(result.val, 42.0);
}

TEST_F(Arrays, MembersHoldingPropertiesReadAsTheirValue) {
  QJObjectBase* object = NewStruct();
  object->SetProperty("answer", false, Getter, nullptr, 0);
  // The cell that comes back holds the getter's result, and the object that owns the member is
  // passed to the getter as self.
  RValue* cell = object->InternalGetQJVarRef(Code_Variable_FindAlloc_Slot_From_Name(nullptr, "answer"));
  EXPECT_EQ(cell->val, 42.0);
  EXPECT_EQ(g_seenSelf, object);
}

TEST_F(Arrays, ArrayHoldersAreCollectedObjectsOwningTheirRecord) {
  QJRValue array;
  QJArraySet(array, 3, QJRValue("x"));
  QJObjectBase* holder = array.pRefArray->m_pOwner;
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->m_kind, OBJECT_KIND_ARRAY_HOLDER);
  // Record and holder point at each other, and the holder is also found through its slot number.
  EXPECT_EQ(static_cast<GCArrayThing*>(holder)->m_pArray, array.pRefArray);
  EXPECT_EQ(SlotTable_At(holder->m_slot), holder);
  EXPECT_EQ(Array_GetLength(array.pRefArray), 4);
  EXPECT_EQ(Array_GetRef(array.pRefArray), 1);
  // Both calls return the count after the change. They have to balance, because the variable gives
  // back its own count when the test ends.
  EXPECT_EQ(Array_IncRef(array.pRefArray), 2);
  EXPECT_EQ(Array_DecRef(array.pRefArray), 1);
}

}  // namespace
