/*
 * Evaluates a sequence's track tree at a head position and applies the result to object instances,
 * sounds, text and particle systems. HandleUpdateTracks keeps a TrackEvalNode for each track it
 * evaluates, builds the track's world matrix, calls the handler for its kind and recurses into its
 * subtracks; HandleSequenceTrackUpdate recurses into nested sequences. All of them share
 * g_SeqStack, whose path is the key into the instance's instance, audio and particle maps, so
 * pushes must follow the order used at set-up. Evaluated values stay on the node and are redone
 * when the head changes or a parent was redone.
 */
#include "Files/SequenceRoom/TrackUpdate.h"

#include <algorithm>
#include <cmath>

#include "Files/Base/GameTimer.h"
#include "Files/Code/Collector.h"
#include "Files/Instance/Instance.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceParticles.h"
#include "Files/Sequence/SequencePlayback.h"
#include "Files/Sequence/SequenceTrackKinds.h"
#include "Files/Sequence/SequenceWalk.h"
#include "Files/Sequence/TrackEval.h"
#include "Files/SequenceRoom/SequenceEvents.h"
#include "Files/SequenceRoom/SequenceRoom.h"
#include "Files/Sound/AudioStructs.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

// The id a node of an instance track reports without an instance (noone).
constexpr int32_t kNoInstance = -4;

// HandleUpdateTracks skips tracks of these kinds, so they get no node and no matrix of their own.
bool IsParameterKind(int32_t type) {
  return type == TRACK_REAL || type == TRACK_COLOUR || type == TRACK_BOOL || type == TRACK_STRING ||
         type == TRACK_AUDIO_EFFECT;
}

template <typename K>
CKeyFrameStore<K>* OwnerStore(CSequenceBaseTrack* track) {
  IKeyframeStore* store = track->getKeyframes();
  return store != nullptr ? store->As<K>() : nullptr;
}

// The span of keyframe i: its length, or for a stretched one the distance
// to the next key (to `end` for the last).
float Span(const IKeyframeStore& store, int i, float end) {
  const CKeyframeBase* keyframe = store.keyframes[size_t(i)];
  if (!keyframe->stretch) return keyframe->length;
  // With stretched keys at 10 and 25 the first spans 15 frames; a last key at 40 with an end of 60
  // spans 20.
  const float next = i + 1 < int(store.keyframes.size()) ? store.keyframes[size_t(i) + 1]->key : end;
  return next - keyframe->key;
}

qjMatrix Identity() {
  qjMatrix m;
  qjMatrix::SetIdentity(&m);
  return m;
}

CInstance* LiveInstance(int32_t id) {
  if (id < 0) return nullptr;
  CInstance* found = CInstance::Find(id);
  // A marked instance is treated like a missing one, so the handlers leave it alone.
  return found != nullptr && !found->Is(INSTANCE_MARKED) ? found : nullptr;
}

// The sprite's own sequence raises its message events as the graphic track
// plays it.
void SpriteSequenceMessages(TrackEval& values, CSequenceInstance* instance, double fps, float head,
                            float lastHead, float direction, CSprite* sprite,
                            CKeyFrameStore<CGraphicTrackKey>* store) {
  CSequence* own = sprite->i_sequence;
  // With the image index overridden, the sprite's own sequence no longer chooses the frame, so it
  // raises no messages.
  if (own == nullptr || (values.overrides & TRACK_OVERRIDE_IMAGE_INDEX) != 0 ||
      store->getKeyframeCount() == 0)
    return;
  const int index = store->GetKeyframeIndexAtFrame(head, own->length);
  if (index < 0 || sprite->GetCount() < 2) return;
  const float key = store->keyframes[size_t(index)]->key;
  float span = store->keyframes[size_t(index)]->length;
  if (store->keyframes[size_t(index)]->stretch) span = Span(*store, index, own->length) - 1;
  // Keeps the position within the keyframe. For a key at 10 with length 5, a head at 18 gives 15,
  // and so a local distance of 5.
  const float position = std::min(std::max(head, key), key + span);
  const float rate = own->playbackSpeedType != 0 ? float(g_GameTimer.GetFPS()) : 1.0f;
  float local = position - key;
  // With the image speed overridden, the distance gathered on the node replaces the one measured
  // from the key; a negative one is not used.
  if ((values.overrides & TRACK_OVERRIDE_IMAGE_SPEED) != 0 && values.animDistance >= 0)
    local = values.animDistance;
  // Fitting the position may change the direction it is given, so it gets a throwaway copy and the
  // caller's direction is what reaches the message queue.
  float ignored = direction;
  const float t = Sequence_FitPosition(own->loopmode, own->length, rate * local, &ignored);
  if (own->lastTrack == nullptr || own->lastTrack->type != TRACK_SPRITE_FRAMES) return;
  HandleSpriteMessageEvents(own, instance->id, fps, own->playbackSpeed, direction, lastHead, t);
}

