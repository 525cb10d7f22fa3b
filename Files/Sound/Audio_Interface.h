// The runner's only door to the audio library: the Audio_ functions. Each
// runs on the main thread, is guarded against audio switched off ("-noaudio")
// or not initialised (it then answers its default), and passes the library's
// result through CheckQJAL. Handles cross unchanged as 32-bit numbers; -1 is
// none.
#pragma once

#include <cstdint>
#include <vector>

#include "QJAL/src/EngineApi.h"  // QJAL_DebugInfo, QJAL_DebugSignal
#include "QJAL/src/QJAL.h"
#include "QJAL/src/VoiceApi.h"  // QJAL_PlaybackProperties

class QJObjectBase;
class AudioBusStruct;
class AudioEffectStruct;

// --- Front-end state ----------------------------------------------------------
// Set by "-noaudio": every Audio_ call answers its default silently and the
// chunk loaders register nothing.
extern bool g_fNoAudio;
// 0 not initialised, 1 initialised, 2 quit.
enum : int32_t { AUDIO_STATE_UNINITIALISED = 0, AUDIO_STATE_INITIALISED = 1, AUDIO_STATE_QUIT = 2 };
int32_t Audio_InitState();
// Raise (true) or print (false) the library's invalid-request, invalid-index
// and invalid-value failures. Starts true.
void Audio_ThrowOnError(bool raise);
bool Audio_ThrowsOnError();
// Back to the start: state 0, throwing on, no-audio off, no pending group
// requests, no checked files. The library itself is not touched (tests).
void Audio_Reset();

// The result policy: 0 and 8 silent; 1, 2, 3, 6 print "Error: " and the
// library's text; 4, 5, 7 raise that text when throwing is on, else print it;
// anything else does the same with a fixed "unknown error" text. Returns code.
qjal_result_t CheckQJAL(qjal_result_t code);

// --- Lifecycle and the frame -----------------------------------------------------
// Installs the host hooks and starts the library; the front end counts as
// initialised afterwards even when the library failed to start.
void Audio_Init();
void Audio_Quit();
void Audio_Suspend();
void Audio_Unsuspend();
extern "C" void Audio_DevicePause();
extern "C" void Audio_DeviceResume();
// Once a frame under the buffer mutex: the library's tick, then the voice
// ends, returned queue buffers, group loads and recorded data as
// asynchronous events (subtypes 80, 74, 72, 73).
void Audio_Tick();
void Audio_SubTick();
// Posts subtype 75 {"event_type": "audio_system_status", "status"}.
void Audio_EngineReportStatus();
// Steps of the tick, public for Audio_QueueFree and the tests.
void Audio_GenerateEndOfPlaybackEvents();
void Audio_GenerateQueueEvents();
void Audio_TickGroups();
void Audio_TickInputs();
// The file hooks handed to the library.
const qjal_file_fns_t* Audio_GetFilesystemFunctions();

// --- Game data chunks and group files (AudioChunks.cpp, AudioGroupFiles.cpp) ------
// Registers the SOND, AGRP and AUDO loaders with the chunk dispatch.
void Audio_RegisterChunkLoaders();
// The loaders proper: chunk is the body of `length` bytes inside the game
// data image (offsets count from its start). False for audio off, and for a
// chunk whose counts or offsets leave the image (nothing is registered then).
bool Audio_WADLoadAssets(const uint8_t* chunk, uint32_t length);
bool Audio_WADLoadGroups(const uint8_t* chunk, uint32_t length);
// An AUDO body whose entry offsets count from base, which holds baseLength
// bytes; every entry must lie inside [base, base + baseLength).
bool Audio_WADLoadAudioDataForGroup(const uint8_t* chunk, uint32_t length, const uint8_t* base,
                                    uint32_t baseLength, int group);
// Reads "audiogroup<n>.dat" from the bundle and hands its sounds to the
// library; true when the file was read, well formed and handed on.
bool Audio_GroupLoad(int group);
// A group file request: the file read, then processed at once.
struct AudioGroupRequest;
bool Audio_StartGroupRequest(AudioGroupRequest* request);
// Hands every read request's image to the library (or frees a malformed
// one) and drops the request. Answers whether the last image processed was
// taken by the library.
bool Audio_ProcessGroupRequests();
// Test seam: queues a request for `group` over a memory-manager image the
// front end now owns, as if its file had just been read.
void Audio_QueueGroupImage(int group, char* image, int length);

