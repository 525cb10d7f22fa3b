// The names the error report and error display quote: events, objects,
// timelines and rooms. Their tables live in modules above the runtime, which
// install a naming function here from their *_Init (Event_Init, Object_Init,
// TimeLine_Init, Room_Init). A kind whose module installed none names everything
// "<undefined>".
#pragma once

using EventNameSource = const char* (*)(int type, int number);
using IndexNameSource = const char* (*)(int index);
// Null takes the source away again.
void ReportNames_SetEventSource(EventNameSource source);
void ReportNames_SetObjectSource(IndexNameSource source);
void ReportNames_SetTimeLineSource(IndexNameSource source);
void ReportNames_SetRoomSource(IndexNameSource source);

// "Create Event", "Step Event" and so on for an event type and number.
const char* Report_EventName(int type, int number);
const char* Report_ObjectName(int index);
const char* Report_TimeLineName(int index);
const char* Report_RoomName(int index);
