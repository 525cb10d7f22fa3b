/*
 * Computes a track's property values at a head position and holds them in a tree of nodes.
 * EvaluateTrack runs over the track's sub-tracks and hands them to WriteRole, which picks the
 * destination by role and fetches numbers through the Read helpers; bus and effect sub-tracks
 * write to audio parameters instead. TrackEval_Inherit then folds in a parent's values, guided by
 * the setMask that EvaluateTrack left, so it belongs after it. TrackMatrix turns transform numbers
 * into a matrix. Nodes are deleted by hand only while g_fGarbageCollection is off.
 */
#include "Files/Sequence/TrackEval.h"

#include <cmath>
#include <vector>

#include "Files/Code/Collector.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Sequence/ParameterTrack.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceProperties.h"
#include "Files/Sequence/SequenceTrackKinds.h"
#include "Files/Sound/AudioStructs.h"

QJObjectBase* g_pSequenceEvalNodePrototype = nullptr;

TrackEvalNode::TrackEvalNode(TrackEvalNode* parentNode) : parent(parentNode) {
  m_kind = OBJECT_KIND_TRACK_EVAL_NODE;
  SequenceScript_Share(this, &g_pSequenceEvalNodePrototype, SEQ_CLASS_EVAL_NODE);
}

// With the collector off, deleting a node takes its activeTracks chain and so the whole subtree
// below it. The next and parent links are not touched, so a node must be unlinked from a chain
// that lives on before it is deleted alone.
TrackEvalNode::~TrackEvalNode() {
  if (g_fGarbageCollection) return;
  TrackEvalNode_DeleteChain(activeTracks);
  activeTracks = nullptr;
}

void TrackEvalNode_DeleteChain(TrackEvalNode* first) {
  if (g_fGarbageCollection) return;
  while (first != nullptr) {
    // Read before the delete, which destroys the link. Siblings are handled by this loop and
    // children by the destructor, so recursion goes as deep as the tree, not as long as a chain.
    TrackEvalNode* after = first->next;
    delete first;
    first = after;
  }
}

// Adds nothing when the base class returns false. Otherwise a node keeps its parent, later
// siblings and children alive; a new member that points at a collected object needs its own line
// here.
bool TrackEvalNode::Mark4GC(uint32_t* bitmap, int slotCount) {
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  if (track != nullptr) {
    AddGCRefObj(track, false, this);
    // The sequence counts only for a sequence track, so a pointer left in a node of another kind
    // holds nothing through this node.
    if (track->type == TRACK_SEQUENCE && values.sequence != nullptr)
      AddGCRefObj(values.sequence, false, this);
  }
  if (next != nullptr) AddGCRefObj(next, false, this);
  if (parent != nullptr) AddGCRefObj(parent, false, this);
  if (activeTracks != nullptr) AddGCRefObj(activeTracks, false, this);
  return true;
}

// A point becomes x * m[0] + y * m[4] + m[12] and x * m[1] + y * m[5] + m[13]. With angle 90, sx 2
// and sy 3, the point (1, 0) goes to about (0, -2) before the move, so a positive angle turns
// towards negative y.
void TrackMatrix(qjMatrix& p, float x, float y, float sx, float sy, float angle, float ox, float oy) {
  // Unturned nodes are the common case: cos 0 and sin 0 are exactly 1 and 0.
  const float radians = angle * 0.017453292f;
  const float c = angle == 0 ? 1.0f : std::cos(radians);
  const float s = angle == 0 ? 0.0f : std::sin(radians);
  // O x S x Rz x T written out; O is the identity for a zero origin (a NaN
  // origin is not zero).
  p = qjMatrix{};
  p.m[0] = sx * c;
  p.m[1] = -sx * s;
  p.m[4] = sy * s;
  p.m[5] = sy * c;
  p.m[10] = 1.0f;
  p.m[15] = 1.0f;
  p.m[12] = x;
  p.m[13] = y;
  // The origin is scaled and turned like a point and taken off the move, so that it lands on (x,
  // y). With ox 10, oy 0, sx 2, angle 0 and x 100, m[12] is 100 - 20 = 80, and a point at x 10
  // comes out at 80 + 20 = 100.
  if (!(ox == 0 && oy == 0)) {
    p.m[12] += -ox * p.m[0] + -oy * p.m[4];
    p.m[13] += -ox * p.m[1] + -oy * p.m[5];
  }
}

