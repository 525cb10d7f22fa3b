// The tree of time sources: ticking, checking, expiry and the state changes
// that travel down a subtree.
#include <algorithm>

#include "Files/TimeSource/TimeSource.h"

int CTimeSource::idCtr = 0;

// A fixed id also moves the counter to the number after it: after fixed id 2, the next created
// source gets 3. The built-in source constructed last therefore decides where created ids begin.
CTimeSource::CTimeSource(int type, int fixedId) : m_type(type) {
  if (fixedId >= 0) {
    m_id = fixedId;
    idCtr = fixedId + 1;
  } else {
    m_id = idCtr++;
  }
}

CTimeSource::~CTimeSource() { DestroyChildren(); }

// The list is emptied before the first delete, so it never shows a child that is already gone.
// Raising m_removals makes a walk in progress look up its remaining snapshot entries.
void CTimeSource::DestroyChildren() {
  ++m_removals;
  std::vector<CConfigurableTimeSource*> children;
  children.swap(m_children);
  for (CConfigurableTimeSource* child : children) delete child;
}

// Unlisting comes first, or m_children would briefly hold a dangling pointer.
void CTimeSource::Destroy(CConfigurableTimeSource* child) {
  RemoveChild(child);
  delete child;
}

CTimeSource* CTimeSource::FindLockedSource() {
  for (CConfigurableTimeSource* child : m_children) {
    if (CTimeSource* locked = child->FindLockedSource()) return locked;
  }
  return nullptr;
}

// The flag has no effect at this level; passing true down makes each child mark its own subtree as
// well.
void CTimeSource::MarkForDestruction(bool) {
  for (CConfigurableTimeSource* child : m_children) child->MarkForDestruction(true);
}

// Time added by several Tick calls arrives as one sum: 8000 and 9000 reach the children as 17000.
// A child counting frames still advances by one per call.
void CTimeSource::TickChildren() {
  for (CConfigurableTimeSource* child : m_children) child->Tick(m_pending);
  m_pending = 0;
}

void CTimeSource::CheckChildren() {
  if (m_children.empty()) return;
  // Sources created by a callback during this walk are not in the copy, so at this level they are
  // first checked in the next walk.
  const std::vector<CConfigurableTimeSource*> snapshot = m_children;
  const uint64_t removalsBefore = m_removals;
  for (CConfigurableTimeSource* child : snapshot) {
    // A callback earlier in the walk may have destroyed it (searched for only
    // when some child has left since the snapshot).
    if (m_removals != removalsBefore &&
        std::find(m_children.begin(), m_children.end(), child) == m_children.end())
      continue;
    // A source marked by an earlier callback must not fire again; it goes straight to removal.
    if (!child->IsMarkedForDestruction()) {
      child->Check();
      // Grandchildren follow their parent, so a state change made by the parent's callback already
      // applies to them.
      child->CheckChildren();
    }
    // Tested again because an expiry or a callback may have set the mark since the test above.
    if (child->IsMarkedForDestruction()) Destroy(child);
  }
}

void CTimeSource::RemoveChild(CConfigurableTimeSource* child) {
  ++m_removals;
  m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}

CTimeSource* CTimeSource::FindSourceWithId(int id) {
  if (m_id == id) return this;
  for (CConfigurableTimeSource* child : m_children) {
    if (CTimeSource* found = child->FindSourceWithId(id)) return found;
  }
  return nullptr;
}

void CStatefulTimeSource::Start() {
  m_state = TIME_SOURCE_STATE_ACTIVE;
  PropagateState(TIME_SOURCE_STATE_ACTIVE);
}

// Only active sources change, so initial and stopped ones are not started by a later Resume. The
// walk goes on below sources that were not active themselves.
void CStatefulTimeSource::Pause() {
  if (m_state == TIME_SOURCE_STATE_ACTIVE) m_state = TIME_SOURCE_STATE_PAUSED;
  for (CConfigurableTimeSource* child : m_children) child->Pause();
}

// A descendant that was paused on its own earlier is not told apart and resumes too.
void CStatefulTimeSource::Resume() {
  if (m_state == TIME_SOURCE_STATE_PAUSED) m_state = TIME_SOURCE_STATE_ACTIVE;
  for (CConfigurableTimeSource* child : m_children) child->Resume();
}

// Overwrites whatever state was there, stopped and paused included, but leaves timers and
// repetition counts alone.
void CStatefulTimeSource::PropagateState(int state) {
  for (CConfigurableTimeSource* child : m_children) {
    child->m_state = state;
    child->PropagateState(state);
  }
}

