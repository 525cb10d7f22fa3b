#include "Files/Event/EventDispatch.h"

#include "Files/Base/RunningObject.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Instance/RoomHooks.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/Script.h"
#include "Files/TimeLine/TimeLine.h"
#include "Files/TimeLine/TimeLineTable.h"

namespace {

int g_EventNesting = 0;

// The room runs clean-up events through dispatch (linking dispatch is what
// gives rooms their events).
void PerformForRoom(CInstance* instance, int type, int subtype) {
  Perform_Event(instance, instance, type, subtype);
}
const bool g_roomEventsInstalled = (Room_SetEventRunner(PerformForRoom), true);

constexpr const char* kNonInstance = "Attempt to dispatch event on non-instance object";

// Keeps the three current values of the running event and puts them back on
// every way out, exceptions included, so an error report never leaves them
// pointing at an event that has ended.
class CurrentEventScope {
 public:
  // objectName: the running object's name, null for a timeline moment.
  CurrentEventScope(int object, int type, int number, const char* objectName)
      : m_object(Current_Object),
        m_type(Current_Event_Type),
        m_number(Current_Event_Number),
        m_objectName(Memory_RunningObjectName()) {
    Current_Object = object;
    Current_Event_Type = type;
    Current_Event_Number = number;
    Memory_SetRunningObjectName(objectName);
  }
  ~CurrentEventScope() {
    Current_Object = m_object;
    Current_Event_Type = m_type;
    Current_Event_Number = m_number;
    Memory_SetRunningObjectName(m_objectName);
  }
  CurrentEventScope(const CurrentEventScope&) = delete;
  CurrentEventScope& operator=(const CurrentEventScope&) = delete;

 private:
  int m_object, m_type, m_number;
  const char* m_objectName;
};

// The counter goes down again even when the event raises a script error.
class NestingScope {
 public:
  NestingScope() : m_before(g_EventNesting++) {}
  ~NestingScope() { --g_EventNesting; }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;
  int before() const { return m_before; }