void HandleSpriteTrackUpdate(TrackEval& values, CSequenceInstance* instance, CSequenceBaseTrack* track,
                             double fps, float direction, float lastHead, float head, float length,
                             bool reEvaluated) {
  // Reset first, so that each early return below leaves the node without a sprite.
  values.spriteIndex = -1;
  CKeyFrameStore<CGraphicTrackKey>* store = OwnerStore<CGraphicTrackKey>(track);
  if (store == nullptr) return;
  Keyframe<CGraphicTrackKey>* keyframe = store->GetKeyframeAtFrame(head, length);
  if (keyframe == nullptr) return;
  CGraphicTrackKey* key = keyframe->First();
  if (key == nullptr || !Sprite_Exists(key->spriteIndex)) return;
  values.spriteIndex = key->spriteIndex;
  CSprite* sprite = Sprite_Data(key->spriteIndex);
  // The origin was zeroed by the re-evaluation: add the sprite's once, not
  // at every visit (a standing head would otherwise move it each step).
  if (reEvaluated && sprite != nullptr) {
    if ((values.overrides & TRACK_OVERRIDE_XORIGIN) == 0) values.xorigin += float(sprite->i_xorigin);
    if ((values.overrides & TRACK_OVERRIDE_YORIGIN) == 0) values.yorigin += float(sprite->i_yorigin);
  }
  if (sprite != nullptr)
    SpriteSequenceMessages(values, instance, fps, head, lastHead, direction, sprite, store);
}

// HandleUpdateTracks calls this twice per visit. Phase 0 comes before the node's matrix is built
// and only adds the nested sequence's origin, which that matrix needs. Phase 1 comes after, with
// the finished world matrix, and evaluates the nested tracks. Joining the two would leave either
// the matrix without the origin or the nested tracks without their placement.
void HandleSequenceTrackUpdate(CLayerSequenceElement* element, CSequence* sequence,
                               CSequenceInstance* instance, TrackEval& values, TrackEvalNode** slot,
                               float head, float lastHead, float direction, TrackEvalNode* node,
                               const qjMatrix& world, CSequenceBaseTrack* track, int phase,
                               bool reEvaluated) {
  values.sequenceID = -1;
  values.sequence = nullptr;
  CKeyFrameStore<CSequenceTrackKey>* store = OwnerStore<CSequenceTrackKey>(track);
  if (store == nullptr || sequence == nullptr) return;
  int first[2];
  int last[2];
  // A negative playback speed moves the head against its nominal direction, so the search is given
  // the opposite one.
  const float headDir = sequence->playbackSpeed < 0 ? -direction : direction;
  if (!store->GetKeyframeIndexRanges(sequence->loopmode, std::fabs(sequence->playbackSpeed), sequence->length,
                                     lastHead, head, headDir, first, last, false, false))
    return;
  const float whole = std::trunc(head);
  const float moving = lastHead > head ? -1.0f : 1.0f;
  for (int r = 0; r < 2; ++r) {
    if (first[r] < 0) continue;
    for (int i = first[r]; i <= last[r]; ++i) {
      if (i >= store->getKeyframeCount()) break;
      Keyframe<CSequenceTrackKey>* keyframe = store->Get(i);
      CSequenceTrackKey* key = keyframe->First();
      if (key == nullptr) continue;
      CSequence* sub = g_SequenceManager.GetSequenceFromID(key->sequenceIndex);
      // A sequence already on the path would be entered for ever.
      if (sub == nullptr || SeqStack_Holds(sub)) continue;
      // Keyframe, key and nested sequence stay on the path for this turn of the loop only, which
      // keeps the entries of two keyframes apart.
      SeqStackPush onKeyframe(keyframe);
      SeqStackPush onKey(key);
      SeqStackPush onSequence(sub);
      const float start = keyframe->key;
      const float span = Span(*store, i, sequence->length);
      // The whole frame decides: a key at 10 spanning 5 covers a head of 14.9, which truncates to
      // 14, but not one of 15. Because the test is negated, a NaN head is skipped as well.
      if (!(start <= whole && whole < start + span)) continue;
      if (phase == 0) {
        // On a visit without re-evaluation the origin is still in the values from before; adding
        // it again would shift the track at each visit.
        if (reEvaluated) {
          if ((values.overrides & TRACK_OVERRIDE_XORIGIN) == 0) values.xorigin += sub->xorigin;
          if ((values.overrides & TRACK_OVERRIDE_YORIGIN) == 0) values.yorigin += sub->yorigin;
        }
        continue;
      }
      values.sequenceID = sub->id;
      values.sequence = sub;
      DeterminePotentialRoot(node, sub);
      // Nested frames per frame of the outer sequence: with an outer speed of 30 per second and a
      // nested speed of 60 the rate is 2. An outer speed of 0 cannot be divided by and leaves the
      // rate at 1.
      float rate = 1.0f;
      if (sequence->playbackSpeed != 0)
        rate = sequence->playbackSpeedType == 0 ? sub->playbackSpeed / sequence->playbackSpeed
                                                : sub->playbackSpeed;
      // Measured from the start of the keyframe: head 14, start 10 and rate 2 give a nested
      // position of 8.
      const float localHead = (std::min(std::max(head, start), start + span) - start) * rate;
      // A last head from before the keyframe is clamped to its start, so the nested sequence
      // begins its movement at 0.
      const float localLast = (std::min(std::max(lastHead, start), start + span) - start) * rate;
      // A local copy, since the nested loop mode may turn the direction around without affecting
      // the outer sequence.
      float localDirection = moving;
      const float fitted = Sequence_FitPosition(sub->loopmode, sub->length, localHead, &localDirection);
      // Passing reEvaluated as the force flag makes the nested tracks follow when this one was
      // redone, because they inherit values from its node.
      HandleUpdateTracks(element, sub, instance, slot, node, fitted, localLast, localDirection, world, track,
                         sub->lastTrack, reEvaluated);
    }
  }
}

