// The player's set-up the video suites share: the event queue and the data
// structures fresh, the player reset onto a back end, and the events it
// posts read back as "subtype:type".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Video/VideoBackEnd.h"
#include "Files/Video/VideoPlayer.h"

class VideoEventsTest : public testing::Test {
 protected:
  void UsePlayer(IVideoBackEnd* backEnd) {
    HttpRequests_Clear(true);
    DataStructures_Reset();
    DataStructures_Init();
    VideoPlayer_Reset();
    Video_SetBackEnd(backEnd);
    s_events.clear();
  }
  void TearDown() override {
    VideoPlayer_Reset();
    Video_SetBackEnd(nullptr);
    HttpRequests_Clear(true);
    DataStructures_Reset();
  }
  // The events posted since the last call, in order.
  std::vector<std::string> Events() {
    AsyncQueue_Deliver(Record);
    std::vector<std::string> events;
    events.swap(s_events);
    return events;
  }

 private:
  static void Record(int subtype) {
    CDS_Map* map = GetDsMap(g_HTTP_AsyncLoad);
    const QJRValue key("type");
    MapStore* entry = map == nullptr ? nullptr : map->Find(&key);
    const char* text = entry == nullptr ? nullptr : RValue_StringText(&entry->m_value);
    s_events.push_back(std::to_string(subtype) + ":" + (text != nullptr ? text : "<none>"));
  }
  static inline std::vector<std::string> s_events;
};