// Unlike a built-in source, this one replaces m_pending instead of adding to it, since Check needs
// the length of the latest tick. Children are ticked whatever this source's state is; each one's
// own state decides whether its timer moves.
void CConfigurableTimeSource::Tick(int64_t microseconds) {
  m_pending = microseconds;  // the length of the latest tick
  if (m_state == TIME_SOURCE_STATE_ACTIVE) m_timer += m_units == TIME_SOURCE_UNITS_FRAMES ? 1 : microseconds;
  for (CConfigurableTimeSource* child : m_children) child->Tick(microseconds);
}

CTimeSource* CConfigurableTimeSource::FindLockedSource() {
  if (m_locked) return this;
  return CTimeSource::FindLockedSource();
}

void CConfigurableTimeSource::MarkForDestruction(bool wholeTree) {
  m_markedForDestruction = true;
  if (wholeTree) CTimeSource::MarkForDestruction(true);
}

void CConfigurableTimeSource::Check() {
  if (m_state != TIME_SOURCE_STATE_ACTIVE) return;
  // With nearest expiry, a period of 100000 and ticks of 16000, a timer at 95000 misses 5000;
  // 10000 < 16000, so it expires now. At 90000 it misses 10000, and 20000 is not below 16000, so
  // it waits.
  const int64_t missing = m_period - m_timer;
  if (missing <= 0) {
    HandleExpiry();
    return;
  }
  // Nearest: expire now when the time still missing is shorter than the
  // overshoot one more tick of the same length would give.
  if (m_expiryType == TIME_SOURCE_EXPIRY_NEAREST && m_units == TIME_SOURCE_UNITS_SECONDS &&
      2 * missing < m_pending)
    HandleExpiry();
}

// With a period of 100, an early expiry at 95 leaves -5, so the next period runs 105. A late one
// at 250 leaves 50, and the second whole period brings no extra callback.
void CConfigurableTimeSource::RolloverTimer() {
  // An early expiry carries what was missing into the next period; extra
  // whole periods are dropped.
  if (m_timer < m_period) {
    m_timer -= m_period;
  } else {
    m_timer %= m_period;
  }
}

// An endless source stays at -1 and so never reaches zero. With one repetition left the count
// drops to 0 and the result is true.
bool CConfigurableTimeSource::CountExpiry() {
  ++m_repsCompleted;
  if (m_repsRemaining > 0) --m_repsRemaining;
  if (m_repsRemaining != 0) {
    RolloverTimer();
    return false;
  }
  // A full timer makes GetTimeRemaining report 0 for a finished source.
  m_timer = m_period;
  return true;
}

// The state is set before the callback runs, so a callback that restarts its own source is not
// overruled afterwards.
void CConfigurableTimeSource::HandleExpiry() {
  if (CountExpiry()) m_state = TIME_SOURCE_STATE_STOPPED;
  InvokeCallback();
}

// Marking does not delete: CheckChildren removes the source after the callback has returned.
void CSelfDestructingTimeSource::HandleExpiry() {
  if (CountExpiry()) m_markedForDestruction = true;
  InvokeCallback();
}

// Only a source without repetitions left is rewound; any other goes on from its present timer. The
// completed count carries over, and only Reset or a new configuration clears it.
void CConfigurableTimeSource::Start() {
  if (m_repsRemaining == 0) {
    m_state = TIME_SOURCE_STATE_INITIAL;
    m_timer = 0;
    m_repsRemaining = m_repetitions;
  }
  m_state = TIME_SOURCE_STATE_ACTIVE;
  PropagateState(TIME_SOURCE_STATE_ACTIVE);
}

// An initial or finished source keeps its state and timer, but its children are stopped all the
// same. Remaining repetitions are kept, so a later Start continues the count with a fresh period.
void CConfigurableTimeSource::Stop() {
  if (m_state != TIME_SOURCE_STATE_INITIAL && m_repsRemaining != 0) {
    m_state = TIME_SOURCE_STATE_STOPPED;
    m_timer = 0;
  }
  for (CConfigurableTimeSource* child : m_children) child->Stop();
}

// The descendants only become initial; their timers and counts are not rewound.
void CConfigurableTimeSource::Reset() {
  m_state = TIME_SOURCE_STATE_INITIAL;
  PropagateState(TIME_SOURCE_STATE_INITIAL);
  m_timer = 0;
  m_repsRemaining = m_repetitions;
  m_repsCompleted = 0;
}

double CConfigurableTimeSource::GetPeriod() const {
  return m_units == TIME_SOURCE_UNITS_SECONDS ? static_cast<double>(m_period) / 1000000.0
                                              : static_cast<double>(m_period);
}

// A timer past the period gives 0. After an early expiry the timer is negative, so the answer can
// exceed the period: 100000 with a timer at -5000 gives 0.105 seconds.
double CConfigurableTimeSource::GetTimeRemaining() const {
  const int64_t left = std::max<int64_t>(m_period - m_timer, 0);
  return m_units == TIME_SOURCE_UNITS_SECONDS ? static_cast<double>(left) / 1000000.0
                                              : static_cast<double>(left);
}
