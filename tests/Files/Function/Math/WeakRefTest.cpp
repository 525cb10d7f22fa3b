// Weak references: alive while the target lives, dead once it is freed, and
// runs of them examined by weak_ref_any_alive.
#include <string>
#include <vector>

#include "Files/Code/WeakRef.h"
#include "Files/Instance/Instance.h"
#include "tests/Files/Function/Math/ArrayTestSupport.h"

namespace {

// Fixture that makes weak references through the built-in itself and keeps them rooted. WeakTo
// adds each reference to the collector's container, so a sweep can free the target without freeing
// the weak reference that has to report it. The target is not added: a test that wants it to
// survive must add it itself.
class WeakRefs : public BuiltinTest {
 protected:
  // A weak reference to target, kept through the sweeps of this test.
  RValue WeakTo(QJObjectBase* target) {
    // The result is handed back as a copy, so a test can hold several weak references across later
    // calls.
    const RValue& made = Call("weak_ref_create", {ObjectValue(target)});
    EXPECT_EQ(made.Kind(), VALUE_OBJECT);
    g_pGCObjectContainer->AddObject(made.pObj);
    m_weakRefs.push_back(made.pObj);
    return made;
  }
  void TearDown() override {
    // The base fixture is torn down only after every reference added by WeakTo has left the
    // container.
    for (QJObjectBase* weakRef : m_weakRefs) g_pGCObjectContainer->RemoveObject(weakRef);
    BuiltinTest::TearDown();
  }
  // The answer of weak_ref_any_alive as "true", "false" or "undefined".
  std::string AnyAlive(std::vector<RValue> args) {
    const RValue& result = Call("weak_ref_any_alive", args);
    if (result.Kind() == VALUE_UNDEFINED) return "undefined";
    EXPECT_EQ(result.kind, VALUE_BOOL);
    return result.val != 0 ? "true" : "false";
  }

 private:
  std::vector<QJObjectBase*> m_weakRefs;
};

TEST_F(WeakRefs, AliveUntilTheTargetIsFreed) {
  QJObjectBase* kept = NewStruct();
  g_pGCObjectContainer->AddObject(kept);
  const RValue live = WeakTo(kept);
  // This struct is never added to the container, so only the weak reference names it. It still
  // answers alive below, because it dies at the sweep and not when its last ordinary reference
  // goes.
  const RValue dead = WeakTo(NewStruct());
  const RValue alive = Call("weak_ref_alive", {live});
  EXPECT_EQ(alive.kind, VALUE_BOOL);
  EXPECT_EQ(alive.val, 1);
  EXPECT_EQ(Call("weak_ref_alive", {dead}).val, 1);

  SweepUnreachableForTest();  // frees the struct only the weak reference names
  EXPECT_EQ(Call("weak_ref_alive", {live}).val, 1);
  EXPECT_EQ(Call("weak_ref_alive", {dead}).kind, VALUE_BOOL);
  EXPECT_EQ(Call("weak_ref_alive", {dead}).val, 0);
  // Anything that is not a weak reference, even a live struct passed directly, gives undefined
  // rather than false or an error.
  EXPECT_EQ(Call("weak_ref_alive", {Number(5)}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Call("weak_ref_alive", {ObjectValue(kept)}).Kind(), VALUE_UNDEFINED);

  EXPECT_EQ(AnyAlive({ArrayOf({dead, live})}), "true");
  EXPECT_EQ(AnyAlive({ArrayOf({dead, dead})}), "false");
  // The 3 spoils the answer even though a live reference comes before it, so a search that stopped
  // at the first live element would fail here.
  EXPECT_EQ(AnyAlive({ArrayOf({live, 3})}), "undefined");
  EXPECT_EQ(AnyAlive({ArrayOf({3, live})}), "undefined") << "every element is examined";

  // Offsets and counts over [dead, live, dead, 3].
  struct Case {
    // A negative offset is not counted from the end. The window starts before the array and only
    // its overlap matters: -1 with the default length of 4 covers elements 0 to 2, while -1 with a
    // count of 2 covers element 0 alone, which is dead. A window that is empty, starts past the
    // end or reaches the 3 gives undefined.
    std::vector<double> offsetAndCount;
    const char* expected;
  } cases[] = {
      {{}, "undefined"},     {{-1}, "true"} /* 0 .. 2 */, {{-2}, "true"},        {{-3}, "false"},
      {{1, 1}, "true"},      {{2, 1}, "false"},           {{2, 5}, "undefined"}, {{4}, "undefined"},
      {{0, 0}, "undefined"}, {{-1, 2}, "false"},          {{0, 3}, "true"},      {{3, -1}, "undefined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::vector<RValue> args = {ArrayOf({dead, live, dead, 3})};
    for (double n : c.offsetAndCount) args.push_back(Number(n));
    EXPECT_EQ(AnyAlive(args), c.expected);
  }
  g_pGCObjectContainer->RemoveObject(kept);
}

TEST_F(WeakRefs, AnInstanceIsNamedByIdOrSelf) {
  CInstance instance(0, 0, 100001, -1, false);
  RValue result;
  RValue_SetUndefined(&result);
  // As an argument, -1 stands for the calling instance, so the routine is called directly with an
  // instance as self instead of through Call.
  RValue self = Number(-1);
  g_pFunction = &the_functions[Function_FindBuiltin("weak_ref_create")];
  g_pFunction->f_routine(result, &instance, nullptr, 1, &self);
  ASSERT_EQ(result.Kind(), VALUE_OBJECT);
  auto* weakRef = static_cast<CWeakRef*>(result.pObj);
  EXPECT_EQ(weakRef->m_pRef, static_cast<QJObjectBase*>(&instance));
  EXPECT_EQ(Call("weak_ref_alive", {result}).val, 1);
  weakRef->SetReference(nullptr);  // the instance lives on this test's stack
  g_pFunction = nullptr;
}

TEST_F(WeakRefs, EveryMessageOfAFailingCall) {
  // The argument count is checked before the array: the row with four arguments also passes an
  // empty array, yet expects the count message. One to three arguments are accepted, and an empty
  // array shares its message with the bare VALUE_ARRAY value.
  struct Case {
    const char* name;
    std::vector<RValue> args;
    const char* message;
  } cases[] = {
      {"weak_ref_create", {}, "incorrect number of arguments to weak_ref_create"},
      {"weak_ref_create", {Number(1), Number(2)}, "incorrect number of arguments to weak_ref_create"},
      {"weak_ref_create", {Number(100099)}, "invalid argument passed to weak_ref_create"},
      {"weak_ref_alive", {}, "incorrect number of arguments to weak_ref_alive"},
      {"weak_ref_any_alive", {}, "incorrect number of arguments to weak_ref_any_alive"},
      {"weak_ref_any_alive",
       {ArrayOf({}), Number(0), Number(1), Number(2)},
       "incorrect number of arguments to weak_ref_any_alive"},
      {"weak_ref_any_alive", {Number(1)}, "first argument to weak_ref_any_alive is not an array"},
      {"weak_ref_any_alive", {ArrayOf({})}, "array passed to weak_ref_any_alive is invalid"},
      {"weak_ref_any_alive", {Raw(VALUE_ARRAY)}, "array passed to weak_ref_any_alive is invalid"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(ScriptErrorOf([&] { Call(c.name, c.args); }), c.message);
  }
}

}  // namespace
