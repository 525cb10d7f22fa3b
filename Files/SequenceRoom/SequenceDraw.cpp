/*
 * Draws one layer element from the nodes that EvaluateLayerSequenceElement leaves on its sequence
 * instance. DrawLayerSequenceElement puts the element's transform and the sequence's origin on the
 * world matrix, then DrawTrackList walks tracks and nodes in step, sends a track to the handler
 * for its type and recurses into sub-tracks. HandleSequence and HandleClipMask call back into that
 * walk. The recursion shares the world matrix, the SeqStack path and g_clipDepth, which scope
 * objects put back, so a handler can return early. SequenceGraphicRate and SequenceGraphicFrame
 * turn a head position into a sprite frame.
 */
#include "Files/SequenceRoom/SequenceDraw.h"

#include <algorithm>
#include <cmath>

#include "Files/Base/GameTimer.h"
#include "Files/Base/qjMatrix.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Font/Font.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Room/LayerRecords.h"
#include "Files/RoomDraw/TextItemDraw.h"
#include "Files/Sequence/KeyframeStore.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceParticles.h"
#include "Files/Sequence/SequencePlayback.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/SequenceWalk.h"
#include "Files/Sequence/TrackEval.h"
#include "Files/Sequence/TrackKeys.h"
#include "Files/SequenceRoom/SequenceRoom.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

constexpr int kDrawEvent = 8;
constexpr uint32_t kCompareGreater = 5;
constexpr uint32_t kCompareEqual = 3;
constexpr uint32_t kStencilKeep = 1;
constexpr uint32_t kStencilIncrement = 7;
constexpr uint32_t kStencilDecrement = 8;
// Drawn by its sequence, visible, not marked, deactivated or skipped.
constexpr uint32_t kDrawnInstanceMask = 0x1100013;
// Compared with (flags & kDrawnInstanceMask): both bits of 0x1000010 must be set, and the mask's
// other bits, 0x100003, must be clear.
constexpr uint32_t kDrawnInstanceFlags = 0x1000010;

// Stencil level for the next clip mask met. HandleClipMask holds it one higher during its two mask
// passes and at its own level while the subject draws.
int g_clipDepth = 0;

// What every routine of one element's walk shares.
struct DrawContext {
  const float* rect;
  CLayer* layer;
  CLayerSequenceElement* element;
  CSequenceInstance* instance;
};

// Positions are in frames of the sequence being walked. HandleSequence makes a new set for a
// nested sequence, while sub-tracks and clip layers reuse their parent's.
struct Heads {
  float head, lastHead, direction;
};

// Puts the world matrix back on every way out, a raising draw event included.
class WorldMatrixScope {
 public:
  WorldMatrixScope() { Graphics::GetMatrix(eMatrix_World, m_saved.m); }
  ~WorldMatrixScope() { Graphics::SetMatrix(eMatrix_World, m_saved.m); }
  WorldMatrixScope(const WorldMatrixScope&) = delete;
  WorldMatrixScope& operator=(const WorldMatrixScope&) = delete;
  // The world matrix becomes m x what it was.
  void Prepend(const qjMatrix& m) {
    // Multiplies with the matrix saved at construction, not the current one, so a second call on
    // the same scope replaces the first. Transforms add up by nesting scopes, as each saves what
    // the outer one set.
    qjMatrix world;
    qjMatrix::Multiply(&world, &m, &m_saved);
    Graphics::SetMatrix(eMatrix_World, world.m);
  }
  const qjMatrix& Saved() const { return m_saved; }

 private:
  qjMatrix m_saved;
};

// The keyframe of the track's store (of key class K) covering the head.
template <typename K>
Keyframe<K>* KeyAtHead(CSequenceBaseTrack* track, float head, const CSequence* sequence) {
  IKeyframeStore* base = track->getKeyframeStore();
  CKeyFrameStore<K>* store = base != nullptr ? base->As<K>() : nullptr;
  // Null stands for a track without a store as well as for a store of another key class, so
  // handlers need a single test.
  if (store == nullptr) return nullptr;
  return store->GetKeyframeAtFrame(head, sequence->length);
}

