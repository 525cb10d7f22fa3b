/*
 * Implements what all track kinds share: life cycle, collector marking, link resolution, tags,
 * name roles and the lists of sub-tracks and curves. A constructed track enters the sequence
 * manager's map under its id, and link tags later find it there. Keyframe reads go through
 * getKeyframes, which follows the link chain to its last track and takes that track's store.
 * Teardown has two modes, chosen by g_fGarbageCollection: without the collector a track deletes
 * its curves and sub-tracks itself, while under it the destructor drops only what no other object
 * refers to. New references between objects are reported through DeterminePotentialRoot.
 */
#include "Files/Sequence/SequenceTrack.h"

#include "Files/Code/Collector.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceProperties.h"

QJObjectBase* g_pSequenceTrackPrototype = nullptr;

namespace {

// One link step: the tag's track, looked up in the map while the tag is
// unresolved (a failed lookup is tried again next time). Outside marking the
// resolved reference takes the write barrier; marking queues it instead.
CSequenceBaseTrack* LinkStep(CSequenceBaseTrack* track, bool barrier = true) {
  // The cast relies on tags being keyed by kind: TagLink is the class that carries TRACK_TAG_LINK.
  auto* link = static_cast<TagLink*>(track->FindTag(TRACK_TAG_LINK));
  if (link == nullptr) return nullptr;
  if (link->linkedTrack == nullptr) {
    link->linkedTrack = g_SequenceManager.FindTrack(link->linkedTrackID);
    if (link->linkedTrack != nullptr && barrier) DeterminePotentialRoot(track, link->linkedTrack);
  }
  return link->linkedTrack;
}

// The last track of the chain from start, or null when the chain comes back
// to a track it passed. Brent's cycle search: no memory, linear in the chain.
CSequenceBaseTrack* ChainEndOrNull(CSequenceBaseTrack* start, bool barrier = true) {
  // The start need not lie on the cycle. For A -> B -> C -> B, the tortoise moves from A to B when
  // the hare is on B, the hare goes on to C, and on its return to B it meets the tortoise, so the
  // result is null.
  CSequenceBaseTrack* end = start;
  CSequenceBaseTrack* tortoise = start;
  CSequenceBaseTrack* hare = LinkStep(start, barrier);
  int power = 1;
  int steps = 1;
  while (hare != nullptr) {
    if (hare == tortoise) return nullptr;
    end = hare;
    // The tortoise jumps to the hare after 1, 2, 4, ... steps. The growing gap is what lets it end
    // up inside a cycle of any length and wait there for a full round.
    if (steps == power) {
      tortoise = hare;
      power *= 2;
      steps = 0;
    }
    hare = LinkStep(hare, barrier);
    ++steps;
  }
  return end;
}

}  // namespace

CSequenceBaseTrack::CSequenceBaseTrack() {
  m_kind = OBJECT_KIND_SEQUENCE_TRACK;
  id = GetTrackID();
  g_SequenceManager.trackMap.Insert(id, this);
}

// Tags go in both modes, since they are plain heap objects the collector does not know. Deleting a
// link tag leaves the track it points to alone.
CSequenceBaseTrack::~CSequenceBaseTrack() {
  if (!g_fGarbageCollection) ReleaseCurves();
  curves.clear();
  if (tags != nullptr) {
    for (auto& element : *tags) delete element.value;
    delete tags;
    tags = nullptr;
  }
  if (!g_fGarbageCollection) {
    for (CSequenceBaseTrack* track = lastSubTrack; track != nullptr;) {
      // Read before the delete, because the link is stored in the track being destroyed.
      CSequenceBaseTrack* before = track->prev;
      delete track;
      track = before;
    }
    lastSubTrack = firstSubTrack = nullptr;
    LeaveTrackMap();
  }
}

void CSequenceBaseTrack::ReleaseCurves() {
  for (CAnimCurve* curve : curves) {
    // The list keeps its pointers after a release, and Free followed by the destructor walks it
    // twice. Asking the manager first makes the second pass skip curves already taken out of the
    // table, without touching their memory.
    if (curve == nullptr || !g_AnimCurveManager.IsLiveCurve(curve)) continue;
    g_AnimCurveManager.FreeCurve(curve);
    if (!g_fGarbageCollection) delete curve;
  }
}

void CSequenceBaseTrack::LeaveTrackMap() {
  // Deletes the entry only while it still names this track, so a repeated call from PreFree, Free
  // or the destructor does nothing.
  if (g_SequenceManager.FindTrack(id) == this) g_SequenceManager.trackMap.Delete(id);
}

