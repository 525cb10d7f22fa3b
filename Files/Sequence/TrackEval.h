// Evaluation nodes: what the last evaluation of one track of a playing
// sequence produced (its property values, its local matrix, the ids of what
// its kind drives, its text effects). A sequence instance keeps a tree of
// them, one per track position; each step re-evaluates a node only when the
// head it is visited at moved. Also the evaluation of a node's value
// sub-tracks and the matrix a node's transform gives. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "Files/Base/qjMatrix.h"
#include "Files/Sequence/SequenceBase.h"

class CSequence;
class CSequenceBaseTrack;

// Built-in roles of value sub-tracks that the evaluation writes (the bit of
// each in a node's setMask is its number).
enum : int32_t {
  TRACK_ROLE_GAIN = 5,
  TRACK_ROLE_PITCH = 6,
  TRACK_ROLE_FALLOFF = 7,
  TRACK_ROLE_ROTATION = 8,
  TRACK_ROLE_BLEND_ADD = 9,
  TRACK_ROLE_BLEND_MULTIPLY = 10,
  TRACK_ROLE_POSITION = 14,
  TRACK_ROLE_SCALE = 15,
  TRACK_ROLE_ORIGIN = 16,
  TRACK_ROLE_IMAGE_SPEED = 17,
  TRACK_ROLE_IMAGE_INDEX = 18,
  TRACK_ROLE_FRAME_SIZE = 20,
  TRACK_ROLE_CHARACTER_SPACING = 21,
  TRACK_ROLE_LINE_SPACING = 22,
  TRACK_ROLE_PARAGRAPH_SPACING = 23,
  TRACK_ROLE_TEXT_THICKNESS = 24,
  TRACK_ROLE_TEXT_CORE_COLOUR = 25,
  TRACK_ROLE_TEXT_GLOW_START = 26,
  TRACK_ROLE_TEXT_GLOW_END = 27,
  TRACK_ROLE_TEXT_GLOW_COLOUR = 28,
  TRACK_ROLE_TEXT_OUTLINE_DIST = 29,
  TRACK_ROLE_TEXT_OUTLINE_COLOUR = 30,
  TRACK_ROLE_TEXT_SHADOW_SOFTNESS = 31,
  TRACK_ROLE_TEXT_SHADOW_OFFSET = 32,
  TRACK_ROLE_TEXT_SHADOW_COLOUR = 33,
};

// `overrides` bits.
enum : uint8_t {
  TRACK_OVERRIDE_XORIGIN = 0x1,
  TRACK_OVERRIDE_YORIGIN = 0x2,
  TRACK_OVERRIDE_IMAGE_SPEED = 0x4,
  TRACK_OVERRIDE_IMAGE_INDEX = 0x8,
};

constexpr uint64_t TrackRoleBit(int32_t role) { return uint64_t(1) << (uint32_t(role) & 63u); }

// Colours hold red in the lowest byte, alpha in the top one, with the alpha
// also kept as a float.
struct TextEffects {
  bool effectsEnabled = false;
  float thickness = 0;
  uint32_t coreColour = 0xFFFFFFFFu;
  float coreAlpha = 1.0f;
  bool glowEnabled = false;
  float glowStart = 0;
  float glowEnd = 32.0f;
  uint32_t glowColour = 0xFFFFFFFFu;
  float glowAlpha = 1.0f;
  bool outlineEnabled = false;
  float outlineDist = 1.0f;
  uint32_t outlineColour = 0xFF000000u;
  float outlineAlpha = 1.0f;
  bool dropShadowEnabled = false;
  float shadowSoftness = 0;
  float shadowOffsetX = 0;
  float shadowOffsetY = 0;
  uint32_t shadowColour = 0xFF000000u;
  float shadowAlpha = 1.0f;
};

struct TrackEval {
  TrackEval() : textEffects(std::make_unique<TextEffects>()) {}

  qjMatrix matrix{};  // local; all zero until the first evaluation
  float lastEvalHead = -1.0f;
  uint8_t overrides = 0;
  uint64_t appliedCreation = 0;  // roles whose creation track was applied
  uint64_t setMask = 0;          // roles given a value, the parent's included
  float posx = 0, posy = 0, rotation = 0, scalex = 1.0f, scaley = 1.0f;
  float colormultiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // red, green, blue, alpha
  float coloradd[4] = {0, 0, 0, 0};
  float xorigin = 0, yorigin = 0;
  float gain = 1.0f, pitch = 1.0f, falloffRef = 100.0f, falloffMax = 10000.0f, falloffFactor = 1.0f;
  float imageindex = 0, imagespeed = 1.0f;
  float animDistance = 0;  // frames since the current keyframe began; -1 none
  std::unique_ptr<TextEffects> textEffects;
  // What the track's kind drives (each kind reads only its own).
  int32_t spriteIndex = 0;
  int32_t emitterIndex = 0;
  int32_t soundIndex = 0;
  int32_t instanceID = 0;
  int32_t particleSystemID = 0;
  CSequence* sequence = nullptr;
  int32_t sequenceID = 0;
  float frameSizeX = 0, frameSizeY = 0;
  float characterSpacing = 0, lineSpacing = 0, paragraphSpacing = 0;
};

class TrackEvalNode : public CSequenceBaseClass {
 public:
  explicit TrackEvalNode(TrackEvalNode* parentNode = nullptr);
  // Without the collector the node's children go with it.
  ~TrackEvalNode() override;

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;

  CSequenceBaseTrack* track = nullptr;
  TrackEval values;
  TrackEvalNode* next = nullptr;
  TrackEvalNode* parent = nullptr;
  TrackEvalNode* activeTracks = nullptr;  // first child
};

extern QJObjectBase* g_pSequenceEvalNodePrototype;

// Deletes a sibling chain of nodes (with their children) when the collector
// is off; with it the collector frees them.
void TrackEvalNode_DeleteChain(TrackEvalNode* first);

// m = m x (T(-origin), only for a non-zero origin) x S(sx, sy) x Rz(angle) x
// T(x, y): a point is moved by the origin's opposite, scaled, rotated and
// moved to (x, y).
void MultiplyTrackMatrix(qjMatrix& m, float x, float y, float sx, float sy, float angle, float ox, float oy);
// The transform alone (what MultiplyTrackMatrix multiplies onto the
// identity), without the product.
void TrackMatrix(qjMatrix& m, float x, float y, float sx, float sy, float angle, float ox, float oy);

// The values of the track's value sub-tracks at the head into `values`,
// the origin, setMask and overrides starting from nothing. A creation
// sub-track gives its role a value once (remembered in appliedCreation, of
// which only the bits in keepMask survive) and yields to a value given
// before it in the same evaluation.
void EvaluateTrack(CSequenceBaseTrack* track, float head, float length, TrackEval& values, uint32_t keepMask);

// The parent's values the node takes: roles the node did not give are
// copied, those it gave are combined (multiplied or added).
void TrackEval_Inherit(TrackEval& node, const TrackEval& parent);
