// The process-wide engine: voice count, suspension, the debug copy of the
// final mix, the buffer-queue and decoding pools that feed streamed voices,
// and the sync groups.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "QJAL/src/DecodingTask.h"
#include "QJAL/src/DecodingThreadPool.h"

class AudioBuffer;
class BufferQueue;
class BufferQueuePool;
class DebugSignal;
class SyncGroup;

class Engine {
 public:
  static constexpr uint64_t DEFAULT_VOICE_COUNT = 128;
  static constexpr ThreadMode THREAD_MODE = THREAD_MODE_THREADS;

  static Engine* GetInst();
  static void FreeInst();
  static bool Exists();

  // The decoding mode of the next engine made; THREAD_MODE unless a test
  // wants to tick the decoders itself through QJAL_SubTick.
  static void SetThreadMode(ThreadMode mode);

  // Also parks (and resumes) the decoding threads.
  static void Suspend();
  static void Unsuspend();
  static bool IsSuspended();
  static uint64_t GetVoiceCount();
  // Restarts the decoding pool and resizes the buffer-queue pool; call it
  // with every voice stopped.
  static void SetVoiceCount(uint64_t n);
  // Buffer queues kept for n voices: n below 32, 32 up to 64, then n / 2.
  static uint64_t QueuePoolSizeFor(uint64_t n);
  static uint64_t GetQueuePoolSize();
  static BufferQueue* GetBufferQueue();
  // Null while there is no engine.
  static DecodingThreadPool* GetDecodingThreadPool();
  static void DelegateDecodingTask(DecodingTask&& task);
  // Nothing without an engine.
  static void PushDecodingTaskMessage(int32_t voice, const DecodingTask::Message& message);

  // Sync groups by slot: a new group takes the first empty slot. The
  // engine is made when there is none.
  static int32_t CreateSyncGroup(bool loop);
  // False for a handle that names no group.
  static bool DestroySyncGroup(int32_t handle);
  // Null for a handle that names no group.
  static SyncGroup* GetSyncGroup(int32_t handle);
  static void TickSyncGroups();
  // Empty slots are null; empty without an engine.
  static const std::vector<SyncGroup*>& GetSyncGroups();

  static bool GetDebugMode();
  static void SetDebugMode(bool on);
  static const AudioBuffer& AcquireDebugSignal();
  static void ReleaseDebugSignal();
  static void StoreDebugSignal(const AudioBuffer& mix);

  ~Engine();

 private:
  Engine();
  void DestroyAllSyncGroups();

  std::atomic<uint64_t> m_voiceCount{DEFAULT_VOICE_COUNT};
  std::atomic<int32_t> m_running{1};
  std::atomic<bool> m_debugMode{false};
  DebugSignal* m_debugSignal;
  std::vector<SyncGroup*> m_syncGroups;  // owned
  ThreadMode m_threadMode;
  BufferQueuePool* m_queuePool;
  DecodingThreadPool* m_decodingPool;
};