// The position after the keyframe: its end, or for a stretched one the next
// keyframe's position (the sequence's length for the last one).
float SpanEnd(const IKeyframeStore* store, const CKeyframeBase* keyframe, float length) {
  // A plain key at 10 with length 5 ends at 15. A stretched key at 10 followed by one at 30 ends
  // at 30, which relies on the store keeping its keyframes in order of position.
  if (!keyframe->stretch) return keyframe->key + keyframe->length;
  const auto& all = store->keyframes;
  auto at = std::find(all.begin(), all.end(), keyframe);
  if (at != all.end() && at + 1 != all.end()) return (*(at + 1))->key;
  return length;
}

// (element colour and alpha) x (multiply + add), channels limited.
void ItemColour(const DrawContext& c, const TrackEval& v, bool sprite, uint32_t& colour, float& alpha) {
  const uint32_t blend = c.element->m_imageBlend;
  const float base[3] = {float(blend & 0xFF), float((blend >> 8) & 0xFF), float((blend >> 16) & 0xFF)};
  colour = 0;
  for (int i = 0; i < 3; ++i) {
    // The addend is scaled by the element's colour too: a channel of 200 with multiply 0.5 and add
    // 0.25 gives 200 x 0.75 = 150.
    const float channel = std::clamp(base[i] * (v.colormultiply[i] + v.coloradd[i]), 0.0f, 255.0f);
    // std::clamp lets NaN through, and converting NaN to an integer is undefined, so it becomes 0
    // first.
    colour |= uint32_t(std::isnan(channel) ? 0.0f : channel) << (8 * i);
  }
  alpha = std::min(c.element->m_imageAlpha * (v.colormultiply[3] + v.coloradd[3]), 1.0f);
  // Without the sprite flag, as for texts and particles, a negative alpha is passed on as it is.
  if (sprite) alpha = std::max(alpha, 0.0f);
}

// Walks the tracks from `last` back to the first, the order the step made
// their nodes in, so each track meets its own node.
void DrawTrackList(const DrawContext& c, TrackEvalNode* node, Heads h, CSequenceBaseTrack* last,
                   CSequence* sequence);

void HandleGraphic(const DrawContext& c, TrackEvalNode* node, CSequenceBaseTrack* track, Heads h,
                   CSequence* sequence) {
  Keyframe<CGraphicTrackKey>* keyframe = KeyAtHead<CGraphicTrackKey>(track, h.head, sequence);
  if (keyframe == nullptr || keyframe->First() == nullptr) return;
  CSprite* sprite = Sprite_Data(keyframe->First()->spriteIndex);
  if (sprite == nullptr) return;
  const float start = keyframe->key;
  float end = SpanEnd(track->getKeyframeStore(), keyframe, sequence->length);
  // The end of a stretched key is the next key's own position, so 1 is taken off: with the next
  // key at 30 the head is held to 29 at most.
  if (keyframe->stretch) end -= 1.0f;
  const float rate = SequenceGraphicRate(sprite, sequence, g_GameTimer.GetFPS());
  const int frame = SequenceGraphicFrame(sprite, node->values, h.head, h.lastHead, start, end, rate);
  uint32_t colour = 0;
  float alpha = 1;
  ItemColour(c, node->values, true, colour, alpha);
  const float xoffset = c.layer != nullptr ? c.layer->m_xoffset : 0.0f;
  const float yoffset = c.layer != nullptr ? c.layer->m_yoffset : 0.0f;
  const qjMatrix& m = node->values.matrix;
  // The lengths of the node matrix's first two rows are its x and y scale. They are never
  // negative, so mirroring and rotation stay in the matrix when the rows are divided by them.
  const float sx = std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1]);
  const float sy = std::sqrt(m.m[4] * m.m[4] + m.m[5] * m.m[5]);
  const bool scaled = sx < 0.999f || sx > 1.001f || sy < 0.999f || sy > 1.001f;
  // Scales within 0.001 of 1 take the plain path, and so does a scale of 0, which would otherwise
  // be divided by below.
  if (sprite->NineSliceEnabled() && scaled && sx != 0 && sy != 0) {
    // The borders keep their size: the scale leaves the matrix for the
    // nine-slice drawing.
    WorldMatrixScope keep;
    // The saved world matrix already holds the node's matrix times the outer ones. Dividing by sx
    // and sy takes out the node's scale alone, so scale from the element or from parent tracks
    // still stretches the borders.
    qjMatrix world = keep.Saved();
    world.m[0] /= sx;
    world.m[1] /= sx;
    world.m[4] /= sy;
    world.m[5] /= sy;
    Graphics::SetMatrix(eMatrix_World, world.m);
    // The origin is scaled by hand because the matrix no longer does it: an origin of 16 at sx 2
    // is passed as 32. The layer offset is added unscaled.
    sprite->Draw(float(frame), float(sprite->i_xorigin) * sx + xoffset,
                 float(sprite->i_yorigin) * sy + yoffset, sx, sy, 0, colour, alpha);
    return;
  }
  sprite->Draw(float(frame), float(sprite->i_xorigin) + xoffset, float(sprite->i_yorigin) + yoffset, 1, 1, 0,
               colour, alpha);
}

