// Names for the error report in tests that link none of the modules that
// name events, objects, timelines and rooms: the sources installed here
// answer from a table the test fills.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "Files/Code/ReportNames.h"

namespace test_report_names {

enum class Kind { Event, Object, TimeLine, Room };

inline std::map<std::pair<Kind, int>, std::string>& Table() {
  static std::map<std::pair<Kind, int>, std::string> table;
  return table;
}

inline const char* Find(Kind kind, int key) {
  auto found = Table().find({kind, key});
  return found != Table().end() ? found->second.c_str() : "<undefined>";
}

// Names what an event (type, number), object, timeline or room index
// stands for, and installs the table's sources.
inline void Name(Kind kind, int key, const char* name) {
  Table()[{kind, key}] = name;
  ReportNames_SetEventSource([](int type, int number) { return Find(Kind::Event, type << 16 | number); });
  ReportNames_SetObjectSource([](int index) { return Find(Kind::Object, index); });
  ReportNames_SetTimeLineSource([](int index) { return Find(Kind::TimeLine, index); });
  ReportNames_SetRoomSource([](int index) { return Find(Kind::Room, index); });
}
inline void Name(Kind kind, int type, int number, const char* name) { Name(kind, type << 16 | number, name); }

// Forgets the names and takes the sources away.
inline void Clear() {
  Table().clear();
  ReportNames_SetEventSource(nullptr);
  ReportNames_SetObjectSource(nullptr);
  ReportNames_SetTimeLineSource(nullptr);
  ReportNames_SetRoomSource(nullptr);
}

}  // namespace test_report_names
