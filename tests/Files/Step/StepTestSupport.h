// A small game for the step: objects written as an OBJT chunk with compiled
// event functions that record each call into one trace, a TMLN chunk with a
// timeline of moments at steps 0, 5 and 10, a current room, and every phase
// hook of the step replaced by one that records its name into the same trace.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"

namespace step_test {

enum : int {
  kActor = 0,      // records every event it has
  kSpawner = 1,    // its events may make an actor (see Spawn)
  kChanger = 2,    // its begin step asks for a room change
  kSelfEnder = 3,  // its step event destroys itself
  kChurner = 4,    // its step event runs Churn()
  kHeir = 5,       // no events of its own: a child of kActor
  kObjectCount = 6,
};

// One line per event ("step 3,0 #100001") and per hook ("hook keyboard").
std::vector<std::string>& Trace();

// In which event kSpawner makes an actor at (0, 0): a (type, subtype) or
// none; the made instance is remembered.
struct SpawnRule {
  int type = -1, subtype = -1;
  CInstance* made = nullptr;
};
SpawnRule& Spawn();

// What a kChurner instance does in its step event (nothing when unset).
using ChurnEvent = void (*)(CInstance* self);
ChurnEvent& Churn();

class StepGame : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  CInstance* Add(int object, float x = 10, float y = 10);
  // Every step hook records its name into the trace.
  void RecordHooks();
  // The trace lines since the last call.
  std::vector<std::string> TakeTrace();

  std::unique_ptr<CRoom> m_room;
  std::vector<uint8_t> m_image;
};

}  // namespace step_test
