// Game code's member helpers go through the variable layer: built-in
// variables of instances, plain members of structs, and missing members.
#include "Files/Code/GameCodeApi.h"
#include "tests/Files/Variable/VariableTestSupport.h"

namespace {

using GameCodeMembers = VariableTest;

TEST_F(GameCodeMembers, ABuiltInNameOnAnInstanceRunsItsRoutines) {
  QJObjectBase* instance = world.Add(100001, 3);
  QJMemberName x("x");
  QJMemberSet(instance, x.Id(), QJRValue(42.0));
  EXPECT_EQ(world.Of(instance).x, 42.0) << "the setter moved the instance";
  world.Of(instance).x = 9;
  EXPECT_EQ(QJMemberGet(instance, x.Id()).val, 9.0);
}

TEST_F(GameCodeMembers, StructMembersAreStoredAndAMissingOneIsNotCreated) {
  QJObjectBase* object = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  QJMemberName hp("hp");
  QJMemberName missing("never_written");
  QJMemberSet(object, hp.Id(), QJRValue(10.0));
  EXPECT_EQ(QJMemberGet(object, hp.Id()).val, 10.0);
  QJRValue expected;
  Variable_GetValue_Direct(object, missing.Id(), ARRAY_INDEX_NO_INDEX, &expected, false, false);
  EXPECT_EQ(QJMemberGet(object, missing.Id()).Kind(), expected.Kind());
  EXPECT_EQ(object->FindValue("never_written"), nullptr);

  // A store through the member's value reaches the member's array: arrays alias.
  QJMemberName cards("cards");
  QJRValue list;
  QJArraySet(list, 0, QJRValue(1.0));
  QJMemberSet(object, cards.Id(), list);
  QJArraySet(QJMemberGet(object, cards.Id()), 0, QJRValue(5.0));
  EXPECT_EQ(list[0].val, 5.0);
}

// QJNewArray stands in for array_create(length): numbers 0 under the current
// owner token, so the first stores go into the array itself, seen by every
// value holding it.
TEST_F(GameCodeMembers, ANewArrayHoldsZerosAndTakesStoresInPlace) {
  struct Case {
    int length;
    int expected;
  } cases[] = {{2, 2}, {1, 1}, {0, 0}, {-3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    QJRValue array = QJNewArray(c.length);
    ASSERT_EQ(array.Kind(), VALUE_ARRAY);
    RefDynamicArrayOfRValue* record = array.pRefArray;
    EXPECT_EQ(record->m_length, c.expected);
    EXPECT_EQ(record->m_Owner, g_CurrentArrayOwner);
    for (int i = 0; i < c.expected; ++i) {
      EXPECT_EQ(array[i].Kind(), VALUE_REAL);
      EXPECT_EQ(array[i].val, 0.0);
    }
    if (c.expected == 0) continue;
    QJRValue alias = array;
    QJArraySet(array, c.expected - 1, QJRValue("set"));
    EXPECT_EQ(alias.pRefArray, record) << "written in place, not copied";
    EXPECT_STREQ(RValue_StringText(&alias[c.expected - 1]), "set");
  }
}

}  // namespace
