// Replaced when the room layer lands: until then every room name, and every
// name of a module not linked in, is "<undefined>" unless a test named it.
#include "Files/Code/ReportNamesStub.h"

#include <map>
#include <string>
#include <utility>

namespace {
std::map<std::pair<int, int>, std::string>& Names() {
  static std::map<std::pair<int, int>, std::string> names;
  return names;
}

const char* Lookup(ReportNameKind kind, int key) {
  auto found = Names().find({static_cast<int>(kind), key});
  return found != Names().end() ? found->second.c_str() : "<undefined>";
}
// Constant-initialised, so a module's static initialiser may set them first.
EventNameSource g_eventNames = nullptr;
IndexNameSource g_objectNames = nullptr;
IndexNameSource g_timeLineNames = nullptr;
}  // namespace

void ReportNames_SetEventSource(EventNameSource source) { g_eventNames = source; }
void ReportNames_SetObjectSource(IndexNameSource source) { g_objectNames = source; }
void ReportNames_SetTimeLineSource(IndexNameSource source) { g_timeLineNames = source; }

const char* Report_EventName(int type, int number) {
  return g_eventNames != nullptr ? g_eventNames(type, number) : Lookup(ReportNameKind::Event, (type << 16) | number);
}
const char* Report_ObjectName(int index) {
  return g_objectNames != nullptr ? g_objectNames(index) : Lookup(ReportNameKind::Object, index);
}
const char* Report_TimeLineName(int index) {
  return g_timeLineNames != nullptr ? g_timeLineNames(index) : Lookup(ReportNameKind::TimeLine, index);
}
const char* Room_Name(int index) { return Lookup(ReportNameKind::Room, index); }
void ExitFullScreen() {}
void IO_Clear() {}

void ReportNamesStub_Set(ReportNameKind kind, int key, const char* name) {
  Names()[{static_cast<int>(kind), key}] = name;
}

void ReportNamesStub_Clear() { Names().clear(); }
