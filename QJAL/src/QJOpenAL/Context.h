// The context: listener, sources, buffers and the lock that guards them.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <forward_list>
#include <list>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "QJAL/src/Mutex.h"

class ALbuffer;
class ALsource;
class ALCdevice_struct;

struct ALCcontext_struct {
  explicit ALCcontext_struct(ALCdevice_struct* owner);
  ~ALCcontext_struct();
  ALCcontext_struct(const ALCcontext_struct&) = delete;
  ALCcontext_struct& operator=(const ALCcontext_struct&) = delete;

  // Ends a source: stopped, data released, group links cut, id reported.
  void HandleSourceDeinit(ALsource* source);

  ALsource* FindSource(uint32_t id) const { return id < sourceById.size() ? sourceById[id] : nullptr; }
  void IndexSource(ALsource* source, bool live);
  ALbuffer* FindBuffer(uint32_t id) const;
  void AppendBuffer(ALbuffer* buffer);
  void UnlinkBuffer(ALbuffer* buffer);

  int32_t error = 0;
  int32_t distanceModel = 0;
  float listenerPosition[3] = {0.0f, 0.0f, 0.0f};
  float listenerVelocity[3] = {0.0f, 0.0f, 0.0f};
  float listenerUp[3] = {0.0f, 1.0f, 0.0f};
  float listenerForward[3] = {0.0f, 0.0f, -1.0f};
  float listenerGain = 1.0f;
  float dopplerFactor = 1.0f;
  float dopplerVelocity = 1.0f;
  float speedOfSound = 343.3f;
  uint32_t listenerMask = 1;
  qjal::mutex lock;
  std::list<ALsource*> sources;
  // Index of the live sources by id, so a lookup costs no walk of the list
  // (the library looks up every voice's source several times a tick).
  std::vector<ALsource*> sourceById;
  uint32_t nextSourceId = 1;
  std::forward_list<ALsource*> freeSources;
  std::unordered_set<ALsource*> playing;
  std::vector<uint32_t> finishedSourceIds;
  // The render swaps the finished ids out into this (and gets it back
  // emptied), so reporting them allocates nothing once both are warm.
  std::vector<uint32_t> finishedScratch;
  std::unordered_map<uint32_t, std::deque<uint32_t>> returnedBuffers;
  ALbuffer* bufferHead = nullptr;
  ALbuffer* bufferTail = nullptr;
  uint32_t nextBufferId = 1;
  ALCdevice_struct* device;
};

extern std::atomic<ALCcontext_struct*> g_pCurrentContext;

// Holds the current context's lock for a scope; context() is null when there
// is no current context.
class CurrentContextLock {
 public:
  CurrentContextLock();
  ~CurrentContextLock();
  CurrentContextLock(const CurrentContextLock&) = delete;
  CurrentContextLock& operator=(const CurrentContextLock&) = delete;
  ALCcontext_struct* context() const { return m_context; }

 private:
  ALCcontext_struct* m_context;
};
