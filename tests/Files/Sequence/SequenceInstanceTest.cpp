// Sequence instances' per-path maps and the walk they are filled by.
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceWalk.h"
#include "tests/Files/Sequence/SequenceTestSupport.h"

namespace {

using gamedata::SequenceTrackSpec;

// Object identities that are never dereferenced.
QJObjectBase* Fake(uintptr_t v) { return reinterpret_cast<QJObjectBase*>(v); }

TEST(SnapshotMapTest, PathsWithTheSameHashAreDifferentKeys) {
  // A trailing null item adds nothing to the hash.
  CSeqStack one;
  one.Push(Fake(0x1000));
  CSeqStack two;
  two.Push(Fake(0x1000));
  two.Push(nullptr);
  ASSERT_EQ(CHashMapCalculateHash(CSeqStackSnapshot(one)), CHashMapCalculateHash(CSeqStackSnapshot(two)));
  SnapshotMap<CSeqTrackAudioInfo> map;
  map.emplace(CSeqStackSnapshot(one), CSeqTrackAudioInfo{-1, 1, 7});
  EXPECT_EQ(map.find(SnapshotView{two.count, two.items}), map.end());
  auto found = map.find(SnapshotView{one.count, one.items});
  ASSERT_NE(found, map.end());
  EXPECT_EQ(found->second.emitterIndex, 7);
}

TEST_F(SequenceTest, TheWalkVisitsBackwardsEntersSubSequencesOnceAndKeepsTheStackBalanced) {
  SequenceTrackSpec group = Track("GMGroupTrack", "group");
  group.subTracks = {Track("GMRealTrack", "a"), Track("GMRealTrack", "b")};
  SequenceTrackSpec subs = Track("GMSequenceTrack", "subs", {Frame(0, 1, {IndexKey(0, 1), IndexKey(1, 0)})});
  ASSERT_TRUE(Load({Sequence("outer", {group, subs}), Sequence("inner", {Track("GMBoolTrack", "x")})}));
  std::vector<std::string> visited;
  std::vector<int> depths;
  {
    SeqStackPush onSequence(Seq(0));
    Sequence_WalkTracks(Seq(0)->lastTrack, [&](CSequenceBaseTrack* track) {
      visited.push_back(track->name);
      depths.push_back(g_SeqStack.count);
    });
  }
  // subs enters inner (keyframe, key, sequence pushed) before its own
  // visit; outer under key 1 is on the stack already.
  EXPECT_EQ(visited, (std::vector<std::string>{"x", "subs", "group", "b", "a"}));
  EXPECT_EQ(depths, (std::vector<int>{6, 2, 2, 3, 3}));
  EXPECT_EQ(g_SeqStack.count, 0);
}

}  // namespace