// Resetting the index is what marks the entry as silent; HandleAudioTrackUpdate judges by it
// whether a key is playing.
void StopKeySound(CSeqTrackAudioInfo& entry, CSequenceAudioTrack* track) {
  Audio_SoundStop(entry.soundIndex);
  entry.soundIndex = -1;
  if (track != nullptr && track->bus != nullptr) Audio_BusClearEmitters(track->bus);
}

void RouteToBus(const CSeqTrackAudioInfo& entry, CSequenceAudioTrack* track) {
  if (track != nullptr && track->bus != nullptr && Audio_EmitterExists(entry.emitterIndex))
    Audio_EmitterSetBus(entry.emitterIndex, track->bus);
}

struct AudioPlace {
  float gain, x, y;
};

// Writes the node's current sound settings to the emitter of a playing key and reports both ids in
// the values. The ids are reported even when the emitter no longer exists.
void UpdateKeySound(TrackEval& values, const CSeqTrackAudioInfo& entry, CSequenceAudioTrack* track,
                    const AudioPlace& place) {
  if (Audio_EmitterExists(entry.emitterIndex)) {
    Audio_EmitterSetGain(entry.emitterIndex, place.gain);
    Audio_EmitterSetPitch(entry.emitterIndex, values.pitch);
    Audio_EmitterSetFalloff(entry.emitterIndex, values.falloffRef, values.falloffMax, values.falloffFactor);
    Audio_EmitterSetPosition(entry.emitterIndex, place.x, place.y, 0);
    if (track != nullptr) {
      track->UpdateBusLayout();
      // Compared first, so the bus is only set when it differs from the one the emitter already
      // has.
      if (track->bus != nullptr && Audio_EmitterGetBus(entry.emitterIndex) != track->bus)
        Audio_EmitterSetBus(entry.emitterIndex, track->bus);
    }
  }
  values.emitterIndex = entry.emitterIndex;
  values.soundIndex = entry.soundIndex;
}

// Expects entry.direction to be set already, because the start offset depends on it.
void StartKeySound(TrackEval& values, CSeqTrackAudioInfo& entry, CSequenceAudioTrack* track,
                   const AudioPlace& place, const CAudioTrackKey* key, const CKeyframeBase* keyframe,
                   const CSequence* sequence, const CSequenceInstance* instance, float head) {
  QJAL_PlaybackProperties props = Audio_PlaybackPropsCreate();
  props.type = 2;
  props.emitter = entry.emitterIndex;
  props.sound = key->soundIndex;
  props.priority = 1;
  props.loop = key->playbackMode == 1;
  props.offset = SequenceSoundStartOffset(entry.direction, head, keyframe->key, keyframe->length,
                                          sequence->playbackSpeed * instance->speedScale);
  // Placed before playback begins, so the sound does not start from the emitter's previous
  // position; the other settings follow in UpdateKeySound.
  if (Audio_EmitterExists(entry.emitterIndex))
    Audio_EmitterSetPosition(entry.emitterIndex, place.x, place.y, 0);
  entry.soundIndex = Audio_SoundPlay(props);
  // The index stays -1 on failure, so the key counts as silent and the next visit tries again.
  if (entry.soundIndex == -1) {
    values.emitterIndex = entry.emitterIndex;
    values.soundIndex = entry.soundIndex;
    return;
  }
  UpdateKeySound(values, entry, track, place);
}