void CSequenceBaseTrack::PreFree() {
  ReleaseCurves();
  LeaveTrackMap();
  QJObjectBase::PreFree();
}

void CSequenceBaseTrack::Free(bool keepMap) {
  ReleaseCurves();
  LeaveTrackMap();
  FreeVars(this, keepMap, nullptr);
  delete this;
}

// Unlike Free, this does not itself touch the curve table or the track map; PreFree does that
// work.
void CSequenceBaseTrack::ThreadFree(bool keepMap, GCContext* context) {
  FreeVars(this, keepMap, context);
  delete this;
}

bool CSequenceBaseTrack::Mark4GC(uint32_t* bitmap, int slotCount) {
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  for (CAnimCurve* curve : curves) {
    if (curve != nullptr) AddGCRefObj(curve, false, this);
  }
  // Later siblings are not queued here: the parent is, and marking it walks its whole sub-track
  // list from the end.
  if (parent != nullptr) AddGCRefObj(parent, false, this);
  for (CSequenceBaseTrack* track = lastSubTrack; track != nullptr; track = track->prev)
    AddGCRefObj(track, false, this);
  for (CSequenceBaseTrack* track = prev; track != nullptr; track = track->prev)
    AddGCRefObj(track, false, this);
  // The own store too: a linked track still owns it, and reads it again
  // once the link is gone or turns out to be a cycle.
  if (IKeyframeStore* own = getKeyframeStore()) AddGCRefObj(own, false, this);
  // The end of the chain holds the keyframes this track reads, so its store must stay alive as
  // long as this track does. When the end is this track, its store was queued just above.
  CSequenceBaseTrack* end = ChainEndOrNull(this, false);
  if (end != nullptr && end != this) {
    if (IKeyframeStore* store = end->getKeyframeStore()) AddGCRefObj(store, false, this);
  }
  // The tag's resolved track, even in a chain that counts as no link: the
  // tag keeps pointing at it.
  if (CSequenceBaseTrack* linked = LinkStep(this, false)) AddGCRefObj(linked, false, this);
  return true;
}

void CSequenceBaseTrack::SetupObject() {
  SequenceScript_Share(this, &g_pSequenceTrackPrototype, SEQ_CLASS_TRACK);
}

IKeyframeStore** CSequenceBaseTrack::getKeyframeStoreRef() { return nullptr; }

IKeyframeStore* CSequenceBaseTrack::getKeyframeStore() const { return nullptr; }

CSequenceBaseTrack* CSequenceBaseTrack::getLinkedTrack() {
  if (FindTag(TRACK_TAG_LINK) == nullptr) return nullptr;
  // The chain is walked only to rule out a cycle; the result is the next track, not the last. For
  // A -> B -> C this gives B, where LinkChainEnd gives C.
  if (ChainEndOrNull(this) == nullptr) return nullptr;
  return LinkStep(this);
}

CSequenceBaseTrack* CSequenceBaseTrack::LinkChainEnd() {
  if (FindTag(TRACK_TAG_LINK) == nullptr) return this;
  CSequenceBaseTrack* end = ChainEndOrNull(this);
  // A cyclic chain falls back to the track itself, so the result is never null and getKeyframes
  // can use it unchecked.
  return end != nullptr ? end : this;
}

IKeyframeStore* CSequenceBaseTrack::getKeyframes() { return LinkChainEnd()->getKeyframeStore(); }

TrackTag* CSequenceBaseTrack::FindTag(int32_t kind) const {
  if (tags == nullptr) return nullptr;
  TrackTag* const* found = tags->Find(kind);
  return found != nullptr ? *found : nullptr;
}

void CSequenceBaseTrack::SetTag(TrackTag* tag) {
  if (tag == nullptr) return;
  if (tags == nullptr) tags = new TrackTagMap();
  TrackTag* old = FindTag(tag->kind);
  // Setting the stored tag again must stop here, or the delete below would free the tag the map
  // still holds.
  if (old == tag) return;
  tags->Insert(tag->kind, tag);
  // Deleted only after the map holds the new tag, so the map does not point at freed memory in
  // between.
  delete old;
}

void CSequenceBaseTrack::RemoveTag(int32_t kind) {
  TrackTag* old = FindTag(kind);
  if (old == nullptr) return;
  tags->Delete(kind);
  delete old;
}

