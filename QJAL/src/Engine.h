// The process-wide engine: voice count, suspension and the debug copy of the
// final mix. Its decoding and buffer-queue pools and sync groups join it with
// the decoding pipeline and sync groups.
#pragma once

#include <atomic>
#include <cstdint>

class AudioBuffer;
class DebugSignal;

class Engine {
 public:
  static constexpr uint64_t DEFAULT_VOICE_COUNT = 128;

  static Engine* GetInst();
  static void FreeInst();
  static bool Exists();

  static void Suspend();
  static void Unsuspend();
  static bool IsSuspended();
  static uint64_t GetVoiceCount();
  static void SetVoiceCount(uint64_t n);
  // Buffer queues kept for n voices: n below 32, 32 up to 64, then n / 2.
  static uint64_t QueuePoolSizeFor(uint64_t n);
  static uint64_t GetQueuePoolSize();

  static bool GetDebugMode();
  static void SetDebugMode(bool on);
  static const AudioBuffer& AcquireDebugSignal();
  static void ReleaseDebugSignal();
  static void StoreDebugSignal(const AudioBuffer& mix);

  ~Engine();

 private:
  Engine();

  std::atomic<uint64_t> m_voiceCount{DEFAULT_VOICE_COUNT};
  std::atomic<uint64_t> m_queuePoolSize{64};
  std::atomic<int32_t> m_running{1};
  std::atomic<bool> m_debugMode{false};
  DebugSignal* m_debugSignal;
};
