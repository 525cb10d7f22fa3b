// Time sources: timers on one of three clocks that call a script function
// when their period has passed. They form trees under three built-in
// sources: the global source (real time), the game source (the step's delta
// time, pausable) and the call_later parent (real time). A parent owns its
// children. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Code/RValue.h"

class CConfigurableTimeSource;
class TSCallback_GCProxy;

enum eTimeSourceType : int {
  TIME_SOURCE_TYPE_PLAIN = 0,
  TIME_SOURCE_TYPE_STATEFUL = 1,
  TIME_SOURCE_TYPE_CONFIGURABLE = 2,
  TIME_SOURCE_TYPE_SELF_DESTRUCTING = 3,
};

enum eTimeSourceState : int {
  TIME_SOURCE_STATE_INITIAL = 0,
  TIME_SOURCE_STATE_ACTIVE = 1,
  TIME_SOURCE_STATE_PAUSED = 2,
  TIME_SOURCE_STATE_STOPPED = 3,
};

enum eTimeSourceUnits : int { TIME_SOURCE_UNITS_SECONDS = 0, TIME_SOURCE_UNITS_FRAMES = 1 };
enum eTimeSourceExpiryType : int { TIME_SOURCE_EXPIRY_NEAREST = 0, TIME_SOURCE_EXPIRY_AFTER = 1 };

class CTimeSource {
 public:
  // A built-in source takes its fixed id; a created one passes -1 and takes
  // the next id of the counter.
  CTimeSource(int type, int fixedId);
  // Deletes the children (and so the whole subtree).
  virtual ~CTimeSource();
  CTimeSource(const CTimeSource&) = delete;
  CTimeSource& operator=(const CTimeSource&) = delete;

  // Removes child from the children and deletes it with its subtree.
  virtual void Destroy(CConfigurableTimeSource* child);
  // The source that destroys this one's tree: a built-in source itself
  // (losing its children), a created one its parent.
  virtual CTimeSource* GetDestroyingSource() { return this; }
  // A built-in source only adds to its pending time.
  virtual void Tick(int64_t microseconds) { m_pending += microseconds; }
  // A source of this subtree whose callback is running (a built-in source
  // looks at its descendants only), or null.
  virtual CTimeSource* FindLockedSource();
  // A built-in source marks its descendants only.
  virtual void MarkForDestruction(bool wholeTree);

  // Ticks each child with the pending time, then clears it.
  void TickChildren();
  // Checks each child (on a snapshot of the list, so callbacks may create
  // and destroy sources) and removes the children marked for destruction.
  void CheckChildren();
  // A configurable child (state initial); script errors from the validation
  // leave no child behind.
  CConfigurableTimeSource* AddChild(double period, int units, const RValue& callback, const RValue* arguments,
                                    int64_t repetitions, int expiryType);
  // A self-destructing child that runs at once, once or (loop) forever.
  CConfigurableTimeSource* AddChild(double period, int units, const RValue& callback, bool loop);
  void RemoveChild(CConfigurableTimeSource* child);
  const std::vector<CConfigurableTimeSource*>& GetChildren() const { return m_children; }
  int GetNumChildren() const { return static_cast<int>(m_children.size()); }
  int GetId() const { return m_id; }
  int GetType() const { return m_type; }
  // Depth first, this source first.
  CTimeSource* FindSourceWithId(int id);
  // Deletes every child.
  void DestroyChildren();

  // The next id a created source takes; ids are never reused in a run.
  static int idCtr;

 protected:
  int64_t m_pending = 0;
  std::vector<CConfigurableTimeSource*> m_children;
  // Children removed so far: a walk over a snapshot of the children looks
  // one up only when this moved during the walk.
  uint64_t m_removals = 0;
  int m_type;
  int m_id;

  friend class CConfigurableTimeSource;
};

class CStatefulTimeSource : public CTimeSource {
 public:
  CStatefulTimeSource(int type, int fixedId) : CTimeSource(type, fixedId) {}

  // The game source: it and every descendant become active.
  virtual void Start();
  // Active becomes paused, and so on down the tree.
  void Pause();
  // Paused becomes active, and so on down the tree.
  void Resume();
  // Sets the state of every descendant directly.
  void PropagateState(int state);
  int GetState() const { return m_state; }

 protected:
  int m_state = TIME_SOURCE_STATE_ACTIVE;
};

class CConfigurableTimeSource : public CStatefulTimeSource {
 public:
  CConfigurableTimeSource(CTimeSource* parent, int type);
  ~CConfigurableTimeSource() override;

  CTimeSource* GetDestroyingSource() override { return m_parent; }
  void Tick(int64_t microseconds) override;
  CTimeSource* FindLockedSource() override;
  void MarkForDestruction(bool wholeTree) override;
  void Start() override;
  // One period passed: counts, timer, state; then the callback.
  virtual void HandleExpiry();

  // Expires when its period has passed (or, with nearest expiry in seconds,
  // when one more tick like the last would overshoot more than it misses).
  void Check();
  void Stop();
  void Reset();
  // Validates and applies a new configuration; the tree becomes initial.
  void Reconfigure(double period, int units, const RValue& callback, const RValue* arguments,
                   int64_t repetitions, int expiryType);

  bool IsMarkedForDestruction() const { return m_markedForDestruction; }
  bool IsLocked() const { return m_locked; }
  // In seconds or frames.
  double GetPeriod() const;
  double GetTimeRemaining() const;
  int GetUnits() const { return m_units; }
  int64_t GetRepsCompleted() const { return m_repsCompleted; }
  int64_t GetRepsRemaining() const { return m_repsRemaining; }
  CTimeSource* GetParent() const { return m_parent; }
  int64_t GetTimer() const { return m_timer; }

 protected:
  // Script errors for bad input (false when errors are suppressed), console
  // warnings for periods it corrects.
  static bool ValidateInputs(double period, int units, const RValue& callback, const RValue* arguments,
                             int64_t repetitions, int expiryType);
  static int64_t ConvertPeriod(double period, int units);
  // False (nothing changed) when the input was refused.
  bool Configure(double period, int units, const RValue& callback, const RValue* arguments,
                 int64_t repetitions, int expiryType);
  void RolloverTimer();
  // Counts one expiry and rolls the timer on; true when it was the last
  // repetition (the timer then holds a whole period).
  bool CountExpiry();
  void InvokeCallback();
  void AttachCallback(const RValue& callback);
  void AttachArgs(const RValue* arguments);
  void DetachCallback();
  void DetachArgs();

  int64_t m_timer = 0;
  int64_t m_period = 1;
  bool m_markedForDestruction = false;
  CTimeSource* m_parent;
  TSCallback_GCProxy* m_callbackKeeper = nullptr;
  RValue m_callback;
  // A private copy of the arguments (its holder joins the global objects)
  // and pointers to its elements.
  RValue m_arguments;
  RValue** m_argumentPointers = nullptr;
  int m_argumentCount = 0;
  int m_units = TIME_SOURCE_UNITS_SECONDS;
  int64_t m_repetitions = 1;
  int64_t m_repsRemaining = 1;
  int64_t m_repsCompleted = 0;
  int m_expiryType = TIME_SOURCE_EXPIRY_AFTER;
  bool m_locked = false;

  friend class CTimeSource;
};

class CSelfDestructingTimeSource : public CConfigurableTimeSource {
 public:
  explicit CSelfDestructingTimeSource(CTimeSource* parent);
  // The last expiry marks the source for destruction instead of stopping it.
  void HandleExpiry() override;
};