void HandleSequence(const DrawContext& c, TrackEvalNode* node, CSequenceBaseTrack* track, Heads h,
                    CSequence* sequence) {
  Keyframe<CSequenceTrackKey>* keyframe = KeyAtHead<CSequenceTrackKey>(track, h.head, sequence);
  if (keyframe == nullptr || keyframe->First() == nullptr) return;
  // Direction comes from the head's movement and not from h.direction; a head that has not moved
  // counts as forward.
  float direction = h.lastHead > h.head ? -1.0f : 1.0f;
  CSequence* nested = g_SequenceManager.GetSequenceFromID(keyframe->First()->sequenceIndex);
  if (nested == nullptr || SeqStack_Holds(nested)) return;  // a sequence never draws inside itself
  // Keyframe, key and nested sequence go on the stack in this order before the nested walk, since
  // HandleInstance looks its instances up by the path built so far.
  SeqStackPush onKeyframe(keyframe);
  SeqStackPush onKey(keyframe->First());
  SeqStackPush onNested(nested);
  const float start = keyframe->key;
  const float length = SpanEnd(track->getKeyframeStore(), keyframe, sequence->length) - start;
  const float whole = std::trunc(h.head);
  // The whole frame must lie in a half-open span: for a key at 10 with length 5, head 14.9 passes
  // as 14 and head 15 does not. The negated form also turns away NaN.
  if (!(whole >= start && whole < start + length)) return;
  // Holds the head to the span's last whole frame, so 14.9 in that span becomes 14.
  const float clamp = std::min(std::max(h.head, start), start + length - 1.0f);
  float rate = 1.0f;
  // A parent speed of 0 leaves the rate at 1 and avoids the division. With parent type 0, a nested
  // speed of 60 against 30 gives rate 2, so 3 frames into the key is nested frame 6; with another
  // type the nested speed is used undivided.
  if (sequence->playbackSpeed != 0) {
    rate = nested->playbackSpeed;
    if (sequence->playbackSpeedType == 0) rate /= sequence->playbackSpeed;
  }
  if (node->values.overrides & TRACK_OVERRIDE_IMAGE_SPEED) rate *= node->values.imagespeed;
  float nestedHead = (clamp - start) * rate;
  bool reachedEnd = false, wrapped = false;
  HandleSequenceWrapping(nested, nestedHead, direction, reachedEnd, wrapped);
  const float nestedLast = (std::min(std::max(h.lastHead, start), start + length - 1.0f) - start) * rate;
  // The context is passed unchanged, so nested items still take the outer element's colour, layer
  // and instance.
  DrawTrackList(c, node->activeTracks, Heads{nestedHead, nestedLast, direction}, nested->lastTrack, nested);
}

// Draws one instance as an instance element draws: its draw event, else its
// sprite.
void DrawDrivenInstance(CInstance* instance) {
  if (instance->m_pObject != nullptr && instance->m_pObject->HasEventRecursive(kDrawEvent, 0)) {
    Perform_Event(instance, instance, kDrawEvent, 0);
    return;
  }
  CSprite* sprite = Sprite_Data(instance->i_spriteindex);
  if (sprite == nullptr) return;
  if (instance->Is(INSTANCE_DEFAULT_TRANSFORM))
    sprite->DrawSimple(instance);
  else
    sprite->Draw(instance);
}