void MultiplyTrackMatrix(qjMatrix& m, float x, float y, float sx, float sy, float angle, float ox, float oy) {
  qjMatrix p;
  TrackMatrix(p, x, y, sx, sy, angle, ox, oy);
  qjMatrix::Multiply(&m, &m, &p);
}

namespace {

bool IsParameterKind(int32_t type) {
  return type == TRACK_REAL || type == TRACK_COLOUR || type == TRACK_BOOL || type == TRACK_STRING ||
         type == TRACK_AUDIO_EFFECT;
}

// The track that gives p's values: the end of its link chain when that is
// of p's own kind (a link to another kind gives nothing), for the kinds
// that hold numbers; null otherwise.
CSequenceParameterTrack* ValueSource(CSequenceBaseTrack* p) {
  if (p->type != TRACK_REAL && p->type != TRACK_COLOUR && p->type != TRACK_AUDIO_EFFECT) return nullptr;
  CSequenceBaseTrack* end = p->LinkChainEnd();
  return end->type == p->type ? static_cast<CSequenceParameterTrack*>(end) : nullptr;
}

// Reads a value of any parameter kind as a float (a colour as its packed
// number); false when the track gives none.
bool ReadFloat(CSequenceBaseTrack* p, int channel, float head, float length, float* out) {
  CSequenceParameterTrack* source = ValueSource(p);
  if (source == nullptr) return false;  // bool and string tracks hold no number
  if (p->type != TRACK_COLOUR) return source->getValue(channel, head, length, out);
  // Read as an integer first and converted after. A float cannot hold every packed colour exactly:
  // 0xFFFFFFFF comes out as 4294967296.
  uint32_t colour = 0;
  if (!source->getValue(channel, head, length, &colour)) return false;
  *out = float(colour);
  return true;
}

// A colour of any parameter kind: a colour track's packed value, a number
// (saturated) from a real track.
bool ReadColour(CSequenceBaseTrack* p, float head, float length, uint32_t* out) {
  // A colour track is asked through its own evaluate; other kinds go by way of ReadFloat to the
  // end of their link chain.
  if (p->type == TRACK_COLOUR)
    return static_cast<CSequenceParameterTrack*>(p)->evaluate(0, head, length, out);
  float number = 0;
  if (!ReadFloat(p, 0, head, length, &number)) return false;
  // Written as a negation so that NaN joins zero and negatives at 0. The upper test keeps the
  // final conversion in range, since converting a float of 2^32 or more to uint32_t is undefined.
  if (!(number > 0)) {
    *out = 0;
  } else if (number >= 4294967295.0f) {
    *out = 0xFFFFFFFFu;
  } else {
    *out = uint32_t(number);
  }
  return true;
}

void SplitColour(uint32_t colour, float out[4]) {
  // Red comes from the lowest byte: 0x80FF0000 gives 0, 0, 1 and about 0.502.
  for (int i = 0; i < 4; ++i) out[i] = float(double((colour >> (8 * i)) & 0xFFu) / 255.0);
}

float AlphaOf(uint32_t colour) { return float(double(colour >> 24) / 255.0); }

// A text colour role: the packed colour and its alpha.
void ReadTextColour(CSequenceBaseTrack* p, float head, float length, uint32_t& colour, float& alpha) {
  uint32_t value = 0;
  CSequenceParameterTrack* source = ValueSource(p);
  // Without a value both outputs stay as they were, so the colour and its separate alpha change
  // together or not at all.
  if (source == nullptr || !source->getValue(0, head, length, &value)) return;
  colour = value;
  alpha = AlphaOf(value);
}

// The bus belongs to the parent audio track, not to p, so a sub-track under any other kind of
// parent does nothing.
void WriteBus(CSequenceBaseTrack* p, float head, float length) {
  if (p->parent == nullptr || p->parent->type != TRACK_AUDIO) return;
  auto* owner = static_cast<CSequenceAudioTrack*>(p->parent);
  owner->InstantiateBus();
  if (owner->bus == nullptr) return;
  const std::vector<double> params = owner->bus->GetParams();
  for (size_t i = 0; i < params.size(); ++i) {
    // Starts from the bus's present setting, so a channel for which evaluate writes nothing is set
    // back to the value it had. The parameter's position in the list doubles as the channel
    // number.
    float value = float(params[i]);
    static_cast<CSequenceParameterTrack*>(p)->evaluate(int(i), head, length, &value);
    owner->bus->SetParam(int(i), value);
  }
}

// Works like WriteBus, except that the effect hangs on the sub-track itself and no parent is
// needed.
void WriteEffect(CSequenceBaseTrack* p, float head, float length) {
  auto* track = static_cast<CSequenceAudioEffectTrack*>(p);
  track->InstantiateEffect();
  if (track->effect == nullptr) return;
  const std::vector<double> params = track->effect->GetParams();
  for (size_t i = 0; i < params.size(); ++i) {
    float value = float(params[i]);
    track->evaluate(int(i), head, length, &value);
    track->effect->SetParam(int(i), value);
  }
}

// The frames of animation since the owning track's current keyframe began.
float AnimDistance(CSequenceBaseTrack* owner, CSequenceBaseTrack* p, float head, float length) {
  // Each failure in this function answers -1, which tells "no distance" apart from a true distance
  // of 0 at the keyframe's start.
  if (owner->type != TRACK_GRAPHIC && owner->type != TRACK_INSTANCE) return -1.0f;
  IKeyframeStore* store = owner->getKeyframes();
  if (store == nullptr) return -1.0f;
  const int index = store->GetKeyframeIndexAtFrame(head, length);
  if (index < 0) return -1.0f;
  float distance = 0;
  // Measured from the key of the owner's current keyframe to the head, on the speed curve that p
  // holds.
  if (p->type != TRACK_REAL || !static_cast<CSequenceParameterTrack*>(p)->calculateAnimDistance(
                                   0, store->keyframes[size_t(index)]->key, head, &distance))
    return -1.0f;
  return distance;
}

TextEffects& Text(TrackEval& values) {
  // The TrackEval constructor already makes one; this covers values whose pointer has since been
  // emptied.
  if (values.textEffects == nullptr) values.textEffects = std::make_unique<TextEffects>();
  return *values.textEffects;
}

// Writes the role's values from p; false when p's kind does not fit the role
// (nothing written, no mark).
bool WriteRole(CSequenceBaseTrack* owner, CSequenceBaseTrack* p, int32_t role, float head, float length,
               TrackEval& v) {
  const bool real = p->type == TRACK_REAL;
  const bool colour = p->type == TRACK_COLOUR;
  // A true result means that the kind fits the role, not that a number was read: a failed read
  // leaves the field alone, yet the role still counts as given.
  switch (role) {
    case TRACK_ROLE_GAIN:
      if (!real) return false;
      ReadFloat(p, 0, head, length, &v.gain);
      return true;
    case TRACK_ROLE_PITCH:
      if (!real) return false;
      ReadFloat(p, 0, head, length, &v.pitch);
      return true;
    case TRACK_ROLE_FALLOFF:
      if (!real) return false;
      ReadFloat(p, 0, head, length, &v.falloffRef);
      ReadFloat(p, 1, head, length, &v.falloffMax);
      ReadFloat(p, 2, head, length, &v.falloffFactor);
      return true;
    case TRACK_ROLE_ROTATION:
      // Rotation, position, scale and origin test no kind, so a bool or string track here changes
      // nothing but still marks the role.
      ReadFloat(p, 0, head, length, &v.rotation);
      return true;
    case TRACK_ROLE_BLEND_ADD: {
      // Starts at zero, so a track that gives no colour adds nothing. The multiply role starts at
      // white for the same reason.
      uint32_t value = 0;
      ReadColour(p, head, length, &value);
      SplitColour(value, v.coloradd);
      return true;
    }
    case TRACK_ROLE_BLEND_MULTIPLY: {
      uint32_t value = 0xFFFFFFFFu;
      ReadColour(p, head, length, &value);
      SplitColour(value, v.colormultiply);
      return true;
    }
    case TRACK_ROLE_POSITION:
      ReadFloat(p, 0, head, length, &v.posx);
      ReadFloat(p, 1, head, length, &v.posy);
      return true;
    case TRACK_ROLE_SCALE:
      ReadFloat(p, 0, head, length, &v.scalex);
      ReadFloat(p, 1, head, length, &v.scaley);
      return true;
    case TRACK_ROLE_ORIGIN:
      ReadFloat(p, 0, head, length, &v.xorigin);
      ReadFloat(p, 1, head, length, &v.yorigin);
      return true;
    case TRACK_ROLE_IMAGE_SPEED:
      if (!real) return false;
      ReadFloat(p, 0, head, length, &v.imagespeed);
      // Taken with the speed because it depends on the speed track p as well as on the owner's
      // keyframes.
      v.animDistance = AnimDistance(owner, p, head, length);
      v.overrides |= TRACK_OVERRIDE_IMAGE_SPEED;
      return true;
    case TRACK_ROLE_IMAGE_INDEX:
      if (!real) return false;
      ReadFloat(p, 0, head, length, &v.imageindex);
      v.overrides |= TRACK_OVERRIDE_IMAGE_INDEX;
      return true;
    case TRACK_ROLE_FRAME_SIZE:
      if (!real) return false;
      ReadFloat(p, 0, head, length, &v.frameSizeX);
      ReadFloat(p, 1, head, length, &v.frameSizeY);
      return true;
    case TRACK_ROLE_CHARACTER_SPACING:
      if (!real) return false;
      ReadFloat(p, 0, head, length, &v.characterSpacing);
      return true;
    case TRACK_ROLE_LINE_SPACING:
      if (!real) return false;
      ReadFloat(p, 0, head, length, &v.lineSpacing);
      return true;
    case TRACK_ROLE_PARAGRAPH_SPACING:
      if (!real) return false;
      ReadFloat(p, 0, head, length, &v.paragraphSpacing);
      return true;
    case TRACK_ROLE_TEXT_THICKNESS:
      if (!real) return false;
      ReadFloat(p, 0, head, length, &Text(v).thickness);
      return true;
    case TRACK_ROLE_TEXT_CORE_COLOUR:
      if (!colour) return false;
      ReadTextColour(p, head, length, Text(v).coreColour, Text(v).coreAlpha);
      return true;
    case TRACK_ROLE_TEXT_GLOW_START:
      if (!real) return false;
      ReadFloat(p, 0, head, length, &Text(v).glowStart);
      return true;
    case TRACK_ROLE_TEXT_GLOW_END:
      if (!real) return false;
      ReadFloat(p, 0, head, length, &Text(v).glowEnd);
      return true;
    case TRACK_ROLE_TEXT_GLOW_COLOUR:
      if (!colour) return false;
      ReadTextColour(p, head, length, Text(v).glowColour, Text(v).glowAlpha);
      return true;
    case TRACK_ROLE_TEXT_OUTLINE_DIST:
      if (!real) return false;
      ReadFloat(p, 0, head, length, &Text(v).outlineDist);
      return true;
    case TRACK_ROLE_TEXT_OUTLINE_COLOUR:
      if (!colour) return false;
      ReadTextColour(p, head, length, Text(v).outlineColour, Text(v).outlineAlpha);
      return true;
    case TRACK_ROLE_TEXT_SHADOW_SOFTNESS:
      if (!real) return false;
      ReadFloat(p, 0, head, length, &Text(v).shadowSoftness);
      return true;
    case TRACK_ROLE_TEXT_SHADOW_OFFSET:
      if (!real) return false;
      ReadFloat(p, 0, head, length, &Text(v).shadowOffsetX);
      ReadFloat(p, 1, head, length, &Text(v).shadowOffsetY);
      return true;
    case TRACK_ROLE_TEXT_SHADOW_COLOUR:
      if (!colour) return false;
      ReadTextColour(p, head, length, Text(v).shadowColour, Text(v).shadowAlpha);
      return true;
    case BUILTIN_TRACK_AUDIO_BUS:
      if (p->type == TRACK_AUDIO_EFFECT) WriteBus(p, head, length);
      // The numbers went to the bus and not into v, so no role is marked and nothing is passed on
      // by TrackEval_Inherit. Effects below end the same way.
      return false;
    default:
      if (role >= BUILTIN_TRACK_AUDIO_EFFECT_FIRST && role <= BUILTIN_TRACK_AUDIO_EFFECT_LAST &&
          p->type == TRACK_AUDIO_EFFECT)
        WriteEffect(p, head, length);
      return false;
  }
}

}  // namespace