// Goes through all keys and not just the active one, because a key the head has left must have its
// sound stopped.
void HandleAudioTrackUpdate(CSequence* sequence, CSequenceInstance* instance, TrackEval& values,
                            const qjMatrix& world, float head, float lastHead, float direction,
                            CSequenceBaseTrack* track) {
  values.emitterIndex = -1;
  values.soundIndex = -1;
  CKeyFrameStore<CAudioTrackKey>* store = OwnerStore<CAudioTrackKey>(track);
  if (store == nullptr) return;
  auto* audio = track->type == TRACK_AUDIO ? static_cast<CSequenceAudioTrack*>(track) : nullptr;
  // The three gains multiply: 0.5 on the track, 0.8 on the instance and 1 on the sequence give
  // 0.4. The position is the translation of the world matrix.
  const AudioPlace place{values.gain * instance->volume * sequence->volume, world.m[12], world.m[13]};
  // Left null when the instance is paused or finished or the track is hidden; no key then matches,
  // and each playing sound is stopped below.
  Keyframe<CAudioTrackKey>* active = nullptr;
  if (!instance->finished && !instance->paused && track->visible())
    active = store->GetKeyframeAtFrame(head, sequence->length);
  for (int i = 0; i < store->getKeyframeCount(); ++i) {
    Keyframe<CAudioTrackKey>* keyframe = store->Get(i);
    SeqStackPush onKeyframe(keyframe);
    for (auto& element : *keyframe->channels) {
      CAudioTrackKey* key = element.value;
      if (key == nullptr) continue;
      SeqStackPush onKey(key);
      auto found = instance->audioInfo.find(CurrentPath());
      // No entry is added here, so a key without one stays silent.
      if (found == instance->audioInfo.end()) continue;
      CSeqTrackAudioInfo& entry = found->second;
      const bool playing = entry.soundIndex != -1;
      if (keyframe != active) {
        if (playing) StopKeySound(entry, audio);
        continue;
      }
      // The first product compares the sound with the nominal direction, the second with the
      // actual movement. A forward sound with the head going from 24 to 20 gives 1 * -4, which is
      // negative, and starts again. A loop that jumps back within the same key does the same.
      if (playing &&
          (float(entry.direction) * direction < 0 || float(entry.direction) * (head - lastHead) < 0)) {
        // Turned around: the sound restarts in the new direction.
        StopKeySound(entry, audio);
      } else if (playing) {
        UpdateKeySound(values, entry, audio, place);
        continue;
      }
      // Stored before the start, which reads it for the offset.
      entry.direction = int32_t(direction);
      RouteToBus(entry, audio);
      StartKeySound(values, entry, audio, place, key, keyframe, sequence, instance, head);
    }
  }
}

// The frame the instance's sprite's own sequence shows after `distance`
// frames of this sequence, or no change (false).
bool OwnSequenceFrame(const CSequence* sequence, const CSequence* own, float distance, float* index) {
  // Both rates below divide by this speed; returning false leaves the instance's frame as it is.
  if (sequence->playbackSpeed == 0) return false;
  // With an own speed of 15 and a sequence speed of 30 the rate is 0.5, so a distance of 10 frames
  // gives position 5.
  float rate = own->playbackSpeed / sequence->playbackSpeed;
  // The own speed is per step here, so the frame rate turns it into frames per second first: 1 per
  // step at 60 fps against a sequence speed of 30 gives 2.
  if (own->playbackSpeedType != 0)
    rate = float(g_GameTimer.GetFPS()) / sequence->playbackSpeed * own->playbackSpeed;
  const float w = Sequence_FitPosition(own->loopmode, own->length, rate * distance, nullptr);
  CSequenceBaseTrack* frames = own->lastTrack;
  if (frames == nullptr || frames->type != TRACK_SPRITE_FRAMES) return false;
  CKeyFrameStore<CSpriteFramesTrackKey>* store = OwnerStore<CSpriteFramesTrackKey>(frames);
  if (store == nullptr || store->getKeyframeCount() == 0) return false;
  Keyframe<CSpriteFramesTrackKey>* keyframe = store->GetKeyframeAtFrame(w, own->length);
  CSpriteFramesTrackKey* key = keyframe != nullptr ? keyframe->First() : nullptr;
  *index = key != nullptr ? float(key->imageIndex) : -1.0f;
  return true;
}

