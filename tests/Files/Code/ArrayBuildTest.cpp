// The array helpers built-ins make their results with: values, counts and the
// owner token of what they make, and -1 for a length that is not there.
#include <climits>

#include "Files/Code/ArrayBuild.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "tests/Files/Code/ObjectTestSupport.h"
#include "tests/Files/Code/ValueTestSupport.h"

namespace {

using ArrayBuild = ObjectTest;

TEST_F(ArrayBuild, CreateArrayHoldsTheRealsInOrderUnderTheCurrentOwner) {
  // The token is set only around the call. It goes back to 0 before the assertions because a
  // failed ASSERT leaves the test at once and would otherwise let the 7 remain.
  g_CurrentArrayOwner = 7;
  QJRValue array;
  CreateArray(&array, 3, 1.5, -2.0, 1e300);
  g_CurrentArrayOwner = 0;
  ASSERT_EQ(ArrayGetLength(&array), 3);
  EXPECT_EQ(array.pRefArray->m_Owner, 7);
  const double expected[] = {1.5, -2.0, 1e300};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(array[i].kind, VALUE_REAL);
    EXPECT_EQ(array[i].val, expected[i]);
  }
  // A count of zero still makes an array value, with length 0, and does not leave the variable
  // undefined.
  QJRValue empty;
  CreateArray(&empty, 0);
  EXPECT_EQ(empty.Kind(), VALUE_ARRAY);
  EXPECT_EQ(ArrayGetLength(&empty), 0);
}

TEST_F(ArrayBuild, CreateArrayValOrStringTakesTheTextWhereThereIsOne) {
  QJRValue array;
  // The count is of pairs, a number and a text, so 3 goes with six arguments. A null text picks
  // the number, while an empty text is still a text and wins over its 0.0.
  CreateArrayValOrString(&array, 3, 4.0, "left", 5.0, static_cast<const char*>(nullptr), 0.0, "");
  ASSERT_EQ(ArrayGetLength(&array), 3);
  EXPECT_EQ(array[0].kind, VALUE_STRING);
  EXPECT_EQ(TextForm(array[0]), "left");
  EXPECT_EQ(array[1].kind, VALUE_REAL);
  EXPECT_EQ(array[1].val, 5.0);
  EXPECT_EQ(array[2].kind, VALUE_STRING);
  EXPECT_EQ(TextForm(array[2]), "");
}

TEST_F(ArrayBuild, AddingToARecordOrAnArrayValueAppendsACountedCopy) {
  QJRValue array;
  CreateArray(&array, 1, 9.0);
  QJRValue text("kept");
  AddRValueToArray(array.pRefArray, &text);
  QJRValue number(3.0);
  AddRValueToArray(static_cast<RValue*>(&array), &number);
  ASSERT_EQ(ArrayGetLength(&array), 3);
  EXPECT_EQ(array[0].val, 9.0);
  EXPECT_EQ(array[1].kind, VALUE_STRING);
  // The element points at the same string and no characters are copied; the count of 2 is the
  // variable and the element.
  EXPECT_EQ(array[1].pRefString, text.pRefString);
  EXPECT_EQ(text.pRefString->m_refCount, 2);
  EXPECT_EQ(array[2].val, 3.0);
}

TEST_F(ArrayBuild, AddingToWhatIsNoArrayDoesNothing) {
  QJRValue number(2.0);
  QJRValue value(1.0);
  AddRValueToArray(static_cast<RValue*>(&number), &value);
  EXPECT_EQ(number.Kind(), VALUE_REAL);
  EXPECT_EQ(number.val, 2.0);
  // A bare nullptr would fit both overloads, so the casts choose which one is tested.
  AddRValueToArray(static_cast<RValue*>(nullptr), &value);
  AddRValueToArray(static_cast<RefDynamicArrayOfRValue*>(nullptr), &value);
  QJRValue array;
  CreateArray(&array, 0);
  // A null value appends nothing, not even an undefined element.
  AddRValueToArray(static_cast<RValue*>(&array), nullptr);
  EXPECT_EQ(ArrayGetLength(&array), 0);
}

TEST_F(ArrayBuild, LengthIsMinusOneForAnythingButAnArray) {
  QJRValue array;
  CreateArray(&array, 3, 0.0, 0.0, 0.0);
  EXPECT_EQ(ArrayGetLength(&array), 3);
  QJRValue number(3.0);
  QJRValue undefined;
  QJRValue text("abc");
  // -1 keeps these apart from an empty array, whose length is 0; the text does not answer with its
  // three characters.
  for (const QJRValue* value : {&number, &undefined, &text}) {
    SCOPED_TRACE(KindName(value));
    EXPECT_EQ(ArrayGetLength(value), -1);
  }
  // A null pointer is answered like any other value that is no array.
  EXPECT_EQ(ArrayGetLength(nullptr), -1);
}

}  // namespace
