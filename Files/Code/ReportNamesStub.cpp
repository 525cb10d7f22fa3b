// Replaced when the event, object, timeline and room layers land: until then
// every name is "<undefined>" unless a test named it.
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
}  // namespace

int New_Room = -1;

// Weak: the event names, the object table and the timeline table take over
// wherever they are linked.
__attribute__((weak)) const char* Get_Event_Name(int type, int number) {
  return Lookup(ReportNameKind::Event, (type << 16) | number);
}
__attribute__((weak)) const char* Object_Name(int index) { return Lookup(ReportNameKind::Object, index); }
__attribute__((weak)) const char* TimeLine_Name(int index) { return Lookup(ReportNameKind::TimeLine, index); }
const char* Room_Name(int index) { return Lookup(ReportNameKind::Room, index); }
void ExitFullScreen() {}
void IO_Clear() {}

void ReportNamesStub_Set(ReportNameKind kind, int key, const char* name) {
  Names()[{static_cast<int>(kind), key}] = name;
}

void ReportNamesStub_Clear() { Names().clear(); }