// Writes only the properties that a track sets or that changed on the element. Others keep what
// the object's own code gave them, which writing everything at each visit would undo.
void ApplyToInstance(CInstance* driven, const CLayerSequenceElement* element, const CSequence* sequence,
                     const TrackEval& values, const InstanceTransform& tf) {
  const uint64_t changed = element != nullptr ? element->m_dirtyflags : 0;
  const CLayer* layer = element != nullptr ? element->m_pLayer : nullptr;
  // The second argument says whether a change on the element also counts. Position, rotation and
  // scale do, since the element's placement is part of the matrix behind tf.
  auto has = [&](int32_t role, bool elementToo) {
    return (values.setMask & TrackRoleBit(role)) != 0 || (elementToo && (changed & TrackRoleBit(role)) != 0);
  };
  // A layer offset sets no role bit although it moves the result, so it has to force the write by
  // itself.
  if (driven->Is(INSTANCE_UI_SPACE) || has(TRACK_ROLE_POSITION, true) ||
      (layer != nullptr && (layer->m_xoffset != 0 || layer->m_yoffset != 0)))
    driven->SetPosition(tf.x, tf.y);
  if (has(TRACK_ROLE_ROTATION, true)) driven->SetImageAngle(tf.angle);
  if (has(TRACK_ROLE_SCALE, true)) {
    driven->SetImageScaleX(tf.scalex);
    driven->SetImageScaleY(tf.scaley);
  }
  const uint32_t elementColour = element != nullptr ? element->m_imageBlend & 0xFFFFFFu : 0xFFFFFFu;
  const float elementAlpha = element != nullptr ? element->m_imageAlpha : 1.0f;
  // White and an alpha of 1 are neutral, so without a blend track the instance's own colour is
  // left alone.
  if (has(TRACK_ROLE_BLEND_MULTIPLY, false) || elementColour != 0xFFFFFFu || elementAlpha != 1.0f) {
    // The result replaces the instance's blend and alpha and does not build on them, so repeated
    // visits do not darken it further.
    SequenceBlend(elementColour, elementAlpha, values.colormultiply, &driven->i_imageblend,
                  &driven->i_imagealpha);
    // The blend fields were written directly, so the flag has to be worked out again. It holds
    // only for scale 1, angle 0, white and full alpha together; one differing value clears it.
    const bool plain = driven->i_imagescalex == 1.0f && driven->i_imagescaley == 1.0f &&
                       driven->i_imageangle == 0.0f && driven->i_imageblend == 0xFFFFFFu &&
                       driven->i_imagealpha == 1.0f;
    if (plain) {
      driven->i_flags |= INSTANCE_DEFAULT_TRANSFORM;
    } else {
      driven->i_flags &= ~uint32_t(INSTANCE_DEFAULT_TRANSFORM);
    }
  }
  if (has(TRACK_ROLE_IMAGE_SPEED, false)) {
    driven->i_imagespeed = values.imagespeed;
    CSprite* sprite = Sprite_Data(driven->i_spriteindex);
    float index = 0;
    // The sprite's own sequence picks the frame only when no image index track does, and only for
    // a distance that is not negative.
    if (!has(TRACK_ROLE_IMAGE_INDEX, false) && sprite != nullptr && sprite->i_sequence != nullptr &&
        values.animDistance >= 0 &&
        OwnSequenceFrame(sequence, sprite->i_sequence, values.animDistance, &index))
      driven->SetImageIndexExt(index);
  }
  // Comes last, so an image index track has the final word on the frame.
  if (has(TRACK_ROLE_IMAGE_INDEX, false)) driven->SetImageIndexExt(values.imageindex);
}

void HandleInstanceTrackUpdate(CLayerSequenceElement* element, CSequence* sequence,
                               CSequenceInstance* instance, TrackEval& values, const qjMatrix& world,
                               float head, CSequenceBaseTrack* track) {
  // Stays in place unless the active key turns out to have a live instance.
  values.instanceID = kNoInstance;
  CKeyFrameStore<CInstanceTrackKey>* store = OwnerStore<CInstanceTrackKey>(track);
  if (store == nullptr) return;
  // One transform serves every key, since they share the track's matrix.
  const InstanceTransform tf = InstanceTransformFromMatrix(world, values.rotation);
  if (store->getKeyframeCount() == 0) return;
  Keyframe<CInstanceTrackKey>* active = store->GetKeyframeAtFrame(head, sequence->length);
  for (int i = 0; i < store->getKeyframeCount(); ++i) {
    Keyframe<CInstanceTrackKey>* keyframe = store->Get(i);
    SeqStackPush onKeyframe(keyframe);
    for (auto& entry : *keyframe->channels) {
      if (entry.value == nullptr) continue;
      SeqStackPush onKey(entry.value);
      auto found = instance->instanceInfo.find(CurrentPath());
      if (found == instance->instanceInfo.end()) continue;
      CInstance* driven = LiveInstance(found->second.instanceID);
      if (driven == nullptr) continue;
      // Raised at each visit and for inactive keys too, because the first flag is cleared when the
      // sequence ends and a later evaluation has to bring it back.
      driven->i_flags |= uint32_t(INSTANCE_IN_SEQUENCE) | kSequenceDrivenFlag;
      // The comparison keeps the link to the collector from being renewed at each visit.
      if (driven->m_pSequenceInstance != instance) {
        driven->m_pSequenceInstance = instance;
        DeterminePotentialRoot(driven, instance);
      }
      if (keyframe != active) {
        // Instances of inactive keys are hidden, not destroyed, so they keep their state until the
        // head returns to their key.
        driven->i_flags &= ~uint32_t(INSTANCE_VISIBLE);
        continue;
      }
      values.instanceID = driven->i_id;
      driven->i_flags |= INSTANCE_VISIBLE;
      ApplyToInstance(driven, element, sequence, values, tf);
    }
  }
}

