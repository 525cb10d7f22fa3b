/*
 * Holds one replaceable naming function for each kind of name and forwards every Report_ call to
 * it. This lets the report code ask for names without depending on the modules that own the
 * tables. The last source set wins.
 */
#include "Files/Code/ReportNames.h"

namespace {
// Covers only a missing source; whatever an installed source returns, null included, is passed on
// unchanged.
constexpr const char* kUnnamed = "<undefined>";
EventNameSource g_eventNames = nullptr;
IndexNameSource g_objectNames = nullptr;
IndexNameSource g_timeLineNames = nullptr;
IndexNameSource g_roomNames = nullptr;
}  // namespace

void ReportNames_SetEventSource(EventNameSource source) { g_eventNames = source; }
void ReportNames_SetObjectSource(IndexNameSource source) { g_objectNames = source; }
void ReportNames_SetTimeLineSource(IndexNameSource source) { g_timeLineNames = source; }
void ReportNames_SetRoomSource(IndexNameSource source) { g_roomNames = source; }

const char* Report_EventName(int type, int number) {
  return g_eventNames != nullptr ? g_eventNames(type, number) : kUnnamed;
}
const char* Report_ObjectName(int index) {
  return g_objectNames != nullptr ? g_objectNames(index) : kUnnamed;
}
const char* Report_TimeLineName(int index) {
  return g_timeLineNames != nullptr ? g_timeLineNames(index) : kUnnamed;
}
const char* Report_RoomName(int index) { return g_roomNames != nullptr ? g_roomNames(index) : kUnnamed; }
