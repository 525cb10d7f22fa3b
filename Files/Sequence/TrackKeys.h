// Key objects: the data one keyframe holds for one channel of a track (a
// sprite, a sound, a value, a colour ...). Each class is a collected script
// object with its own shared prototype, whose properties are listed in
// KeyframeProperties.cpp. A key sits in its keyframe's channel map under
// `channel` (-1 until it is put there).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Sequence/SequenceBase.h"

class CAnimCurve;

// Which key class a keyframe store holds, so a store reached through a link
// is only read as the class it really holds.
enum class TrackKeyKind : int32_t {
  Graphic,
  Instance,
  Particle,
  Sequence,
  Audio,
  Text,
  SpriteFrames,
  Bool,
  String,
  Real,
  Colour,
  AudioEffect,
  MessageEvent,
  MomentEvent,
};

class CTrackKeyBase : public CSequenceBaseClass {
 public:
  CTrackKeyBase();

  // Gives the object the shared prototype of its class.
  virtual void SetupObject();

  int32_t channel = -1;
};

class CGraphicTrackKey : public CTrackKeyBase {
 public:
  static constexpr TrackKeyKind kKind = TrackKeyKind::Graphic;
  CGraphicTrackKey();
  void SetupObject() override;
  int32_t spriteIndex = -1;
};

class CInstanceTrackKey : public CTrackKeyBase {
 public:
  static constexpr TrackKeyKind kKind = TrackKeyKind::Instance;
  CInstanceTrackKey();
  void SetupObject() override;
  int32_t objectIndex = -1;
};

class CParticleTrackKey : public CTrackKeyBase {
 public:
  static constexpr TrackKeyKind kKind = TrackKeyKind::Particle;
  CParticleTrackKey();
  void SetupObject() override;
  int32_t particleSystemIndex = -1;
};

class CSequenceTrackKey : public CTrackKeyBase {
 public:
  static constexpr TrackKeyKind kKind = TrackKeyKind::Sequence;
  CSequenceTrackKey();
  void SetupObject() override;
  int32_t sequenceIndex = -1;
};

class CAudioTrackKey : public CTrackKeyBase {
 public:
  static constexpr TrackKeyKind kKind = TrackKeyKind::Audio;
  CAudioTrackKey();
  void SetupObject() override;
  int32_t soundIndex = -1;
  int32_t emitterIndex = -1;
  int32_t playbackMode = 0;
};

class CTextTrackKey : public CTrackKeyBase {
 public:
  static constexpr TrackKeyKind kKind = TrackKeyKind::Text;
  CTextTrackKey();
  void SetupObject() override;
  std::string text;
  bool wrap = false;
  int32_t alignment = 0;  // horizontal in the low byte, vertical in the bits above
  int32_t fontIndex = -1;
};

class CSpriteFramesTrackKey : public CTrackKeyBase {
 public:
  static constexpr TrackKeyKind kKind = TrackKeyKind::SpriteFrames;
  CSpriteFramesTrackKey();
  void SetupObject() override;
  int32_t imageIndex = 0;
};

class CBoolTrackKey : public CTrackKeyBase {
 public:
  static constexpr TrackKeyKind kKind = TrackKeyKind::Bool;
  CBoolTrackKey();
  void SetupObject() override;
  bool value = false;
};

class CStringTrackKey : public CTrackKeyBase {
 public:
  static constexpr TrackKeyKind kKind = TrackKeyKind::String;
  CStringTrackKey();
  void SetupObject() override;
  std::string value;
};

// The keys of parameter tracks: a constant, or a curve named by its id in
// the curve table or embedded in the key.
class CCurveTrackKey : public CTrackKeyBase {
 public:
  // Marks the embedded curve, which nothing else holds.
  bool Mark4GC(uint32_t* bitmap, int slotCount) override;

  bool NamesCurve() const { return curveId != -1 || embedded; }
  // The embedded curve when the flag is set, else the table's curve of that
  // id; null when there is none.
  CAnimCurve* Curve() const;

  bool embedded = false;
  int32_t curveId = -1;
  CAnimCurve* embeddedCurve = nullptr;
};

class CRealTrackKey : public CCurveTrackKey {
 public:
  static constexpr TrackKeyKind kKind = TrackKeyKind::Real;
  CRealTrackKey();
  void SetupObject() override;
  float value = 0;
};

class CColorTrackKey : public CCurveTrackKey {
 public:
  static constexpr TrackKeyKind kKind = TrackKeyKind::Colour;
  CColorTrackKey();
  void SetupObject() override;
  uint32_t colour = 0xFFFFFFFFu;  // alpha in the top byte, red in the low byte
};

class CAudioEffectTrackKey : public CCurveTrackKey {
 public:
  static constexpr TrackKeyKind kKind = TrackKeyKind::AudioEffect;
  CAudioEffectTrackKey();
  void SetupObject() override;
  float value = 0;
};

class CMessageEventKey : public CTrackKeyBase {
 public:
  static constexpr TrackKeyKind kKind = TrackKeyKind::MessageEvent;
  CMessageEventKey();
  void SetupObject() override;
  std::vector<std::string> events;
};

class CMomentEventKey : public CTrackKeyBase {
 public:
  static constexpr TrackKeyKind kKind = TrackKeyKind::MomentEvent;
  CMomentEventKey();
  // The function's name until the sequence's preparation binds it.
  std::string functionName;
};
