// Change stamps, lazy dirtiness and the sequence stack's snapshot keys.
#include <gtest/gtest.h>

#include "Files/Sequence/SequenceBase.h"
#include "tests/Files/Code/ObjectTestSupport.h"

namespace {

// A dependant that counts its dirtiness updates and takes the newest stamp
// of one source, as keyframes and channels do.
class CountingObject : public CSequenceBaseClass {
 public:
  CountingObject() { m_kind = OBJECT_KIND_KEYFRAME; }
  // Asking the source first makes it refresh its own stamp, so a change passes down a chain of
  // dependants before this object compares.
  void UpdateDirtiness() override {
    ++updates;
    if (source != nullptr && source->IsDirty(changeIndex)) changeIndex = source->changeIndex;
  }
  int updates = 0;
  CSequenceBaseClass* source = nullptr;
};

class SequenceBaseTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    // The counters are global; without the reset the literal stamps and track ids below would
    // depend on the tests run before.
    SequenceBase_ResetCounters();
  }
};

TEST_F(SequenceBaseTest, FirstObjectTakesStampOneAndTheFirstTrackIdIsZero) {
  auto* object = new CountingObject();
  EXPECT_EQ(object->changeIndex, 1);
  EXPECT_EQ(object->lastCheckedIndex, 1);
  EXPECT_EQ(GetCurrSeqObjChangeIndex(), 2);
  EXPECT_EQ(GetTrackID(), 0);
  EXPECT_EQ(GetTrackID(), 1);
  // The object was made with stamp 1, which moved the counter to 2; the signal takes 2 and moves
  // it to 3.
  object->SignalChange();
  EXPECT_EQ(object->changeIndex, 2);
  EXPECT_EQ(GetCurrSeqObjChangeIndex(), 3);
}

TEST_F(SequenceBaseTest, IsDirtyComparesWithTheOwnStampAndUpdatesOncePerCounterValue) {
  auto* object = new CountingObject();
  EXPECT_FALSE(object->IsDirty(object->changeIndex));
  EXPECT_TRUE(object->IsDirty(object->changeIndex - 1));
  EXPECT_EQ(object->updates, 1);  // made one below the counter: the first call updates
  EXPECT_FALSE(object->IsDirty(object->changeIndex));
  EXPECT_EQ(object->updates, 1);
  auto* other = new CountingObject();  // a stamp anywhere moves the counter
  (void)other;
  // Making the other object moved the counter from 2 to 3, so the next question updates again
  // although this object has not changed.
  object->IsDirty(0);
  EXPECT_EQ(object->updates, 2);
}

TEST_F(SequenceBaseTest, ADependantTakesItsSourcesNewerStamp) {
  auto* source = new CountingObject();
  auto* dependant = new CountingObject();
  dependant->source = source;
  // The source has stamp 1 and the dependant 2, so the source's older stamp is not taken. After
  // the signal the source has 3, and asking about 2 pulls that in and answers true.
  const int64_t built = dependant->changeIndex;
  EXPECT_FALSE(dependant->IsDirty(built));
  source->SignalChange();
  EXPECT_TRUE(dependant->IsDirty(built));
  EXPECT_EQ(dependant->changeIndex, source->changeIndex);
}

TEST_F(SequenceBaseTest, StackDoublesFromOneAndPopStopsAtEmpty) {
  CSeqStack stack;
  auto* a = new CountingObject();
  auto* b = new CountingObject();
  auto* c = new CountingObject();
  stack.Push(a);
  EXPECT_EQ(stack.capacity, 1);
  stack.Push(b);
  stack.Push(c);
  // Capacity goes 1, 2, 4, so three items leave one slot free.
  EXPECT_EQ(stack.capacity, 4);
  EXPECT_EQ(stack.count, 3);
  stack.Pop();
  stack.Pop();
  stack.Pop();
  // The fourth Pop meets an empty stack and must leave the count at 0, not -1.
  stack.Pop();
  EXPECT_EQ(stack.count, 0);
}

TEST_F(SequenceBaseTest, SnapshotsCompareByOrderAndAnEmptyOneHashesToZero) {
  auto* a = new CountingObject();
  auto* b = new CountingObject();
  CSeqStack forward;
  forward.Push(a);
  forward.Push(b);
  CSeqStack backward;
  backward.Push(b);
  backward.Push(a);
  const CSeqStackSnapshot ab(forward);
  const CSeqStackSnapshot ba(backward);
  const CSeqStackSnapshot copy(ab);
  EXPECT_TRUE(CHashMapCompareKeys(ab, copy));
  EXPECT_EQ(CHashMapCalculateHash(ab), CHashMapCalculateHash(copy));
  // Same items in the other order: the keys must differ, as they stand for different paths.
  EXPECT_FALSE(CHashMapCompareKeys(ab, ba));
  forward.Pop();  // the snapshot keeps its own copy
  EXPECT_TRUE(CHashMapCompareKeys(ab, copy));
  const CSeqStackSnapshot empty;
  EXPECT_EQ(CHashMapCalculateHash(empty), 0u);
  EXPECT_TRUE(CHashMapCompareKeys(empty, CSeqStackSnapshot()));
  // The documented formula for one item at position 0 (shift 7).
  CSeqStack one;
  one.Push(a);
  // Only the low 32 bits of the pointer enter the hash.
  const auto v = uint32_t(reinterpret_cast<uintptr_t>(a));
  EXPECT_EQ(CHashMapCalculateHash(CSeqStackSnapshot(one)), (v << 24) | (v >> 7));
}

}  // namespace
