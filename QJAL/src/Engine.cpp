/*
 * Keeps one engine behind s_self and routes the static calls to it. Calls that need an engine go
 * through GetInst, which makes it on first use; queries and render-side calls load s_self and fall
 * back to a default or do nothing. The engine owns the debug signal, the sync groups and both
 * pools.
 */
#include "QJAL/src/Engine.h"

#include <memory>
#include <utility>

#include "QJAL/src/BufferQueuePool.h"
#include "QJAL/src/DebugSignal.h"

namespace {
std::atomic<Engine*> s_self{nullptr};
ThreadMode s_nextThreadMode = Engine::THREAD_MODE;
// Destroys an engine the host never freed at process exit.
struct ExitGuard {
  ~ExitGuard() { Engine::FreeInst(); }
} s_exitGuard;
}  // namespace

// m_threadMode is declared ahead of m_decodingPool, so it is already set when the pool's
// constructor reads it.
Engine::Engine()
    : m_debugSignal(new DebugSignal),
      m_threadMode(s_nextThreadMode),
      m_queuePool(new BufferQueuePool),
      m_decodingPool(new DecodingThreadPool(m_threadMode)) {}

// The decoding pool goes first: its tasks hand their queues back to the pool.
Engine::~Engine() {
  delete m_debugSignal;
  DestroyAllSyncGroups();
  delete m_decodingPool;
  delete m_queuePool;
}

void Engine::SetThreadMode(ThreadMode mode) { s_nextThreadMode = mode; }

Engine* Engine::GetInst() {
  Engine* engine = s_self.load();
  if (!engine) {
    engine = new Engine;
    s_self.store(engine);
  }
  return engine;
}

// The pointer is cleared before the destructor runs, so Exists is already false during teardown; a
// second call deletes null, which does nothing.
void Engine::FreeInst() { delete s_self.exchange(nullptr); }

bool Engine::Exists() { return s_self.load() != nullptr; }

void Engine::Suspend() {
  Engine* e = s_self.load();
  // The exchange lets only the call that turns 1 into 0 park the threads; repeated calls do
  // nothing.
  if (e && e->m_running.exchange(0) == 1) e->m_decodingPool->SuspendAll();
}

void Engine::Unsuspend() {
  Engine* e = s_self.load();
  if (!e || e->m_running.load() != 0) return;
  e->m_decodingPool->ResumeAll();
  e->m_running.exchange(1);
}

bool Engine::IsSuspended() {
  Engine* e = s_self.load();
  return e && e->m_running.load() == 0;
}

uint64_t Engine::GetVoiceCount() {
  Engine* e = s_self.load();
  return e ? e->m_voiceCount.load() : DEFAULT_VOICE_COUNT;
}

// For example 20 voices keep 20 queues, 50 keep 32 and 128 keep 64.
uint64_t Engine::QueuePoolSizeFor(uint64_t n) {
  if (n < 32) return n;
  if (n < 64) return 32;
  return n / 2;
}

void Engine::SetVoiceCount(uint64_t n) {
  Engine* e = GetInst();
  // Decoding tasks hold queues from the pool, so decoding is shut down before the resize and
  // started again after it.
  e->m_decodingPool->Quit();
  e->m_queuePool->Resize(QueuePoolSizeFor(n));
  e->m_decodingPool->Init();
  e->m_voiceCount.store(n);
}

uint64_t Engine::GetQueuePoolSize() {
  Engine* e = s_self.load();
  return e ? e->m_queuePool->GetSize() : 0;
}

BufferQueue* Engine::GetBufferQueue() { return GetInst()->m_queuePool->GetQueue(); }

DecodingThreadPool* Engine::GetDecodingThreadPool() {
  Engine* e = s_self.load();
  return e ? e->m_decodingPool : nullptr;
}

void Engine::DelegateDecodingTask(DecodingTask&& task) {
  GetInst()->m_decodingPool->DelegateTask(std::move(task));
}

void Engine::PushDecodingTaskMessage(int32_t voice, const DecodingTask::Message& message) {
  if (Engine* e = s_self.load()) e->m_decodingPool->PushMessage(voice, message);
}

bool Engine::GetDebugMode() {
  Engine* e = s_self.load();
  return e && e->m_debugMode.load(std::memory_order_relaxed);
}

void Engine::SetDebugMode(bool on) { GetInst()->m_debugMode.store(on, std::memory_order_relaxed); }

const AudioBuffer& Engine::AcquireDebugSignal() { return GetInst()->m_debugSignal->Acquire(); }

void Engine::ReleaseDebugSignal() { GetInst()->m_debugSignal->Release(); }

void Engine::StoreDebugSignal(const AudioBuffer& mix) {
  if (Engine* e = s_self.load()) e->m_debugSignal->Store(mix);
}
