// The event built-ins: the parent's handler of the running event, any event
// or user event of the calling instance, an event as another object defines
// it, and an event queued for the next asynchronous phase. The QJKZL_ entries
// are what compiled game code calls directly.
#pragma once

struct RValue;
class CInstance;

void F_EventInherited(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                      RValue* arguments);
void F_EventPerform(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_EventPerformAsync(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                         RValue* arguments);
void F_EventUser(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_EventObject(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);

// Runs the parent's handler of the running event (the nearest ancestor's when
// the parent has none); a script error in it reaches the caller.
void QJKZL_event_inherited(CInstance* self, CInstance* other);
// False when refused (no room, filtered during a room change) or when the
// handler raised a script error, which is then reported.
bool QJKZL_event_perform(CInstance* self, CInstance* other, int type, int number);
// The map belongs to the queued event from now on.
void QJKZL_event_perform_async(CInstance* self, CInstance* other, int type, int map);
bool QJKZL_event_user(CInstance* self, CInstance* other, int number);
// A script error in the handler reaches the caller.
bool QJKZL_event_object(CInstance* self, CInstance* other, int object, int type, int number);