void HandleInstance(const DrawContext& c, CSequenceBaseTrack* track, Heads h, CSequence* sequence) {
  Keyframe<CInstanceTrackKey>* keyframe = KeyAtHead<CInstanceTrackKey>(track, h.head, sequence);
  if (keyframe == nullptr) return;
  SeqStackPush onKeyframe(keyframe);
  if (c.instance == nullptr) return;
  // Instances draw with their own transform.
  WorldMatrixScope keep;
  qjMatrix identity;
  qjMatrix::SetIdentity(&identity);
  Graphics::SetMatrix(eMatrix_World, identity.m);
  // Goes through all channels of the keyframe, unlike the graphic and text handlers, which draw
  // only the first key.
  for (auto& element : *keyframe->channels) {
    // The key must be on the stack before CurrentPath() is asked, as instanceInfo is searched by
    // that path.
    SeqStackPush onKey(element.value);
    auto found = c.instance->instanceInfo.find(CurrentPath());
    if (found == c.instance->instanceInfo.end()) continue;
    // Looked up by id at each draw instead of through a kept pointer; an id that finds nothing
    // skips only this channel.
    CInstance* instance = CInstance::Find(found->second.instanceID);
    if (instance == nullptr || (instance->i_flags & kDrawnInstanceMask) != kDrawnInstanceFlags) continue;
    DrawDrivenInstance(instance);
  }
}

void HandleText(const DrawContext& c, TrackEvalNode* node, CSequenceBaseTrack* track, Heads h,
                CSequence* sequence) {
  Keyframe<CTextTrackKey>* keyframe = KeyAtHead<CTextTrackKey>(track, h.head, sequence);
  if (keyframe == nullptr || keyframe->First() == nullptr) return;
  const CTextTrackKey* key = keyframe->First();
  const TrackEval& v = node->values;
  TextItem item;
  // Borrows the key's string, so the key must stay alive and unchanged until DrawTextItem returns.
  item.text = key->text.c_str();
  item.font = key->fontIndex;
  ItemColour(c, v, false, item.colour, item.alpha);
  // A bit in setMask says that a track supplied the value; without it the TextItem default stands.
  // Frame sizes are cut to whole units, so 99.8 becomes 99.
  if (v.setMask & TrackRoleBit(TRACK_ROLE_FRAME_SIZE)) {
    item.frameWidth = std::trunc(v.frameSizeX);
    item.frameHeight = std::trunc(v.frameSizeY);
  }
  item.alignment = key->alignment;
  item.wrap = key->wrap;
  if (v.setMask & TrackRoleBit(TRACK_ROLE_CHARACTER_SPACING)) item.characterSpacing = v.characterSpacing;
  if (v.setMask & TrackRoleBit(TRACK_ROLE_LINE_SPACING)) item.lineSpacing = v.lineSpacing;
  if (v.setMask & TrackRoleBit(TRACK_ROLE_PARAGRAPH_SPACING)) item.paragraphSpacing = v.paragraphSpacing;
  FontEffectParams effects;
  const TextEffects& t = *v.textEffects;
  effects.effectsEnabled = t.effectsEnabled;
  effects.thickness = t.thickness;
  effects.coreColour = t.coreColour;
  effects.coreAlpha = t.coreAlpha;
  effects.glowEnable = t.glowEnabled;
  effects.glowStart = t.glowStart;
  effects.glowEnd = t.glowEnd;
  effects.glowColour = t.glowColour;
  effects.glowAlpha = t.glowAlpha;
  effects.outlineEnable = t.outlineEnabled;
  effects.outlineDistance = t.outlineDist;
  effects.outlineColour = t.outlineColour;
  effects.outlineAlpha = t.outlineAlpha;
  effects.dropShadowEnable = t.dropShadowEnabled;
  effects.dropShadowSoftness = t.shadowSoftness;
  effects.dropShadowOffsetX = t.shadowOffsetX;
  effects.dropShadowOffsetY = t.shadowOffsetY;
  effects.dropShadowColour = t.shadowColour;
  effects.dropShadowAlpha = t.shadowAlpha;
  // The item keeps a pointer to this local, so the two must stay in the same scope as the draw
  // call.
  item.effects = &effects;
  item.sequenceText = true;
  DrawTextItem(item);
}

// The render states a clip mask changes, put back when its drawing ends,
// also when a draw event inside it raises.
class ClipMaskScope {
 public:
  // Only a scope opened at depth 0 saves the render states. One opened inside a mask pass restores
  // just the depth and leaves the states to the outer scope.
  ClipMaskScope() : m_outermost(g_clipDepth == 0), m_depth(g_clipDepth) {
    if (m_outermost) g_States.SaveStates();
  }
  ~ClipMaskScope() {
    g_clipDepth = m_depth;
    if (m_outermost) g_States.RestoreStates(false);
  }
  ClipMaskScope(const ClipMaskScope&) = delete;
  ClipMaskScope& operator=(const ClipMaskScope&) = delete;