// One particle system per track and path: made from the active key's asset,
// destroyed when another key (or none) becomes active, placed and updated
// at every visit.
void HandleParticleTrackUpdate(CSequenceInstance* instance, TrackEval& values, const qjMatrix& world,
                               float head, float length, CSequenceBaseTrack* track) {
  values.particleSystemID = -1;
  CKeyFrameStore<CParticleTrackKey>* store = OwnerStore<CParticleTrackKey>(track);
  Keyframe<CParticleTrackKey>* keyframe =
      store != nullptr ? store->GetKeyframeAtFrame(head, length) : nullptr;
  CParticleTrackKey* key = keyframe != nullptr ? keyframe->First() : nullptr;
  auto found = instance->particleInfo.find(CurrentPath());
  // Keys are compared by address, so moving between two keys that name the same asset still
  // replaces the system.
  if (found != instance->particleInfo.end() && found->second.particleSystemID != -1 &&
      found->second.key != key) {
    SequenceParticles_Destroy(found->second.particleSystemID);
    found->second.particleSystemID = -1;
  }
  if (key == nullptr || key->particleSystemIndex == -1) return;
  // The map entry is made when a key first needs a system, and kept afterwards even while no
  // system exists.
  if (found == instance->particleInfo.end())
    found = instance->particleInfo.emplace(CSeqStackSnapshot(g_SeqStack), CSeqTrackParticleInfo{}).first;
  CSeqTrackParticleInfo& entry = found->second;
  if (entry.particleSystemID == -1) {
    // No system: tried again at the next visit.
    entry.particleSystemID = SequenceParticles_Make(key->particleSystemIndex);
    if (entry.particleSystemID == -1) return;
  }
  // Remembered so that the next visit can tell whether another key has taken over.
  entry.key = key;
  values.particleSystemID = entry.particleSystemID;
  SequenceParticles_Place(entry.particleSystemID, world.m, instance->wrapped);
}

}  // namespace

qjMatrix SequenceElementMatrix(const CLayerSequenceElement* element, const CSequence* sequence) {
  const CLayer* layer = element->m_pLayer;
  const float lx = layer != nullptr ? layer->m_xoffset : 0.0f;
  const float ly = layer != nullptr ? layer->m_yoffset : 0.0f;
  qjMatrix m = Identity();
  // With nothing to move, turn or scale, the identity is returned as it is and the multiplication
  // is left out. The layer's offset counts as part of the element's position.
  if (sequence->xorigin == 0 && sequence->yorigin == 0 && element->m_x == 0 && element->m_y == 0 &&
      element->m_angle == 0 && element->m_scaleX == 1 && element->m_scaleY == 1 && lx == 0 && ly == 0)
    return m;
  MultiplyTrackMatrix(m, element->m_x + lx, element->m_y + ly, element->m_scaleX, element->m_scaleY,
                      element->m_angle, sequence->xorigin, sequence->yorigin);
  return m;
}

// Splits a matrix back into the values an instance stores. The position is its translation, the
// scales are the lengths of its two axes and the angle is that of the x axis. The factor turns
// radians into degrees and flips the sign: an x axis of (0, -1) has an atan2 of -90 degrees and
// gives an angle of 90.
InstanceTransform InstanceTransformFromMatrix(const qjMatrix& m, float nodeRotation) {
  InstanceTransform tf;
  tf.x = m.m[12];
  tf.y = m.m[13];
  tf.angle = std::atan2(m.m[1], m.m[0]) * -57.2957763671875f;
  tf.scalex = std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1]);
  tf.scaley = std::sqrt(m.m[4] * m.m[4] + m.m[5] * m.m[5]);
  // A negative determinant means the matrix mirrors, which the axis lengths cannot show. The
  // node's rotation decides which axis takes the sign. For m[0] = -1, m[5] = 1 and rotation 0 the
  // angle comes out as -180, which does not match, so scalex becomes -1 and the angle -360, a full
  // turn. For m[0] = 1, m[5] = -1 the angle matches and scaley becomes -1.
  if (m.m[0] * m.m[5] - m.m[4] * m.m[1] < 0) {
    if (std::fabs(tf.angle - nodeRotation) > 0.0001f) {
      tf.scalex = -tf.scalex;
      tf.angle += -180.0f;
    } else {
      tf.scaley = -tf.scaley;
    }
  }
  return tf;
}

