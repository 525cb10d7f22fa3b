/*
 * Pins down how variables are read and written through an owner: an object, an instance id, an
 * object index or a negative code such as -3 for all. The fixture builds a small world with one
 * obj_enemy and one obj_boss, and tests alter its flags and step lists before an access. The
 * QJKZL_ entry points take the owner as a value, Variable_SetValue reports missing instances, and
 * the _Direct calls work on an object already in hand. ErrorOf captures the message, while
 * InternalReadQJVar shows the stored cell itself, past any built-in setter.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "tests/Files/Variable/VariableTestSupport.h"

namespace {

// Passed when the whole variable is meant, not an element. It appears as -2147483648 in the
// messages expected below.
constexpr int kNoIndex = ARRAY_INDEX_NO_INDEX;

// Objects: 3 obj_enemy (child 5 obj_boss), 4 obj_empty with no instances.
class AccessTest : public VariableTest {
 protected:
  void SetUp() override {
    VariableTest::SetUp();
    world.DefineObject(3, "obj_enemy");
    world.DefineObject(4, "obj_empty");
    world.DefineObject(5, "obj_boss", 3);
    hp = Id("hp");
    // The enemy is added before the boss, and reads through object 3 or through all are expected
    // to give the enemy's 5, not the boss's 50.
    enemy = world.Add(100001, 3);
    boss = world.Add(100002, 5);
    Store(enemy, hp, 5.0);
    Store(boss, hp, 50.0);
    // Built-in id 0 is x, so a read of id 0 through this instance should give 7.
    world.Of(enemy).x = 7;
  }

  // Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper, and
  // the calling test carries on.
  static void Store(QJObjectBase* object, int id, double number) {
    QJRValue value(number);
    ASSERT_TRUE(Variable_SetValue_Direct(object, id, kNoIndex, &value));
  }
  // Reads the raw cell, so a value held by a built-in is not seen here. A missing cell and one
  // that is not a real both give -999, a number no test stores.
  static double Member(QJObjectBase* object, int id) {
    RValue* cell = object->InternalReadQJVar(id);
    return cell != nullptr && cell->Kind() == VALUE_REAL ? cell->val : -999;
  }
  // Wraps an object as a value, for entry points that also accept the object itself as owner
  // instead of a number.
  static QJRValue Object(QJObjectBase* object) {
    QJRValue value;
    RValue_SetObject(&value, object);
    return value;
  }

  int hp = -1;
  QJObjectBase* enemy = nullptr;
  QJObjectBase* boss = nullptr;
};

TEST_F(AccessTest, CompiledReadByOwner) {
  // Marked for deletion and given no hp. The read by its id must still answer true and leave the
  // result untouched.
  world.Add(100003, 3, INSTANCE_FLAG_MARKED);
  QJObjectBase* sleeping = world.Add(100004, 5, INSTANCE_FLAG_DEACTIVATED);
  Store(sleeping, hp, 9.0);
  // Id 100000 is the lowest one treated as an instance and not as an object index. This enemy is
  // added after the first, so object index 3 still reads 5.
  Store(world.Add(100000, 3), hp, 8.0);
  // The same variable id is stored on the global object with a different number, so a read through
  // -5 cannot pass by picking up an instance's hp.
  QJRValue global(77.0);
  Variable_SetValue_Direct(g_pGlobal, hp, kNoIndex, &global);
  // Fractions are cut off before the owner is resolved: 100001.9 reads instance 100001, and 3.7
  // reads object 3. Where no instance is found the answer is still true, so only the untouched 42
  // shows that nothing was read.
  const struct {
    const char* what;
    QJRValue owner;
    int id;
    bool answer;
    double expected;  // 42: the result was left as it was
  } cases[] = {
      {"instance id", QJRValue(100001.0), hp, true, 5},
      {"instance id as int32", QJRValue(100002), hp, true, 50},
      {"instance that vanished", QJRValue(100099.0), hp, true, 42},
      {"instance marked for deletion", QJRValue(100003.0), hp, true, 42},
      {"deactivated instance by id", QJRValue(100004.0), hp, true, 9},
      {"object index", QJRValue(3.0), hp, true, 5},
      {"object index of a child", QJRValue(5.0), hp, true, 50},
      {"object without instances", QJRValue(4.0), hp, true, 42},
      {"global", QJRValue(-5.0), hp, true, 77},
      {"all", QJRValue(-3.0), hp, true, 5},
      {"built-in through an instance id", QJRValue(100001.0), 0, true, 7},
      {"truncated real", QJRValue(100001.9), hp, true, 5},
      {"the first instance id", QJRValue(100000.0), hp, true, 8},
      {"object index as a fraction", QJRValue(3.7), hp, true, 5},
      {"object index of a child as a fraction", QJRValue(5.2), hp, true, 50},
  };
  for (const auto& c : cases) {
    // Seeded afresh for each case, so a 42 left in place cannot come from an earlier read.
    QJRValue result(42.0);
    EXPECT_EQ(QJKZL_Variable_GetValue(c.owner, c.id, kNoIndex, &result), c.answer) << c.what;
    EXPECT_EQ(result.Kind(), VALUE_REAL) << c.what;
    EXPECT_EQ(result.val, c.expected) << c.what;
  }
  QJRValue result(42.0);
  // Owner -4 differs from a vanished instance: the result is overwritten with undefined instead of
  // being left alone.
  EXPECT_TRUE(QJKZL_Variable_GetValue(QJRValue(-4.0), hp, kNoIndex, &result));
  EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(QJKZL_Variable_GetValue(Object(boss), hp, kNoIndex, &result));
  EXPECT_EQ(result.val, 50);
}

TEST_F(AccessTest, CompiledReadErrors) {
  // The name has an id but no object holds a value for it, so an owner that does resolve to an
  // instance fails at the variable and not at the owner.
  const int missing = Id("missing");
  const std::string name = Code_Variable_Find_Name(nullptr, missing);
  // The message prints the owner after conversion to an integer: 3.5 shows as 3, and a NaN shows
  // as -2147483648.
  const struct {
    const char* what;
    QJRValue owner;
    std::string message;
  } cases[] = {
      {"self through the entry point", QJRValue(-1.0),
       "Variable Get -1 (" + std::to_string(missing) + ", -2147483648)"},
      {"other", QJRValue(-2.0), "Variable Get -2 (" + std::to_string(missing) + ", -2147483648)"},
      {"variable the instance lacks", QJRValue(100001.0),
       "Variable Get 100001 (" + std::to_string(missing) + ", -2147483648)"},
      {"variable the object's instance lacks", QJRValue(3.0),
       "Variable Get 3 (" + std::to_string(missing) + ", -2147483648)"},
      {"variable the object's instance lacks, by a fraction", QJRValue(3.5),
       "Variable Get 3 (" + std::to_string(missing) + ", -2147483648)"},
      {"owner that is not a number", QJRValue(std::nan("")),
       "Variable Get -2147483648 (" + std::to_string(missing) + ", -2147483648)"},
  };
  for (const auto& c : cases) {
    QJRValue result;
    EXPECT_EQ(ErrorOf([&] { QJKZL_Variable_GetValue(c.owner, missing, kNoIndex, &result); }), c.message)
        << c.what;
  }
  // With an object as owner the message gives the variable's name and the object's address, where
  // a numeric owner gives ids. The address is formatted with %p here so that the text matches on
  // the platform running the test.
  QJObjectBase* structure = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  char expected[128];
  std::snprintf(expected, sizeof expected, "Unable to get variable %s from object %p\n", name.c_str(),
                static_cast<void*>(structure));
  QJRValue result;
  EXPECT_EQ(ErrorOf([&] { QJKZL_Variable_GetValue(Object(structure), missing, kNoIndex, &result); }),
            expected);
  // With errors suppressed the answer is false.
  g_fSuppressErrors = true;
  // The flag is a global, so it is switched back right after the one call that needs it.
  EXPECT_FALSE(QJKZL_Variable_GetValue(QJRValue(-1.0), missing, kNoIndex, &result));
  g_fSuppressErrors = false;
}

TEST_F(AccessTest, CompiledReadOfAllWithoutARoomOrInstances) {
  QJRValue result(42.0);
  // Without a room a read through all answers false and raises nothing. With a room but no usable
  // instance, the same read raises an error instead.
  world.room = false;
  EXPECT_EQ(ErrorOf([&] { EXPECT_FALSE(QJKZL_Variable_GetValue(QJRValue(-3.0), hp, kNoIndex, &result)); }),
            "");
  world.room = true;
  world.Of(enemy).flags = INSTANCE_FLAG_DEACTIVATED;
  world.Of(boss).flags = INSTANCE_FLAG_DESTROYED;
  EXPECT_EQ(ErrorOf([&] { QJKZL_Variable_GetValue(QJRValue(-3.0), hp, kNoIndex, &result); }),
            "Variable Get -3 (" + std::to_string(hp) + ", -2147483648)");
  // Deactivated: readable by id only.
  EXPECT_TRUE(QJKZL_Variable_GetValue(QJRValue(3.0), hp, kNoIndex, &result));
  // The 42 is still the starting value: neither failed read through all wrote to the result, and
  // the read through object 3 found only a deactivated and a destroyed instance.
  EXPECT_EQ(result.val, 42);
  EXPECT_TRUE(QJKZL_Variable_GetValue(QJRValue(100001.0), hp, kNoIndex, &result));
  EXPECT_EQ(result.val, 5);
}

TEST_F(AccessTest, ElementOutOfRangeNamesTheSubscriptAndLimit) {
  const int list = Id("list");
  // Writing elements 0 and 1 gives the array a length of 2, which is the limit the message quotes
  // for subscript 5.
  for (int i = 0; i < 2; ++i) {
    QJRValue element(static_cast<double>(i));
    Variable_SetValue_Direct(enemy, list, i, &element);
  }
  QJRValue result;
  EXPECT_TRUE(QJKZL_Variable_GetValue(QJRValue(100001.0), list, 1, &result));
  EXPECT_EQ(result.val, 1);
  // The variable's id appears twice in the message, once after the owner and once inside the
  // brackets before the subscript.
  const std::string ids = std::to_string(list) + "(" + std::to_string(list) + ",5)";
  EXPECT_EQ(ErrorOf([&] { QJKZL_Variable_GetValue(QJRValue(100001.0), list, 5, &result); }),
            "Variable Index [5] out of range [2] - 100001." + ids);
}

TEST_F(AccessTest, ObjectStepListsAreConsultedAfterTheObjectList) {
  // Both ordinary instances are put to sleep, so that a read through object 3 can succeed only by
  // way of a step list.
  world.Of(enemy).flags = INSTANCE_FLAG_DEACTIVATED;
  world.Of(boss).flags = INSTANCE_FLAG_DEACTIVATED;
  QJObjectBase* changed = world.Add(100010, 5);
  // Keeps the new instance out of the object's own list. It is an obj_boss, so finding it through
  // index 3 also covers child objects on the step lists.
  world.outsideObjectLists[changed] = true;
  world.changed.push_back(changed);
  Store(changed, hp, 11.0);
  QJRValue result;
  EXPECT_TRUE(Variable_GetValue(3, hp, kNoIndex, &result));
  EXPECT_EQ(result.val, 11);
  world.changed.clear();
  world.activating.push_back(changed);
  EXPECT_TRUE(Variable_GetValue(3, hp, kNoIndex, &result));
  EXPECT_EQ(result.val, 11);
  world.activating.clear();
  // With both step lists empty there is nothing left to find, and g_fInstanceNotFound tells this
  // failure from a variable that is missing. The next successful read clears the flag.
  EXPECT_FALSE(Variable_GetValue(3, hp, kNoIndex, &result));
  EXPECT_TRUE(g_fInstanceNotFound);
  EXPECT_TRUE(Variable_GetValue(100001, hp, kNoIndex, &result));
  EXPECT_FALSE(g_fInstanceNotFound);
  // This overload does not resolve the global code and reports no instance, whereas
  // QJKZL_Variable_GetValue reads the global object for the same -5.
  EXPECT_FALSE(Variable_GetValue(-5, hp, kNoIndex, &result));
  EXPECT_TRUE(g_fInstanceNotFound);
}

TEST_F(AccessTest, CompiledWriteByOwnerIsSilent) {
  // Deactivated, so a write by its id reaches it, but a write through object 3 or through all must
  // pass it by.
  QJObjectBase* sleeping = world.Add(100004, 3, INSTANCE_FLAG_DEACTIVATED);
  const int score = Id("score_local");
  const struct {
    const char* what;
    QJRValue owner;
    bool answer;
    // The instances expected to hold 3 afterwards. The loop also checks the others, so a write
    // that spreads too far fails as well.
    std::vector<QJObjectBase*> written;
  } cases[] = {
      {"instance id", QJRValue(100002.0), true, {boss}},
      {"deactivated instance by id", QJRValue(100004.0), true, {sleeping}},
      {"vanished instance", QJRValue(100099.0), true, {}},
      {"object and its children", QJRValue(3.0), true, {enemy, boss}},
      {"object without instances", QJRValue(4.0), true, {}},
      {"all", QJRValue(-3.0), true, {enemy, boss}},
      {"self", QJRValue(-1.0), false, {}},
      {"global", QJRValue(-5.0), false, {}},
  };
  for (const auto& c : cases) {
    // Puts all three back to 0 before each case, since a 3 left from the case before would hide a
    // write that never happened.
    for (QJObjectBase* instance : {enemy, boss, sleeping}) Store(instance, score, 0.0);
    QJRValue value(3.0);
    // The empty message is expected in every case, including self and global, where the answer is
    // false.
    EXPECT_EQ(
        ErrorOf([&] { EXPECT_EQ(QJKZL_Variable_SetValue(c.owner, score, kNoIndex, &value), c.answer); }), "")
        << c.what;
    for (QJObjectBase* instance : {enemy, boss, sleeping}) {
      const bool written = std::find(c.written.begin(), c.written.end(), instance) != c.written.end();
      EXPECT_EQ(Member(instance, score), written ? 3.0 : 0.0) << c.what;
    }
  }
}

// obj_enemy.x = 5 moves the instances rather than leaving a member keyed by
// the built-in's id beside them.
TEST_F(AccessTest, CompiledWriteOfAnInstanceBuiltInGoesThroughItsSetter) {
  QJRValue value(5.0);
  EXPECT_TRUE(QJKZL_Variable_SetValue(QJRValue(3.0), 0, kNoIndex, &value));
  EXPECT_EQ(world.Of(enemy).x, 5);
  EXPECT_EQ(world.Of(boss).x, 5);
  // No cell may appear under id 0: the value belongs to x itself, and a stray member would be a
  // second copy of it.
  EXPECT_EQ(enemy->InternalReadQJVar(0), nullptr);
  QJRValue moved(9.0);
  EXPECT_TRUE(QJKZL_Variable_SetValue(QJRValue(100001.0), 0, kNoIndex, &moved));
  EXPECT_EQ(world.Of(enemy).x, 9);
  // A read-only built-in is left alone on this path, silently.
  EXPECT_EQ(ErrorOf([&] { QJKZL_Variable_SetValue(QJRValue(100001.0), 22, kNoIndex, &moved); }), "");
  EXPECT_EQ(enemy->InternalReadQJVar(22), nullptr);
}

// Variable_SetValue raises an error where QJKZL_Variable_SetValue, given the same owner, says
// nothing. Each case runs both to keep that difference in place.
TEST_F(AccessTest, CheckedWriteByOwnerReportsMissingInstances) {
  QJRValue value(1.0);
  const struct {
    const char* what;
    // An owner in the object range gets a name in the message, '(null)' when no such object is
    // defined. An instance id such as 100099 gets the number alone.
    int owner;
    std::string message;
  } cases[] = {
      {"object without instances", 4, "Unable to find any instance for object index '4' name 'obj_empty'"},
      {"no such object", 9, "Unable to find any instance for object index '9' name '(null)'"},
      {"vanished instance", 100099, "Unable to find any instance for object index '100099'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { Variable_SetValue(c.owner, hp, kNoIndex, &value); }), c.message) << c.what;
    EXPECT_EQ(ErrorOf([&] {
                QJKZL_Variable_SetValue(QJRValue(static_cast<double>(c.owner)), hp, kNoIndex, &value);
              }),
              "")
        << c.what;
  }
  // Marked instances do not count as found, so a write through all now fails just as it would with
  // no instances.
  world.Of(enemy).flags = INSTANCE_FLAG_MARKED;
  world.Of(boss).flags = INSTANCE_FLAG_MARKED;
  EXPECT_EQ(ErrorOf([&] { Variable_SetValue(-3, hp, kNoIndex, &value); }),
            "Unable to find any instance for object index '-3'");
  g_fSuppressErrors = true;
  // Suppressing errors turns the message into a plain false. The two writes further down, one with
  // no room and one with a text owner, also answer false.
  EXPECT_FALSE(Variable_SetValue(100001, hp, kNoIndex, &value));
  g_fSuppressErrors = false;
  world.room = false;
  EXPECT_FALSE(Variable_SetValue(-3, hp, kNoIndex, &value));
  EXPECT_FALSE(Variable_SetValue(QJRValue("text"), hp, kNoIndex, &value));
}

TEST_F(AccessTest, CheckedWriteCountsRefusedStepListInstancesAsFound) {
  // The only instance of object 4 sits on the changed list and is marked. It refuses the value,
  // yet its presence is enough for the write to answer true without the missing-instance message.
  QJObjectBase* changing = world.Add(100010, 4, INSTANCE_FLAG_MARKED);
  world.outsideObjectLists[changing] = true;
  world.changed.push_back(changing);
  QJRValue value(8.0);
  EXPECT_EQ(ErrorOf([&] { EXPECT_TRUE(Variable_SetValue(4, hp, kNoIndex, &value)); }), "");
  EXPECT_EQ(changing->InternalReadQJVar(hp), nullptr);
  // With the mark removed, the same write through the same list is stored.
  world.Of(changing).flags = 0;
  EXPECT_TRUE(Variable_SetValue(4, hp, kNoIndex, &value));
  EXPECT_EQ(Member(changing, hp), 8);
}

TEST_F(AccessTest, DirectWriteOfBuiltInIdsDependsOnTheObject) {
  // A struct has no built-ins, so id 0 is just another key on it. On an instance the same id goes
  // to x and leaves no cell behind.
  QJObjectBase* structure = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  QJRValue value(5.0);
  EXPECT_TRUE(Variable_SetValue_Direct(structure, 0, kNoIndex, &value));
  EXPECT_EQ(Member(structure, 0), 5);  // an ordinary member keyed 0
  EXPECT_TRUE(Variable_SetValue_Direct(enemy, 0, kNoIndex, &value));
  EXPECT_EQ(world.Of(enemy).x, 5);
  EXPECT_EQ(enemy->InternalReadQJVar(0), nullptr);
  // The direct write reports a read-only built-in, while the compiled write to the same id 22
  // stays silent.
  EXPECT_EQ(ErrorOf([&] { Variable_SetValue_Direct(enemy, 22, kNoIndex, &value); }),
            "unable to set built in variable bbox_left\n");
  g_fSuppressErrors = true;
  EXPECT_FALSE(Variable_SetValue_Direct(enemy, 22, kNoIndex, &value));
  g_fSuppressErrors = false;
  // Global built-in ids are ordinary members even on an instance.
  EXPECT_TRUE(Variable_SetValue_Direct(enemy, 121, kNoIndex, &value));
  EXPECT_EQ(Member(enemy, 121), 5);
}

TEST_F(AccessTest, PrepareModeReadCreatesTheMissingArray) {
  QJObjectBase* structure = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  const int grid = Id("grid");
  QJRValue result;
  // With both trailing flags false, a missing member stays missing: the answer is false, the
  // result is unset, and no cell is created by the read.
  EXPECT_FALSE(Variable_GetValue_Direct(structure, grid, kNoIndex, &result, false, false));
  EXPECT_EQ(result.Kind(), VALUE_UNSET);
  EXPECT_EQ(structure->InternalReadQJVar(grid), nullptr);
  // With both flags true the read makes the array and sizes it to hold the element asked for, so
  // index 2 gives a length of 3.
  EXPECT_TRUE(Variable_GetValue_Direct(structure, grid, 2, &result, true, true));
  RValue* cell = structure->InternalReadQJVar(grid);
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->Kind(), VALUE_ARRAY);
  EXPECT_EQ(cell->pRefArray->m_length, 3);
  RValue_SetUndefined(&result);
}

// -1 is what a failed name lookup gives; it must not become a member key.
TEST_F(AccessTest, NoVariableIdReadsAndWritesNothing) {
  QJObjectBase* structure = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  QJRValue value(1.0);
  EXPECT_FALSE(Variable_SetValue_Direct(structure, -1, kNoIndex, &value));
  // Answers true although nothing is stored, unlike the direct and global writes with the same id,
  // so the return value does not show that a write took place.
  EXPECT_TRUE(QJKZL_Variable_SetValue(QJRValue(3.0), -1, kNoIndex, &value));
  EXPECT_FALSE(Variable_Global_SetVar(-1, kNoIndex, &value));
  // The member map itself must not be created. The read below asks for a missing array to be made,
  // and even that must leave the map null.
  EXPECT_EQ(structure->m_qjvarsMap, nullptr);
  QJRValue result(2.0);
  EXPECT_FALSE(Variable_GetValue_Direct(structure, -1, kNoIndex, &result, true, true));
  EXPECT_EQ(result.Kind(), VALUE_UNSET);
  EXPECT_EQ(structure->m_qjvarsMap, nullptr);
  EXPECT_EQ(enemy->InternalReadQJVar(-1), nullptr);
}

TEST_F(AccessTest, DirectReadFollowsThePrototypeChain) {
  QJObjectBase* base = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  QJObjectBase* derived = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  // Only base holds the member at first, so the 4 read through derived has to come from the
  // prototype.
  derived->m_pPrototype = base;
  const int speed = Id("speed_member");
  Store(base, speed, 4.0);
  QJRValue result;
  EXPECT_TRUE(Variable_GetValue_Direct(derived, speed, kNoIndex, &result, false, false));
  EXPECT_EQ(result.val, 4);
  // The write lands on the derived object itself.
  Store(derived, speed, 6.0);
  EXPECT_EQ(Member(base, speed), 4);
  EXPECT_EQ(Member(derived, speed), 6);
}

// The in-place read gives the very cell the copying read copies out, and
// declines every read that is more than a copy. An array is left with the
// token the copying read gives it, whichever read is taken.
TEST_F(AccessTest, InPlaceReadsMatchTheCopyingReadOrDecline) {
  const int member = Id("peeked_member");
  // Says which object is peeked at. With kDerived the value goes on the prototype and the peek is
  // made on the object that inherits it.
  enum Holder { kStruct, kDerived, kInstance, kGlobal, kNone };
  const struct Case {
    const char* name;
    Holder holder;
    int kind;  // the stored value's kind, or -1 for no member
    bool inPlace;
  } cases[] = {
      {"number", kStruct, VALUE_REAL, true},
      {"text", kStruct, VALUE_STRING, true},
      {"stored undefined", kStruct, VALUE_UNDEFINED, true},
      {"array", kStruct, VALUE_ARRAY, true},
      {"array of a global", kGlobal, VALUE_ARRAY, true},
      {"number of an instance", kInstance, VALUE_REAL, true},
      {"struct value", kStruct, VALUE_OBJECT, false},
      {"property object", kStruct, VALUE_ACCESSOR, false},
      {"no such member", kStruct, -1, false},
      {"member of the prototype only", kDerived, VALUE_REAL, false},
      {"no object", kNone, VALUE_REAL, false},
  };
  // Two identical set-ups, one read each way.
  auto setUp = [&](const Case& c, QJObjectBase*& holder) {
    // Made for every case, but used only as the holder, as the prototype of the derived object, or
    // in building the property value.
    QJObjectBase* structure = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    holder = c.holder == kStruct     ? structure
             : c.holder == kGlobal   ? g_pGlobal
             : c.holder == kInstance ? enemy
             : c.holder == kNone     ? nullptr
                                     : QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    // Where the value is stored, which differs from the holder only in the prototype case.
    QJObjectBase* target = c.holder == kDerived ? structure : holder;
    if (c.holder == kDerived) holder->m_pPrototype = structure;
    QJRValue value;
    switch (c.kind) {
      case VALUE_REAL:
        value = QJRValue(3.5);
        break;
      case VALUE_STRING:
        value = QJRValue("text");
        break;
      case VALUE_ARRAY: {
        QJArraySet(value, 0, QJRValue(1.0));
        value.pRefArray->m_Owner = 0;  // no token yet: the read gives it
        break;
      }
      case VALUE_OBJECT:
        RValue_SetObject(&value, QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
        break;
      case VALUE_ACCESSOR:
        RValue_AssignProperty(&value, structure, nullptr, nullptr);
        break;
      default:
        break;
    }
    // Nothing is stored for kind -1 or when there is no object, so those cases reach the peek with
    // no member to find.
    if (c.kind >= 0 && target != nullptr) {
      ASSERT_TRUE(Variable_SetValue_Direct(target, member, kNoIndex, &value));
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJObjectBase* peeked = nullptr;
    QJObjectBase* copied = nullptr;
    setUp(c, peeked);
    // Struct cases get two separate objects, so neither read can disturb the other. The instance
    // and global cases share one object, and this second call overwrites what the first stored
    // there.
    setUp(c, copied);
    const RValue* cell = Variable_PeekMember(peeked, member);
    EXPECT_EQ(cell != nullptr, c.inPlace);
    // A declined read has no cell to compare, so the case ends here.
    if (cell == nullptr) continue;
    if (c.kind == VALUE_ARRAY) {
      // The array was stored with owner 0, so a matching token shows that the peek itself assigned
      // it.
      EXPECT_EQ(cell->pRefArray->m_Owner, g_CurrentArrayOwner);
      EXPECT_EQ(cell->pRefArray->m_refCount, 1) << "nothing was copied";
    }
    // Taken before the copying read runs, because in the shared cases that read works on the very
    // same object.
    const RValue seen = *cell;
    QJRValue copy;
    ASSERT_TRUE(Variable_GetValue_Direct(copied, member, kNoIndex, &copy, false, false));
    EXPECT_EQ(seen.Kind(), copy.Kind());
    if (c.kind == VALUE_REAL) {
      EXPECT_EQ(seen.val, copy.val);
    }
    if (c.kind == VALUE_STRING) {
      EXPECT_STREQ(RValue_StringText(&seen), RValue_StringText(&copy));
    }
    if (c.kind == VALUE_ARRAY) {
      EXPECT_EQ(copy.pRefArray->m_Owner, g_CurrentArrayOwner);
      // Only a shared object can give back the same array. Separate set-ups each built their own,
      // so there the pointers are not compared.
      if (peeked == copied) {
        EXPECT_EQ(seen.pRefArray, copy.pRefArray);
      }
    }
  }
  EXPECT_EQ(Variable_PeekMember(enemy, -1), nullptr);
  EXPECT_EQ(Variable_PeekMember(enemy, 0), nullptr) << "an instance built-in";
}

TEST_F(AccessTest, FindInstanceByNumber) {
  EXPECT_EQ(QJKZL_FindInstance(3), enemy);
  EXPECT_EQ(QJKZL_FindInstance(5), boss);
  EXPECT_EQ(QJKZL_FindInstance(100002), boss);
  world.Of(boss).flags = INSTANCE_FLAG_MARKED;
  EXPECT_EQ(QJKZL_FindInstance(100002), boss);  // by id whatever its flags
  QJObjectBase* changed = world.Add(100010, 3);
  world.outsideObjectLists[changed] = true;
  world.changed.push_back(changed);
  // The first enemy is still active and was the answer for 3 above, so for this lookup an instance
  // on the changed list comes before the object's own list.
  EXPECT_EQ(QJKZL_FindInstance(3), changed);
  // Unlike the checked write, this lookup adds a name to the message even for an instance id, and
  // prints it as '(null)'.
  EXPECT_EQ(ErrorOf([] { QJKZL_FindInstance(100099); }),
            "Unable to find any instance for object index '100099' name '(null)'");
  EXPECT_EQ(ErrorOf([] { QJKZL_FindInstance(4); }),
            "Unable to find any instance for object index '4' name 'obj_empty'");
}

TEST_F(AccessTest, ErrorCheckedReadResolvesSelfAndOther) {
  QJRValue result;
  // The last two arguments stand for self and other: -1 reads the boss's 50 and -2 the enemy's 5.
  EXPECT_TRUE(QJKZL_ErrCheck_Variable_GetValue(QJRValue(-1.0), hp, kNoIndex, &result, boss, enemy));
  EXPECT_EQ(result.val, 50);
  EXPECT_TRUE(QJKZL_ErrCheck_Variable_GetValue(QJRValue(-2.0), hp, kNoIndex, &result, boss, enemy));
  EXPECT_EQ(result.val, 5);
  EXPECT_EQ(
      ErrorOf([&] { QJKZL_ErrCheck_Variable_GetValue(QJRValue(4.0), hp, kNoIndex, &result, boss, enemy); }),
      "Unable to find any instance for object index '4' name 'obj_empty'");
  EXPECT_FALSE(QJKZL_ErrCheck_Variable_GetValue(QJRValue("text"), hp, kNoIndex, &result, boss, enemy));
}

TEST_F(AccessTest, ManagedObjectsGuardTheirVariables) {
  g_enableManagedObjects = true;
  world.managed[3] = true;
  // While the guard is nonzero, a plain write to an instance of managed object 3 is refused.
  g_nManagedObjectGuard = 1;
  QJRValue value(1.0);
  EXPECT_EQ(ErrorOf([&] { Variable_SetValue_Direct(enemy, hp, kNoIndex, &value); }),
            "Writing to variable 'hp' in managed object 'obj_enemy' which is read-only. No error");
  g_fSuppressErrors = true;
  // With errors suppressed the refused write still answers true, and only the unchanged 5 shows
  // that nothing was stored.
  EXPECT_TRUE(Variable_SetValue_Direct(enemy, hp, kNoIndex, &value));
  EXPECT_EQ(Member(enemy, hp), 5);
  g_fSuppressErrors = false;
  g_nManagedObjectGuard = 0;
  QJRValue reference;
  // The low half holds instance id 100002, the boss, which is how the message comes to name
  // obj_boss.
  reference.v64 = (static_cast<int64_t>(0x4000001) << 32) | 100002;
  reference.kind = VALUE_REF;
  EXPECT_EQ(
      ErrorOf([&] { Variable_SetValue_Direct(enemy, hp, kNoIndex, &reference); }),
      "Writing reference to unmanaged object 'obj_boss' to variable 'hp' in managed object 'obj_enemy'.");
  // The enemy counts as managed through its object, the boss through its own flag. Once both are
  // managed the reference is accepted and stored as it is.
  world.Of(boss).flags = INSTANCE_FLAG_MANAGED;
  EXPECT_TRUE(Variable_SetValue_Direct(enemy, hp, kNoIndex, &reference));
  EXPECT_EQ(enemy->InternalReadQJVar(hp)->Kind(), VALUE_REF);
  g_enableManagedObjects = false;
}

TEST_F(AccessTest, OwnerNamesForMessages) {
  QJObjectBase* structure = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  // The generated class name is reduced to plain "struct", and a kzl_Script_ prefix is cut off,
  // leaving "Inventory".
  structure->m_class = "___struct___12";
  QJObjectBase* scripted = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  scripted->m_class = "kzl_Script_Inventory";
  // The first object is used for -1 and the second for -2. Other numbers are looked up as an
  // instance id or an object index.
  EXPECT_STREQ(Variable_GetObjectName(structure, nullptr, -1), "struct");
  EXPECT_STREQ(Variable_GetObjectName(nullptr, scripted, -2), "Inventory");
  EXPECT_STREQ(Variable_GetObjectName(nullptr, nullptr, 100002), "obj_boss");
  EXPECT_STREQ(Variable_GetObjectName(nullptr, nullptr, 3), "obj_enemy");
  // Cleared first, so the flag seen at the end must have been set by the lookup of -4.
  g_fInstanceNotFound = false;
  EXPECT_STREQ(Variable_GetObjectName(nullptr, nullptr, -4), "<unknown_object>");
  EXPECT_TRUE(g_fInstanceNotFound);
}

}  // namespace