void CSequenceBaseTrack::setVisible(bool visible) {
  if (this->visible() == visible) return;
  if (visible) {
    RemoveTag(TRACK_TAG_INVISIBLE);
  } else {
    SetTag(new TagInvisible());
  }
}

void CSequenceBaseTrack::setEnabled(bool enabled) {
  if (this->enabled() == enabled) return;
  if (enabled) {
    RemoveTag(TRACK_TAG_DISABLE);
  } else {
    SetTag(new TagDisable());
  }
}

void CSequenceBaseTrack::AssignBuiltinTrackName() {
  struct Role {
    const char* name;
    int32_t role;
  };
  // Compared in this order; the first equal name gives the role.
  static const Role kRoles[] = {
      {"position", 14},
      {"scale", 15},
      {"gain", 5},
      {"pitch", 6},
      {"falloff", 7},
      {"rotation", 8},
      {"blend_add", 9},
      {"blend_multiply", 10},
      {"mask", 12},
      {"subject", 13},
      {"origin", 16},
      {"image_speed", 17},
      {"image_index", 18},
      {"image_angle", 8},
      {"image_blend", 10},
      {"frameSize", 20},
      {"frame_size", 20},
      {"characterSpacing", 21},
      {"character_spacing", 21},
      {"lineSpacing", 22},
      {"line_spacing", 22},
      {"paragraphSpacing", 23},
      {"paragraph_spacing", 23},
      {"texteffect_thickness", 24},
      {"texteffect_coreColour", 25},
      {"texteffect_glowStart", 26},
      {"texteffect_glowEnd", 27},
      {"texteffect_glowColour", 28},
      {"texteffect_outlineDist", 29},
      {"texteffect_outlineColour", 30},
      {"textEffect_shadowSoftness", 31},
      {"textEffect_shadowOffset", 32},
      {"textEffect_shadowColour", 33},
      {"audioEffect_bus", 34},
      {"audioEffect_bitcrusher", 35},
      {"audioEffect_compressor", 36},
      {"audioEffect_delay", 37},
      {"audioEffect_gain", 38},
      {"audioEffect_hishelf", 39},
      {"audioEffect_hpf2", 40},
      {"audioEffect_loshelf", 41},
      {"audioEffect_lpf2", 42},
      {"audioEffect_peakeq", 43},
      {"audioEffect_reverb1", 44},
      {"audioEffect_tremolo", 45},
  };
  // Folds A to Z by hand, so the result does not depend on the locale and other bytes compare as
  // they are.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  auto equal = [&](const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] != '\0'; ++i) {
      if (i >= b.size() || lower(a[i]) != lower(b[i])) return false;
    }
    // Both must end together: "scale" against "scales" stops at i = 5 with size 6 and is not
    // equal.
    return i == b.size();
  };
  // Reset first, so a track renamed to something without a role does not keep its former one.
  builtinName = 0;
  for (const Role& role : kRoles) {
    // Several names may share a role: "Image_Angle" and "rotation" both give 8.
    if (equal(role.name, name)) {
      builtinName = role.role;
      return;
    }
  }
}

// The track's old links are overwritten without unlinking its former neighbours, so it must not be
// in another list when it is passed in.
void CSequenceBaseTrack::AddTrack(CSequenceBaseTrack* track) {
  if (track == nullptr) return;
  track->parent = this;
  track->next = nullptr;
  if (lastSubTrack == nullptr) {
    track->prev = nullptr;
    firstSubTrack = lastSubTrack = track;
  } else {
    lastSubTrack->next = track;
    track->prev = lastSubTrack;
    lastSubTrack = track;
  }
  DeterminePotentialRoot(this, track);
}

void CSequenceBaseTrack::AddCurve(CAnimCurve* curve) {
  if (curve == nullptr) return;
  curves.push_back(curve);
  DeterminePotentialRoot(this, curve);
}

CSequenceBaseTrack* CSequenceBaseTrack::GetRemappedParameter(int32_t builtin, int) const {
  // Searching from the end means that, of two sub-tracks with the same role, the one added later
  // wins.
  for (CSequenceBaseTrack* track = lastSubTrack; track != nullptr; track = track->prev) {
    if (track->builtinName == builtin) return track;
  }
  return nullptr;
}

CAnimCurve* CSequenceBaseTrack::GetCurve(int32_t curveId) const {
  for (CAnimCurve* curve : curves) {
    if (curve != nullptr && curve->id == curveId) return curve;
  }
  return nullptr;
}