void EvaluateTrack(CSequenceBaseTrack* track, float head, float length, TrackEval& values,
                   uint32_t keepMask) {
  if (track == nullptr) return;
  // Of the property values only the origin is reset. The others keep the last evaluation's number
  // when no sub-track writes them, which is how a value from a creation track lasts.
  values.xorigin = 0;
  values.yorigin = 0;
  values.setMask = 0;
  values.overrides = 0;
  // Origin creation tracks apply at every evaluation.
  values.appliedCreation &= uint64_t(keepMask) & ~TrackRoleBit(TRACK_ROLE_ORIGIN);
  // Runs from the last sub-track to the first, so when two ordinary tracks give the same role, the
  // one nearer the front writes later and wins.
  for (CSequenceBaseTrack* p = track->lastSubTrack; p != nullptr; p = p->prev) {
    if (!IsParameterKind(p->type) || !p->enabled()) continue;
    const int32_t role = p->builtinName;
    const uint64_t bit = TrackRoleBit(role);
    if (!p->creationTrack) {
      // An ordinary track on the role cancels the memory of its creation track, which may then
      // apply again in a later evaluation.
      values.appliedCreation &= ~bit;
    } else {
      // Already applied earlier: the stored value stays, but the role gets no setMask bit from
      // this track.
      if ((values.appliedCreation & bit) != 0) continue;
      // A creation track yields to a value given before it.
      if ((values.setMask & bit) != 0) continue;
      // Remembered before the write, so the track counts as applied even if its kind turns out not
      // to fit the role.
      values.appliedCreation |= bit;
    }
    // WriteRole stands first because it does the writing; the range test only decides whether the
    // role is marked.
    if (WriteRole(track, p, role, head, length, values) && role >= TRACK_ROLE_GAIN &&
        role <= TRACK_ROLE_TEXT_SHADOW_COLOUR)
      values.setMask |= bit;
  }
  // Masked again because the loop may have added bits outside keepMask. The mask has 32 bits, so
  // roles 32 and 33 are not remembered and their creation tracks apply at each evaluation.
  values.appliedCreation &= uint64_t(keepMask);
}

