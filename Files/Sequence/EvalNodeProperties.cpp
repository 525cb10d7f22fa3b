// The script view of evaluation nodes: a script reads what the last
// evaluation of a track produced and overrides it until the next one. A
// write marks the node's setMask with the role it gave, so the rest of the
// evaluation (children, instances, sounds, texts) takes the value.
#include <cstdint>

#include "Files/Code/RefTypes.h"
#include "Files/Sequence/ScriptViewSupport.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceProperties.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackEval.h"

namespace seqview {
namespace {

// Null when self is null or not an evaluation node. Each handler below starts here and returns
// early on null.
TrackEvalNode* NodeOf(CInstance* self) { return ObjectOf<TrackEvalNode, OBJECT_KIND_TRACK_EVAL_NODE>(self); }

// A node without a track reports kind 0, so the kind tests below need no null check of their own.
int32_t KindOf(const TrackEvalNode* node) { return node->track != nullptr ? node->track->type : 0; }
bool IsText(const TrackEvalNode* node) { return KindOf(node) == TRACK_TEXT; }

// Creates the text effects on first use, so even reading a row such as thickness can allocate them
// on a text node. The reference is valid for as long as the node keeps that object.
// Node_GetTextColour tests the pointer itself and so reads without allocating.
TextEffects& EffectsOf(TrackEvalNode* node) {
  if (!node->values.textEffects) node->values.textEffects = std::make_unique<TextEffects>();
  return *node->values.textEffects;
}

// Recomputes the local matrix from the separate position, scale, rotation and origin fields. It
// replaces whatever the matrix held: a script that writes matrix and then posx loses the matrix it
// wrote.
void Rebuild(TrackEval& v) {
  TrackMatrix(v.matrix, v.posx, v.posy, v.scalex, v.scaley, v.rotation, v.xorigin, v.yorigin);
}

// ---- transform ----

template <float TrackEval::*Field>
void Node_GetFloat(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr || !RefuseIndex(arguments)) return;
  SetReal(result, double(node->values.*Field));
}

// Stores the value, adds the override bits and the role's mark (role < 0:
// none) and, for the transform rows, rebuilds the local matrix.
template <float TrackEval::*Field, int Role, uint8_t Override, bool Transform>
void Node_SetFloat(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr || !RefuseIndex(&arguments[1])) return;
  TrackEval& v = node->values;
  // Stored before Rebuild runs, because Rebuild reads the field back from v.
  v.*Field = float(REAL_RValue_Ex(&arguments[0]));
  // Rows without an override bit pass 0, which leaves the existing bits as they are.
  v.overrides |= Override;
  if constexpr (Transform) Rebuild(v);
  // The origin rows pass -1, and if constexpr then drops the statement, so TrackRoleBit is not
  // asked for a negative role.
  if constexpr (Role >= 0) v.setMask |= TrackRoleBit(Role);
}

// With an index, one of the 16 stored floats is returned. Without one, the script gets an array of
// copied numbers, and changing that array does not change the node.
void Node_GetMatrix(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr) return;
  const float* m = node->values.matrix.m;
  if (HasIndex(arguments)) {
    const int32_t at = IndexValue(arguments);
    if (at < 0 || at >= 16) {
      QJError("trying to access index %d from an array with 16 elements", at);
      return;
    }
    SetReal(result, double(m[at]));
    return;
  }
  SetNewArray(result, 16, [&](int i, RValue* cell) { RValue_SetReal(cell, double(m[i])); });
}

