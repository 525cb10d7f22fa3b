/*
 * Maps kind numbers to freshly built objects: one switch makes tracks, a second picks the key
 * class for both keyframes and bare key data. Sequence_NewKeyframe and Sequence_NewKeyData share
 * the second switch through ForKeyKind and differ just in the small lambda that does the
 * construction. No state is kept, and an unknown number gives null instead of a message, so
 * callers that take numbers from outside must test the result.
 */
#include "Files/Sequence/SequenceFactory.h"

#include "Files/Sequence/KeyframeStore.h"
#include "Files/Sequence/ParameterTrack.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/SequenceTrackKinds.h"
#include "Files/Sequence/TrackKeys.h"

CSequenceBaseTrack* Sequence_NewTrack(int32_t type) {
  switch (type) {
    case TRACK_REAL:
      return new CSequenceRealTrack();
    case TRACK_GRAPHIC:
      return new CSequenceGraphicTrack();
    case TRACK_INSTANCE:
      return new CSequenceInstanceTrack();
    case TRACK_PARTICLE:
      return new CSequenceParticleTrack();
    case TRACK_COLOUR:
      return new CSequenceColorTrack();
    case TRACK_SPRITE_FRAMES:
      return new CSequenceSpriteFramesTrack();
    case TRACK_SEQUENCE:
      return new CSequenceSequenceTrack();
    case TRACK_AUDIO:
      return new CSequenceAudioTrack();
    case TRACK_TEXT:
      return new CSequenceTextTrack();
    case TRACK_GROUP:
      return new CSequenceGroupTrack();
    case TRACK_CLIPMASK:
      return new CSequenceClipMaskTrack();
    case TRACK_CLIPMASK_MASK:
      return new CSequenceClipMask_MaskTrack();
    case TRACK_CLIPMASK_SUBJECT:
      return new CSequenceClipMask_SubjectTrack();
    case TRACK_STRING:
      return new CSequenceStringTrack();
    case TRACK_BOOL:
      return new CSequenceBoolTrack();
    case TRACK_AUDIO_EFFECT:
      return new CSequenceAudioEffectTrack();
    default:
      // ReadTrack in the loader uses the result without a null test, so a kind added to its kKinds
      // table needs a case here as well.
      return nullptr;
  }
}

namespace {

// Calls make.template operator()<K>() with the key class of the kind; null
// for a kind without keys.
template <typename Make>
CSequenceBaseClass* ForKeyKind(int32_t kind, Make make) {
  // Group and clip mask kinds have no case, as their tracks carry no keys. The word template in
  // each call is required because make has a dependent type; without it the compiler would read
  // the < as a comparison.
  switch (kind) {
    case TRACK_GRAPHIC:
      return make.template operator()<CGraphicTrackKey>();
    case TRACK_AUDIO:
      return make.template operator()<CAudioTrackKey>();
    case TRACK_REAL:
      return make.template operator()<CRealTrackKey>();
    case TRACK_COLOUR:
      return make.template operator()<CColorTrackKey>();
    case TRACK_BOOL:
      return make.template operator()<CBoolTrackKey>();
    case TRACK_STRING:
      return make.template operator()<CStringTrackKey>();
    case TRACK_SEQUENCE:
      return make.template operator()<CSequenceTrackKey>();
    case TRACK_SPRITE_FRAMES:
      return make.template operator()<CSpriteFramesTrackKey>();
    case TRACK_INSTANCE:
      return make.template operator()<CInstanceTrackKey>();
    case KEY_MESSAGE_EVENT:
      return make.template operator()<CMessageEventKey>();
    case KEY_MOMENT_EVENT:
      return make.template operator()<CMomentEventKey>();
    case TRACK_TEXT:
      return make.template operator()<CTextTrackKey>();
    case TRACK_PARTICLE:
      return make.template operator()<CParticleTrackKey>();
    default:
      return nullptr;
  }
}

}  // namespace

CSequenceBaseClass* Sequence_NewKeyframe(int32_t kind) {
  // K appears in no parameter and so cannot be deduced; ForKeyKind supplies it explicitly.
  return ForKeyKind(kind, []<typename K>() -> CSequenceBaseClass* { return new Keyframe<K>(); });
}

CSequenceBaseClass* Sequence_NewKeyData(int32_t kind) {
  return ForKeyKind(kind, []<typename K>() -> CSequenceBaseClass* { return new K(); });
}
