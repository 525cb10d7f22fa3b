// The timeline and object resource built-ins: empty timelines, replacing a
// moment's script, deleting; object flags, references and the ancestor walk.
#include "Files/Object/ObjectKZ.h"
#include "Files/TimeLine/TimeLine.h"
#include "tests/Files/Function/Resource/ResourceTestSupport.h"

namespace {

// Exercises the timeline and object script functions against their global resource tables, reading
// each change back through a script call or straight from the table. Timelines are made by script
// and go from empty to filled, cleared and deleted. Objects are added by a fixture that links
// three of them into a parent chain, which the ancestor tests then bend into a loop.
class TimelineBuiltins : public ResourceTest {};

TEST_F(TimelineBuiltins, MomentsAndSizes) {
  const RValue& added = Call("timeline_add");
  ASSERT_TRUE(IsRef(added, REFTYPE_TIMELINE, 0));
  EXPECT_EQ(Real("timeline_size", {0}), 0);
  EXPECT_EQ(Real("timeline_max_moment", {0}), 0);
  // Steps go in as 30, 10, 30. They are kept sorted and one per step, so two remain: 10 at
  // position 0, and 30 at position 1 with the last script given.
  Call("timeline_moment_add_script", {Number(0), Number(30), Number(100001)});
  Call("timeline_moment_add_script", {Number(0), Number(10), Number(100002)});
  Call("timeline_moment_add_script", {Number(0), Number(30), Number(100003)});  // replaces
  CTimeLine* timeline = TimeLine_Data(0);
  ASSERT_EQ(timeline->GetCount(), 2);
  EXPECT_EQ(timeline->GetStep(0), 10);
  EXPECT_EQ(MomentScript(timeline->GetEvent(1)), 100003);
  EXPECT_EQ(Real("timeline_size", {0}), 2);
  EXPECT_EQ(Real("timeline_max_moment", {0}), 30);
  // Removing step 30 leaves 10 as the largest. Clearing the timeline afterwards empties it but
  // keeps it in the table.
  Call("timeline_moment_clear", {Number(0), Number(30)});
  EXPECT_EQ(Real("timeline_max_moment", {0}), 10);
  Call("timeline_clear", {Number(0)});
  EXPECT_EQ(Real("timeline_size", {0}), 0);

  EXPECT_EQ(Real("timeline_exists", {0}), 1);
  EXPECT_EQ(Call("timeline_exists", {Ref(REFTYPE_PATH, 0)}).val, 0);
  EXPECT_EQ(Real("timeline_delete", {0}), 1);
  // The deleted timeline's place stays in the table, so index 0 answers -1 quietly. Index 4 lies
  // beyond the table and raises an error, which still gives the size as 1.
  EXPECT_EQ(Real("timeline_size", {0}), -1);
  EXPECT_EQ(Real("timeline_max_moment", {0}), -1);
  EXPECT_EQ(String("timeline_get_name", {0}), "<undefined>");
  // Deleting is stricter than reading: the empty place is an error here.
  EXPECT_EQ(ErrorOf([&] { Real("timeline_delete", {0}); }), "Trying to delete non-existing timeline.");
  EXPECT_EQ(ErrorOf([&] { Real("timeline_size", {4}); }),
            "timeline_size argument 1 invalid reference to (timeline) - requested 4 max is 1");
}

// Objects 0, 1 and 2 form a chain in which 2 has parent 1 and 1 has parent 0. Object 0 keeps the
// default of no parent, and object 2 has sprite 4.
class ObjectBuiltins : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    for (int i = 0; i < 3; ++i) Object_Add();
    Object_Data(1)->m_ParentIndex = 0;
    Object_Data(2)->m_ParentIndex = 1;
    Object_Data(2)->m_SpriteIndex = 4;
  }
};

TEST_F(ObjectBuiltins, QueriesGiveBoolsReferencesAndFlags) {
  const RValue& exists = Call("object_exists", {Number(1)});
  EXPECT_EQ(exists.Kind(), VALUE_BOOL);
  EXPECT_EQ(exists.val, 1);
  EXPECT_EQ(Call("object_exists", {Ref(REFTYPE_SPRITE, 1)}).val, 0);
  // The answer stays a bool for an index that doesn't exist, not a plain number.
  EXPECT_EQ(Call("object_exists", {Number(9)}).Kind(), VALUE_BOOL);
  // No parent comes back as an object reference with index -1, so the type is kept even when there
  // is nothing to refer to.
  EXPECT_TRUE(IsRef(Call("object_get_parent", {Number(0)}), REFTYPE_OBJECT, -1));
  EXPECT_TRUE(IsRef(Call("object_get_parent", {Number(2)}), REFTYPE_OBJECT, 1));
  EXPECT_TRUE(IsRef(Call("object_get_sprite", {Number(2)}), REFTYPE_SPRITE, 4));
  EXPECT_TRUE(IsRef(Call("object_get_mask", {Number(2)}), REFTYPE_SPRITE, -1));
  Call("object_set_solid", {Number(2), BoolValue(1)});
  Call("object_set_visible", {Number(2), BoolValue(0)});
  Call("object_set_persistent", {Number(2), BoolValue(1)});
  Call("object_set_mask", {Number(2), Number(3)});
  Call("object_set_sprite", {Number(2), Number(5)});
  EXPECT_EQ(Real("object_get_solid", {2}), 1);
  EXPECT_EQ(Real("object_get_visible", {2}), 0);
  EXPECT_EQ(Real("object_get_persistent", {2}), 1);
  EXPECT_EQ(Real("object_get_physics", {2}), 0);
  EXPECT_TRUE(IsRef(Call("object_get_mask", {Number(2)}), REFTYPE_SPRITE, 3));
  EXPECT_TRUE(IsRef(Call("object_get_sprite", {Number(2)}), REFTYPE_SPRITE, 5));
  // Asking for the name of a missing object gives a placeholder text, while asking for its solid
  // flag is an error.
  EXPECT_EQ(String("object_get_name", {9}), "<undefined>");
  EXPECT_EQ(ErrorOf([&] { Real("object_get_solid", {9}); }),
            "object_get_solid argument 1 invalid reference to (object) - requested 9 max is 3");
}

TEST_F(ObjectBuiltins, AncestorsFollowTheParentChain) {
  struct Case {
    int object, ancestor;
    // The walk begins at the parent, so 2 reaches 1 and then 0, but an object is not its own
    // ancestor and the relation doesn't run downwards.
    double expected;
  } cases[] = {{2, 1, 1}, {2, 0, 1}, {1, 2, 0}, {2, 2, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.object) + " of " + std::to_string(c.ancestor));
    EXPECT_EQ(Real("object_is_ancestor", {double(c.object), double(c.ancestor)}), c.expected);
  }
  // A parent chain that loops without the ancestor ends instead of walking forever.
  Object_Data(0)->m_ParentIndex = 2;
  // The chain is now 2, 1, 0 and back to 2, so the walk from 2 meets 2 again on its third step.
  EXPECT_EQ(Real("object_is_ancestor", {2, 2}), 1);  // in its own chain now
  // Adds object 3, which exists but is in no one's chain, so the walk has to stop without finding
  // it.
  Object_Add();
  EXPECT_EQ(Real("object_is_ancestor", {2, 3}), 0);
}

}  // namespace
