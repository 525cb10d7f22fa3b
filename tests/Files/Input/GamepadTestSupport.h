// Connection events the gamepad records posted, read back through one
// asynchronous pass, and a clean mapping database and slot table per test.
#pragma once

#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Input/GamePad.h"
#include "Files/Input/GamepadMapping.h"
#include "tests/Files/AsyncEvent/AsyncTestSupport.h"

namespace gamepad_test {

struct PadEvent {
  int subtype;
  std::string type;
  double padIndex;
  bool operator==(const PadEvent&) const = default;
};

inline std::vector<PadEvent>& Events() {
  static std::vector<PadEvent> events;
  return events;
}

inline void RecordPadEvent(int subtype) {
  const int map = g_HTTP_AsyncLoad;
  Events().push_back(
      {subtype, async_test::MapText(map, "event_type"), async_test::MapNumber(map, "pad_index")});
}

// The events posted since the last pass.
inline std::vector<PadEvent> TakeEvents() {
  Events().clear();
  AsyncQueue_Deliver(RecordPadEvent);
  return Events();
}

inline void ResetGamepads() {
  for (int i = 0; i < KZGamePad::msGamePadCount; ++i) delete KZGamePad::ms_ppGamePads[i];
  KZGamePad::SetGamePadCount(0);
  SGamepadMapping::ClearDatabase();
  HttpRequests_Clear(true);
  DataStructures_Reset();
  Events().clear();
}

}  // namespace gamepad_test