// Writes the matrix alone. The fields posx, posy, scalex, scaley and rotation keep their values,
// so reading them afterwards does not reflect the new matrix.
void Node_SetMatrix(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr) return;
  TrackEval& v = node->values;
  if (HasIndex(&arguments[1])) {
    const int32_t at = IndexValue(&arguments[1]);
    if (at < 0 || at >= 16) {
      QJError("Trying to access index %d from an array with 16 elements", at);
      return;
    }
    v.matrix.m[at] = float(REAL_RValue_Ex(&arguments[0]));
  } else {
    const RValue* elements = FixedArray(arguments[0], 16);
    if (elements == nullptr) {
      QJError("Invalid array passed to matrix property");
      return;
    }
    float m[16];
    // All 16 elements are converted before the first one is stored, so the node's matrix is not a
    // mix of old and new values while conversions run.
    for (int i = 0; i < 16; ++i) m[i] = float(REAL_RValue_Ex(&elements[i]));
    for (int i = 0; i < 16; ++i) v.matrix.m[i] = m[i];
  }
  // Shared by the single-element and whole-array forms. A matrix holds rotation, position and
  // scale together, so all three roles are marked even when one element changed.
  v.setMask |=
      TrackRoleBit(TRACK_ROLE_ROTATION) | TrackRoleBit(TRACK_ROLE_POSITION) | TrackRoleBit(TRACK_ROLE_SCALE);
}

// ---- colour pairs: [alpha, red, green, blue] over fields held as red,
// green, blue, alpha; a number is alpha in the top byte, blue in the low ----

constexpr int kPairSlot[4] = {3, 0, 1, 2};

// Selects the colour array at compile time, which lets one getter and one setter serve both pairs.
// The result points into v, so writes through it change the node directly.
template <bool Multiply>
float* PairOf(TrackEval& v) {
  if constexpr (Multiply) {
    return v.colormultiply;
  } else {
    return v.coloradd;
  }
}

template <bool Multiply>
void Node_GetColourPair(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr) return;
  const float* pair = PairOf<Multiply>(node->values);
  if (HasIndex(arguments)) {
    const int32_t at = IndexValue(arguments);
    if (at < 0 || at > 3) {
      QJError("trying to access index %d from an array with 4 elements", at);
      return;
    }
    // The script's order is translated to the stored one: index 0 (alpha) reads slot 3, and index
    // 1 (red) reads slot 0.
    SetReal(result, double(pair[kPairSlot[at]]));
    return;
  }
  SetNewArray(result, 4, [&](int i, RValue* cell) { RValue_SetReal(cell, double(pair[kPairSlot[i]])); });
}

template <bool Multiply>
void Node_SetColourPair(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr) return;
  float* pair = PairOf<Multiply>(node->values);
  if (HasIndex(&arguments[1])) {
    const int32_t at = IndexValue(&arguments[1]);
    if (at < 0 || at > 3) {
      QJError("Trying to access index %d from an array with 4 elements", at);
      return;
    }
    pair[kPairSlot[at]] = float(REAL_RValue_Ex(&arguments[0]));
    return;
  }
  // The array and number forms both fill this in the script's order, alpha first, and share the
  // reordering step below.
  float argb[4];
  if (arguments[0].Kind() == VALUE_ARRAY) {
    const RValue* elements = FixedArray(arguments[0], 4);
    if (elements == nullptr) {
      QJError(Multiply ? "Invalid array passed to colorMultiply property"
                       : "Invalid array passed to colorAdd property");
      return;
    }
    for (int i = 0; i < 4; ++i) argb[i] = float(REAL_RValue_Ex(&elements[i]));
  } else {
    const uint32_t v = uint32_t(INT32_RValue(&arguments[0]));
    // The shifts are 24, 16, 8 and 0, so 0xFF804000 gives alpha 1.0, red 128 / 255 (about 0.502),
    // green 64 / 255 (about 0.251) and blue 0.
    for (int i = 0; i < 4; ++i) argb[i] = float((v >> (24 - 8 * i)) & 0xFFu) / 255.0f;
  }
  // Nothing is clamped here: numbers from an array are stored as given and may lie outside 0 to 1,
  // while the packed form cannot leave that range.
  for (int i = 0; i < 4; ++i) pair[kPairSlot[i]] = argb[i];
  node->values.setMask |= TrackRoleBit(Multiply ? TRACK_ROLE_BLEND_MULTIPLY : TRACK_ROLE_BLEND_ADD);
}

// ---- what the track's kind drives (read only) ----

