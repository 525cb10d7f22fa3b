// The script view of sequences, instances and tracks: bounds and console
// lines, track lists and their order, keyframe arrays, tags, roles, heads
// and the instance's sequence.
#include <functional>

#include "Files/Sequence/KeyframeStore.h"
#include "Files/Sequence/TrackKeys.h"
#include "tests/Files/Sequence/PropertyTestSupport.h"

namespace {

using runner_test::ConsoleCapture;

// The cap of 100 ends the walk if broken links form a loop, so the comparison fails instead of the
// test hanging.
std::vector<CSequenceBaseTrack*> ListOf(CSequenceBaseTrack* first) {
  std::vector<CSequenceBaseTrack*> list;
  for (CSequenceBaseTrack* t = first; t != nullptr && list.size() < 100; t = t->next) list.push_back(t);
  return list;
}

// The same list walked back from its last track, reversed: equal to ListOf
// only when the prev links agree with the next links.
std::vector<CSequenceBaseTrack*> BackwardsOf(CSequenceBaseTrack* last) {
  // Each track goes in at the front, so the result reads first to last and can be compared with
  // the same expected list as ListOf.
  std::vector<CSequenceBaseTrack*> list;
  for (CSequenceBaseTrack* t = last; t != nullptr && list.size() < 100; t = t->prev)
    list.insert(list.begin(), t);
  return list;
}

// The cases share one sequence and one track and run in order, so a refused value must read back
// what an earlier case stored: 2.9 is cut to loopmode 2, and the refused -1 after it still reads
// 2. The printed line shows the value as it was passed, 2.500000, not a truncated one.
TEST_F(PropertyTest, OutOfBoundsModesPrintTheirLineAndKeepTheOldValue) {
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  CSequenceBaseTrack* real = Sequence_NewTrack(TRACK_REAL);
  struct Case {
    SequenceScriptClassId cls;
    QJObjectBase* object;
    const char* property;
    double value;
    const char* line;  // "" when the value is stored
    double readBack;
  };
  const Case cases[] = {
      {SEQ_CLASS_SEQUENCE, sequence, "loopmode", 3,
       "Trying to set loopmode property of sequence to out-of-bounds value 3.000000\n", 0},
      {SEQ_CLASS_SEQUENCE, sequence, "loopmode", 2.9, "", 2},
      {SEQ_CLASS_SEQUENCE, sequence, "loopmode", -1,
       "Trying to set loopmode property of sequence to out-of-bounds value -1.000000\n", 2},
      {SEQ_CLASS_SEQUENCE, sequence, "playbackSpeedType", 2.5,
       "Trying to set playbackSpeedType property of sequence to out-of-bounds value 2.500000\n", 0},
      {SEQ_CLASS_SEQUENCE, sequence, "playbackSpeedType", 1, "", 1},
      {SEQ_CLASS_REAL_TRACK, real, "interpolation", 7,
       "Trying to set interpolation property of track to out-of-bounds value 7.000000\n", 0},
      {SEQ_CLASS_REAL_TRACK, real, "interpolation", 1, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " " + std::to_string(c.value));
    // Made anew for each case, so the text compared is that of one Set alone, and an accepted
    // value must print nothing.
    ConsoleCapture console;
    Set(c.cls, c.object, c.property, Number(c.value));
    EXPECT_EQ(console.Text(), c.line);
    EXPECT_EQ(GetReal(c.cls, c.object, c.property), c.readBack);
  }
}

// Unlike the modes, which refuse a bad value and keep the old one, these properties replace a
// negative value with 0.
TEST_F(PropertyTest, NegativeLengthsAndVolumesStoreZero) {
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  CSequenceInstance* instance = g_SequenceManager.GetNewInstance();
  Set(SEQ_CLASS_SEQUENCE, sequence, "length", Number(-5));
  Set(SEQ_CLASS_SEQUENCE, sequence, "volume", Number(-1));
  Set(SEQ_CLASS_INSTANCE, instance, "volume", Number(-1));
  EXPECT_EQ(sequence->length, 0.0f);
  EXPECT_EQ(sequence->volume, 0.0f);
  EXPECT_EQ(instance->volume, 0.0f);
  // A value in range still gets through after the clamp; 0.5 is exact in float, so plain equality
  // holds.
  Set(SEQ_CLASS_INSTANCE, instance, "volume", Number(0.5));
  EXPECT_EQ(instance->volume, 0.5f);
}

// The same array is given first to a sequence and then to a group, so the second assignment also
// has to move tracks that already belong somewhere.
TEST_F(PropertyTest, ASequencesTracksReadBackReversedAndATracksInOrderWithItAsParent) {
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  CSequenceBaseTrack* t[3] = {Sequence_NewTrack(TRACK_GRAPHIC), Sequence_NewTrack(TRACK_GRAPHIC),
                              Sequence_NewTrack(TRACK_GRAPHIC)};
  RValue list = Array({Obj(t[0]), Obj(t[1]), Obj(t[2])});
  Set(SEQ_CLASS_SEQUENCE, sequence, "tracks", list);
  // A sequence returns its tracks in the opposite order to the array: t0, t1, t2 comes back as t2,
  // t1, t0. Script code that reads the list and writes it back therefore flips it.
  EXPECT_EQ(GetObjects(SEQ_CLASS_SEQUENCE, sequence, "tracks"), Objects({t[2], t[1], t[0]}));
  // Reading by index uses that same reversed order, so index 0 is the last track given.
  EXPECT_EQ(Get(SEQ_CLASS_SEQUENCE, sequence, "tracks", 0).pObj, t[2]);

  CSequenceBaseTrack* group = Sequence_NewTrack(TRACK_GROUP);
  Set(SEQ_CLASS_TRACK, group, "tracks", list);
  // For a track, reading returns the order of the array, although the links below it run the other
  // way, as the next test shows with ListOf.
  EXPECT_EQ(GetObjects(SEQ_CLASS_TRACK, group, "tracks"), Objects({t[0], t[1], t[2]}));
  for (CSequenceBaseTrack* track : t) EXPECT_EQ(track->parent, group);
  // Moved under the group, they left the sequence.
  EXPECT_EQ(sequence->firstTrack, nullptr);
  // Both ends must be cleared: a lastTrack left behind would point at a track that now belongs to
  // the group.
  EXPECT_EQ(sequence->lastTrack, nullptr);

  // A number changes nothing; [] empties.
  Set(SEQ_CLASS_TRACK, group, "tracks", Number(4));
  EXPECT_EQ(ListOf(group->firstSubTrack).size(), 3u);
  RValue empty = Array({});
  Set(SEQ_CLASS_TRACK, group, "tracks", empty);
  EXPECT_EQ(group->firstSubTrack, nullptr);
  EXPECT_EQ(group->lastSubTrack, nullptr);
  FREE_RValue(&list);
  FREE_RValue(&empty);
}

// A track has a single pair of prev and next links, so it can be in one list at a time. Linking it
// into a second list without unlinking it first would join the two lists or break the old one,
// which is why the lists are checked in both directions.
TEST_F(PropertyTest, ATrackGivenTwiceOrStillInAnotherListIsUnlinkedFirst) {
  CSequence* a = g_SequenceManager.GetNewSequence();
  CSequence* b = g_SequenceManager.GetNewSequence();
  CSequenceBaseTrack* t1 = Sequence_NewTrack(TRACK_GRAPHIC);
  CSequenceBaseTrack* t2 = Sequence_NewTrack(TRACK_GRAPHIC);
  CSequenceBaseTrack* t3 = Sequence_NewTrack(TRACK_GRAPHIC);
  a->AddTrack(t1);
  a->AddTrack(t2);
  a->AddTrack(t3);
  // t2 goes to b twice: b holds it once, a keeps t1 and t3 linked together.
  RValue twice = Array({Obj(t2), Obj(t2)});
  // t2 is in the middle of a, so taking it out must join t1 and t3 on both sides. The second entry
  // finds t2 already in b, and linking it again without unlinking would make it its own neighbour.
  Set(SEQ_CLASS_SEQUENCE, b, "tracks", twice);
  EXPECT_EQ(ListOf(b->firstTrack), std::vector<CSequenceBaseTrack*>{t2});
  EXPECT_EQ(BackwardsOf(b->lastTrack), std::vector<CSequenceBaseTrack*>{t2});
  EXPECT_EQ(ListOf(a->firstTrack), (std::vector<CSequenceBaseTrack*>{t1, t3}));
  EXPECT_EQ(BackwardsOf(a->lastTrack), (std::vector<CSequenceBaseTrack*>{t1, t3}));

  // Under a track, from another track's list.
  CSequenceBaseTrack* g1 = Sequence_NewTrack(TRACK_GROUP);
  CSequenceBaseTrack* g2 = Sequence_NewTrack(TRACK_GROUP);
  // Now the two tracks of the next array come from different kinds of owner: t1 from a group and
  // t3 from a sequence.
  g1->AddTrack(t1);
  RValue one = Array({Obj(t1), Obj(t3)});
  Set(SEQ_CLASS_TRACK, g2, "tracks", one);
  // The links run opposite to the array: t1, t3 is stored as t3, t1. The tracks getter turns this
  // round again when it reads a track's list.
  EXPECT_EQ(ListOf(g2->firstSubTrack), (std::vector<CSequenceBaseTrack*>{t3, t1}));
  EXPECT_EQ(BackwardsOf(g2->lastSubTrack), (std::vector<CSequenceBaseTrack*>{t3, t1}));
  EXPECT_EQ(g1->firstSubTrack, nullptr);

  // A track cannot go below itself or below its own sub-track.
  RValue self = Array({Obj(g2)});
  EXPECT_EQ(ScriptErrorOf([&] { Set(SEQ_CLASS_TRACK, g2, "tracks", self); }),
            "Entry 0 in array passed to tracks property holds the track it is given to");
  // This makes g1 the parent of g2, so putting g1 under g2 would close a loop in the tree, and a
  // walk down or up it would not end.
  g1->AddTrack(g2);
  RValue above = Array({Obj(t3), Obj(g1)});
  EXPECT_EQ(ScriptErrorOf([&] { Set(SEQ_CLASS_TRACK, g2, "tracks", above); }),
            "Entry 1 in array passed to tracks property holds the track it is given to");
  // The bad entry came second, after a valid t3, yet the list is as before: the array is checked
  // in full before a track is moved.
  EXPECT_EQ(ListOf(g2->firstSubTrack), (std::vector<CSequenceBaseTrack*>{t3, t1}));
  for (RValue* value : {&twice, &one, &self, &above}) FREE_RValue(value);
}

// Each case fails for a different reason, and after each one the sequence must still hold just the
// track it began with. An assignment that emptied the list before checking the array would lose
// it.
TEST_F(PropertyTest, TrackListErrorsChangeNothing) {
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  CSequenceBaseTrack* kept = Sequence_NewTrack(TRACK_GRAPHIC);
  sequence->AddTrack(kept);
  // The valid track comes first, so code that linked entries while checking them would leave it in
  // the sequence.
  RValue mixed = Array({Obj(Sequence_NewTrack(TRACK_GRAPHIC)), Number(1)});
  RefDynamicArrayOfRValue* bare = ARRAY_RefAlloc();
  bare->m_length = 3;  // elements claimed, no storage
  RValue noStorage;
  RValue_SetArray(&noStorage, bare);
  // The calls differ in value and in whether they pass an index, so each case carries its own
  // call. The last one passes the same bad array with index 0 and expects the index error, which
  // shows that the index is checked before the entries.
  const struct {
    std::function<void()> call;
    const char* error;
  } cases[] = {
      {[&] { Set(SEQ_CLASS_SEQUENCE, sequence, "tracks", mixed); },
       "Entry 1 in array passed to tracks property is not a track"},
      {[&] { Set(SEQ_CLASS_SEQUENCE, sequence, "tracks", noStorage); },
       "Invalid array passed to tracks property"},
      {[&] { Set(SEQ_CLASS_SEQUENCE, sequence, "tracks", mixed, 0); },
       "Can't currently set an individual element of the tracks property"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScriptErrorOf(c.call), c.error);
    EXPECT_EQ(ListOf(sequence->firstTrack), std::vector<CSequenceBaseTrack*>{kept});
  }
  // The claimed length goes back to 0 before the value is freed, so that it agrees with the
  // missing storage and no element is looked for there.
  bare->m_length = 0;
  FREE_RValue(&mixed);
  FREE_RValue(&noStorage);
}

// A group has no keyframe store: reading gives -1, and writing is an error even for an empty
// array.
TEST_F(PropertyTest, KeyframesFollowLinksAndAGroupHasNone) {
  CSequenceBaseTrack* group = Sequence_NewTrack(TRACK_GROUP);
  EXPECT_EQ(GetReal(SEQ_CLASS_TRACK, group, "keyframes"), -1);
  RValue empty = Array({});
  EXPECT_EQ(ScriptErrorOf([&] { Set(SEQ_CLASS_TRACK, group, "keyframes", empty); }),
            "Track data is corrupted");

  CSequenceBaseTrack* owner = Sequence_NewTrack(TRACK_GRAPHIC);
  CSequenceBaseTrack* linked = Sequence_NewTrack(TRACK_GRAPHIC);
  auto* keyframe = static_cast<CKeyframeBase*>(Sequence_NewKeyframe(TRACK_GRAPHIC));
  RValue one = Array({Obj(keyframe)});
  Set(SEQ_CLASS_TRACK, owner, "keyframes", one);
  // The link holds the owner's id, not a pointer, so the owner is looked up by that id when the
  // linked track is used.
  linked->SetTag(new TagLink(owner->id));
  EXPECT_EQ(GetReal(SEQ_CLASS_TRACK, linked, "linked"), 1);
  EXPECT_EQ(Get(SEQ_CLASS_TRACK, linked, "linkedTrack").pObj, owner);
  // The linked track was given no keyframes itself; those it returns are the owner's, so a write
  // through either track changes both.
  EXPECT_EQ(GetObjects(SEQ_CLASS_TRACK, linked, "keyframes"), Objects({keyframe}));
  // [] empties the store, through the link too.
  Set(SEQ_CLASS_TRACK, linked, "keyframes", empty);
  EXPECT_TRUE(owner->getKeyframeStore()->keyframes.empty());
  FREE_RValue(&empty);
  FREE_RValue(&one);
}

// Two rules hold here: the keyframes are stored as given, without sorting by key, and a single
// entry of the wrong kind refuses the whole array.
TEST_F(PropertyTest, KeyframeArraysTakeOnlyKeyframesOfTheStoresKeyClassInTheirOwnOrder) {
  CSequenceBaseTrack* track = Sequence_NewTrack(TRACK_REAL);
  IKeyframeStore* store = track->getKeyframeStore();
  auto* late = static_cast<CKeyframeBase*>(Sequence_NewKeyframe(TRACK_REAL));
  auto* early = static_cast<CKeyframeBase*>(Sequence_NewKeyframe(TRACK_REAL));
  late->key = 20;
  early->key = 5;
  RValue unsorted = Array({Obj(late), Obj(early)});
  // Taken before the assignment, since the counter only has to grow, not reach a certain value.
  const int64_t before = store->changeIndex;
  Set(SEQ_CLASS_REAL_TRACK, track, "keyframes", unsorted);
  EXPECT_EQ(store->keyframes, (std::vector<CKeyframeBase*>{late, early}));  // not sorted
  EXPECT_GT(store->changeIndex, before);

  RValue otherClass = Array({Obj(Sequence_NewKeyframe(TRACK_GRAPHIC))});
  // The first entry is a valid keyframe and the second a track. Had the valid part been kept, the
  // store would hold one keyframe and not two.
  RValue notKeyframe = Array({Obj(early), Obj(track)});
  for (RValue* value : {&otherClass, &notKeyframe}) {
    EXPECT_EQ(ScriptErrorOf([&] { Set(SEQ_CLASS_REAL_TRACK, track, "keyframes", *value); }),
              "Invalid value found in keyframe array passed to keyframes property");
    EXPECT_EQ(store->keyframes.size(), 2u);
  }
  // The store's own member takes the same assignment.
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  auto* moment = static_cast<CKeyframeBase*>(Sequence_NewKeyframe(KEY_MOMENT_EVENT));
  RValue moments = Array({Obj(moment)});
  Set(SEQ_CLASS_SEQUENCE, sequence, "momentKeyframes", moments);
  EXPECT_EQ(GetObjects(SEQ_CLASS_SEQUENCE, sequence, "momentKeyframes"), Objects({moment}));
  // Both lanes belong to the same sequence, but each accepts its own key class, so a moment
  // keyframe is refused in the message lane.
  EXPECT_EQ(ScriptErrorOf([&] { Set(SEQ_CLASS_SEQUENCE, sequence, "messageEventKeyframes", moments); }),
            "Invalid value found in keyframe array passed to keyframes property");
  RValue* member = sequence->momentKeyframes->FindValue("keyframes");
  ASSERT_NE(member, nullptr);
  // The member found by name must be a property value and not a plain one, so that access to it
  // goes through the property code.
  EXPECT_TRUE(IsPropertyValue(member));
  // Without its store, a sequence's lane is corrupt.
  auto* lane = sequence->messageEventKeyframes;
  // The store is set aside in lane and put back below, so the sequence is whole again when the
  // test is done with it.
  sequence->messageEventKeyframes = nullptr;
  EXPECT_EQ(GetReal(SEQ_CLASS_SEQUENCE, sequence, "messageEventKeyframes"), -1);
  EXPECT_EQ(ScriptErrorOf([&] { Set(SEQ_CLASS_SEQUENCE, sequence, "messageEventKeyframes", moments); }),
            "Sequence data is corrupted");
  sequence->messageEventKeyframes = lane;
  for (RValue* value : {&unsorted, &otherClass, &notKeyframe, &moments}) FREE_RValue(value);
}

// Hidden and disabled are each kept as a tag on the track, and the lack of a tag reads as 1.
// Hiding twice must leave one tag, as a second would survive the next showing and keep the track
// hidden.
TEST_F(PropertyTest, VisibilityAndEnablingKeepOneTagEach) {
  CSequenceBaseTrack* track = Sequence_NewTrack(TRACK_GRAPHIC);
  Set(SEQ_CLASS_TRACK, track, "visible", Number(0));
  Set(SEQ_CLASS_TRACK, track, "visible", Number(0));
  // An assertion that stops the test, because the lines below go through this pointer.
  ASSERT_NE(track->tags, nullptr);
  EXPECT_EQ(track->tags->GetCount(), 1);
  EXPECT_EQ(GetReal(SEQ_CLASS_TRACK, track, "visible"), 0);
  Set(SEQ_CLASS_TRACK, track, "enabled", Number(0));
  EXPECT_EQ(track->tags->GetCount(), 2);
  Set(SEQ_CLASS_TRACK, track, "visible", Number(1));
  // Showing the track takes away its own tag only: the count drops from 2 to 1 and enabled still
  // reads 0.
  EXPECT_EQ(track->tags->GetCount(), 1);
  EXPECT_EQ(GetReal(SEQ_CLASS_TRACK, track, "visible"), 1);
  EXPECT_EQ(GetReal(SEQ_CLASS_TRACK, track, "enabled"), 0);
}

// The whole name must match apart from case. A space in place of the underscore or at the end
// gives role 0, while frame_size and FrameSize both give 20.
TEST_F(PropertyTest, ATracksNameGivesItsRoleIgnoringCase) {
  CSequenceBaseTrack* track = Sequence_NewTrack(TRACK_REAL);
  const struct {
    const char* name;
    double role;
  } cases[] = {{"Image_Angle", 8},
               {"image angle", 0},
               {"POSITION", 14},
               {"frame_size", 20},
               {"FrameSize", 20},
               {"position ", 0},
               {"audioEffect_Reverb1", 44},
               {"texteffect_glowColour", 28},
               {"", 0}};
  // One track takes all the names in turn, so a 0 right after another role, as in 8 and then 0,
  // shows that an unknown name resets the role instead of leaving the old one. The name itself is
  // kept as given, with its case and spaces.
  for (const auto& c : cases) {
    RValue name = Text(c.name);
    Set(SEQ_CLASS_REAL_TRACK, track, "name", name);
    FREE_RValue(&name);
    EXPECT_EQ(GetReal(SEQ_CLASS_REAL_TRACK, track, "subType"), c.role) << c.name;
    EXPECT_EQ(track->name, c.name);
  }
}

TEST_F(PropertyTest, HeadsAreClampedToTheSequenceAndDirectionsToTheirSign) {
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  sequence->length = 60;
  CSequenceInstance* instance = g_SequenceManager.GetNewInstance();
  Set(SEQ_CLASS_INSTANCE, instance, "headPosition", Number(500));
  EXPECT_EQ(instance->headPosition, 500.0f);  // no sequence yet
  // From here on the instance has a length to be held to, so the 500 that was stored above becomes
  // 60 when set again.
  instance->sequence = sequence->id;
  const struct {
    double value;
    float head;
  } heads[] = {{500, 60}, {-3, 0}, {12.5, 12.5f}};
  for (const auto& c : heads) {
    Set(SEQ_CLASS_INSTANCE, instance, "headPosition", Number(c.value));
    EXPECT_EQ(instance->headPosition, c.head);
    // The last head must follow the new one, so that a jump made by script does not look like a
    // stretch that was played.
    EXPECT_EQ(instance->lastHeadPosition, c.head);
  }
  // The order matters, as a value without a sign keeps the current direction: 0 gives 1 at first,
  // but -1 after -0.5 has turned the head. NaN is neither above nor below 0 and leaves -1 as well.
  const struct {
    double value;
    float direction;
  } directions[] = {{0, 1}, {-0.5, -1}, {std::nan(""), -1}, {0, -1}, {3, 1}};
  for (const auto& c : directions) {
    Set(SEQ_CLASS_INSTANCE, instance, "headDirection", Number(c.value));
    EXPECT_EQ(instance->headDirection, c.direction) << c.value;
  }
}

// A refused value prints its reason and leaves the first sequence in place. The accepted ones come
// last, moving to the second sequence by object and then back to the first by id.
TEST_F(PropertyTest, AnInstancesSequenceIsSetByObjectOrIdWithItsLines) {
  CSequence* first = g_SequenceManager.GetNewSequence();
  CSequence* second = g_SequenceManager.GetNewSequence();
  CSequenceInstance* instance = g_SequenceManager.GetNewInstance();
  instance->sequence = first->id;
  // An object value holding a null pointer, which has its own line, apart from the one for a
  // number that matches no sequence.
  RValue nullObject;
  RValue_SetObject(&nullObject, nullptr);
  const struct {
    RValue value;
    const char* line;
    int32_t id;
  } cases[] = {
      {Number(999), "sequence property - specified sequence does not exist\n", first->id},
      {Number(-1), "sequence property - specified sequence does not exist\n", first->id},
      {Obj(instance), "sequence property - specified object is not a sequence\n", first->id},
      {nullObject, "sequence property - invalid sequence specified\n", first->id},
      {Obj(second), "", second->id},
      {Number(first->id), "", first->id},
  };
  for (const auto& c : cases) {
    ConsoleCapture console;
    Set(SEQ_CLASS_INSTANCE, instance, "sequence", c.value);
    // An empty line in the table means success. Its text holds an id known only at run time, so it
    // is built here from the id expected.
    const std::string expected =
        c.line[0] != '\0' ? std::string(c.line) : "setting sequence ID " + std::to_string(c.id) + "!!!\n";
    EXPECT_EQ(console.Text(), expected);
    EXPECT_EQ(instance->sequence, c.id);
  }
  EXPECT_EQ(Get(SEQ_CLASS_INSTANCE, instance, "sequence").pObj, first);
  // Written directly, past the setter, which would refuse it. With no sequence behind the id, the
  // getter returns the number itself instead of an object.
  instance->sequence = 77;
  EXPECT_EQ(GetReal(SEQ_CLASS_INSTANCE, instance, "sequence"), 77);
}

// The mask and subject properties have no list of their own: they find and replace entries among
// the clip track's sub-tracks, and accept only a track of the matching kind.
TEST_F(PropertyTest, AClipMasksPartsAreSubTracksOfTheirKind) {
  auto* clip = static_cast<CSequenceClipMaskTrack*>(Sequence_NewTrack(TRACK_CLIPMASK));
  CSequenceBaseTrack* mask = Sequence_NewTrack(TRACK_CLIPMASK_MASK);
  CSequenceBaseTrack* mask2 = Sequence_NewTrack(TRACK_CLIPMASK_MASK);
  CSequenceBaseTrack* subject = Sequence_NewTrack(TRACK_CLIPMASK_SUBJECT);
  EXPECT_EQ(ScriptErrorOf([&] { Set(SEQ_CLASS_CLIPMASK_TRACK, clip, "mask", Obj(subject)); }),
            "Attempting to set mask track to an invalid value");
  EXPECT_EQ(ScriptErrorOf([&] { Set(SEQ_CLASS_CLIPMASK_TRACK, clip, "subject", Number(3)); }),
            "Attempting to set subject track to an invalid value");
  Set(SEQ_CLASS_CLIPMASK_TRACK, clip, "mask", Obj(mask));
  Set(SEQ_CLASS_CLIPMASK_TRACK, clip, "subject", Obj(subject));
  EXPECT_EQ(Get(SEQ_CLASS_CLIPMASK_TRACK, clip, "mask").pObj, mask);
  EXPECT_EQ(Get(SEQ_CLASS_CLIPMASK_TRACK, clip, "subject").pObj, subject);
  // The new mask takes the place of the old one at the front, before the subject, so the list
  // still has two entries and not three.
  Set(SEQ_CLASS_CLIPMASK_TRACK, clip, "mask", Obj(mask2));
  EXPECT_EQ(ListOf(clip->firstSubTrack), (std::vector<CSequenceBaseTrack*>{mask2, subject}));
  EXPECT_EQ(BackwardsOf(clip->lastSubTrack), (std::vector<CSequenceBaseTrack*>{mask2, subject}));
  // The replaced mask must hold no links to its old neighbours; a leftover next would still lead
  // to the subject from outside the list.
  EXPECT_EQ(mask->prev, nullptr);
  EXPECT_EQ(mask->next, nullptr);
  EXPECT_EQ(mask2->parent, clip);
}

// Reading elementID is not a plain read: when no element can be found, the getter also writes -1
// over the stored 12.
TEST_F(PropertyTest, AnInstanceWithoutARoomHasNoElement) {
  CSequenceInstance* instance = g_SequenceManager.GetNewInstance();
  instance->elementID = 12;
  // The seams are shared by the whole program, so they are saved here and restored at the end. The
  // checks between are EXPECT ones, which go on after a failure, so a failed comparison does not
  // skip the restore.
  const SequenceInstanceSeams saved = SequenceInstance_Seams();
  SequenceInstanceSeams none = saved;
  none.findElement = nullptr;
  SequenceInstance_SetSeams(none);
  EXPECT_EQ(GetReal(SEQ_CLASS_INSTANCE, instance, "elementID"), -1);
  EXPECT_EQ(instance->elementID, -1);
  EXPECT_EQ(ScriptErrorOf([&] { Get(SEQ_CLASS_INSTANCE, instance, "elementID", 0); }),
            "trying to index a property which is not an array");
  SequenceInstance_SetSeams(saved);
}

}  // namespace
