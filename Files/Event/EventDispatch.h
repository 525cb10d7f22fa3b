// Event dispatch: runs an object's event (own or inherited) on an instance,
// guarding against runaway recursion, refusing most events while a room
// change is pending and keeping the clean-up event for instances whose
// creation completed. While an event runs, Current_Object names the object
// that declared it (an ancestor for an inherited event), Current_Event_Type
// and Current_Event_Number its type and subtype.
#pragma once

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

// How many events are running now (0 outside every event).
int Event_NestingDepth();