void SequenceBlend(uint32_t elementColour, float elementAlpha, const float colormultiply[4], uint32_t* blend,
                   float* alpha) {
  const bool white = (elementColour & 0xFFFFFFu) == 0xFFFFFFu;
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const float channel = float((elementColour >> (8 * c)) & 0xFFu);
    // A white element with a multiplier of 0.5 gives 127.5, stored as 127. A multiplier of 2 gives
    // 510, whose low byte is 254, so large values wrap and are not capped at 255.
    const float value = white ? colormultiply[c] * 255.0f : channel / 255.0f * colormultiply[c] * 255.0f;
    // Truncated to an integer and kept to its low byte; NaN and values out
    // of range give 0 rather than an undefined conversion.
    const int64_t whole = std::isfinite(value) && std::fabs(value) < 1e18f ? int64_t(value) : 0;
    out |= (uint32_t(whole) & 0xFFu) << (8 * c);
  }
  *blend = out;
  *alpha = colormultiply[3] * elementAlpha;
}

double SequenceSoundStartOffset(int direction, float head, float key, float length, float rate) {
  // Forwards, the offset is how far the head is past the key: head 40, key 10 and rate 30 give 1
  // second. Backwards, it is the distance from the last frame: key 10, length 60 and head 39 leave
  // 30 frames, again 1 second. A head beyond the last frame gives 0.
  double offset = direction > 0 ? double(head - key) : std::max(0.0, double(key + length - 1.0f - head));
  // A rate of 0 or below is not divided by, and the offset stays in frames.
  if (rate > 0) offset /= rate;
  return offset;
}

void HandleTextTrackUpdate(TrackEval& values, CSequenceBaseTrack* track, float head, float length) {
  CKeyFrameStore<CTextTrackKey>* store = OwnerStore<CTextTrackKey>(track);
  if (store == nullptr || store->GetKeyframeAtFrame(head, length) == nullptr) return;
  // Made at the first text key the head meets and then kept on the node, so tracks without text
  // carry no effects.
  if (values.textEffects == nullptr) values.textEffects = std::make_unique<TextEffects>();
  TextEffects& fx = *values.textEffects;
  // Worked out afresh at each visit, so effects go off again once nothing sets them.
  fx.effectsEnabled = false;
  auto has = [&](int32_t role) { return (values.setMask & TrackRoleBit(role)) != 0; };
  uint64_t textRoles = 0;
  // Relies on the text roles being numbered without a gap from thickness to shadow colour.
  for (int32_t role = TRACK_ROLE_TEXT_THICKNESS; role <= TRACK_ROLE_TEXT_SHADOW_COLOUR; ++role)
    textRoles |= TrackRoleBit(role);
  if ((values.setMask & textRoles) == 0) return;
  if (has(TRACK_ROLE_TEXT_THICKNESS) && fx.thickness != 0) fx.effectsEnabled = true;
  // A white core with full alpha is the neutral case and switches nothing on.
  if (has(TRACK_ROLE_TEXT_CORE_COLOUR) && ((fx.coreColour & 0xFFFFFFu) != 0xFFFFFFu || fx.coreAlpha != 1.0f))
    fx.effectsEnabled = true;
  fx.glowEnabled = (has(TRACK_ROLE_TEXT_GLOW_START) && fx.glowStart != 0) ||
                   (has(TRACK_ROLE_TEXT_GLOW_END) && fx.glowEnd != 0);
  if (fx.glowEnabled) fx.effectsEnabled = true;
  fx.outlineEnabled = has(TRACK_ROLE_TEXT_OUTLINE_DIST) && fx.outlineDist != 0;
  if (fx.outlineEnabled) fx.effectsEnabled = true;
  // A shadow colour alone does not show a shadow; it takes a softness or an offset other than 0.
  fx.dropShadowEnabled =
      (has(TRACK_ROLE_TEXT_SHADOW_SOFTNESS) && fx.shadowSoftness != 0) ||
      (has(TRACK_ROLE_TEXT_SHADOW_OFFSET) && (fx.shadowOffsetX != 0 || fx.shadowOffsetY != 0));
  if (fx.dropShadowEnabled) fx.effectsEnabled = true;
}

// Gives the node at the slot, making one if the list ends there, and moves the slot on to that
// node's next pointer. Calls for sibling tracks therefore fill the list in order, and the next
// visit meets the same nodes again. Nodes are matched by place and not by track, which is why the
// caller sets node->track each time.
TrackEvalNode* GetOrEmplaceTrackEvalNode(QJObjectBase* owner, TrackEvalNode**& slot) {
  TrackEvalNode* node = *slot;
  if (node == nullptr) {
    // Top-level tracks are owned by the sequence instance, which is not a node, so their parent
    // stays null.
    TrackEvalNode* parent = owner != nullptr && owner->m_kind == OBJECT_KIND_TRACK_EVAL_NODE
                                ? static_cast<TrackEvalNode*>(owner)
                                : nullptr;
    node = new TrackEvalNode(parent);
    if (owner != nullptr) DeterminePotentialRoot(owner, node);
    *slot = node;
  }
  slot = &node->next;
  return node;
}