template <int32_t TrackEval::*Field, int32_t Kind>
void Node_GetKindInt(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr) return;
  SetReal(result, -1.0);  // the fallback stands also when the index is refused
  if (!RefuseIndex(arguments)) return;
  // The field is reported only when the track's kind matches the row, so spriteIndex on a track
  // that is not TRACK_GRAPHIC reads -1 whatever the field holds.
  if (KindOf(node) == Kind) SetReal(result, double(node->values.*Field));
}

void Node_GetInstanceID(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr) return;
  FREE_RValue(&result);
  // The fallback is an instance reference with the value -4, not the plain -1 of the neighbouring
  // rows, so a script gets a reference in either case. It is set before the index check and
  // therefore stands when the index is refused.
  RValue_SetRef(&result, REFTYPE_INSTANCE, -4);
  if (!RefuseIndex(arguments)) return;
  if (KindOf(node) == TRACK_INSTANCE) RValue_SetRef(&result, REFTYPE_INSTANCE, node->values.instanceID);
}

void Node_GetSequence(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr) return;
  SetReal(result, -1.0);
  if (!RefuseIndex(arguments)) return;
  // A sequence track whose node has no sequence takes the same route as a track of another kind:
  // both pass null.
  SetObjectOrMinusOne(result, KindOf(node) == TRACK_SEQUENCE ? node->values.sequence : nullptr);
}

// ---- text values: only a text track's node has them ----

// The float a text row reads and writes: a node value or a text effect.
template <float TrackEval::*Field>
float* NodeFloat(TrackEvalNode* node) {
  return &(node->values.*Field);
}
// Has the same signature as NodeFloat, so the text handlers can take either one as a template
// argument. It goes through EffectsOf, so merely asking for the address may create the effects.
template <float TextEffects::*Field>
float* EffectFloat(TrackEvalNode* node) {
  return &(EffectsOf(node).*Field);
}

// At supplies the address of the value and is fixed at compile time. Fallback is written first and
// remains when the index is refused or the track is not a text track: -1 for the rows that read
// node values, 0 for those that read effects.
template <float* (*At)(TrackEvalNode*), int Fallback>
void Node_GetTextFloat(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr) return;
  SetReal(result, double(Fallback));
  if (!RefuseIndex(arguments) || !IsText(node)) return;
  SetReal(result, double(*At(node)));
}

// A write to a node of another kind is ignored without an error. The text test comes before At is
// called, so such a node does not gain an effects object.
template <float* (*At)(TrackEvalNode*), int Role>
void Node_SetTextFloat(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr || !RefuseIndex(&arguments[1]) || !IsText(node)) return;
  *At(node) = float(REAL_RValue_Ex(&arguments[0]));
  node->values.setMask |= TrackRoleBit(Role);
}

template <bool TextEffects::*Field>
void Node_GetTextFlag(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr) return;
  SetReal(result, 0.0);
  if (!RefuseIndex(arguments) || !IsText(node)) return;
  // When the node had no effects yet, EffectsOf creates them here and the answer is the initial
  // value of the flag in TextEffects.
  SetReal(result, EffectsOf(node).*Field ? 1.0 : 0.0);
}

// Takes no Role parameter: only the flag changes, and setMask is left alone.
template <bool TextEffects::*Field>
void Node_SetTextFlag(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr || !RefuseIndex(&arguments[1]) || !IsText(node)) return;
  EffectsOf(node).*Field = BOOL_RValue(&arguments[0]);
}