 private:
  int m_before;
};

// Callers may hand in any script object as self, so its kind is read
// through the base before anything of an instance is touched.
bool IsInstance(const CInstance* self) {
  return reinterpret_cast<const QJObjectBase*>(self)->m_kind == OBJECT_KIND_INSTANCE;
}

bool RoomChangePending() { return New_Room != ROOM_CHANGE_NONE; }

bool RunsDuringRoomChange(int type) { return type == 0 || type == 1 || type == 2 || type == 7 || type == 14; }

bool PersistentHere(const CInstance* self) {
  return (self->i_flags & INSTANCE_PERSISTENT) != 0 || (Run_Room != nullptr && Run_Room->m_persistent);
}

bool MayRunCleanUp(const CInstance* self) {
  return !Code_Error_Occured && (self->i_flags & INSTANCE_CREATED) != 0;
}

// The gates of Perform_Event and Perform_Event_Object: false when the event
// may not run on self now.
bool Admitted(CInstance* self, int type, bool checkRoomChange) {
  if (!IsInstance(self)) {
    QJError("%s", kNonInstance);
    // With errors suppressed the error returns; a non-instance has none of
    // an instance's fields, so it still gets no event.
    return false;
  }
  if (Run_Room == nullptr) return false;
  if (type == 12) return MayRunCleanUp(self);
  if (checkRoomChange && RoomChangePending()) return PersistentHere(self) && RunsDuringRoomChange(type);
  return true;
}

// ownObject: dispatch on behalf of self's own object (object_index unused).
bool Gated(CInstance* self, CInstance* other, bool ownObject, int object_index, int type, int subtype,
           bool checkRoomChange) {
  if (!Admitted(self, type, checkRoomChange)) return false;
  Perform_Event_Object_ASync(self, other, ownObject ? self->i_objindex : object_index, type, subtype);
  return true;
}

// True, with the script error, when events already nest as deep as they may.
bool NestingRefused() {
  if (g_EventNesting < kMaxEventNesting) return false;
  QJError("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
  return true;
}

}  // namespace

int Event_NestingDepth() { return g_EventNesting; }

CEvent* Find_Event(int object_index, int type, int subtype, int& owner) {
  owner = object_index;
  CObjectKZ* object = Object_Data(object_index);
  if (object == nullptr) return nullptr;
  CEvent* event = object->GetEventRecursive(type, subtype);
  if (event != nullptr) owner = event->m_OwnerObject;
  return event;
}

bool Event_Find(int object_index, int type, int subtype, FoundEvent& found) {
  found.event = Find_Event(object_index, type, subtype, found.owner);
  found.type = type;
  found.subtype = subtype;
  if (found.event == nullptr) return false;
  const CObjectKZ* running = Object_Data(found.owner);
  found.ownerName = running != nullptr ? running->GetName() : nullptr;
  return true;
}

void Perform_Event_Object_ASync(CInstance* self, CInstance* other, int object_index, int type, int subtype) {
  FoundEvent found;
  if (!Event_Find(object_index, type, subtype, found) || NestingRefused()) return;
  NestingScope nesting;
  CurrentEventScope current(found.owner, type, subtype, found.ownerName);
  found.event->Execute(self, other);
}

// A refused run leaves the values alone, as Perform_Event_Object_ASync does.
EventRun::EventRun(const FoundEvent& found)
    : m_found(found), m_scoped(found.event != nullptr && g_EventNesting < kMaxEventNesting) {
  if (!m_scoped) return;
  m_object = Current_Object;
  m_type = Current_Event_Type;
  m_number = Current_Event_Number;
  m_objectName = Memory_RunningObjectName();
  Current_Object = found.owner;
  Current_Event_Type = found.type;
  Current_Event_Number = found.subtype;
  Memory_SetRunningObjectName(found.ownerName);
}

EventRun::~EventRun() {
  if (!m_scoped) return;
  Current_Object = m_object;
  Current_Event_Type = m_type;
  Current_Event_Number = m_number;
  Memory_SetRunningObjectName(m_objectName);
}

// Events put the nesting count back as they end, so it is the same for every
// instance of the run as when the run began.
bool EventRun::Perform(CInstance* self) {
  if (self == nullptr) return false;
  try {
    if (!Admitted(self, m_found.type, true)) return false;
    if (m_found.event == nullptr || NestingRefused()) return true;
    NestingScope nesting;
    m_found.event->Execute(self, self);
    return true;
  } catch (const QJKZLException& exception) {
    QJCatchKZLException(exception);
    return false;
  }
}

bool EventRuns::Perform(CInstance* self) {
  if (self == nullptr) return false;
  // A non-instance gets Perform_Event's error.
  if (!IsInstance(self)) return Perform_Event(self, self, m_type, m_subtype);
  if (self->i_objindex != m_object || !m_run) {
    m_run.reset();  // before m_found, which the run refers to, changes
    m_object = self->i_objindex;
    Event_Find(m_object, m_type, m_subtype, m_found);
    m_run.emplace(m_found);
  }
  return m_run->Perform(self);
}

bool Perform_Event(CInstance* self, CInstance* other, int type, int subtype) {
  if (self == nullptr) return false;
  try {
    return Gated(self, other, true, 0, type, subtype, true);
  } catch (const QJKZLException& exception) {
    QJCatchKZLException(exception);
    return false;
  }
}

bool Perform_Event_Object(CInstance* self, CInstance* other, int object_index, int type, int subtype,
                          bool ignore_room_change) {
  if (self == nullptr) return false;
  return Gated(self, other, false, object_index, type, subtype, !ignore_room_change);
}

void Perform_Event_All(int type, int subtype) {
  if (RoomChangePending() || Run_Room == nullptr || Run_Room->m_Active.first() == nullptr) return;
  CInstance* next = nullptr;
  for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr; instance = next) {
    next = instance->m_pRoomNext;
    if (!IsInstance(instance)) {
      QJError("%s", kNonInstance);
      continue;
    }
    if ((instance->i_flags & INSTANCE_EVENT_SKIP) != 0) continue;
    bool run;
    if (Run_Room == nullptr) {
      run = false;
    } else if (RunsDuringRoomChange(type)) {
      run = !RoomChangePending() || PersistentHere(instance);
    } else if (type == 12) {
      run = MayRunCleanUp(instance);
    } else {
      // A step-type event that asks for a room change keeps the rest of the
      // room from receiving it.
      run = !RoomChangePending();
    }
    if (run) Perform_Event_Object_ASync(instance, instance, instance->i_objindex, type, subtype);
  }
}

void Perform_Event_TimeLine(CInstance* self, CInstance* other, int timeline_index, int moment) {
  if (RoomChangePending()) return;
  CTimeLine* timeline = TimeLine_Data(timeline_index);
  if (timeline == nullptr) return;
  const MomentEntry entry = timeline->GetEvent(moment);
  if (entry == 0) return;
  CurrentEventScope current(timeline_index, EVENT_TYPE_TIMELINE_MOMENT, timeline->GetStep(moment), nullptr);
  if (IsScriptMoment(entry)) {
    int script = MomentScript(entry);
    if (script < 100000) script += 100000;
    RValue result;
    RValue_SetUndefined(&result);
    Script_Perform(script, self, other, 0, &result, nullptr);
    FREE_RValue(&result);
    return;
  }
  MomentEvent(entry)->Execute(self, other);
}
