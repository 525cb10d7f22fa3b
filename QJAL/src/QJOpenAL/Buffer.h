// A block of samples that stays where its owner put it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using Waypoints = std::vector<std::pair<int64_t, int64_t>>;

class ALbuffer {
 public:
  // Loop points in seconds, converted with the buffer's frequency.
  void SetLoopStart(double seconds);
  void SetLoopEnd(double seconds);
  bool IsInLoopSection(uint32_t frame) const { return loopStart <= frame && frame < loopEnd; }
  uint32_t LoopSectionLength() const { return loopEnd - loopStart; }

  ALbuffer* listNext = nullptr;
  ALbuffer* listPrev = nullptr;
  ALbuffer* queueNext = nullptr;
  ALbuffer* queuePrev = nullptr;
  void* data = nullptr;
  int32_t size = 0;
  int32_t format = 0;
  int32_t frequency = 0;
  uint32_t loopStart = 0;
  uint32_t loopEnd = 0;
  uint32_t frameCount = 0;
  uint8_t needsFreed = 0;
  uint32_t id = 0;
  std::string debugName;
  // Of the decoding block the data came from: (frame offset in this block,
  // stream position in frames) pairs for reporting a stream's position.
  const Waypoints* waypoints = nullptr;
};
