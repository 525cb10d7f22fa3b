// Event dispatch: runs an object's event (own or inherited) on an instance,
// guarding against runaway recursion, refusing most events while a room
// change is pending and keeping the clean-up event for instances whose
// creation completed. While an event runs, Current_Object names the object
// that declared it (an ancestor for an inherited event), Current_Event_Type
// and Current_Event_Number its type and subtype.
#pragma once

#include <optional>

class CEvent;
class CInstance;

// Events may nest this deep; a deeper one is refused with a script error.
constexpr int kMaxEventNesting = 32;

// True when dispatched (whether or not the object has the event), false when
// refused. A script exception leaving the event is reported here; the
// answer is then false.
bool Perform_Event(CInstance* self, CInstance* other, int type, int subtype);
// Dispatch as if self belonged to object_index (event_inherited climbs the
// parent chain with it). Script exceptions travel to the caller.
bool Perform_Event_Object(CInstance* self, CInstance* other, int object_index, int type, int subtype,
                          bool ignore_room_change);
// The common core, without the gates.
void Perform_Event_Object_ASync(CInstance* self, CInstance* other, int object_index, int type, int subtype);
// Every active instance of the current room, each as its own self and other.
void Perform_Event_All(int type, int subtype);
// One moment of a timeline (by moment index) for an instance.
void Perform_Event_TimeLine(CInstance* self, CInstance* other, int timeline_index, int moment);
// The object's event for the key or null; owner is the declaring object.
CEvent* Find_Event(int object_index, int type, int subtype, int& owner);

// An object's event looked up once for a walk over many of its instances.
// Objects' events change only while the game loads, so what is found stays
// valid through the walk.
struct FoundEvent {
  CEvent* event = nullptr;  // null: the object has no such event
  int owner = -1;           // the declaring object
  const char* ownerName = nullptr;
  int type = 0, subtype = 0;
};
// False (event null) when the object or its event does not exist.
bool Event_Find(int object_index, int type, int subtype, FoundEvent& found);

// A found event run on instances of its object one after another, as
// Perform_Event(self, self, type, subtype) would, with the running event's
// values set once for the whole run (each event puts them back as it ends).
class EventRun {
 public:
  explicit EventRun(const FoundEvent& found);
  ~EventRun();
  EventRun(const EventRun&) = delete;
  EventRun& operator=(const EventRun&) = delete;
  // self must belong to the object the event was found for.
  bool Perform(CInstance* self);

 private:
  const FoundEvent& m_found;
  bool m_scoped;
  int m_object = 0, m_type = 0, m_number = 0;
  const char* m_objectName = nullptr;
};

// One event performed on instance after instance, as Perform_Event(self,
// self, type, subtype) would, looked up again only when an instance's object
// is not the last one's: a walk over an object's instances meets the same
// object again and again, and the step runs on every instance every frame.
class EventRuns {
 public:
  EventRuns(int type, int subtype) : m_type(type), m_subtype(subtype) {}
  EventRuns(const EventRuns&) = delete;
  EventRuns& operator=(const EventRuns&) = delete;
  bool Perform(CInstance* self);

 private:
  int m_type, m_subtype;
  int m_object = -1;
  FoundEvent m_found;  // m_run's event: it outlives the run
  std::optional<EventRun> m_run;
};

// How many events are running now (0 outside every event).
int Event_NestingDepth();
