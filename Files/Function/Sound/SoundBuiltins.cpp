// The audio built-ins other than playing, and their registration. Each reads
// its arguments in order, calls its Audio_ function and writes the answer;
// "undefined" results leave the preset result alone.
#include "Files/Function/Sound/SoundBuiltins.h"

#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Option/Option.h"  // g_bWallpaperMode
#include "Files/Sound/Audio_Interface.h"

namespace {

// Gives every handler below the one TRoutine signature that Function_Add accepts, so a handler is
// only a name and a body. Self and other are left unnamed because no handler here uses them; the
// remaining parameters are marked because many bodies ignore some of them. The count goes
// unchecked in these bodies: they index the arguments straight away and rely on the number given
// for them in kSoundBuiltins.
#define AUDIO_BUILTIN(name)                                                                              \
  void name([[maybe_unused]] RValue& result, CInstance*, CInstance*, [[maybe_unused]] int argumentCount, \
            [[maybe_unused]] RValue* arguments)

// The older listener calls carry no listener number and work on this one, so
// audio_listener_position(x, y, z) reaches the same call as audio_listener_set_position(0, x, y,
// z).
constexpr int32_t kListener0 = 0;

// The result may already hold a value, so it is freed before the new one overwrites it; the other
// Set helpers keep the same order. Handlers that never reach such a helper leave the result as the
// caller preset it.
void SetBool(RValue& result, bool truth) {
  FREE_RValue(&result);
  RValue_SetBool(&result, truth);
}
// Writes a 32-bit integer kind, not a real. The quick emitter forms accept both kinds for an
// emitter, so a number made here can be passed back to them.
void SetInt(RValue& result, int32_t number) {
  FREE_RValue(&result);
  RValue_SetInt32(&result, number);
}
// The text pointer is worked out by the caller before this runs, and the string is made from it
// only after the old result is gone.
void SetText(RValue& result, const char* text) {
  FREE_RValue(&result);
  QJCreateString(&result, text);
}
// Packs the index with its kind, so a script gets a typed reference rather than a bare number. The
// index is wrapped as it comes; a caller that must tell -1 apart tests for it first, as
// audio_sound_get_asset does.
void SetRef(RValue& result, uint32_t refType, int32_t index) {
  FREE_RValue(&result);
  RValue_SetRef(&result, refType, index);
}
// A sound or voice: a number, or a reference giving its index.
int32_t Sound(RValue* arguments, int index) { return QJGetInt32(arguments, index); }

// --- Listener 0 and emitters -----------------------------------------------------
AUDIO_BUILTIN(F_AudioListenerPosition) {
  Audio_ListenerSetPosition(kListener0, QJGetReal(arguments, 0), QJGetReal(arguments, 1),
                            QJGetReal(arguments, 2));
}
AUDIO_BUILTIN(F_AudioListenerVelocity) {
  Audio_ListenerSetVelocity(kListener0, QJGetReal(arguments, 0), QJGetReal(arguments, 1),
                            QJGetReal(arguments, 2));
}
AUDIO_BUILTIN(F_AudioListenerOrientation) {
  // Six numbers are passed on in script order, indices 0 to 5. The numbered form,
  // audio_listener_set_orientation, takes the listener first, so the same six sit at 1 to 6 there.
  Audio_ListenerSetOrientation(kListener0, QJGetReal(arguments, 0), QJGetReal(arguments, 1),
                               QJGetReal(arguments, 2), QJGetReal(arguments, 3), QJGetReal(arguments, 4),
                               QJGetReal(arguments, 5));
}
// The answer is the number that the other emitter calls take as their first argument.
AUDIO_BUILTIN(F_AudioEmitterCreate) { SetInt(result, Audio_EmitterCreate()); }
AUDIO_BUILTIN(F_AudioEmitterFree) { Audio_EmitterFree(QJGetInt32(arguments, 0)); }
AUDIO_BUILTIN(F_AudioEmitterExists) { SetBool(result, Audio_EmitterExists(QJGetInt32(arguments, 0))); }

// One component of an emitter's position (velocity: velocity true).
void EmitterComponent(RValue& result, RValue* arguments, bool velocity, int component) {
  // Starts at zero, so a getter that writes nothing for an emitter makes the answer 0 rather than
  // stack garbage.
  float xyz[3] = {0.0f, 0.0f, 0.0f};
  const int32_t emitter = QJGetInt32(arguments, 0);
  // Both getters fill all three components at once, so reading x, y and z from a script costs
  // three full calls, each keeping one value. The component must be 0, 1 or 2, since it indexes
  // xyz unchecked.
  if (velocity)
    Audio_EmitterGetVelocity(emitter, xyz[0], xyz[1], xyz[2]);
  else
    Audio_EmitterGetPosition(emitter, xyz[0], xyz[1], xyz[2]);
  // The library works in floats here, so the script sees the rounded value: a position stored as
  // 0.1f comes back as about 0.1000000015.
  SetRealResult(result, double(xyz[component]));
}
AUDIO_BUILTIN(F_AudioEmitterGetX) { EmitterComponent(result, arguments, false, 0); }
AUDIO_BUILTIN(F_AudioEmitterGetY) { EmitterComponent(result, arguments, false, 1); }
AUDIO_BUILTIN(F_AudioEmitterGetZ) { EmitterComponent(result, arguments, false, 2); }
AUDIO_BUILTIN(F_AudioEmitterPosition) {
  Audio_EmitterSetPosition(QJGetInt32(arguments, 0), QJGetReal(arguments, 1), QJGetReal(arguments, 2),
                           QJGetReal(arguments, 3));
}
AUDIO_BUILTIN(F_AudioEmitterGetVX) { EmitterComponent(result, arguments, true, 0); }
AUDIO_BUILTIN(F_AudioEmitterGetVY) { EmitterComponent(result, arguments, true, 1); }
AUDIO_BUILTIN(F_AudioEmitterGetVZ) { EmitterComponent(result, arguments, true, 2); }
AUDIO_BUILTIN(F_AudioEmitterVelocity) {
  Audio_EmitterSetVelocity(QJGetInt32(arguments, 0), QJGetReal(arguments, 1), QJGetReal(arguments, 2),
                           QJGetReal(arguments, 3));
}
AUDIO_BUILTIN(F_AudioEmitterFalloff) {
  Audio_EmitterSetFalloff(QJGetInt32(arguments, 0), QJGetReal(arguments, 1), QJGetReal(arguments, 2),
                          QJGetReal(arguments, 3));
}
AUDIO_BUILTIN(F_AudioEmitterGetGain) {
  SetRealResult(result, Audio_EmitterGetGain(QJGetInt32(arguments, 0)));
}
AUDIO_BUILTIN(F_AudioEmitterGain) { Audio_EmitterSetGain(QJGetInt32(arguments, 0), QJGetReal(arguments, 1)); }
AUDIO_BUILTIN(F_AudioEmitterGetPitch) {
  SetRealResult(result, Audio_EmitterGetPitch(QJGetInt32(arguments, 0)));
}
AUDIO_BUILTIN(F_AudioEmitterPitch) {
  Audio_EmitterSetPitch(QJGetInt32(arguments, 0), QJGetReal(arguments, 1));
}
AUDIO_BUILTIN(F_AudioEmitterGetListenerMask) {
  // The mask's bits are kept but read as a signed number, so a mask with the top bit set comes out
  // negative: 0xFFFFFFFF gives -1. The other mask getters here convert in the same way.
  SetInt(result, int32_t(Audio_EmitterGetListenerMask(QJGetInt32(arguments, 0))));
}
AUDIO_BUILTIN(F_AudioEmitterSetListenerMask) {
  // Read as unsigned so that all 32 bits can be given; the getter above returns the same bits
  // signed.
  Audio_EmitterSetListenerMask(QJGetInt32(arguments, 0), QJGetUint32(arguments, 1));
}

// --- System, playback and voices -----------------------------------------------
AUDIO_BUILTIN(F_AudioSystem) { SetInt(result, Audio_EngineGetVersion()); }
AUDIO_BUILTIN(F_AudioFalloffSetModel) { Audio_EngineSetFalloffModel(QJGetInt32(arguments, 0)); }
// The index alone is passed on, and Sound accepts a number or a reference, so this call and its
// pause and resume partners leave it to the front end to tell a sound from a voice.
AUDIO_BUILTIN(F_AudioStopSound) { Audio_SoundStop(Sound(arguments, 0)); }
AUDIO_BUILTIN(F_AudioPauseSound) { Audio_SoundPause(Sound(arguments, 0)); }
AUDIO_BUILTIN(F_AudioResumeSound) { Audio_SoundResume(Sound(arguments, 0)); }
AUDIO_BUILTIN(F_AudioPauseAll) { Audio_SoundPauseAll(); }
AUDIO_BUILTIN(F_AudioResumeAll) { Audio_SoundResumeAll(); }
// Answers with the real 1 or 0, not a boolean as audio_system_is_available does. The kind is
// visible to scripts that test or print it, so the two styles are not interchangeable.
AUDIO_BUILTIN(F_AudioIsPlaying) { SetRealResult(result, Audio_SoundIsPlaying(Sound(arguments, 0)) ? 1 : 0); }
AUDIO_BUILTIN(F_AudioIsPaused) { SetRealResult(result, Audio_SoundIsPaused(Sound(arguments, 0)) ? 1 : 0); }
// Lenient: a value of another kind reads as -1, which names no sound.
AUDIO_BUILTIN(F_AudioExists) {
  const int32_t sound = QJGetRef(arguments, 0, REFTYPE_SOUND, nullptr, true, true);
  SetRealResult(result, Audio_SoundExists(sound) ? 1 : 0);
}
AUDIO_BUILTIN(F_AudioSystemIsAvailable) { SetBool(result, Audio_EngineIsAvailable()); }
// Answers true without asking the front end, whatever the state of the audio engine;
// audio_system_is_available is the call that asks it.
AUDIO_BUILTIN(F_AudioSystemIsInitialised) { SetBool(result, true); }
AUDIO_BUILTIN(F_AudioSoundIsPlayable) {
  // The same existence test as audio_exists, but the argument goes through the ordinary integer
  // reader instead of the lenient reference reader, so a value of the wrong kind is not turned
  // into -1 here.
  SetRealResult(result, Audio_SoundExists(QJGetInt32(arguments, 0)) ? 1 : 0);
}
// Sets the gain of listener 0 only; audio_set_master_gain does the same for a listener chosen by
// number. The real is narrowed to the float that the listener gain takes.
AUDIO_BUILTIN(F_AudioMasterGain) { Audio_ListenerSetGain(kListener0, float(QJGetReal(arguments, 0))); }
AUDIO_BUILTIN(F_AudioGetType) { SetRealResult(result, Audio_SoundGetType(Sound(arguments, 0))); }
AUDIO_BUILTIN(F_AudioChannelNum) { Audio_EngineSetNumVoices(QJGetInt32(arguments, 0)); }
// The music calls are kept by name so that scripts using them still resolve. They log one line,
// read none of their arguments and touch no sound; audio_music_is_playing alone also writes a
// result.
AUDIO_BUILTIN(F_AudioPlayMusic) { dbg_csol->Output("audio_play_music :: deprecated function\n"); }
AUDIO_BUILTIN(F_AudioStopMusic) { dbg_csol->Output("audio_stop_music :: deprecated function\n"); }
AUDIO_BUILTIN(F_AudioPauseMusic) { dbg_csol->Output("audio_pause_music :: deprecated function\n"); }
AUDIO_BUILTIN(F_AudioResumeMusic) { dbg_csol->Output("audio_resume_music :: deprecated function\n"); }
AUDIO_BUILTIN(F_AudioMusicIsPlaying) {
  dbg_csol->Output("audio_music_is_playing :: deprecated function\n");
  // Without this the script would get the preset result; false lets a test such as "is music
  // playing" take its ordinary no branch.
  SetBool(result, false);
}
AUDIO_BUILTIN(F_AudioMusicGain) { dbg_csol->Output("audio_music_gain :: deprecated function\n"); }
AUDIO_BUILTIN(F_AudioSoundGain) {
  // Read into locals first because C++ does not fix the order in which a call's arguments are
  // evaluated. With sound, then gain, then the last number, the first bad argument is the one met
  // first. The two-argument setters below follow the same pattern.
  const int32_t sound = Sound(arguments, 0);
  const float gain = QJGetFloat(arguments, 1);
  Audio_SoundSetGain(sound, gain, QJGetInt32(arguments, 2));
}
AUDIO_BUILTIN(F_AudioSoundPitch) {
  const int32_t sound = Sound(arguments, 0);
  Audio_SoundSetPitch(sound, QJGetFloat(arguments, 1));
}
// The flag is fixed here, so a script has no way to choose the other behaviour of
// Audio_SoundStopAll.
AUDIO_BUILTIN(F_AudioStopAll) { Audio_SoundStopAll(false); }
AUDIO_BUILTIN(F_AudioSoundLength) { SetRealResult(result, Audio_SoundGetDuration(Sound(arguments, 0))); }

// --- Listeners by number and sound properties ----------------------------------
AUDIO_BUILTIN(F_AudioListenerSetPosition) {
  Audio_ListenerSetPosition(QJGetInt32(arguments, 0), QJGetReal(arguments, 1), QJGetReal(arguments, 2),
                            QJGetReal(arguments, 3));
}
AUDIO_BUILTIN(F_AudioListenerSetVelocity) {
  Audio_ListenerSetVelocity(QJGetInt32(arguments, 0), QJGetReal(arguments, 1), QJGetReal(arguments, 2),
                            QJGetReal(arguments, 3));
}
AUDIO_BUILTIN(F_AudioListenerSetOrientation) {
  Audio_ListenerSetOrientation(QJGetInt32(arguments, 0), QJGetReal(arguments, 1), QJGetReal(arguments, 2),
                               QJGetReal(arguments, 3), QJGetReal(arguments, 4), QJGetReal(arguments, 5),
                               QJGetReal(arguments, 6));
}
AUDIO_BUILTIN(F_AudioListenerGetData) { SetInt(result, Audio_ListenerGetData(QJGetInt32(arguments, 0))); }
AUDIO_BUILTIN(F_AudioSetMasterGain) {
  // The listener is read before the gain, so a call with two bad arguments meets the listener's
  // problem first.
  const int32_t listener = QJGetInt32(arguments, 0);
  Audio_ListenerSetGain(listener, float(QJGetReal(arguments, 1)));
}
AUDIO_BUILTIN(F_AudioGetMasterGain) {
  SetRealResult(result, Audio_ListenerGetGain(QJGetInt32(arguments, 0)));
}
AUDIO_BUILTIN(F_AudioSoundGetGain) { SetRealResult(result, Audio_SoundGetGain(Sound(arguments, 0))); }
AUDIO_BUILTIN(F_AudioSoundGetPitch) { SetRealResult(result, Audio_SoundGetPitch(Sound(arguments, 0))); }
AUDIO_BUILTIN(F_AudioGetName) { SetText(result, Audio_SoundGetName(Sound(arguments, 0))); }
AUDIO_BUILTIN(F_AudioSoundGetAsset) {
  // Goes from a playing voice back to the sound it was started from. The answer -1 means there is
  // none, and the preset result then stands instead of a reference to sound -1.
  const int32_t asset = Audio_SoundGetIdFromVoice(QJGetInt32(arguments, 0));
  if (asset != -1) SetRef(result, REFTYPE_SOUND, asset);
}
AUDIO_BUILTIN(F_AudioSoundSetTrackPosition) {
  const int32_t sound = Sound(arguments, 0);
  Audio_SoundSetPlaybackPosition(sound, QJGetFloat(arguments, 1));
}
AUDIO_BUILTIN(F_AudioSoundGetTrackPosition) {
  SetRealResult(result, Audio_SoundGetPlaybackPosition(Sound(arguments, 0)));
}
AUDIO_BUILTIN(F_AudioSoundLoop) {
  const int32_t sound = Sound(arguments, 0);
  // The second argument is read as a boolean and sets looping on the sound or voice given;
  // audio_sound_get_loop reads the same state back.
  Audio_LoopSetState(sound, QJGetBool(arguments, 1));
}
AUDIO_BUILTIN(F_AudioSoundGetLoop) { SetBool(result, Audio_LoopGetState(Sound(arguments, 0))); }
AUDIO_BUILTIN(F_AudioSoundLoopStart) {
  // The loop points are passed on as doubles, while the track position above is narrowed to a
  // float. Neither start nor end is compared with the other here.
  const int32_t sound = Sound(arguments, 0);
  Audio_LoopSetStart(sound, QJGetReal(arguments, 1));
}
AUDIO_BUILTIN(F_AudioSoundGetLoopStart) { SetRealResult(result, Audio_LoopGetStart(Sound(arguments, 0))); }
AUDIO_BUILTIN(F_AudioSoundLoopEnd) {
  const int32_t sound = Sound(arguments, 0);
  Audio_LoopSetEnd(sound, QJGetReal(arguments, 1));
}
AUDIO_BUILTIN(F_AudioSoundGetLoopEnd) { SetRealResult(result, Audio_LoopGetEnd(Sound(arguments, 0))); }

// --- Audio groups ------------------------------------------------------------------
AUDIO_BUILTIN(F_AudioGroupLoad) { SetBool(result, Audio_GroupLoad(QJGetInt32(arguments, 0))); }
AUDIO_BUILTIN(F_AudioGroupUnload) { SetBool(result, Audio_GroupUnload(QJGetInt32(arguments, 0))); }
AUDIO_BUILTIN(F_AudioGroupIsLoaded) { SetBool(result, Audio_GroupIsLoaded(QJGetInt32(arguments, 0))); }
AUDIO_BUILTIN(F_AudioGroupLoadProgress) {
  SetRealResult(result, Audio_GroupGetLoadProgress(QJGetInt32(arguments, 0)));
}
AUDIO_BUILTIN(F_AudioGroupName) { SetText(result, Audio_GroupGetName(QJGetInt32(arguments, 0))); }
AUDIO_BUILTIN(F_AudioGroupStopAll) { Audio_GroupStopAll(QJGetInt32(arguments, 0)); }
AUDIO_BUILTIN(F_AudioGroupSetGain) {
  // Same three-part reading as audio_sound_gain: group, gain, then the last number, each read
  // before the next.
  const int32_t group = QJGetInt32(arguments, 0);
  const float gain = QJGetFloat(arguments, 1);
  Audio_GroupSetGain(group, gain, QJGetInt32(arguments, 2));
}
AUDIO_BUILTIN(F_AudioGroupGetGain) { SetRealResult(result, Audio_GroupGetGain(QJGetInt32(arguments, 0))); }
// Plain numbers, not sound references.
AUDIO_BUILTIN(F_Audio_GroupGetAssets) {
  // The ids are copied into a local vector before the result is touched, so the argument is fully
  // used by the time the new array takes the result's place.
  const std::vector<int32_t> ids = Audio_GroupGetAssetIds(QJGetInt32(arguments, 0));
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  // The array is sized once to its final length, so the loop writes only to slots that exist. A
  // group with no sounds gives an array of length 0, not undefined.
  SizeResultArray(array, int(ids.size()));
  for (size_t i = 0; i < ids.size(); ++i) {
    // A fresh element each time round, so no value carries over from the previous slot. The
    // numbers are 32-bit integers here, whereas audio_bus_get_emitters fills its array with reals.
    RValue element;
    RValue_SetInt32(&element, ids[i]);
    WriteArrayElement(array, int(i), &element);
  }
}
AUDIO_BUILTIN(F_AudioSoundGetAudioGroup) { SetInt(result, Audio_SoundGetGroupId(QJGetInt32(arguments, 0))); }

// --- Buffer sounds, play queues, recording and listener masks -------------------
AUDIO_BUILTIN(F_AudioCreateBufferSound) {
  // The loop reads the six arguments strictly from 0 to 5, which listing the reader calls inside
  // the call itself would not guarantee.
  int32_t values[6];
  for (int i = 0; i < 6; ++i) values[i] = QJGetInt32(arguments, i);
  // The new sound is handed back as a sound reference, so a script can pass it to the play calls
  // like a built-in asset; audio_free_buffer_sound takes its index.
  SetRef(result, REFTYPE_SOUND,
         Audio_BufferSoundCreate(values[0], values[1], values[2], values[3], values[4], values[5]));
}
AUDIO_BUILTIN(F_AudioFreeBufferSound) { SetBool(result, Audio_BufferSoundFree(QJGetInt32(arguments, 0))); }
AUDIO_BUILTIN(F_AudioCreatePlayQueue) {
  // Format and rate are read in order before the call. The final true is fixed here and cannot be
  // chosen by the script. The answer is a plain integer, not a sound reference.
  const int32_t format = QJGetInt32(arguments, 0);
  const int32_t rate = QJGetInt32(arguments, 1);
  SetInt(result, Audio_QueueCreate(format, rate, QJGetInt32(arguments, 2), true));
}
AUDIO_BUILTIN(F_AudioFreePlayQueue) { SetBool(result, Audio_QueueFree(QJGetInt32(arguments, 0))); }
AUDIO_BUILTIN(F_AudioQueueSound) {
  // Queue calls take four whole numbers, read in order 0 to 3 for the same reason as in
  // audio_create_buffer_sound.
  int32_t values[4];
  for (int i = 0; i < 4; ++i) values[i] = QJGetInt32(arguments, i);
  SetInt(result, Audio_QueueBuffer(values[0], values[1], values[2], values[3]));
}
AUDIO_BUILTIN(F_AudioStartRecording) { SetInt(result, Audio_InputStart(QJGetInt32(arguments, 0))); }
AUDIO_BUILTIN(F_AudioStopRecording) { SetInt(result, Audio_InputStop(QJGetInt32(arguments, 0))); }
// In wallpaper mode the input devices are not asked at all and the count is 0, so a script that
// loops over recorders finds none to open.
AUDIO_BUILTIN(F_AudioGetRecorderCount) { SetInt(result, g_bWallpaperMode ? 0 : Audio_InputGetCount()); }
AUDIO_BUILTIN(F_AudioGetRecorderInfo) {
  // The answer is a map reference that scripts read with the ds_map calls. The similar
  // audio_get_listener_info writes its answer as a plain real instead.
  SetRef(result, REFTYPE_DS_MAP, Audio_InputGetInfo(QJGetInt32(arguments, 0)));
}
AUDIO_BUILTIN(F_AudioSoundGetListenerMask) {
  SetInt(result, int32_t(Audio_SoundGetListenerMask(Sound(arguments, 0))));
}
AUDIO_BUILTIN(F_AudioSoundSetListenerMask) {
  const int32_t sound = Sound(arguments, 0);
  Audio_SoundSetListenerMask(sound, QJGetUint32(arguments, 1));
}
// The global mask, with no sound or emitter named; the getters above that take an argument read
// the mask of that one thing.
AUDIO_BUILTIN(F_AudioGetListenerMask) { SetInt(result, int32_t(Audio_ListenerGetGlobalMask())); }
AUDIO_BUILTIN(F_AudioSetListenerMask) { Audio_ListenerSetGlobalMask(QJGetUint32(arguments, 0)); }
AUDIO_BUILTIN(F_AudioGetListenerInfo) {
  SetRealResult(result, Audio_ListenerGetInfo(QJGetInt32(arguments, 0)));
}
AUDIO_BUILTIN(F_AudioGetListenerCount) { SetRealResult(result, Audio_ListenerGetCount()); }

// --- Sync groups, streams and utilities ---------------------------------------------
AUDIO_BUILTIN(F_AudioCreateSyncGroup) { SetInt(result, Audio_SyncGroupCreate(QJGetInt32(arguments, 0) > 0)); }
AUDIO_BUILTIN(F_AudioDestroySyncGroup) { Audio_SyncGroupFree(QJGetInt32(arguments, 0)); }
AUDIO_BUILTIN(F_AudioPlayInSyncGroup) {
  const int32_t group = QJGetInt32(arguments, 0);
  // The sound is read with the last flag false, unlike audio_exists, which passes true for lenient
  // reading. The group number is read on the line before, so it is checked first.
  SetInt(result, Audio_SyncGroupAddSound(group, QJGetRef(arguments, 1, REFTYPE_SOUND, nullptr, true, false)));
}
AUDIO_BUILTIN(F_AudioStartSyncGroup) { Audio_SyncGroupPlay(QJGetInt32(arguments, 0)); }
AUDIO_BUILTIN(F_AudioPauseSyncGroup) { Audio_SyncGroupPause(QJGetInt32(arguments, 0)); }
AUDIO_BUILTIN(F_AudioResumeSyncGroup) { Audio_SyncGroupResume(QJGetInt32(arguments, 0)); }
AUDIO_BUILTIN(F_AudioStopSyncGroup) { Audio_SyncGroupStop(QJGetInt32(arguments, 0)); }
AUDIO_BUILTIN(F_AudioSyncGroupGetTrackPos) {
  SetRealResult(result, Audio_SyncGroupGetPlaybackPosition(QJGetInt32(arguments, 0)));
}
// Does nothing and leaves the preset result; the entry only keeps the name known to scripts with
// its one argument.
AUDIO_BUILTIN(F_AudioSyncGroupDebug) {}
AUDIO_BUILTIN(F_AudioSyncGroupIsPlaying) {
  SetBool(result, Audio_SyncGroupIsPlaying(QJGetInt32(arguments, 0)));
}
AUDIO_BUILTIN(F_AudioSyncGroupIsPaused) {
  SetBool(result, Audio_SyncGroupIsPaused(QJGetInt32(arguments, 0)));
}
AUDIO_BUILTIN(F_AudioCreateStream) {
  // The string names the stream, and the reference made from the answer works wherever a sound is
  // taken. Pass its index to audio_destroy_stream when finished with it.
  SetRef(result, REFTYPE_SOUND, Audio_StreamCreate(QJGetString(arguments, 0)));
}
AUDIO_BUILTIN(F_AudioDestroyStream) { SetRealResult(result, Audio_StreamFree(QJGetInt32(arguments, 0))); }
// The flag goes straight to the engine and nothing is remembered here, so the setting lasts beyond
// this call.
AUDIO_BUILTIN(F_AudioDebug) { Audio_EngineSetDebugMode(QJGetBool(arguments, 0)); }
AUDIO_BUILTIN(F_AudioThrowOnError) { Audio_ThrowOnError(QJGetBool(arguments, 0)); }
AUDIO_BUILTIN(F_LinToDb) { SetRealResult(result, Audio_LinToDb(QJGetReal(arguments, 0))); }
AUDIO_BUILTIN(F_DbToLin) { SetRealResult(result, Audio_DbToLin(QJGetReal(arguments, 0))); }

#undef AUDIO_BUILTIN

// Quicker forms from compiled code, for emitters moved every frame: the
// emitter a plain number or 32-bit integer (what audio_emitter_create gives),
// the rest plain numbers, all read as the handlers read them; anything else,
// audio off or a call the library refuses goes to the handler, which reports.
bool PlainNumbers(int argumentCount, int expected, RValue** arguments) {
  // The count is tested first because the lines after it read arguments up to expected - 1.
  // Expected must be at least 1, since argument 0 is read without a further test.
  if (argumentCount != expected) return false;
  if (arguments[0]->kind != VALUE_REAL && arguments[0]->kind != VALUE_INT32) return false;
  // Starts at 1 because the emitter has its own, wider test above. With expected 1, as for
  // audio_emitter_exists, the loop does not run. An int32 coordinate is enough to send the call to
  // the handler.
  for (int i = 1; i < expected; ++i)
    if (arguments[i]->kind != VALUE_REAL) return false;
  return true;
}
// The quick forms share a contract: true means the call is done and the result written, false
// means nothing was decided and the ordinary handler must run. Arguments come as an array of
// pointers here, not as a row of values, so each is read as index 0 of its own pointer.
bool Q_AudioEmitterExists(RValue& result, CInstance*, CInstance*, int argumentCount, RValue** arguments) {
  bool exists = false;
  // The kind test must stay to the left: || stops there for an unsuitable argument, so the readers
  // and the library call see only plain numbers.
  if (!PlainNumbers(argumentCount, 1, arguments) ||
      !Audio_TryEmitterExists(QJGetInt32(arguments[0], 0), exists))
    return false;
  // The result is touched only after the library has accepted the call. On the false path it stays
  // as it was for the handler to use.
  Function_ResetResult(result);
  RValue_SetBool(&result, exists);
  return true;
}
bool Q_AudioEmitterPosition(RValue& result, CInstance*, CInstance*, int argumentCount, RValue** arguments) {
  // The Try call itself moves the emitter, so the test is also the work. When it is refused, the
  // handler starts the whole call again from the arguments and makes any report.
  if (!PlainNumbers(argumentCount, 4, arguments) ||
      !Audio_TryEmitterSetPosition(QJGetInt32(arguments[0], 0), QJGetReal(arguments[1], 0),
                                   QJGetReal(arguments[2], 0), QJGetReal(arguments[3], 0)))
    return false;
  // The handler answers nothing, so the quick form only resets the result; leaving an old value in
  // it would make the two routes differ.
  Function_ResetResult(result);
  return true;
}
bool Q_AudioEmitterFalloff(RValue& result, CInstance*, CInstance*, int argumentCount, RValue** arguments) {
  // Follows audio_emitter_position exactly: same four plain numbers, same fallback. A change to
  // what the handler reads must be made here too, or the answer would depend on the kinds of the
  // arguments.
  if (!PlainNumbers(argumentCount, 4, arguments) ||
      !Audio_TryEmitterSetFalloff(QJGetInt32(arguments[0], 0), QJGetReal(arguments[1], 0),
                                  QJGetReal(arguments[2], 0), QJGetReal(arguments[3], 0)))
    return false;
  Function_ResetResult(result);
  return true;
}

// One row for Function_Add. The count must cover the highest index its routine reads, because most
// routines do not check it: audio_emitter_position reads index 3, so it needs 4. A routine given
// -1 has to test the count itself, as audio_play_sound does.
struct SoundBuiltin {
  const char* name;
  TRoutine routine;
  int arguments;  // -1: any number
};

// In the order scripts know them.
constexpr SoundBuiltin kSoundBuiltins[] = {
    {"audio_listener_position", F_AudioListenerPosition, 3},
    {"audio_listener_velocity", F_AudioListenerVelocity, 3},
    {"audio_listener_orientation", F_AudioListenerOrientation, 6},
    {"audio_emitter_create", F_AudioEmitterCreate, 0},
    {"audio_emitter_free", F_AudioEmitterFree, 1},
    {"audio_emitter_exists", F_AudioEmitterExists, 1},
    {"audio_emitter_get_x", F_AudioEmitterGetX, 1},
    {"audio_emitter_get_y", F_AudioEmitterGetY, 1},
    {"audio_emitter_get_z", F_AudioEmitterGetZ, 1},
    {"audio_emitter_position", F_AudioEmitterPosition, 4},
    {"audio_emitter_get_vx", F_AudioEmitterGetVX, 1},
    {"audio_emitter_get_vy", F_AudioEmitterGetVY, 1},
    {"audio_emitter_get_vz", F_AudioEmitterGetVZ, 1},
    {"audio_emitter_velocity", F_AudioEmitterVelocity, 4},
    {"audio_emitter_falloff", F_AudioEmitterFalloff, 4},
    {"audio_emitter_get_gain", F_AudioEmitterGetGain, 1},
    {"audio_emitter_gain", F_AudioEmitterGain, 2},
    {"audio_emitter_get_pitch", F_AudioEmitterGetPitch, 1},
    {"audio_emitter_pitch", F_AudioEmitterPitch, 2},
    {"audio_emitter_get_listener_mask", F_AudioEmitterGetListenerMask, 1},
    {"audio_emitter_set_listener_mask", F_AudioEmitterSetListenerMask, 2},
    {"audio_emitter_get_bus", F_AudioEmitterGetBus, 1},
    {"audio_emitter_bus", F_AudioEmitterBus, 2},
    {"audio_system", F_AudioSystem, 0},
    {"audio_play_sound", F_AudioPlaySound, -1},
    {"audio_play_sound_on", F_AudioPlaySoundOn, -1},
    {"audio_play_sound_at", F_AudioPlaySoundAt, -1},
    {"audio_play_sound_ext", F_AudioPlaySoundExt, 1},
    {"audio_falloff_set_model", F_AudioFalloffSetModel, 1},
    {"audio_stop_sound", F_AudioStopSound, 1},
    {"audio_pause_sound", F_AudioPauseSound, 1},
    {"audio_resume_sound", F_AudioResumeSound, 1},
    {"audio_pause_all", F_AudioPauseAll, 0},
    {"audio_resume_all", F_AudioResumeAll, 0},
    {"audio_is_playing", F_AudioIsPlaying, 1},
    {"audio_is_paused", F_AudioIsPaused, 1},
    {"audio_exists", F_AudioExists, 1},
    {"audio_system_is_available", F_AudioSystemIsAvailable, 0},
    {"audio_system_is_initialised", F_AudioSystemIsInitialised, 0},
    {"audio_sound_is_playable", F_AudioSoundIsPlayable, 1},
    {"audio_master_gain", F_AudioMasterGain, 1},
    {"audio_get_type", F_AudioGetType, 1},
    {"audio_channel_num", F_AudioChannelNum, 1},
    {"audio_play_music", F_AudioPlayMusic, 2},
    {"audio_stop_music", F_AudioStopMusic, 0},
    {"audio_pause_music", F_AudioPauseMusic, 0},
    {"audio_resume_music", F_AudioResumeMusic, 0},
    {"audio_music_is_playing", F_AudioMusicIsPlaying, 0},
    {"audio_music_gain", F_AudioMusicGain, 2},
    {"audio_sound_gain", F_AudioSoundGain, 3},
    {"audio_sound_pitch", F_AudioSoundPitch, 2},
    {"audio_stop_all", F_AudioStopAll, 0},
    {"audio_sound_length", F_AudioSoundLength, 1},
    {"audio_listener_set_position", F_AudioListenerSetPosition, 4},
    {"audio_listener_set_velocity", F_AudioListenerSetVelocity, 4},
    {"audio_listener_set_orientation", F_AudioListenerSetOrientation, 7},
    {"audio_listener_get_data", F_AudioListenerGetData, 1},
    {"audio_set_master_gain", F_AudioSetMasterGain, 2},
    {"audio_get_master_gain", F_AudioGetMasterGain, 1},
    {"audio_sound_get_gain", F_AudioSoundGetGain, 1},
    {"audio_sound_get_pitch", F_AudioSoundGetPitch, 1},
    {"audio_get_name", F_AudioGetName, 1},
    {"audio_sound_get_asset", F_AudioSoundGetAsset, 1},
    {"audio_sound_set_track_position", F_AudioSoundSetTrackPosition, 2},
    {"audio_sound_get_track_position", F_AudioSoundGetTrackPosition, 1},
    {"audio_sound_loop", F_AudioSoundLoop, 2},
    {"audio_sound_get_loop", F_AudioSoundGetLoop, 1},
    {"audio_sound_loop_start", F_AudioSoundLoopStart, 2},
    {"audio_sound_get_loop_start", F_AudioSoundGetLoopStart, 1},
    {"audio_sound_loop_end", F_AudioSoundLoopEnd, 2},
    {"audio_sound_get_loop_end", F_AudioSoundGetLoopEnd, 1},
    {"audio_group_load", F_AudioGroupLoad, 1},
    {"audio_group_unload", F_AudioGroupUnload, 1},
    {"audio_group_is_loaded", F_AudioGroupIsLoaded, 1},
    {"audio_group_load_progress", F_AudioGroupLoadProgress, 1},
    {"audio_group_name", F_AudioGroupName, 1},
    {"audio_group_stop_all", F_AudioGroupStopAll, 1},
    {"audio_group_set_gain", F_AudioGroupSetGain, 3},
    {"audio_group_get_gain", F_AudioGroupGetGain, 1},
    {"audio_group_get_assets", F_Audio_GroupGetAssets, 1},
    {"audio_sound_get_audio_group", F_AudioSoundGetAudioGroup, 1},
    {"audio_create_buffer_sound", F_AudioCreateBufferSound, 6},
    {"audio_free_buffer_sound", F_AudioFreeBufferSound, 1},
    {"audio_create_play_queue", F_AudioCreatePlayQueue, 3},
    {"audio_free_play_queue", F_AudioFreePlayQueue, 1},
    {"audio_queue_sound", F_AudioQueueSound, 4},
    {"audio_start_recording", F_AudioStartRecording, 1},
    {"audio_stop_recording", F_AudioStopRecording, 1},
    {"audio_get_recorder_count", F_AudioGetRecorderCount, 0},
    {"audio_get_recorder_info", F_AudioGetRecorderInfo, 1},
    {"audio_sound_get_listener_mask", F_AudioSoundGetListenerMask, 1},
    {"audio_sound_set_listener_mask", F_AudioSoundSetListenerMask, 2},
    {"audio_get_listener_mask", F_AudioGetListenerMask, 0},
    {"audio_set_listener_mask", F_AudioSetListenerMask, 1},
    {"audio_get_listener_info", F_AudioGetListenerInfo, 1},
    {"audio_get_listener_count", F_AudioGetListenerCount, 0},
    {"audio_create_sync_group", F_AudioCreateSyncGroup, 1},
    {"audio_destroy_sync_group", F_AudioDestroySyncGroup, 1},
    {"audio_play_in_sync_group", F_AudioPlayInSyncGroup, 2},
    {"audio_start_sync_group", F_AudioStartSyncGroup, 1},
    {"audio_pause_sync_group", F_AudioPauseSyncGroup, 1},
    {"audio_resume_sync_group", F_AudioResumeSyncGroup, 1},
    {"audio_stop_sync_group", F_AudioStopSyncGroup, 1},
    {"audio_sync_group_get_track_pos", F_AudioSyncGroupGetTrackPos, 1},
    {"audio_sync_group_debug", F_AudioSyncGroupDebug, 1},
    {"audio_sync_group_is_playing", F_AudioSyncGroupIsPlaying, 1},
    {"audio_sync_group_is_paused", F_AudioSyncGroupIsPaused, 1},
    {"audio_create_stream", F_AudioCreateStream, 1},
    {"audio_destroy_stream", F_AudioDestroyStream, 1},
    {"audio_bus_create", F_AudioBusCreate, 0},
    {"audio_effect_create", F_AudioEffectCreate, -1},
    {"audio_bus_get_emitters", F_AudioBusGetEmitters, 1},
    {"audio_bus_clear_emitters", F_AudioBusClearEmitters, 1},
    {"audio_debug", F_AudioDebug, 1},
    {"audio_throw_on_error", F_AudioThrowOnError, 1},
    {"lin_to_db", F_LinToDb, 1},
    {"db_to_lin", F_DbToLin, 1},
};

}  // namespace

// Registers the table first and the quick forms second; those are attached by name, so the names
// must already be registered and must match the table's spelling.
void InitSoundFunctions() {
  // Walks the table from top to bottom, so the order of its rows is the order of registration.
  // Moving or inserting a row changes that order for everything after it.
  for (const SoundBuiltin& builtin : kSoundBuiltins)
    Function_Add(builtin.name, builtin.routine, builtin.arguments, true);
  // Only these three have quick forms. The rest, including audio_emitter_velocity, always run
  // through their handlers.
  Function_SetQuick("audio_emitter_exists", Q_AudioEmitterExists);
  Function_SetQuick("audio_emitter_position", Q_AudioEmitterPosition);
  Function_SetQuick("audio_emitter_falloff", Q_AudioEmitterFalloff);
}
