// Tracks: ids and the track map, tags and link chains, owned curves,
// collector marking and the clip mask's children.
#include "Files/Code/GCObjectContainer.h"
#include "tests/Files/Sequence/TrackTestSupport.h"

namespace {

// Lists the direct children front to back, using firstSubTrack and next alone;
// ExpectConsistentList checks the other direction.
std::vector<CSequenceBaseTrack*> SubTracks(const CSequenceBaseTrack* track) {
  std::vector<CSequenceBaseTrack*> list;
  for (CSequenceBaseTrack* t = track->firstSubTrack; t != nullptr; t = t->next) list.push_back(t);
  return list;
}

// The list read backwards must be the same list.
void ExpectConsistentList(const CSequenceBaseTrack* owner) {
  // A removal that forgets prev or lastSubTrack still looks right to SubTracks and shows up here.
  // Each track found goes in at the front, so walking x2, y, x1 from the end gives x1, y, x2 for
  // the comparison.
  std::vector<CSequenceBaseTrack*> backwards;
  for (CSequenceBaseTrack* t = owner->lastSubTrack; t != nullptr; t = t->prev)
    backwards.insert(backwards.begin(), t);
  EXPECT_EQ(backwards, SubTracks(owner));
  for (CSequenceBaseTrack* t : backwards) EXPECT_EQ(t->parent, owner);
}

TEST_F(TrackTest, IdsAreConsecutiveAndNeverGivenOutAgain) {
  auto* a = new CSequenceGroupTrack();
  auto* b = new CSequenceRealTrack();
  EXPECT_EQ(b->id, a->id + 1);
  EXPECT_EQ(g_SequenceManager.FindTrack(a->id), a);
  // Copied first, because b must not be read once it has been freed.
  const int released = b->id;
  b->Free(false);
  EXPECT_EQ(g_SequenceManager.FindTrack(released), nullptr);
  auto* c = new CSequenceGraphicTrack();
  // With a at id n, b had n + 1 and c gets n + 2: the freed id is not reused, so an id kept from b
  // cannot come to mean another track.
  EXPECT_EQ(c->id, released + 1);
}

TEST_F(TrackTest, KindsTypesStoresAndClassNames) {
  struct Case {
    CSequenceBaseTrack* track;
    int32_t type;
    // Whether the kind has a keyframe store of its own. The clip mask, its two child kinds and the
    // group (types 8 to 11) have none.
    bool keyed;
    const char* className;
    const char* prototypeName;
  };
  // The type numbers are spelled out and have gaps (no 12, 15 or 16), so they cannot be derived
  // from a row's position. The real, colour, clip mask and audio effect tracks have class names of
  // their own, and the other kinds share SequenceTrack. The colour prototype's name has no "Track"
  // in it, unlike the rest.
  const Case cases[] = {
      {new CSequenceGraphicTrack(), 1, true, "SequenceTrack", "SequenceTrackPrototype"},
      {new CSequenceAudioTrack(), 2, true, "SequenceTrack", "SequenceTrackPrototype"},
      {new CSequenceRealTrack(), 3, true, "SequenceRealTrack", "SequenceRealTrackPrototype"},
      {new CSequenceColorTrack(), 4, true, "SequenceColourTrack", "SequenceColourPrototype"},
      {new CSequenceBoolTrack(), 5, true, "SequenceTrack", "SequenceTrackPrototype"},
      {new CSequenceStringTrack(), 6, true, "SequenceTrack", "SequenceTrackPrototype"},
      {new CSequenceSequenceTrack(), 7, true, "SequenceTrack", "SequenceTrackPrototype"},
      {new CSequenceClipMaskTrack(), 8, false, "SequenceClipMaskTrack", "SequenceClipMaskTrackPrototype"},
      {new CSequenceClipMask_MaskTrack(), 9, false, "SequenceTrack", "SequenceTrackPrototype"},
      {new CSequenceClipMask_SubjectTrack(), 10, false, "SequenceTrack", "SequenceTrackPrototype"},
      {new CSequenceGroupTrack(), 11, false, "SequenceTrack", "SequenceTrackPrototype"},
      {new CSequenceSpriteFramesTrack(), 13, true, "SequenceTrack", "SequenceTrackPrototype"},
      {new CSequenceInstanceTrack(), 14, true, "SequenceTrack", "SequenceTrackPrototype"},
      {new CSequenceTextTrack(), 17, true, "SequenceTrack", "SequenceTrackPrototype"},
      {new CSequenceParticleTrack(), 18, true, "SequenceTrack", "SequenceTrackPrototype"},
      {new CSequenceAudioEffectTrack(), 19, true, "SequenceAudioEffectTrack",
       "SequenceAudioEffectTrackPrototype"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(c.track->type, c.type);
    EXPECT_EQ(c.track->m_kind, OBJECT_KIND_SEQUENCE_TRACK);
    EXPECT_STREQ(c.track->m_class, c.className);
    // An assertion that stops the test, since the next line reads through the prototype.
    ASSERT_NE(c.track->m_pPrototype, nullptr);
    EXPECT_STREQ(c.track->m_pPrototype->m_class, c.prototypeName);
    IKeyframeStore* store = c.track->getKeyframeStore();
    EXPECT_EQ(store != nullptr, c.keyed);
    EXPECT_EQ(c.track->getKeyframeStoreRef() != nullptr, c.keyed);
    if (store != nullptr) {
      // The reference is the address of the slot holding the store, so reading through it must
      // give the same store.
      EXPECT_EQ(*c.track->getKeyframeStoreRef(), store);
      EXPECT_EQ(store->m_kind, OBJECT_KIND_KEYFRAME_STORE);
      EXPECT_STREQ(store->m_class, "SequenceKeyframeStore");
    }
    EXPECT_TRUE(c.track->visible());
    EXPECT_TRUE(c.track->enabled());
    EXPECT_EQ(c.track->getLinkedTrack(), nullptr);
  }
}

TEST_F(TrackTest, TagsHideDisableAndComeOffAgain) {
  auto* track = new CSequenceGraphicTrack();
  track->SetTag(new TagInvisible());
  track->SetTag(new TagDisable());
  EXPECT_FALSE(track->visible());
  EXPECT_FALSE(track->enabled());
  track->SetTag(new TagInvisible());  // the same kind again replaces it
  // Three tags were set but two remain: the second invisible tag took the first one's place. That
  // is why a single removal below is enough to make the track visible.
  EXPECT_EQ(track->tags->GetCount(), 2);
  track->RemoveTag(TRACK_TAG_INVISIBLE);
  EXPECT_TRUE(track->visible());
  EXPECT_FALSE(track->enabled());
  // Removing a tag that is not there changes nothing; the disable tag is the one left.
  track->RemoveTag(TRACK_TAG_INVISIBLE);
  EXPECT_EQ(track->tags->GetCount(), 1);
}

TEST_F(TrackTest, ALinkChainShowsTheLastTracksKeyframes) {
  auto* t1 = new CSequenceRealTrack();
  auto* t2 = new CSequenceRealTrack();
  auto* t3 = new CSequenceRealTrack();
  t1->SetTag(new TagLink(t2->id));
  t2->SetTag(new TagLink(t3->id));
  // getLinkedTrack takes a single step, from t1 to t2, while getKeyframes follows the links to the
  // end of the chain, t3.
  EXPECT_EQ(t1->getLinkedTrack(), t2);
  EXPECT_EQ(t1->getKeyframes(), t3->keyframeStore);
  EXPECT_EQ(t2->getKeyframes(), t3->keyframeStore);
  EXPECT_EQ(t3->getKeyframes(), t3->keyframeStore);

  // An id no track has yet: the own store, until the track appears.
  auto* waiting = new CSequenceRealTrack();
  // g_CurrTrackID is the id the next track will get, so no other track may be created between this
  // line and late. The link stores an id and not a pointer, which lets it start working once late
  // exists.
  waiting->SetTag(new TagLink(g_CurrTrackID));
  EXPECT_EQ(waiting->getLinkedTrack(), nullptr);
  EXPECT_EQ(waiting->getKeyframes(), waiting->keyframeStore);
  auto* late = new CSequenceRealTrack();
  EXPECT_EQ(waiting->getLinkedTrack(), late);
  EXPECT_EQ(waiting->getKeyframes(), late->keyframeStore);
}

// The chain's tracks would otherwise be walked for ever.
TEST_F(TrackTest, AChainThatComesBackCountsAsNoLink) {
  // Three shapes of loop: self links to itself, a, b and c form a ring, and lead stands outside
  // the ring but runs into it. For lead, checking just for a return to the starting track would
  // not end the walk.
  auto* self = new CSequenceRealTrack();
  self->SetTag(new TagLink(self->id));
  auto* a = new CSequenceRealTrack();
  auto* b = new CSequenceRealTrack();
  auto* c = new CSequenceRealTrack();
  auto* lead = new CSequenceRealTrack();
  a->SetTag(new TagLink(b->id));
  b->SetTag(new TagLink(c->id));
  c->SetTag(new TagLink(a->id));
  lead->SetTag(new TagLink(a->id));
  for (CSequenceRealTrack* track : {self, a, b, c, lead}) {
    SCOPED_TRACE(track->id);
    EXPECT_EQ(track->getLinkedTrack(), nullptr);
    EXPECT_EQ(track->getKeyframes(), track->keyframeStore);
    float value = 0;
    // Each track falls back to its own store, which is empty here, so there is no value to give.
    EXPECT_FALSE(track->evaluate(0, 0, 10, &value));
  }
  // Marking the chain ends too (the sweep traces everything the container
  // holds).
  AddGlobalObject(lead);
  SweepUnreachableForTest();
  EXPECT_EQ(g_SequenceManager.FindTrack(lead->id), lead);
  RemoveGlobalObject(lead);
}

// The collector keeps what a held track reaches: its sub-tracks, its store
// and keyframes, and the track it links to.
TEST_F(TrackTest, MarkingKeepsSubTracksStoresAndTheLinkedTrack) {
  auto* held = new CSequenceAudioTrack();
  auto* sub = new CSequenceRealTrack();
  auto* linked = new CSequenceGraphicTrack();
  auto* loose = new CSequenceGraphicTrack();
  // The sweep is expected to free loose, so its id is saved for the lookup afterwards.
  const int looseId = loose->id;
  held->AddTrack(sub);
  held->SetTag(new TagLink(linked->id));
  ASSERT_TRUE(linked->keyframeStore->AddKeyframeCommon(
      1, 1, false, false, Channels<CGraphicTrackKey>({{0, new CGraphicTrackKey()}})));
  // A constant 2 from frame 0 for 10 frames; the read at frame 5 after the sweep falls inside it.
  AddConstant(sub, 0, 2, 10);
  // The link hides this keyframe, as getKeyframes returns the linked track's store. It must be
  // marked all the same, or removing the link would expose a freed store.
  ASSERT_TRUE(held->keyframeStore->AddKeyframeCommon(3, 1, false, false, new ChannelMap<CAudioTrackKey>()));
  AddGlobalObject(held);
  SweepUnreachableForTest();
  EXPECT_EQ(g_SequenceManager.FindTrack(sub->id), sub);
  EXPECT_EQ(g_SequenceManager.FindTrack(linked->id), linked);
  EXPECT_EQ(g_SequenceManager.FindTrack(looseId), nullptr);
  EXPECT_EQ(held->getKeyframes(), linked->keyframeStore);
  // Reads down to a single key, so the whole path from held through the link, store and keyframe
  // has to have survived.
  EXPECT_EQ(linked->keyframeStore->Get(0)->First()->m_kind, OBJECT_KIND_TRACK_KEY);
  float value = 0;
  EXPECT_TRUE(sub->getValue(0, 5, 30, &value));
  EXPECT_EQ(value, 2);
  // Its own keyframes outlived the link.
  held->RemoveTag(TRACK_TAG_LINK);
  // Stops the test if the link still applies, before the own store's first keyframe is read.
  ASSERT_EQ(held->getKeyframes(), held->keyframeStore);
  EXPECT_EQ(held->keyframeStore->Get(0)->key, 3);
  RemoveGlobalObject(held);
}

TEST_F(TrackTest, ReleasingATrackEmptiesItsCurvesTableSlots) {
  CAnimCurve* kept = TableCurve({});
  CAnimCurve* owned = TableCurve({});
  // Made directly and not through the manager, so it takes no table slot: the count below stays at
  // 2.
  auto* outside = new CAnimCurve();
  ASSERT_EQ(g_AnimCurveManager.numCurves, 2);
  auto* track = new CSequenceRealTrack();
  track->AddCurve(owned);
  track->AddCurve(outside);
  track->AddCurve(nullptr);
  // The null curve is ignored, leaving owned and outside.
  EXPECT_EQ(track->curves.size(), 2u);
  EXPECT_EQ(track->GetCurve(owned->id), owned);
  // Both ids are saved because freeing the track ends its own life and that of the curve it owns.
  const int slot = owned->id;
  const int id = track->id;
  track->Free(false);
  EXPECT_EQ(g_AnimCurveManager.GetCurveFromID(slot), nullptr);
  // The track held two curves, but the count drops by one, from 2 to 1, since outside had no slot
  // to empty. The unrelated curve keeps its slot.
  EXPECT_EQ(g_AnimCurveManager.numCurves, 1);
  EXPECT_EQ(g_AnimCurveManager.GetCurveFromID(kept->id), kept);
  EXPECT_EQ(g_SequenceManager.FindTrack(id), nullptr);
}

TEST_F(TrackTest, SubTracksAppendInOrderAndRolesAreFoundFromTheEnd) {
  auto* owner = new CSequenceGraphicTrack();
  auto* x1 = new CSequenceRealTrack();
  auto* x2 = new CSequenceRealTrack();
  auto* y = new CSequenceRealTrack();
  // x1 and x2 share role 1 so that the lookup has to choose between them.
  x1->builtinName = 1;
  x2->builtinName = 1;
  y->builtinName = 2;
  owner->AddTrack(x1);
  owner->AddTrack(y);
  owner->AddTrack(nullptr);
  owner->AddTrack(x2);
  EXPECT_EQ(SubTracks(owner), (std::vector<CSequenceBaseTrack*>{x1, y, x2}));
  ExpectConsistentList(owner);
  // The search runs from the last child back, so x2, added after x1, wins. A role no child has
  // gives null.
  EXPECT_EQ(owner->GetRemappedParameter(1, 0), x2);
  EXPECT_EQ(owner->GetRemappedParameter(2, 0), y);
  EXPECT_EQ(owner->GetRemappedParameter(3, 0), nullptr);
}

TEST_F(TrackTest, ClipMaskChildrenAreFoundAndReplaced) {
  auto* clip = new CSequenceClipMaskTrack();
  auto* mask = new CSequenceClipMask_MaskTrack();
  auto* subject = new CSequenceClipMask_SubjectTrack();
  auto* third = new CSequenceGroupTrack();
  clip->AddTrack(mask);
  clip->AddTrack(subject);
  clip->AddTrack(third);
  EXPECT_EQ(clip->GetMaskTrack(), mask);
  EXPECT_EQ(clip->GetSubjectTrack(), subject);

  // A null replacement removes the child of the given kind. The mask is first in the list here, so
  // firstSubTrack has to move on to subject.
  clip->ReplaceTrack(nullptr, TRACK_CLIPMASK_MASK);
  EXPECT_EQ(SubTracks(clip), (std::vector<CSequenceBaseTrack*>{subject, third}));
  ExpectConsistentList(clip);
  // The removed track must not keep links into the list it left, or adding it elsewhere would drag
  // old neighbours along.
  EXPECT_EQ(mask->prev, nullptr);
  EXPECT_EQ(mask->next, nullptr);
  EXPECT_EQ(clip->GetMaskTrack(), nullptr);

  auto* newMask = new CSequenceClipMask_MaskTrack();
  clip->ReplaceTrack(newMask, TRACK_CLIPMASK_MASK);  // none there: appended
  auto* newSubject = new CSequenceClipMask_SubjectTrack();
  clip->ReplaceTrack(newSubject, TRACK_CLIPMASK_SUBJECT);  // in the old one's place
  // The subject was first and its replacement stays first, while the mask had nothing to replace
  // and goes to the end.
  EXPECT_EQ(SubTracks(clip), (std::vector<CSequenceBaseTrack*>{newSubject, third, newMask}));
  ExpectConsistentList(clip);
  // newMask is now the tail and newSubject the head, so these two removals exercise both ends of
  // the list and leave third as first and last at once.
  clip->ReplaceTrack(nullptr, TRACK_CLIPMASK_MASK);
  clip->ReplaceTrack(nullptr, TRACK_CLIPMASK_SUBJECT);
  EXPECT_EQ(SubTracks(clip), (std::vector<CSequenceBaseTrack*>{third}));
  ExpectConsistentList(clip);

  // Of several masks the last one counts.
  auto* second = new CSequenceClipMask_MaskTrack();
  // newMask was taken out above and can be added again because its removal unlinked it.
  clip->AddTrack(newMask);
  clip->AddTrack(second);
  EXPECT_EQ(clip->GetMaskTrack(), second);
}

}  // namespace