// The parent should have taken its own parent's values first, so that they reach the node too. Run
// this once per evaluation: a second run finds the merged bits in setMask and combines the
// parent's numbers again.
void TrackEval_Inherit(TrackEval& node, const TrackEval& parent) {
  // Must be taken before the masks are merged on the next line; afterwards no role would look as
  // if it came from the parent alone.
  const uint64_t fromParent = parent.setMask & ~node.setMask;
  node.setMask |= parent.setMask;
  auto has = [&](int32_t role) { return (node.setMask & TrackRoleBit(role)) != 0; };
  auto copies = [&](int32_t role) { return (fromParent & TrackRoleBit(role)) != 0; };
  // With a gain of 0.8 on the node and 0.5 on the parent the result is 0.4. If only the parent
  // gave a gain, the node takes 0.5 and its old number is dropped. A role that neither gave is
  // left alone.
  auto combine = [&](int32_t role, float& mine, float theirs, bool add) {
    if (!has(role)) return;
    if (copies(role)) {
      mine = theirs;
    } else if (add) {
      mine += theirs;
    } else {
      mine *= theirs;
    }
  };
  for (int i = 0; i < 4; ++i) {
    combine(TRACK_ROLE_BLEND_MULTIPLY, node.colormultiply[i], parent.colormultiply[i], false);
    combine(TRACK_ROLE_BLEND_ADD, node.coloradd[i], parent.coloradd[i], true);
  }
  // Position, rotation, scale and the text roles are not combined here, although their bits were
  // merged into the node's setMask. A set bit for one of these therefore does not prove that the
  // node holds the parent's number.
  combine(TRACK_ROLE_GAIN, node.gain, parent.gain, false);
  combine(TRACK_ROLE_PITCH, node.pitch, parent.pitch, false);
  combine(TRACK_ROLE_FALLOFF, node.falloffRef, parent.falloffRef, false);
  combine(TRACK_ROLE_FALLOFF, node.falloffMax, parent.falloffMax, false);
  combine(TRACK_ROLE_FALLOFF, node.falloffFactor, parent.falloffFactor, false);
  combine(TRACK_ROLE_IMAGE_SPEED, node.imagespeed, parent.imagespeed, false);
  // Image indices add up, so 2 on the node and 3 on the parent give 5, while the speeds above
  // multiply. The overrides bits are not inherited.
  combine(TRACK_ROLE_IMAGE_INDEX, node.imageindex, parent.imageindex, true);
}