// Text colours: red in the low byte with the alpha kept as a float.
template <uint32_t TextEffects::*Colour, float TextEffects::*Alpha>
void Node_GetTextColour(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr) return;
  // False for a track of another kind and also for a text node whose effects were not created yet.
  // Both read as four zeros.
  const bool has = IsText(node) && node->values.textEffects != nullptr;
  double argb[4] = {0, 0, 0, 0};
  if (has) {
    const TextEffects& e = *node->values.textEffects;
    argb[0] = double(e.*Alpha);
    // Red is in the low byte, so the shifts 0, 8 and 16 give red, green and blue: 0x00FF8040 reads
    // as red 64 / 255, green 128 / 255 and blue 1.0. The top byte is not used, because alpha has
    // its own field.
    for (int i = 0; i < 3; ++i) argb[i + 1] = double(((e.*Colour) >> (8 * i)) & 0xFFu) / 255.0;
  }
  if (HasIndex(arguments)) {
    const int32_t at = IndexValue(arguments);
    // Answered before the range check, so on a node without effects an index such as 9 gives 0 and
    // raises no error.
    if (!has) {
      SetReal(result, 0.0);
      return;
    }
    if (at < 0 || at > 3) {
      QJError("trying to access index %d from an array with 4 elements", at);
      return;
    }
    SetReal(result, argb[at]);
    return;
  }
  SetNewArray(result, 4, [&](int i, RValue* cell) { RValue_SetReal(cell, argb[i]); });
}

// Accepts one element, an array of four, or a packed number, and all three reach the role mark at
// the end. A bad index or array returns earlier, before EffectsOf is called, so a refused write
// neither creates effects nor marks the node.
template <uint32_t TextEffects::*Colour, float TextEffects::*Alpha, int Role>
void Node_SetTextColour(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr || !IsText(node)) return;
  if (HasIndex(&arguments[1])) {
    const int32_t at = IndexValue(&arguments[1]);
    if (at < 0 || at > 3) {
      QJError("Trying to access index %d from an array with 4 elements", at);
      return;
    }
    const double value = REAL_RValue_Ex(&arguments[0]);
    TextEffects& e = EffectsOf(node);
    if (at == 0) {
      e.*Alpha = float(value);
    } else {
      const int shift = 8 * (at - 1);
      // Replaces one byte and keeps the others. Index 2 is green: the shift is 8 * (2 - 1) = 8, so
      // bits 8 to 15 are cleared and then filled with the new byte.
      e.*Colour = ((e.*Colour) & ~(0xFFu << shift)) | (ColourByte(value) << shift);
    }
  } else if (arguments[0].Kind() == VALUE_ARRAY) {
    const RValue* elements = FixedArray(arguments[0], 4);
    if (elements == nullptr) {
      QJError("Invalid array passed to text colour property");
      return;
    }
    double argb[4];
    for (int i = 0; i < 4; ++i) argb[i] = REAL_RValue_Ex(&elements[i]);
    TextEffects& e = EffectsOf(node);
    e.*Alpha = float(argb[0]);
    // Red, green and blue are reduced to bytes by ColourByte, while alpha above keeps its float
    // precision.
    e.*Colour = ColourByte(argb[1]) | (ColourByte(argb[2]) << 8) | (ColourByte(argb[3]) << 16);
  } else {
    const uint32_t v = uint32_t(INT32_RValue(&arguments[0]));
    TextEffects& e = EffectsOf(node);
    e.*Alpha = float((v >> 24) & 0xFFu) / 255.0f;
    // The number has red in bits 16 to 23 but the stored colour has it in the low byte, so red and
    // blue change places: 0x80FF4020 is stored as colour 0x002040FF with alpha 128 / 255.
    e.*Colour = ((v >> 16) & 0xFFu) | (((v >> 8) & 0xFFu) << 8) | ((v & 0xFFu) << 16);
  }
  node->values.setMask |= TrackRoleBit(Role);
}

// ---- the tree ----

void Node_GetTrack(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr || !RefuseIndex(arguments)) return;
  SetObjectOrMinusOne(result, node->track);
}

void Node_GetParent(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr || !RefuseIndex(arguments)) return;
  SetObjectOrMinusOne(result, node->parent);
}

void Node_GetActiveTracks(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  TrackEvalNode* node = NodeOf(self);
  if (node == nullptr) return;
  // The index is handed on instead of being refused, since this property is a list.
  GetLinkedObjectList(result, arguments, node->activeTracks);
}

using TE = TextEffects;
using TV = TrackEval;

