// Names and hooks of the room, object, event and timeline layers that the
// error report and error display use.
#pragma once

// The names of events, objects and timelines come from their modules, which
// install their naming functions when they are linked in (a static
// initialiser beside each function); without them, and for rooms until that
// module lands, every name is "<undefined>" unless a test named it.
using EventNameSource = const char* (*)(int type, int number);
using IndexNameSource = const char* (*)(int index);
void ReportNames_SetEventSource(EventNameSource source);
void ReportNames_SetObjectSource(IndexNameSource source);
void ReportNames_SetTimeLineSource(IndexNameSource source);

// "Create Event", "Step Event" and so on for an event type and number.
const char* Report_EventName(int type, int number);
const char* Report_ObjectName(int index);
const char* Report_TimeLineName(int index);
const char* Room_Name(int index);
// Leaves full screen before an error form is shown.
void ExitFullScreen();
// Forgets the input state after an error was shown.
void IO_Clear();

enum class ReportNameKind { Event, Object, TimeLine, Room };
// Lets tests name things the report quotes until those layers exist: an
// event is keyed by (type << 16) | number. Goes away with the stub.
void ReportNamesStub_Set(ReportNameKind kind, int key, const char* name);
void ReportNamesStub_Clear();
