// The script face of the mixer: an "AudioBus" struct per mixer bus (bypass,
// gain and eight effect slots) and one effect struct class per effect kind.
// An effect struct holds the values scripts set; each bus slot it is put in
// gets its own library instance, and a value written on the struct reaches
// every one of them. Both are collected script objects. Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Files/Code/QJObjectBase.h"

enum : int32_t { OBJECT_KIND_AUDIO_BUS = 26, OBJECT_KIND_AUDIO_EFFECT = 27 };

constexpr int kAudioBusSlots = 8;
constexpr int kAudioEffectKinds = 12;
constexpr int kAudioEQBands = 8;
enum : int32_t { AUDIO_EFFECT_EQ = 10 };

struct AudioParamDescriptor {
  const char* name;
  double minimum;
  double maximum;
  double fallback;  // a new struct's value
  bool integer;     // floored after clamping
};

// The clamp of every parameter row: the smaller of maximum and value, then
// the larger of that and minimum; NaN gives the minimum.
double AudioParam_Clamp(double value, double minimum, double maximum);

class AudioEffectStruct;

class AudioBusStruct : public QJObjectBase {
 public:
  explicit AudioBusStruct(int32_t handle);
  ~AudioBusStruct() override;

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  // Frees the instances the slots made and the mixer bus (never the main
  // one). The sweep calls it on the main thread; the storage may go later on
  // the collector's thread, which must not reach the library or the tables.
  void PreFree() override;
  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;

  int32_t GetHandle() const { return m_handle; }
  const std::vector<double>& GetParams() const { return m_params; }
  static const AudioParamDescriptor* GetParamDescriptors();
  // Clamped to the row, stored and sent to the mixer.
  void SetParam(int index, double value);
  AudioEffectStruct* GetEffect(int slot) const;
  // Frees the slot's old instance and makes one of effect (none empties it).
  void SetEffect(int slot, AudioEffectStruct* effect);

 private:
  int32_t m_handle;
  std::vector<double> m_params{0.0, 1.0};
  AudioEffectStruct* m_effects[kAudioBusSlots] = {};
  int32_t m_instances[kAudioBusSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};  // what each slot made
  bool m_released = false;
  void ReleaseAudio();
};

class AudioEffectStruct : public QJObjectBase {
 public:
  // The struct of kind type initialised from init (a struct or null); null
  // for a kind outside 0-11.
  static AudioEffectStruct* Create(int32_t type, QJObjectBase* init);
  ~AudioEffectStruct() override;

  // Frees every instance it made and leaves the manager's list (main thread,
  // as for the bus).
  void PreFree() override;
  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;

  // One library effect of the current values; its handle, or -1 on failure.
  virtual int32_t CreateInstance();
  void DestroyInstance(int32_t handle);
  // Clamped (the frequency rule for cutoffs and centre frequencies), stored
  // and sent to every instance.
  void SetParam(int index, double value);
  void UpdateEffects(int index, double value);
  const std::vector<double>& GetParams() const { return m_params; }
  double GetParam(int index) const;
  int32_t GetType() const { return m_type; }
  int ParamCount() const;
  const AudioParamDescriptor* GetParamDescriptors() const;
  const std::vector<int32_t>& Instances() const { return m_instances; }
  // The member name of init as a real in single precision, or fallback.
  static float GetParamOrDefault(QJObjectBase* init, const char* name, float fallback);

 protected:
  explicit AudioEffectStruct(int32_t type);
  // Every row from init (or its default), through SetParam.
  void InitParams(QJObjectBase* init);

  int32_t m_type;
  std::vector<double> m_params;
  std::vector<int32_t> m_instances;

 private:
  bool m_released = false;
  void ReleaseAudio();
};

// Whether effect is an effect struct not yet freed.
bool AudioEffectStruct_IsAlive(const AudioEffectStruct* effect);

class EQEffectStruct : public AudioEffectStruct {
 public:
  explicit EQEffectStruct(QJObjectBase* init);
  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  int32_t CreateInstance() override;
  AudioEffectStruct* GetBand(int band) const;

 private:
  AudioEffectStruct* m_bands[kAudioEQBands] = {};
};

// The main bus struct and the struct of every other bus, by handle.
class AudioBusStructManager {
 public:
  // Makes the main bus's struct and keeps it from the collector.
  static void Init();
  // A new mixer bus and its struct; null when the mixer refuses.
  static AudioBusStruct* CreateStruct();
  static AudioBusStruct* GetStruct(int32_t handle);
  static AudioBusStruct* GetMainBusStruct();
  static void DestroyStruct(int32_t handle);
  // Forgets both tables (tests; the objects go with the collector).
  static void Reset();
};

class AudioEffectStructManager {
 public:
  static AudioEffectStruct* CreateStruct(int32_t type, QJObjectBase* init);
  static AudioEffectStruct* GetStruct(AudioEffectStruct* effect);
  static void DestroyStruct(AudioEffectStruct* effect);
};

// The property lists of the shared prototypes (AudioStructProperties.cpp).
struct PropListEntry;
PropListEntry* AudioBus_Properties(int& count);
PropListEntry* AudioEffect_Properties(int32_t type, int& count);
// The parameter rows of effect kind type (0-11), bypass first.
const AudioParamDescriptor* AudioEffect_ParamDescriptors(int32_t type, int& count);
