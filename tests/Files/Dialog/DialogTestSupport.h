// Runs the asynchronous pass over the pending list and keeps what each
// dialog event carried.
#pragma once

#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Dialog/InputQuery.h"
#include "tests/Files/AsyncEvent/AsyncTestSupport.h"

namespace dialog_test {

struct DialogEvent {
  int subtype;
  double id;
  std::string result;  // "<none>" when the map has no such key
  double value;
  double status;
  std::string username;
  std::string password;
};

inline std::vector<DialogEvent>& Events() {
  static std::vector<DialogEvent> events;
  return events;
}

inline void RecordDialogEvent(int subtype) {
  using async_test::MapNumber;
  using async_test::MapText;
  const int map = g_HTTP_AsyncLoad;
  Events().push_back({subtype, MapNumber(map, "id"), MapText(map, "result"), MapNumber(map, "value"),
                      MapNumber(map, "status"), MapText(map, "username"), MapText(map, "password")});
}

// One asynchronous phase; answers the events it delivered.
inline std::vector<DialogEvent> RunAsyncPass() {
  Events().clear();
  AsyncQueue_Deliver(RecordDialogEvent);
  return Events();
}

// Every test starts and ends with an empty pending list and dialog queue.
inline void ResetDialogs() {
  HttpRequests_Clear(true);
  InputQuery_Reset();
  DataStructures_Reset();
  Events().clear();
}

}  // namespace dialog_test
