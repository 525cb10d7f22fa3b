// The effect model: an in-place processor of interleaved float buffers with a
// handle, a bypass switch and numbered parameters.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

struct QJAL_DeviceProps {
  int32_t sample_rate;
  int32_t channels;
};

enum QJAL_EffectType : int32_t {
  QJAL_EFFECT_BITCRUSHER = 0,
  QJAL_EFFECT_DELAY = 1,
  QJAL_EFFECT_GAIN = 2,
  QJAL_EFFECT_HPF2 = 3,
  QJAL_EFFECT_LPF2 = 4,
  QJAL_EFFECT_REVERB1 = 5,
  QJAL_EFFECT_TREMOLO = 6,
  QJAL_EFFECT_PEAKEQ = 7,
  QJAL_EFFECT_HISHELF = 8,
  QJAL_EFFECT_LOSHELF = 9,
  QJAL_EFFECT_EQ = 10,
  QJAL_EFFECT_COMPRESSOR = 11,
};

class DeviceDependent {
 public:
  virtual void DeviceUpdated(const QJAL_DeviceProps& props) = 0;
  virtual ~DeviceDependent() = default;
};

class AudioEffect : public DeviceDependent {
 public:
  static constexpr int MAX_CHANNELS = 8;
  // Every effect takes the next handle, bus gain stages included.
  static std::atomic<int32_t> handleSrc;

  AudioEffect();
  ~AudioEffect() override = default;
  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  void DeviceUpdated(const QJAL_DeviceProps&) override {}
  // Render thread: processes `frames` interleaved frames in place.
  virtual void Process(float* samples, int channels, int frames) = 0;
  // Game thread: an index the effect does not know is ignored.
  virtual void UpdateParam(int index, double value) = 0;

  int32_t GetHandle() const { return m_handle; }
  // Clamped to [0, 1]; any non-zero result bypasses.
  void SetBypassState(double value);
  bool GetBypassState() const { return m_bypass.load(std::memory_order_relaxed); }

  // Builds the kind named by type from its parameter array (index order);
  // empty for a type the factory does not make.
  static std::shared_ptr<AudioEffect> Create(int32_t type, const double* params,
                                             const QJAL_DeviceProps& props);

 protected:
  static double Clamp(double value, double low, double high);

 private:
  int32_t m_handle;
  std::atomic<bool> m_bypass{false};
};