 private:
  bool m_outermost;
  int m_depth;
};

// Sets up drawing that changes only the stencil: a pixel counts when its alpha is above 0 and its
// stencil equals the reference, and colour and depth writes are off. The equal test also makes
// overlapping shapes count once: after the first raises 0 to 1, the second no longer matches
// reference 0.
void MaskPassStates(uint32_t reference, uint32_t action) {
  g_States.SetRenderState(eRenderState_AlphaTestEnable, 1);
  g_States.SetRenderState(eRenderState_AlphaRef, 0);
  g_States.SetRenderState(eRenderState_AlphaFunc, kCompareGreater);
  g_States.SetRenderState(eRenderState_StencilEnable, 1);
  g_States.SetRenderState(eRenderState_StencilFunc, kCompareEqual);
  g_States.SetRenderState(eRenderState_ColourWriteEnable, 0);
  g_States.SetRenderState(eRenderState_ZWriteEnable, 0);
  g_States.SetRenderState(eRenderState_StencilRef, reference);
  g_States.SetRenderState(eRenderState_StencilPass, action);
}

void HandleClipMask(const DrawContext& c, TrackEvalNode* node, CSequenceBaseTrack* track, Heads h,
                    CSequence* sequence) {
  CSequenceBaseTrack* mask = nullptr;
  CSequenceBaseTrack* subject = nullptr;
  TrackEvalNode* maskNode = nullptr;
  TrackEvalNode* subjectNode = nullptr;
  TrackEvalNode* child = node->activeTracks;
  // Sub-tracks and nodes advance together, so the node noted is the one at the same place in the
  // list as its track.
  for (CSequenceBaseTrack* t = track->lastSubTrack; t != nullptr && child != nullptr; t = t->prev) {
    if (t->type == TRACK_CLIPMASK_MASK) {
      mask = t;
      maskNode = child;
    } else if (t->type == TRACK_CLIPMASK_SUBJECT) {
      subject = t;
      subjectNode = child;
    }
    if (mask != nullptr && subject != nullptr) break;
    child = child->next;
  }
  // Without both parts nothing is drawn. Leaving before the scope is made means no state has been
  // touched yet.
  if (mask == nullptr || subject == nullptr) return;
  ClipMaskScope restore;
  // Kept in a local because g_clipDepth changes below. At depth 0 the mask raises stencil 0 to 1,
  // the subject draws where it reads 1, and the mask then lowers 1 to 0.
  const int depth = g_clipDepth;
  // The mask raises the stencil where it draws alpha above 0.
  MaskPassStates(uint32_t(depth), kStencilIncrement);
  // A clip mask inside the mask then sees a depth above 0, so it works one stencil level up and
  // does not save the states again.
  g_clipDepth = depth + 1;
  {
    SeqStackPush onMask(mask);
    DrawTrackList(c, maskNode->activeTracks, h, mask->lastSubTrack, sequence);
  }
  g_clipDepth = depth;
  // At the outermost level the subject must be visible, so colour and depth writes and the alpha
  // test go back to their saved values. Inside another mask's pass they stay as set, which keeps
  // colour writes off.
  if (depth == 0) {
    for (eRenderState s : {eRenderState_ColourWriteEnable, eRenderState_ZWriteEnable,
                           eRenderState_AlphaTestEnable, eRenderState_AlphaRef, eRenderState_AlphaFunc})
      g_States.SetRenderState(s, g_States.PeekPrevState(s));
  }
  // The subject shows where the stencil was raised.
  g_States.SetRenderState(eRenderState_StencilRef, uint32_t(depth + 1));
  // Keeping the stencil untouched while the subject draws lets the last pass find the same depth +
  // 1 values that the first one left.
  g_States.SetRenderState(eRenderState_StencilPass, kStencilKeep);
  {
    SeqStackPush onSubject(subject);
    DrawTrackList(c, subjectNode->activeTracks, h, subject->lastSubTrack, sequence);
  }
  // The mask again lowers what it raised, so the stencil reads as before.
  MaskPassStates(uint32_t(depth + 1), kStencilDecrement);
  g_clipDepth = depth + 1;
  {
    SeqStackPush onMask(mask);
    // The mask's tracks are walked a second time, so the draw event of an instance inside a mask
    // runs twice for each drawing of the element.
    DrawTrackList(c, maskNode->activeTracks, h, mask->lastSubTrack, sequence);
  }
}