// Walks the list from its last track back through prev and visits each track before its subtracks,
// so a child finds its parent's values and world matrix ready for the same head. The slot is the
// head of the node list for this level.
void HandleUpdateTracks(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                        TrackEvalNode** slot, QJObjectBase* owner, float head, float lastHead,
                        float direction, const qjMatrix& matrix, CSequenceBaseTrack* parentTrack,
                        CSequenceBaseTrack* last, bool force) {
  if (sequence == nullptr || instance == nullptr || slot == nullptr) return;
  const double fps = double(Fps);
  for (CSequenceBaseTrack* t = last; t != nullptr; t = t->prev) {
    if (IsParameterKind(t->type) || !t->enabled()) continue;
    SeqStackPush onTrack(t);
    TrackEvalNode* node = GetOrEmplaceTrackEvalNode(owner, slot);
    node->track = t;
    TrackEval& values = node->values;
    const TrackEvalNode* parentNode = node->parent;
    // A NaN on either side counts as a change. The force flag comes from the parent: its new
    // values reach the children even when their own head is the same.
    const bool reEvaluated = force || !(head == values.lastEvalHead);
    if (reEvaluated) {
      // Keeps the bits the parent does not set, plus those it has applied at creation. With
      // setMask 0b0110 and appliedCreation 0b0010, bit 1 is kept and bit 2 is dropped. A track
      // without a parent node keeps all.
      const uint32_t keepMask =
          parentNode != nullptr ? uint32_t(~parentNode->values.setMask | parentNode->values.appliedCreation)
                                : 0xFFFFFFFFu;
      EvaluateTrack(t, head, sequence->length, values, keepMask);
      values.lastEvalHead = head;
    }
    // This and the sprite handler add to the origin in the values, so both have to run before the
    // matrix below is built from it.
    if (t->type == TRACK_SEQUENCE)
      HandleSequenceTrackUpdate(element, sequence, instance, values, &node->activeTracks, head, lastHead,
                                direction, node, matrix, t, 0, reEvaluated);
    if (t->type == TRACK_GRAPHIC)
      HandleSpriteTrackUpdate(values, instance, t, fps, direction, lastHead, head, sequence->length,
                              reEvaluated);
    if (reEvaluated) {
      // The identity times the node's transform.
      TrackMatrix(values.matrix, values.posx, values.posy, values.scalex, values.scaley, values.rotation,
                  values.xorigin, values.yorigin);
      if (parentNode != nullptr) {
        if (parentTrack == nullptr || (parentTrack->traits & 1) == 0) {
          // Adds the parent's origin to the child's translation before the parent's matrix
          // applies: an origin of (16, 8) moves the child by that much in the parent's space.
          // Parents with the lowest traits bit set do without it.
          qjMatrix shift = Identity();
          shift.m[12] = parentNode->values.xorigin;
          shift.m[13] = parentNode->values.yorigin;
          qjMatrix::Multiply(&values.matrix, &values.matrix, &shift);
        }
        // Placed after the matrix is built, so what is inherited does not enter the child's own
        // matrix; the parent's transform arrives through the world matrix instead.
        TrackEval_Inherit(values, parentNode->values);
      }
    }
    qjMatrix world;
    // Redone at each visit although the node's matrix is cached, because the element can move
    // while the head stands still.
    qjMatrix::Multiply(&world, &values.matrix, &matrix);
    // The handlers run without a re-evaluation as well: a standing head still needs its sounds,
    // instances and particles placed by the current world matrix.
    switch (t->type) {
      case TRACK_AUDIO:
        HandleAudioTrackUpdate(sequence, instance, values, world, head, lastHead, direction, t);
        break;
      case TRACK_SEQUENCE:
        HandleSequenceTrackUpdate(element, sequence, instance, values, &node->activeTracks, head, lastHead,
                                  direction, node, world, t, 1, reEvaluated);
        break;
      case TRACK_INSTANCE:
        HandleInstanceTrackUpdate(element, sequence, instance, values, world, head, t);
        break;
      case TRACK_TEXT:
        HandleTextTrackUpdate(values, t, head, sequence->length);
        break;
      case TRACK_PARTICLE:
        HandleParticleTrackUpdate(instance, values, world, head, sequence->length, t);
        break;
      default:
        break;
    }
    // Subtracks get this track's world matrix as their base and its node as their owner. The track
    // is still on the path at this point, so the entries of its subtracks are kept under it.
    if (t->lastSubTrack != nullptr)
      HandleUpdateTracks(element, sequence, instance, &node->activeTracks, node, head, lastHead, direction,
                         world, t, t->lastSubTrack, reEvaluated);
  }
}
