// With statements as compiled code runs them (start, block, next, delete)
// and the lazy iterator of the built-in functions.
#include <string>
#include <vector>

#include "Files/Code/MethodValues.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/ScriptException.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Event/WithIterator.h"
#include "Files/Event/WithObjIterator.h"
#include "tests/Files/Event/EventTestSupport.h"

namespace event_test {
namespace {

// The self and other that one pass through the block had, compared by pointer.
struct Visit {
  QJObjectBase* self;
  QJObjectBase* other;
  bool operator==(const Visit&) const = default;
};

class With : public EventGame {
 protected:
  // Runs a with statement the way compiled code does; answers the visits.
  std::vector<Visit> Run(const QJRValue& target, CInstance* self, CInstance* other) {
    std::vector<Visit> visits;
    QJObjectBase* s = self;
    QJObjectBase* o = other;
    SWithIterator it;
    // The start already sets s and o for the first pass, so the block runs before the first call
    // to next. Zero and negative counts both skip the loop.
    if (QJKZL_NewWithIterator(&it, &s, &o, target) > 0) {
      do {
        visits.push_back(Visit{s, o});
      } while (QJKZL_WithIteratorNext(&it, &s, &o));
      // An iterator that has reached its end must keep saying so.
      EXPECT_FALSE(QJKZL_WithIteratorNext(&it, &s, &o));
    }
    // Called even when nothing was visited; afterwards self and other must be the caller's again.
    QJKZL_DeleteWithIterator(&it, &s, &o);
    EXPECT_EQ(s, self);
    EXPECT_EQ(o, other);
    return visits;
  }
  std::vector<Visit> Run(int target, CInstance* self, CInstance* other) {
    return Run(QJRValue(target), self, other);
  }
  static std::vector<int> Selves(const std::vector<Visit>& visits) {
    std::vector<int> ids;
    // The cast holds because the targets used here lead to instances, not plain structs.
    for (const Visit& v : visits) ids.push_back(v.self ? static_cast<CInstance*>(v.self)->i_id : -1);
    return ids;
  }
  // Collects ids in the order the iterator gives them, without filtering; the walk ends at the
  // first null.
  static std::vector<int> Lazy(int target, CInstance* self, CInstance* other, bool deactivated) {
    std::vector<int> ids;
    for (WithObjIterator it(target, self, other, deactivated); *it != nullptr; ++it)
      ids.push_back((*it)->i_id);
    return ids;
  }
};

TEST_F(With, SelfAndOtherRunOnceWithOtherSwapped) {
  CInstance* a = Make(kParent, 100001);
  CInstance* b = Make(kOther, 100002);
  // Inside the block, other is the self from outside. So -1 run by a gives a with a, not a with b,
  // and -2 gives b with a.
  EXPECT_EQ(Run(-1, a, b), (std::vector<Visit>{{a, a}}));
  EXPECT_EQ(Run(-6, a, b), (std::vector<Visit>{{a, a}}));
  EXPECT_EQ(Run(-2, a, b), (std::vector<Visit>{{b, a}}));
}

TEST_F(With, AllVisitsEligibleInstancesFromTheEndOfTheRoom) {
  CInstance* a = Make(kParent, 100001);
  CInstance* b = Make(kOther, 100002);
  CInstance* c = Make(kChild, 100003);
  CInstance* deactivated = Make(kParent, 100004);
  deactivated->i_flags |= INSTANCE_DEACTIVATED;
  CInstance* destroyed = Make(kParent, 100005);
  destroyed->i_flags |= INSTANCE_DESTROYED;
  CInstance* marked = Make(kParent, 100006);
  marked->i_flags |= INSTANCE_MARKED;
  CInstance* creating = Make(kParent, 100007, false);
  Activate({a, deactivated, b, destroyed, marked, creating, c});
  // The room holds a, b and c in that order and the walk runs backwards, giving c, b, a. The
  // deactivated, destroyed, marked and half-created instances in between are passed over.
  const std::vector<Visit> visits = Run(-3, a, b);
  EXPECT_EQ(Selves(visits), (std::vector<int>{100003, 100002, 100001}));
  for (const Visit& v : visits) EXPECT_EQ(v.other, a);
  // The lazy walk goes forward and leaves the choice to its caller.
  EXPECT_EQ(Lazy(-3, a, b, false),
            (std::vector<int>{100001, 100004, 100002, 100005, 100006, 100007, 100003}));
  Activate({});
  EXPECT_TRUE(Run(-3, a, b).empty());
  // Having no room at all must act like an empty one: zero passes and no failure.
  Run_Room = nullptr;
  EXPECT_TRUE(Run(-3, a, b).empty());
  EXPECT_TRUE(Lazy(-3, a, b, false).empty());
}

// "@@GetInstance@@" and the code that resolves a number to an instance take
// the first instance the with statement would run for.
TEST_F(With, GetObjectAnswersTheFirstInstanceAWithWouldVisit) {
  CInstance* a = Make(kParent, 100001);
  CInstance* b = Make(kOther, 100002);
  CInstance* c = Make(kChild, 100003);
  Activate({a, b, c});
  // Target -3 expects c, not a, because the walk over all instances starts at the end of the room.
  const struct {
    int target;
    CInstance* expected;
  } cases[] = {{-1, a}, {-2, b}, {-3, c}, {-4, nullptr}, {kOther, b}, {100001, a}, {100099, nullptr}};
  for (const auto& c2 : cases) {
    SCOPED_TRACE(c2.target);
    EXPECT_EQ(QJKZL_GetObject(a, b, c2.target), static_cast<QJObjectBase*>(c2.expected));
  }
  Activate({});
}

// method(target, f) binds the first instance a with statement over target
// would visit. Called inside a with statement, self and other are the with's,
// and the lookup's own iteration must leave the running one intact.
TEST_F(With, MethodInsideAWithBindsTheFirstInstanceItsTargetVisits) {
  CInstance* a = Make(kParent, 100001);
  CInstance* b = Make(kOther, 100002);
  CInstance* c = Make(kChild, 100003);
  CInstance* sleeping = Make(kChild, 100004);
  sleeping->i_flags |= INSTANCE_DEACTIVATED;
  Activate({a, b, c, sleeping});
  // Calls method() as a script would and returns the object it bound, or null if the result is no
  // object.
  auto bound = [&](int target, QJObjectBase* self, QJObjectBase* other) -> QJObjectBase* {
    RValue arguments[2];
    RValue_SetReal(&arguments[0], target);
    RValue_SetReal(&arguments[1], 100000 + m_scriptIndex);
    QJRValue result;
    F_Method(result, static_cast<CInstance*>(self), static_cast<CInstance*>(other), 2, arguments);
    if (result.Kind() != VALUE_OBJECT || result.pObj == nullptr) return nullptr;
    return static_cast<CScriptRef*>(result.pObj)->m_boundThis.pObj;
  };
  // Worked out with a real with statement, and before the outer one starts, so the expected value
  // does not depend on a fixed list order.
  const QJObjectBase* firstOfParent = Run(kParent, b, a).front().self;
  // with (obj_other) run by a: self is b, other is a.
  QJObjectBase* s = a;
  QJObjectBase* o = b;
  SWithIterator it;
  // The only instance of obj_other is b, so the count is 1. The checks below use s and o as set
  // here, hence ASSERT.
  ASSERT_EQ(QJKZL_NewWithIterator(&it, &s, &o, QJRValue(int(kOther))), 1);
  // Self is now b and other is a, so -1 binds b and -2 binds a, the opposite of what the caller
  // outside would get.
  const struct {
    int target;
    const QJObjectBase* expected;
  } cases[] = {{-1, b}, {-2, a}, {-3, c}, {kParent, firstOfParent}, {kOther, b}, {100001, a}};
  for (const auto& c2 : cases) {
    SCOPED_TRACE(c2.target);
    EXPECT_EQ(bound(c2.target, s, o), c2.expected);
  }
  // A deactivated instance is no context, even by its id.
  std::string error;
  // If nothing is thrown, error stays empty and the comparison below fails.
  try {
    bound(100004, s, o);
  } catch (const QJKZLException& e) {
    error = e.message();
  }
  EXPECT_EQ(error, "Unable to find instance for id 100004");
  // The lookups above ran iterations of their own. The outer with must still stand on b and then
  // end, not carry on with an instance one of them left behind.
  EXPECT_EQ(s, static_cast<QJObjectBase*>(b));
  EXPECT_FALSE(QJKZL_WithIteratorNext(&it, &s, &o));
  QJKZL_DeleteWithIterator(&it, &s, &o);
  EXPECT_EQ(s, static_cast<QJObjectBase*>(a));
  Activate({});
}

TEST_F(With, ObjectTargetsIncludeDescendantsAndThisFramesChanges) {
  CInstance* p1 = Make(kParent, 100001);
  CInstance* c1 = Make(kChild, 100002);
  CInstance* p2 = Make(kParent, 100003);
  Make(kOther, 100004);
  // An instance that changed into the child this frame is not yet in the
  // parent's lists, but the with statement reaches it.
  CInstance* changed = Make(kOther, 100005);
  changed->ChangeObjectIndex(kChild);
  // Makes sure the change is still waiting; otherwise the test would pass without reaching the
  // path it is about.
  ASSERT_GT(g_InstanceChangeArray.count, 0);
  // An instance activated this frame waits in the activation list.
  // (The room's list update took it out of its object's lists.)
  CInstance* activated = Make(kGrandchild, 100006);
  // Rebuilds by hand the state of an instance that the room has already put aside: flagged, and
  // out of its object's lists. Activate() then queues it in g_InstanceActivateDeactive.
  activated->i_flags |= INSTANCE_DEACTIVATED | INSTANCE_IN_DEACTIVE_LIST;
  Object_Data(kGrandchild)->RemoveInstance(activated);
  activated->Activate();
  ASSERT_GT(g_InstanceActivateDeactive.count, 0);
  // Unlike the activated one, this instance stays in its object's list, so the with statement has
  // to skip it by its flag.
  CInstance* deactivated = Make(kParent, 100007);
  deactivated->i_flags |= INSTANCE_DEACTIVATED;

  const std::vector<Visit> visits = Run(kParent, p1, nullptr);
  // Activated first, then the changed ones, then the object's list from its tail.
  std::vector<int> expected = {100006, 100005};
  std::vector<int> listed;
  // Reads the list from its head and adds it reversed below, so the test depends on the direction
  // of the walk but not on how parents and children are mixed in the list.
  for (InstanceListNode* n = Object_Data(kParent)->m_AllInstances.head(); n != nullptr; n = n->next)
    if (n->item != deactivated && n->item != changed && n->item != activated) listed.push_back(n->item->i_id);
  expected.insert(expected.end(), listed.rbegin(), listed.rend());
  EXPECT_EQ(Selves(visits), expected);
  for (const Visit& v : visits) EXPECT_EQ(v.other, p1);
  // The container of handled instances is shared, so the with statement must leave it empty for
  // the next one.
  EXPECT_EQ(CountInstances(), 0);
  (void)c1;
  (void)p2;
}

TEST_F(With, TargetsThatNameNothingRunZeroTimes) {
  CInstance* a = Make(kParent, 100001);
  CInstance* deactivated = Make(kParent, 100002);
  deactivated->i_flags |= INSTANCE_DEACTIVATED;
  Activate({a, deactivated});
  QJRValue undefined;
  // The start answers -1 for some special numbers and for undefined, and 0 for a target that
  // yields no instance: 100002 is deactivated, and obj_recursive has no instances.
  const struct {
    QJRValue target;
    int count;
  } cases[] = {
      {QJRValue(-4), -1},    {QJRValue(-5), -1},    {QJRValue(-7), -1},
      {QJRValue(-8), 0},     {QJRValue(-100), 0},   {QJRValue(99999), 0},
      {QJRValue(100002), 0}, {QJRValue(123456), 0}, {QJRValue(kRecursive), 0},
  };
  for (const auto& c : cases) {
    QJObjectBase* s = a;
    QJObjectBase* o = nullptr;
    SWithIterator it;
    EXPECT_EQ(QJKZL_NewWithIterator(&it, &s, &o, c.target), c.count) << c.target.asInt32();
    // Next and delete must also cope with an iterator whose start found nothing.
    EXPECT_FALSE(QJKZL_WithIteratorNext(&it, &s, &o));
    QJKZL_DeleteWithIterator(&it, &s, &o);
  }
  QJObjectBase* s = a;
  QJObjectBase* o = nullptr;
  SWithIterator it;
  EXPECT_EQ(QJKZL_NewWithIterator(&it, &s, &o, undefined), -1);
  QJKZL_DeleteWithIterator(&it, &s, &o);
  EXPECT_EQ(Run(QJRValue(100001), a, nullptr), (std::vector<Visit>{{a, a}}));
  // An id held as a real finds the same instance as the integer.
  EXPECT_EQ(Run(QJRValue(100001.0), a, nullptr), (std::vector<Visit>{{a, a}}));
}

TEST_F(With, LazyObjectWalkReachesEveryPhase) {
  CInstance* p1 = Make(kParent, 100001);
  CInstance* changed = Make(kOther, 100002);
  changed->ChangeObjectIndex(kChild);
  CInstance* deactivatedHeld = Make(kChild, 100003);
  deactivatedHeld->i_flags |= INSTANCE_DEACTIVATED | INSTANCE_IN_DEACTIVE_LIST;
  Object_Data(kChild)->RemoveInstance(deactivatedHeld);
  deactivatedHeld->Activate();
  CInstance* stillDeactivated = Make(kGrandchild, 100004);
  stillDeactivated->i_flags |= INSTANCE_DEACTIVATED | INSTANCE_IN_DEACTIVE_LIST;
  Object_Data(kGrandchild)->RemoveInstance(stillDeactivated);
  // Put on the room's inactive list by hand and not activated, so only a walk that asks for
  // deactivated instances reaches it.
  m_room.m_Deactive.Append(stillDeactivated);
  // The order is the reverse of the with statement's: first the object's own list, then the
  // changed instance, then the activated one.
  EXPECT_EQ(Lazy(kParent, p1, nullptr, false), (std::vector<int>{100001, 100002, 100003}));
  EXPECT_EQ(Lazy(kParent, p1, nullptr, true), (std::vector<int>{100001, 100002, 100003, 100004}));
  EXPECT_EQ(Lazy(-1, p1, changed, false), (std::vector<int>{100001}));
  EXPECT_EQ(Lazy(-2, p1, changed, false), (std::vector<int>{100002}));
  EXPECT_EQ(Lazy(100002, p1, nullptr, false), (std::vector<int>{100002}));
  EXPECT_TRUE(Lazy(100099, p1, nullptr, false).empty());
  EXPECT_TRUE(Lazy(kRecursive, p1, nullptr, true).empty());
  EXPECT_TRUE(Lazy(4000, p1, nullptr, true).empty());
  // Unlinked while it is still alive, since TearDown deletes it.
  m_room.m_Deactive.Remove(stillDeactivated);
}

TEST_F(With, HandledContainerHoldsEachInstanceOnce) {
  CInstance* a = Make(kParent, 100001);
  CInstance* b = Make(kParent, 100002);
  ClearHandledContainer();
  // Answers whether the instance was already held, and adds it if not. The three calls leave b
  // before a, because the repeated a moves to the end.
  EXPECT_FALSE(InstanceHandled(a));
  EXPECT_FALSE(InstanceHandled(b));
  EXPECT_TRUE(InstanceHandled(a));  // moved to the end
  EXPECT_EQ(CountInstances(), 2);
  CheckInstances(2);
  QJObjectBase* out[2];
  QJObjectBase* last = nullptr;
  // The last instance comes back on its own and the others go into the array behind a leading
  // null. Here that gives null, b and a separate a, so reading backwards from the end meets a, b
  // and then the null.
  QJObjectBase** end = DrainHandledInstances(out, &last);
  EXPECT_EQ(end, out + 2);
  EXPECT_EQ(out[0], nullptr);
  EXPECT_EQ(out[1], b);
  EXPECT_EQ(last, a);
  EXPECT_EQ(CountInstances(), 0);
  HandleInstance(a);
  ClearHandledContainer();
  EXPECT_EQ(CountInstances(), 0);
  // A count of zero would not show a node still tied to the container, so the link inside the
  // instance is checked too.
  EXPECT_EQ(a->m_HandledNode.owner, nullptr);
}

}  // namespace
}  // namespace event_test
