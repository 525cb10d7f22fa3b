/*
 * Stores a timeline as two parallel vectors, steps and entries, so an insertion or removal must be
 * made in both at the same index. The searches scan from one end and stop at the first step that
 * settles the answer, which relies on the steps rising. Loading keeps the record's order, and
 * adding a moment inserts it where that order holds. Entries are plain integers that free nothing
 * themselves, so an event leaves the timeline through DeleteEntry.
 */
#include "Files/TimeLine/TimeLine.h"

#include "Files/Base/Console.h"
#include "Files/Code/ErrorReport.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Object/Event.h"

CTimeLine::~CTimeLine() { Clear(); }

void CTimeLine::DeleteEntry(MomentEntry& entry) {
  // A script reference is a number, never an object to delete.
  if (IsScriptMoment(entry)) entry = 0;
  // An entry of 0 becomes a null pointer here, and deleting null does nothing.
  delete reinterpret_cast<CEvent*>(entry);
  entry = 0;
}

void CTimeLine::Clear() {
  for (MomentEntry& entry : m_Events) DeleteEntry(entry);
  m_Events.clear();
  m_Events.shrink_to_fit();
  m_Steps.clear();
  m_Steps.shrink_to_fit();
}

// The moment count is at byte 4 and 8-byte pairs of step and event offset follow from byte 8, so
// moment 2 has its step at byte 24 and its event offset at byte 28.
bool CTimeLine::LoadFromChunk(const uint8_t* record, uint8_t* base) {
  Clear();
  if (!Wad_InImage(record, 8)) {
    dbg_csol->Output("Timeline record lies outside the game data\n");
    return false;
  }
  const int32_t count = static_cast<int32_t>(ReadU32LE(record + 4));
  if (count < 0 || !Wad_InImage(record + 8, size_t(count) * 8)) {
    dbg_csol->Output("Timeline moment list (%d moments) lies outside the game data\n", count);
    return false;
  }
  // Memory is reserved only after the count has been checked against the image, so a damaged count
  // cannot ask for a huge block.
  m_Events.reserve(size_t(count));
  m_Steps.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* moment = record + 8 + size_t(i) * 8;
    uint8_t* eventRecord = nullptr;
    if (!Wad_Pointer(ReadU32LE(moment + 4), 4, eventRecord) || eventRecord == nullptr) {
      dbg_csol->Output("Timeline moment %d has no readable event record\n", i);
      Clear();
      return false;
    }
    auto* event = new CEvent();
    if (!event->LoadFromChunk(eventRecord, base)) {
      // The event is not in the list yet, so Clear would not reach it.
      delete event;
      dbg_csol->Output("Timeline moment %d: event record lies outside the game data\n", i);
      Clear();
      return false;
    }
    m_Steps.push_back(static_cast<int32_t>(ReadU32LE(moment)));
    m_Events.push_back(reinterpret_cast<MomentEntry>(event));
  }
  return true;
}

bool CTimeLine::Compile() {
  Current_Event_Type = EVENT_TYPE_TIMELINE_MOMENT;
  for (size_t i = 0; i < m_Events.size(); ++i) {
    Current_Event_Number = m_Steps[i];
    // Null for a script reference, which has nothing to compile here.
    CEvent* event = MomentEvent(m_Events[i]);
    if (event != nullptr && !event->Compile()) return false;
  }
  return true;
}

// Answers 0 out of range, which can also be a real step; GetCount tells the two apart.
int CTimeLine::GetStep(int index) const {
  if (index < 0 || index >= GetCount()) return 0;
  return m_Steps[size_t(index)];
}

MomentEntry CTimeLine::GetEvent(int index) const {
  if (index < 0 || index >= GetCount()) return 0;
  return m_Events[size_t(index)];
}

int CTimeLine::Find(int step) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_Steps[size_t(i)] == step) return i;
  return -1;
}

// First index whose step is at least time, or GetCount() when there is none. With steps 10, 20,
// 30, a time of 20 gives 1, 25 gives 2 and 31 gives 3.
int CTimeLine::FindLarger(double time) const {
  int i = 0;
  while (i < GetCount() && double(m_Steps[size_t(i)]) < time) ++i;
  return i;
}

// Last index whose step is at most time, or -1. With steps 10, 20, 30, a time of 25 gives 1 and 5
// gives -1.
int CTimeLine::FindSmaller(double time) const {
  int i = GetCount() - 1;
  while (i >= 0 && double(m_Steps[size_t(i)]) > time) --i;
  return i;
}

int CTimeLine::LastAtMost(int step) const {
  int i = GetCount() - 1;
  while (i >= 0 && m_Steps[size_t(i)] > step) --i;
  return i;
}

// Leaves a step that already has a moment alone; MakeMomentScript replaces those. Adding 20 to
// steps 10, 30 finds index 0 before it and inserts at 1.
void CTimeLine::AddMomentScript(int step, int script) {
  const int before = LastAtMost(step);
  if (before >= 0 && m_Steps[size_t(before)] == step) return;
  const size_t at = size_t(before + 1);
  m_Steps.insert(m_Steps.begin() + ptrdiff_t(at), step);
  m_Events.insert(m_Events.begin() + ptrdiff_t(at), ScriptMoment(script));
}

void CTimeLine::MakeMomentScript(int step, int script) {
  const int at = LastAtMost(step);
  if (at < 0 || m_Steps[size_t(at)] != step) return;
  DeleteEntry(m_Events[size_t(at)]);
  m_Events[size_t(at)] = ScriptMoment(script);
}

void CTimeLine::DeleteMoment(int step) {
  if (m_Events.empty()) return;
  int at = FindLarger(step);
  // Keeps the index valid when all steps are smaller; the comparison below then rejects it.
  // Deleting 25 from 10, 20 gives 2, clamped to 1, and 20 differs from 25.
  if (at >= GetCount()) at = GetCount() - 1;
  if (m_Steps[size_t(at)] != step) return;
  DeleteEntry(m_Events[size_t(at)]);
  m_Events.erase(m_Events.begin() + at);
  m_Steps.erase(m_Steps.begin() + at);
}
