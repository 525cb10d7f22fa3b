// The play built-ins: a request with the defaults, the required arguments in
// their reading order, then the optional gain, offset, pitch and mask.
#include <limits>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Sound/SoundBuiltins.h"
#include "Files/Sound/Audio_Interface.h"

namespace {
// The smallest normal double: a pitch of 0 (or NaN) would stall the voice.
constexpr double kMinPitch = std::numeric_limits<double>::min();
// The one negative offset ReadOptional lets through unchanged; other negatives are raised to 0.
constexpr double kNoOffset = -1.0;

// NaN compares false, so it becomes the floor.
double AtLeast(double value, double floor) { return value > floor ? value : floor; }

// The strict reading of a sound, with the last flag false, where audio_exists passes true to have
// a wrong kind read as -1.
int32_t SoundArgument(RValue* arguments, int index) {
  return QJGetRef(arguments, index, REFTYPE_SOUND, nullptr, true, false);
}

// Lets a script pass undefined to skip one optional argument and still give a later one; the
// request then keeps its default.
bool Present(const RValue* arguments, int index) { return arguments[index].Kind() != VALUE_UNDEFINED; }

// The optional arguments at first .. first + 3 (gain, offset, pitch, mask),
// read from the last the count covers back to the gain, when the count lies
// in [first + 1, first + 4]; a larger count reads none.
void ReadOptional(QJAL_PlaybackProperties& request, int argumentCount, RValue* arguments, int first) {
  // With first 3, counts 4 to 7 go on; 3 has nothing optional to read.
  if (argumentCount <= first || argumentCount > first + 4) return;
  // With first 3 and a count of 5, covered is 2, so offset and gain are read.
  const int covered = argumentCount - first;
  if (covered >= 4 && Present(arguments, first + 3))
    request.listener_mask = QJGetUint32(arguments, first + 3);
  if (covered >= 3 && Present(arguments, first + 2))
    request.pitch = AtLeast(QJGetReal(arguments, first + 2), kMinPitch);
  if (covered >= 2 && Present(arguments, first + 1)) {
    const double offset = QJGetReal(arguments, first + 1);
    // So -1 stays -1, -0.5 becomes 0 and 2.5 stays 2.5; NaN also becomes 0.
    request.offset = offset == kNoOffset ? offset : AtLeast(offset, 0.0);
  }
  // No count test is needed: the guard above ensures at least one optional argument.
  if (Present(arguments, first)) request.gain = AtLeast(QJGetReal(arguments, first), 0.0);
}

// Needed because these routines are registered for any number of arguments. On false the caller
// must return before indexing the arguments.
bool EnoughArguments(int argumentCount, int needed, const char* name) {
  if (argumentCount >= needed) return true;
  QJError("%s requires at least %d arguments", name, needed);
  return false;
}

// The voice number goes back as a real.
void Play(RValue& result, const QJAL_PlaybackProperties& request) {
  SetRealResult(result, double(Audio_SoundPlay(request)));
}
}  // namespace

void F_AudioPlaySound(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (!EnoughArguments(argumentCount, 3, "audio_play_sound")) return;
  QJAL_PlaybackProperties request = Audio_PlaybackPropsCreate();
  request.type = QJAL_PLAY_PLAIN;
  request.sound = SoundArgument(arguments, 0);
  request.priority = QJGetReal(arguments, 1);
  request.loop = QJGetBool(arguments, 2);
  // The first optional index equals the number of required arguments, here 3; keep the two in
  // step.
  ReadOptional(request, argumentCount, arguments, 3);
  Play(result, request);
}

void F_AudioPlaySoundOn(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (!EnoughArguments(argumentCount, 4, "audio_play_sound_on")) return;
  QJAL_PlaybackProperties request = Audio_PlaybackPropsCreate();
  request.type = QJAL_PLAY_ON_EMITTER;
  request.emitter = QJGetInt32(arguments, 0);
  request.sound = SoundArgument(arguments, 1);
  request.loop = QJGetBool(arguments, 2);
  request.priority = QJGetReal(arguments, 3);
  // The emitter's mask replaces the default before ReadOptional runs, so a mask given by the
  // script still wins. An unknown emitter leaves the default mask.
  if (Audio_EmitterExists(request.emitter))
    request.listener_mask = Audio_EmitterGetListenerMask(request.emitter);
  ReadOptional(request, argumentCount, arguments, 4);
  Play(result, request);
}

void F_AudioPlaySoundAt(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (!EnoughArguments(argumentCount, 9, "audio_play_sound_at")) return;
  QJAL_PlaybackProperties request = Audio_PlaybackPropsCreate();
  request.type = QJAL_PLAY_AT_POSITION;
  request.sound = SoundArgument(arguments, 0);
  // Loop and priority are read before the position, though they come later in the call; with
  // several bad arguments, this order decides which is met first.
  request.loop = QJGetBool(arguments, 7);
  request.priority = QJGetReal(arguments, 8);
  request.x = float(QJGetReal(arguments, 1));
  request.y = float(QJGetReal(arguments, 2));
  request.z = float(QJGetReal(arguments, 3));
  request.falloff_ref = float(QJGetReal(arguments, 4));
  request.falloff_max = float(QJGetReal(arguments, 5));
  request.falloff_fac = float(QJGetReal(arguments, 6));
  ReadOptional(request, argumentCount, arguments, 9);
  Play(result, request);
}

void F_AudioPlaySoundExt(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // Checked before pObj is used, since that field holds an object only for this kind. The struct
  // supplies the whole request, so ReadOptional plays no part.
  if (arguments[0].Kind() != VALUE_OBJECT) {
    QJError("Error: audio_play_sound_ext -> argument must be a struct");
    return;
  }
  Play(result, Audio_PlaybackPropsCreateFromObj(arguments[0].pObj));
}
