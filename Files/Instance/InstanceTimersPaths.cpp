/*
 * Bounds-checks an instance's alarm slots and fills its path record, which the first path setter
 * to run allocates.
 */
#include <algorithm>

#include "Files/Instance/Instance.h"

namespace {
// NaN comes out as 0, because std::max keeps its first argument when the comparison fails.
float Clamp01(float value) { return std::min(1.0f, std::max(0.0f, value)); }
}  // namespace

int CInstance::GetTimer(int index) const {
  return index >= 0 && index < kInstanceAlarmCount ? i_timer[index] : -1;
}

void CInstance::SetTimer(int index, int value) {
  if (index >= 0 && index < kInstanceAlarmCount) i_timer[index] = value;
}

// Never returns null, so the setters below write through it unchecked.
SPathTimelineInfo* CInstance::PathInfo() {
  if (m_pPathInfo == nullptr) m_pPathInfo = new SPathTimelineInfo();
  return m_pPathInfo;
}

void CInstance::SetPathIndex(int index) { PathInfo()->path_index = index; }

void CInstance::SetPathPosition(float position) { PathInfo()->path_position = Clamp01(position); }

void CInstance::SetPathPositionPrevious(float position) {
  PathInfo()->path_positionprevious = Clamp01(position);
}