// Rows that feed the local matrix: they add no override bits, and each write rebuilds the matrix.
#define XFORM(name, field, role) \
  { name, Node_GetFloat<&TV::field>, Node_SetFloat<&TV::field, role, 0, true> }
// Rows outside the matrix: a write stores the value, marks the role and adds the given override
// bits, with no rebuild.
#define PLAIN(name, field, role, bit) \
  { name, Node_GetFloat<&TV::field>, Node_SetFloat<&TV::field, role, bit, false> }
// Text rows kept directly in the node's values; TEXT_EFFECT below is the counterpart for those
// kept in the separate effects object.
#define TEXT_NODE(name, field, fallback, role) \
  { name, Node_GetTextFloat<NodeFloat<&TV::field>, fallback>, Node_SetTextFloat<NodeFloat<&TV::field>, role> }
#define TEXT_EFFECT(name, field, role) \
  { name, Node_GetTextFloat<EffectFloat<&TE::field>, 0>, Node_SetTextFloat<EffectFloat<&TE::field>, role> }
// Ties the packed colour to its separate alpha field, so that the pair is read and written as one
// four-element property.
#define TEXT_COLOUR(name, colour, alpha, role) \
  { name, Node_GetTextColour<&TE::colour, &TE::alpha>, Node_SetTextColour<&TE::colour, &TE::alpha, role> }
#define TEXT_FLAG(name, field) \
  { name, Node_GetTextFlag<&TE::field>, Node_SetTextFlag<&TE::field> }

