// A timeline: moments sorted by step, each running either an event's code or
// a script. A moment entry is a CEvent pointer the timeline owns, or a script
// reference (script number * 2 + 1); the set low bit tells them apart.
#pragma once

#include <cstdint>
#include <vector>

class CEvent;

using MomentEntry = uintptr_t;

inline bool IsScriptMoment(MomentEntry entry) { return (entry & 1u) != 0; }
inline int MomentScript(MomentEntry entry) { return static_cast<int>(entry >> 1); }
inline CEvent* MomentEvent(MomentEntry entry) {
  return IsScriptMoment(entry) ? nullptr : reinterpret_cast<CEvent*>(entry);
}
inline MomentEntry ScriptMoment(int script) {
  return (static_cast<MomentEntry>(static_cast<uint32_t>(script)) << 1) | 1u;
}

class CTimeLine {
 public:
  CTimeLine() = default;
  virtual ~CTimeLine();
  CTimeLine(const CTimeLine&) = delete;
  CTimeLine& operator=(const CTimeLine&) = delete;

  // Removes every moment; script references are not events and are only dropped.
  void Clear();
  // Replaces the moments with those of a timeline record of the game image.
  // False, after a message on the debug console, when the record or one of
  // its event records lies outside the image; the timeline is then empty.
  bool LoadFromChunk(const uint8_t* record, uint8_t* base);
  // Prepares every moment's code, naming each moment as the current event
  // while it is prepared. False at the first moment that fails.
  bool Compile();

  int GetCount() const { return static_cast<int>(m_Events.size()); }
  int GetStep(int index) const;
  MomentEntry GetEvent(int index) const;
  int Find(int step) const;
  int FindLarger(double time) const;
  int FindSmaller(double time) const;

  void AddMomentScript(int step, int script);
  void MakeMomentScript(int step, int script);
  void DeleteMoment(int step);

 private:
  // Index of the last moment whose step is at most step, or -1.
  int LastAtMost(int step) const;
  static void DeleteEntry(MomentEntry& entry);

  std::vector<MomentEntry> m_Events;
  std::vector<int32_t> m_Steps;
};