void DrawTrackList(const DrawContext& c, TrackEvalNode* node, Heads h, CSequenceBaseTrack* last,
                   CSequence* sequence) {
  if (sequence == nullptr) return;
  for (CSequenceBaseTrack* track = last; track != nullptr; track = track->prev) {
    switch (track->type) {
      case TRACK_REAL:
      case TRACK_COLOUR:
      case TRACK_BOOL:
      case TRACK_STRING:
      case TRACK_AUDIO_EFFECT:
        continue;  // values: no node of their own
      default:
        break;
    }
    // The order of these tests keeps tracks and nodes aligned: a disabled track has no node and
    // must not use one up, while an enabled but invisible track has one and must step past it.
    // Swapping them would give later tracks the wrong node.
    if (!track->enabled()) continue;
    TrackEvalNode* mine = node;
    if (node != nullptr) node = node->next;
    if (!track->visible()) continue;
    SeqStackPush onTrack(track);
    // Mask and subject tracks use up their node here but are drawn only by HandleClipMask, which
    // sets the stencil first.
    if (track->type == TRACK_CLIPMASK_MASK || track->type == TRACK_CLIPMASK_SUBJECT || mine == nullptr)
      continue;
    // Made anew for each track, so siblings start from the same parent matrix, while the handler
    // and the sub-tracks below draw with this track's matrix included.
    WorldMatrixScope keep;
    keep.Prepend(mine->values.matrix);
    switch (track->type) {
      case TRACK_GRAPHIC:
        HandleGraphic(c, mine, track, h, sequence);
        break;
      case TRACK_SEQUENCE:
        HandleSequence(c, mine, track, h, sequence);
        break;
      case TRACK_CLIPMASK:
        HandleClipMask(c, mine, track, h, sequence);
        break;
      case TRACK_INSTANCE:
        HandleInstance(c, track, h, sequence);
        break;
      case TRACK_TEXT:
        HandleText(c, mine, track, h, sequence);
        break;
      case TRACK_PARTICLE:
        if (c.instance != nullptr && mine->values.particleSystemID != -1) {
          uint32_t colour = 0;
          float alpha = 1;
          ItemColour(c, mine->values, false, colour, alpha);
          SequenceParticles_Draw(mine->values.particleSystemID, colour, alpha);
        }
        break;
      default:
        break;
    }
    // Clip masks are left out because HandleClipMask has already walked their children. Other
    // sub-tracks belong to the same sequence and so keep the same heads.
    if (track->lastSubTrack != nullptr && track->type != TRACK_CLIPMASK)
      DrawTrackList(c, mine->activeTracks, h, track->lastSubTrack, sequence);
  }
}

}  // namespace

// A result of 0.25 advances the sprite one frame for every 4 frames of the track: type 0 with
// sprite speed 15 against a track speed of 60. For a sprite with its own sequence of another type,
// 60 fps, track speed 30 and own speed 0.5 give 60 / 30 x 0.5 = 1. Where a division by the track
// speed is needed, a speed of 0 gives rate 0, which holds the position at 0.
float SequenceGraphicRate(const CSprite* sprite, const CSequence* trackSequence, double fps) {
  const float trackSpeed = trackSequence->playbackSpeed;
  if (const CSequence* own = sprite->i_sequence) {
    if (own->playbackSpeedType == 0) return trackSpeed != 0 ? own->playbackSpeed / trackSpeed : 0.0f;
    return trackSpeed != 0 ? float(fps) / trackSpeed * own->playbackSpeed : 0.0f;
  }
  if (sprite->i_playbackSpeed == 0) return 1.0f;
  float rate = sprite->i_playbackSpeed;
  if (sprite->i_playbackSpeedType == 0) rate = trackSpeed != 0 ? rate / trackSpeed : 0.0f;
  return rate;
}