// A null setter marks a row that scripts can only read. The two spellings of a colour name share
// the same handlers and fields, so either one sees what the other wrote. The size is written out
// and has to grow with the rows: one row too many does not compile, and a size that is too large
// leaves empty rows at the end.
PropListEntry g_nodeProperties[53] = {
    XFORM("posx", posx, TRACK_ROLE_POSITION),
    XFORM("posy", posy, TRACK_ROLE_POSITION),
    XFORM("rotation", rotation, TRACK_ROLE_ROTATION),
    XFORM("scalex", scalex, TRACK_ROLE_SCALE),
    XFORM("scaley", scaley, TRACK_ROLE_SCALE),
    // Origins are read through the overrides bits, not setMask.
    {"xorigin", Node_GetFloat<&TV::xorigin>, Node_SetFloat<&TV::xorigin, -1, TRACK_OVERRIDE_XORIGIN, true>},
    {"yorigin", Node_GetFloat<&TV::yorigin>, Node_SetFloat<&TV::yorigin, -1, TRACK_OVERRIDE_YORIGIN, true>},
    PLAIN("gain", gain, TRACK_ROLE_GAIN, 0),
    PLAIN("pitch", pitch, TRACK_ROLE_PITCH, 0),
    PLAIN("falloffRef", falloffRef, TRACK_ROLE_FALLOFF, 0),
    PLAIN("falloffMax", falloffMax, TRACK_ROLE_FALLOFF, 0),
    PLAIN("falloffFactor", falloffFactor, TRACK_ROLE_FALLOFF, 0),
    PLAIN("imageindex", imageindex, TRACK_ROLE_IMAGE_INDEX, TRACK_OVERRIDE_IMAGE_INDEX),
    PLAIN("imagespeed", imagespeed, TRACK_ROLE_IMAGE_SPEED, TRACK_OVERRIDE_IMAGE_SPEED),
    {"matrix", Node_GetMatrix, Node_SetMatrix},
    {"colormultiply", Node_GetColourPair<true>, Node_SetColourPair<true>},
    {"colourmultiply", Node_GetColourPair<true>, Node_SetColourPair<true>},
    {"coloradd", Node_GetColourPair<false>, Node_SetColourPair<false>},
    {"colouradd", Node_GetColourPair<false>, Node_SetColourPair<false>},
    {"spriteIndex", Node_GetKindInt<&TV::spriteIndex, TRACK_GRAPHIC>, nullptr},
    {"emitterIndex", Node_GetKindInt<&TV::emitterIndex, TRACK_AUDIO>, nullptr},
    {"soundIndex", Node_GetKindInt<&TV::soundIndex, TRACK_AUDIO>, nullptr},
    {"instanceID", Node_GetInstanceID, nullptr},
    {"particleSystemID", Node_GetKindInt<&TV::particleSystemID, TRACK_PARTICLE>, nullptr},
    {"sequenceID", Node_GetKindInt<&TV::sequenceID, TRACK_SEQUENCE>, nullptr},
    {"sequence", Node_GetSequence, nullptr},
    TEXT_NODE("frameSizeX", frameSizeX, -1, TRACK_ROLE_FRAME_SIZE),
    TEXT_NODE("frameSizeY", frameSizeY, -1, TRACK_ROLE_FRAME_SIZE),
    TEXT_NODE("characterSpacing", characterSpacing, -1, TRACK_ROLE_CHARACTER_SPACING),
    TEXT_NODE("lineSpacing", lineSpacing, -1, TRACK_ROLE_LINE_SPACING),
    TEXT_NODE("paragraphSpacing", paragraphSpacing, -1, TRACK_ROLE_PARAGRAPH_SPACING),
    TEXT_EFFECT("thickness", thickness, TRACK_ROLE_TEXT_THICKNESS),
    TEXT_COLOUR("coreColor", coreColour, coreAlpha, TRACK_ROLE_TEXT_CORE_COLOUR),
    TEXT_COLOUR("coreColour", coreColour, coreAlpha, TRACK_ROLE_TEXT_CORE_COLOUR),
    TEXT_EFFECT("glowStart", glowStart, TRACK_ROLE_TEXT_GLOW_START),
    TEXT_EFFECT("glowEnd", glowEnd, TRACK_ROLE_TEXT_GLOW_END),
    TEXT_COLOUR("glowColor", glowColour, glowAlpha, TRACK_ROLE_TEXT_GLOW_COLOUR),
    TEXT_COLOUR("glowColour", glowColour, glowAlpha, TRACK_ROLE_TEXT_GLOW_COLOUR),
    TEXT_EFFECT("outlineDist", outlineDist, TRACK_ROLE_TEXT_OUTLINE_DIST),
    TEXT_COLOUR("outlineColor", outlineColour, outlineAlpha, TRACK_ROLE_TEXT_OUTLINE_COLOUR),
    TEXT_COLOUR("outlineColour", outlineColour, outlineAlpha, TRACK_ROLE_TEXT_OUTLINE_COLOUR),
    TEXT_EFFECT("shadowSoftness", shadowSoftness, TRACK_ROLE_TEXT_SHADOW_SOFTNESS),
    TEXT_EFFECT("shadowOffsetX", shadowOffsetX, TRACK_ROLE_TEXT_SHADOW_OFFSET),
    TEXT_EFFECT("shadowOffsetY", shadowOffsetY, TRACK_ROLE_TEXT_SHADOW_OFFSET),
    TEXT_COLOUR("shadowColor", shadowColour, shadowAlpha, TRACK_ROLE_TEXT_SHADOW_COLOUR),
    TEXT_COLOUR("shadowColour", shadowColour, shadowAlpha, TRACK_ROLE_TEXT_SHADOW_COLOUR),
    TEXT_FLAG("effectsEnabled", effectsEnabled),
    TEXT_FLAG("glowEnabled", glowEnabled),
    TEXT_FLAG("outlineEnabled", outlineEnabled),
    TEXT_FLAG("dropShadowEnabled", dropShadowEnabled),
    {"track", Node_GetTrack, nullptr},
    {"parent", Node_GetParent, nullptr},
    {"activeTracks", Node_GetActiveTracks, nullptr},
};

#undef XFORM
#undef PLAIN
#undef TEXT_NODE
#undef TEXT_EFFECT
#undef TEXT_COLOUR
#undef TEXT_FLAG

}  // namespace
}  // namespace seqview

// Passes out a bare pointer to the first row, so the caller has to know the number of rows on its
// own.
PropListEntry* SequenceEvalNode_PropertyList() { return seqview::g_nodeProperties; }