// --- Listener and emitters ----------------------------------------------------------
float Audio_ListenerGetGain(int32_t listener);
void Audio_ListenerSetGain(int32_t listener, float gain);
void Audio_ListenerSetPosition(int32_t listener, double x, double y, double z);
void Audio_ListenerSetVelocity(int32_t listener, double x, double y, double z);
void Audio_ListenerSetOrientation(int32_t listener, double atX, double atY, double atZ, double upX,
                                  double upY, double upZ);
// A new ds_map id, or -1.
int Audio_ListenerGetData(int32_t listener);
uint32_t Audio_ListenerGetGlobalMask();
void Audio_ListenerSetGlobalMask(uint32_t mask);
int Audio_ListenerGetInfo(int32_t index);
int32_t Audio_ListenerGetCount();
int32_t Audio_EmitterCreate();
void Audio_EmitterFree(int32_t emitter);
bool Audio_EmitterExists(int32_t emitter);
void Audio_EmitterGetPosition(int32_t emitter, float& x, float& y, float& z);
void Audio_EmitterSetPosition(int32_t emitter, double x, double y, double z);
void Audio_EmitterGetVelocity(int32_t emitter, float& x, float& y, float& z);
void Audio_EmitterSetVelocity(int32_t emitter, double x, double y, double z);
void Audio_EmitterSetFalloff(int32_t emitter, double reference, double maximum, double factor);
// The same emitter calls for the built-ins' quicker forms: true when the
// library took the call (exists: its answer); false, with nothing reported
// and nothing changed, when audio is off or not initialised or the library
// refused, so that the caller can make the reporting call instead.
bool Audio_TryEmitterExists(int32_t emitter, bool& exists);
bool Audio_TryEmitterSetPosition(int32_t emitter, double x, double y, double z);
bool Audio_TryEmitterSetFalloff(int32_t emitter, double reference, double maximum, double factor);
float Audio_EmitterGetGain(int32_t emitter);
void Audio_EmitterSetGain(int32_t emitter, double gain);
float Audio_EmitterGetPitch(int32_t emitter);
void Audio_EmitterSetPitch(int32_t emitter, double pitch);
uint32_t Audio_EmitterGetListenerMask(int32_t emitter);
void Audio_EmitterSetListenerMask(int32_t emitter, uint32_t mask);
// The struct of the emitter's bus (the main bus struct for the main bus);
// null for an emitter that does not exist.
AudioBusStruct* Audio_EmitterGetBus(int32_t emitter);
void Audio_EmitterSetBus(int32_t emitter, AudioBusStruct* bus);
// --- Buses and effect structs (AudioBusWrappers.cpp) -------------------------------------
// A new mixer bus and its struct; null with audio off or when the mixer refuses.
AudioBusStruct* Audio_BusCreate();
// Frees the mixer bus (never the main one) and forgets the struct. Silent
// after Audio_Quit: the last collection frees bus structs then.
void Audio_BusDestroy(AudioBusStruct* bus);
std::vector<int32_t> Audio_BusGetEmitterIds(AudioBusStruct* bus);
void Audio_BusClearEmitters(AudioBusStruct* bus);
double Audio_BusGetParameter(AudioBusStruct* bus, int32_t parameter);
void Audio_BusSetParameter(AudioBusStruct* bus, int32_t parameter, double value);
// The effect struct of kind type from init (null: defaults); null with audio
// off or for an unknown kind.
AudioEffectStruct* Audio_EffectStructCreate(int32_t type, QJObjectBase* init);