int SequenceGraphicFrame(const CSprite* sprite, const TrackEval& values, float head, float lastHead,
                         float keyStart, float keyEnd, float rate) {
  const int count = sprite->GetCount();
  if (count < 2) return 0;
  // With a key from 10 to 15, head 14 and rate 0.5, local is 4 and position 2. Heads outside the
  // key are held to its ends.
  const float local = std::min(std::max(head, keyStart), keyEnd) - keyStart;
  float position = local * rate;
  // A distance of 0 or more takes the place of the frames since the key's start; a negative one
  // leaves the position found above.
  if ((values.overrides & TRACK_OVERRIDE_IMAGE_SPEED) && values.animDistance >= 0)
    position = rate * values.animDistance;
  // An image index override beats speed and position, and is limited instead of wrapped: 7.9 on a
  // 4-frame sprite gives frame 3.
  if (values.overrides & TRACK_OVERRIDE_IMAGE_INDEX) {
    const float index = std::trunc(values.imageindex);
    if (!(index > 0)) return 0;  // negative or NaN
    return index >= float(count - 1) ? count - 1 : int(index);
  }
  if (const CSequence* own = sprite->i_sequence) {
    float direction = lastHead > head ? -1.0f : 1.0f;
    bool reachedEnd = false, wrapped = false;
    // Takes the position into the sprite's own sequence before its first track is searched; the
    // two flags are required by the call and not used here.
    HandleSequenceWrapping(own, position, direction, reachedEnd, wrapped);
    const CSequenceBaseTrack* first = own->firstTrack;
    if (first == nullptr || first->type != TRACK_SPRITE_FRAMES) return 0;
    IKeyframeStore* base = first->getKeyframeStore();
    CKeyFrameStore<CSpriteFramesTrackKey>* store =
        base != nullptr ? base->As<CSpriteFramesTrackKey>() : nullptr;
    if (store == nullptr) return 0;
    Keyframe<CSpriteFramesTrackKey>* keyframe = store->GetKeyframeAtFrame(position, own->length);
    // A position that no keyframe covers returns -1, unlike the other fallbacks, which return
    // frame 0. Callers must expect it.
    if (keyframe == nullptr || keyframe->First() == nullptr) return -1;
    return keyframe->First()->imageIndex;
  }
  // Out of range or NaN positions draw the first frame rather than an
  // undefined conversion.
  if (!(std::fabs(position) < 2147483647.0f)) return 0;
  const int frame = int(std::trunc(position));
  // Wraps in both directions. With 4 frames, 9 gives 1, and -1 gives 4 + (-1) = 3, since C++
  // remainders keep the sign of the dividend. The test for 0 below makes -4 give 0 and not 4,
  // which would be past the last frame.
  if (frame >= 0) return frame >= count ? frame % count : frame;
  const int remainder = frame % count;
  return remainder == 0 ? 0 : count + remainder;
}

int SequenceDraw_ClipDepth() { return g_clipDepth; }

void DrawLayerSequenceElement(const float rect[4], CLayer* layer, CLayerElementBase* base) {
  auto* element = static_cast<CLayerSequenceElement*>(base);
  // Must come before the nodes and heads are read, because the walk below draws what this
  // evaluation stored.
  EvaluateLayerSequenceElement(element, true);
  CSequenceInstance* instance = g_SequenceManager.GetInstanceFromID(element->m_instanceIndex);
  if (instance == nullptr || instance->activeTracks == nullptr) return;
  CSequence* sequence = g_SequenceManager.GetSequenceFromID(instance->sequence);
  if (sequence == nullptr) return;
  WorldMatrixScope keep;
  if (element->m_x != 0 || element->m_y != 0 || element->m_angle != 0 || element->m_scaleX != 1 ||
      element->m_scaleY != 1) {
    qjMatrix m;
    TrackMatrix(m, element->m_x, element->m_y, element->m_scaleX, element->m_scaleY, element->m_angle, 0, 0);
    keep.Prepend(m);
  }
  const DrawContext c{rect, layer, element, instance};
  const Heads h{instance->headPosition, instance->lastHeadPosition, instance->headDirection};
  // The sequence is the first entry of the path and also lets HandleSequence refuse a nested key
  // that names this same sequence.
  SeqStackPush onSequence(sequence);
  if (sequence->xorigin != 0 || sequence->yorigin != 0) {
    // Opened after the element's matrix is set, so the shift applies to points first and the
    // element turns and scales about the origin. With origin (100, 50) and the element at (300,
    // 200), the point (100, 50) moves to (0, 0) and then to (300, 200).
    WorldMatrixScope origin;
    qjMatrix shift;
    qjMatrix::SetIdentity(&shift);
    shift.m[12] = -sequence->xorigin;
    shift.m[13] = -sequence->yorigin;
    origin.Prepend(shift);
    DrawTrackList(c, instance->activeTracks, h, sequence->lastTrack, sequence);
    return;
  }
  DrawTrackList(c, instance->activeTracks, h, sequence->lastTrack, sequence);
}
