// Play requests: the defaults, a request read from a script struct, and
// playing one (with the one-time check that a streamed sound's file exists).
#include <cmath>
#include <limits>

#include "Files/Code/Conversions.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/IO/LoadSave.h"
#include "Files/Sound/AudioGuard.h"
#include "QJAL/src/SoundApi.h"

namespace {
// The smallest normal double: a pitch of 0 (or NaN) would stall the voice.
constexpr double kMinPitch = std::numeric_limits<double>::min();

// NaN compares false, so it becomes the floor.
double AtLeast(double value, double floor) { return value > floor ? value : floor; }

// A null object reads like a struct without the member, so
// Audio_PlaybackPropsCreateFromObj(nullptr) simply gives the defaults.
const RValue* Member(QJObjectBase* object, const char* name) {
  return object != nullptr ? object->FindValue(name) : nullptr;
}

void ReadPosition(QJObjectBase* position, QJAL_PlaybackProperties& request) {
  struct Field {
    const char* name;
    float QJAL_PlaybackProperties::*field;
  };
  static constexpr Field kFields[] = {
      {"x", &QJAL_PlaybackProperties::x},
      {"y", &QJAL_PlaybackProperties::y},
      {"z", &QJAL_PlaybackProperties::z},
      {"falloff_ref", &QJAL_PlaybackProperties::falloff_ref},
      {"falloff_max", &QJAL_PlaybackProperties::falloff_max},
      {"falloff_fac", &QJAL_PlaybackProperties::falloff_fac},
  };
  // Each row pairs a member name with a pointer to the request field it fills. Members that are
  // absent keep their defaults, so a position with only x and y leaves z at 0 and falloff_fac at
  // 1.
  for (const Field& field : kFields)
    if (const RValue* value = Member(position, field.name))
      request.*field.field = float(REAL_RValue_Ex(value));
}
}  // namespace

QJAL_PlaybackProperties Audio_PlaybackPropsCreate() {
  QJAL_PlaybackProperties request{};
  request.type = QJAL_PLAY_PLAIN;
  request.sound = -1;
  request.priority = 0.0;
  request.loop = false;
  request.gain = 1.0;
  // -1 stands for "no offset given"; the struct reader below lets exactly this negative value
  // through.
  request.offset = -1.0;
  request.pitch = 1.0;
  request.listener_mask = 1;
  request.falloff_ref = 0.0f;
  request.falloff_max = 0.0f;
  request.falloff_fac = 1.0f;
  request.emitter = -1;
  return request;
}

// Starts from the defaults and overwrites only the members that are present. An emitter takes
// precedence over a position: with both given, the position isn't read at all.
QJAL_PlaybackProperties Audio_PlaybackPropsCreateFromObj(QJObjectBase* object) {
  QJAL_PlaybackProperties request = Audio_PlaybackPropsCreate();
  if (const RValue* v = Member(object, "sound")) request.sound = INT32_RValue(v);
  if (const RValue* v = Member(object, "priority")) request.priority = REAL_RValue_Ex(v);
  if (const RValue* v = Member(object, "loop")) request.loop = BOOL_RValue(v);
  if (const RValue* v = Member(object, "gain")) request.gain = AtLeast(REAL_RValue_Ex(v), 0.0);
  if (const RValue* v = Member(object, "offset")) {
    const double offset = REAL_RValue_Ex(v);
    // -1 passes unchanged, -0.5 becomes 0 and 2.5 stays 2.5. NaN fails both comparisons and
    // becomes 0.
    request.offset = offset == -1.0 ? offset : AtLeast(offset, 0.0);
  }
  if (const RValue* v = Member(object, "pitch")) request.pitch = AtLeast(REAL_RValue_Ex(v), kMinPitch);
  if (const RValue* v = Member(object, "emitter")) {
    request.type = QJAL_PLAY_ON_EMITTER;
    request.emitter = INT32_RValue(v);
    // Asking first means an unknown emitter leaves the mask at its default of 1. The request still
    // names that emitter.
    if (Audio_EmitterExists(request.emitter))
      request.listener_mask = Audio_EmitterGetListenerMask(request.emitter);
  } else if (const RValue* v = Member(object, "position")) {
    request.type = QJAL_PLAY_AT_POSITION;
    // Only a struct holds coordinates; any other value leaves them at 0.
    if ((v->kind & KIND_MASK) == VALUE_OBJECT) ReadPosition(v->pObj, request);
  }
  // Must stay after the emitter branch, so that an explicit mask replaces the one taken from the
  // emitter.
  if (const RValue* v = Member(object, "listener_mask")) request.listener_mask = uint32_t(INT32_RValue(v));
  return request;
}

// Returns the new voice, or -1 when the guard refuses.
int32_t Audio_SoundPlay(const QJAL_PlaybackProperties& request) {
  if (!Audio_Guard("Audio_SoundPlay")) return -1;
  const char* path = nullptr;
  CheckQJAL(QJAL_AudioGetFilepath(request.sound, &path));
  // Only a file that was found is remembered, so later plays of that sound skip the lookup while a
  // missing file is looked up again on the next play. Audio_Reset empties the set. If QJError
  // returns, the play request below is still made.
  if (path != nullptr && !Audio_CheckedFiles().contains(request.sound)) {
    if (LoadSave::BundleFileExists(path))
      Audio_CheckedFiles().insert(request.sound);
    else
      QJError("Failed to find streamed sound with path '%s'\n", path);
  }
  int32_t voice = -1;
  CheckQJAL(QJAL_AudioPlay(&request, &voice));
  return voice;
}