// --- Sound assets and voices ------------------------------------------------------------
bool Audio_SoundExists(int32_t sound);
// Silent on failure, unlike Audio_SoundGetIdFromName.
int32_t Audio_Find(const char* name);
// Grows list to the asset count (never shrinks it) and fills its first entries.
void Audio_SoundList(std::vector<int32_t>& list);
// "<undefined>" when there is none.
const char* Audio_SoundGetName(int32_t sound);
int32_t Audio_SoundGetType(int32_t asset);
float Audio_SoundGetDuration(int32_t sound);
int32_t Audio_SoundGetGroupId(int32_t sound);
int32_t Audio_SoundGetIdFromName(const char* name);
int32_t Audio_SoundGetIdFromVoice(int32_t voice);
float Audio_SoundGetGain(int32_t sound);
void Audio_SoundSetGain(int32_t sound, float gain, int32_t milliseconds);
float Audio_SoundGetPitch(int32_t sound);
void Audio_SoundSetPitch(int32_t sound, float pitch);
float Audio_SoundGetPlaybackPosition(int32_t sound);
void Audio_SoundSetPlaybackPosition(int32_t sound, float seconds);
uint32_t Audio_SoundGetListenerMask(int32_t sound);
void Audio_SoundSetListenerMask(int32_t sound, uint32_t mask);
bool Audio_LoopGetState(int32_t sound);
void Audio_LoopSetState(int32_t sound, bool looping);
double Audio_LoopGetStart(int32_t sound);
void Audio_LoopSetStart(int32_t sound, double seconds);
double Audio_LoopGetEnd(int32_t sound);
void Audio_LoopSetEnd(int32_t sound, double seconds);
// A plain request with the defaults (no guard).
QJAL_PlaybackProperties Audio_PlaybackPropsCreate();
// A request read from the struct's own members "sound", "priority", "loop",
// "gain", "offset", "pitch", "emitter" or else "position", "listener_mask".
QJAL_PlaybackProperties Audio_PlaybackPropsCreateFromObj(QJObjectBase* object);
// The voice started, or -1. A streamed sound's file is looked for at its
// first play only.
int32_t Audio_SoundPlay(const QJAL_PlaybackProperties& request);
void Audio_SoundStop(int32_t sound);
void Audio_SoundPause(int32_t sound);
void Audio_SoundResume(int32_t sound);
bool Audio_SoundIsPlaying(int32_t sound);
bool Audio_SoundIsPaused(int32_t sound);
void Audio_SoundStopAll(bool immediate);
void Audio_SoundPauseAll();
void Audio_SoundResumeAll();

// --- Engine ----------------------------------------------------------------------------------
void Audio_EngineSetNumVoices(int32_t count);
void Audio_EngineSetFalloffModel(int32_t model);
int32_t Audio_EngineGetSampleRate();
int32_t Audio_EngineGetNumEmitters(int32_t& highest, int32_t& count);
void Audio_EngineInvokeCallback(void* callback);
int32_t Audio_EngineGetVersion();
bool Audio_EngineIsAvailable();
void Audio_EngineSetDebugMode(bool on);
QJAL_DebugSignal Audio_EngineAcquireDebugSignal();
void Audio_EngineReleaseDebugSignal();
// count receives the source count; the records, or empty.
std::vector<QJAL_DebugInfo> Audio_EngineGetDebugInfo(int32_t& count);

// --- Groups ----------------------------------------------------------------------------------
bool Audio_GroupUnload(int32_t group);
bool Audio_GroupIsLoaded(int32_t group);
double Audio_GroupGetLoadProgress(int32_t group);
const char* Audio_GroupGetName(int32_t group);
void Audio_GroupStopAll(int32_t group);
float Audio_GroupGetGain(int32_t group);
void Audio_GroupSetGain(int32_t group, float gain, int32_t milliseconds);
std::vector<int32_t> Audio_GroupGetAssetIds(int32_t group);

// --- Buffer sounds, play queues, streams and recording -------------------------------------
// Script-facing checks raise through QJError whatever the throw flag says.
int32_t Audio_BufferSoundCreate(int32_t buffer, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels);
bool Audio_BufferSoundFree(int32_t sound);
int32_t Audio_QueueCreate(int32_t format, int32_t rate, int32_t channels, bool report);
bool Audio_QueueFree(int32_t queue);
int32_t Audio_QueueBuffer(int32_t queue, int32_t buffer, int32_t offset, int32_t length);
int32_t Audio_QueueGetNumBuffers(int32_t queue);
int32_t Audio_StreamCreate(const char* name);
int32_t Audio_StreamFree(int32_t stream);
int32_t Audio_InputStart(int32_t device);
int32_t Audio_InputStop(int32_t input);
void Audio_InputPause();
void Audio_InputResume();
int32_t Audio_InputGetCount();
int Audio_InputGetInfo(int32_t device);

// --- Sync groups -----------------------------------------------------------------------------
int32_t Audio_SyncGroupCreate(bool loop);
void Audio_SyncGroupFree(int32_t group);
int32_t Audio_SyncGroupAddSound(int32_t group, int32_t asset);
void Audio_SyncGroupPlay(int32_t group);
void Audio_SyncGroupStop(int32_t group);
void Audio_SyncGroupPause(int32_t group);
void Audio_SyncGroupResume(int32_t group);
float Audio_SyncGroupGetPlaybackPosition(int32_t group);
bool Audio_SyncGroupIsPlaying(int32_t group);
bool Audio_SyncGroupIsPaused(int32_t group);

// --- Levels ------------------------------------------------------------------------------------
double Audio_LinToDb(double linear);
double Audio_DbToLin(double decibels);
