// A small game for room transitions: three objects whose compiled events
// and instance codes record every call into one trace, rooms written by the
// test through the game-data writer and loaded by the real loaders, and the
// room-change hooks of this module installed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/Instance/Instance.h"
#include "tests/common/ChunkDriver.h"
#include "tools/gamedata/RoomWriter.h"

namespace gameflow_test {

enum : int {
  kActor = 0,   // records its events
  kPeeker = 1,  // its Create also records whether #100002 exists and has run Create
  kKeeper = 2,  // persistent; records its events
};

// Code indices of the compiled functions.
enum : int {
  kEventCode = 0,
  kPreCreateCode = 1,
  kCreationCode = 2,
  kRoomCode = 3,
  kPeekCode = 4,
  kGotoSecondRoomCode = 5,  // a room's creation code asking for room 1
  kEndScriptCode = 6,
  kStepCode = 7,  // records the Step event, then runs OnStep()
  kCodeCount = 8,
};

// "create #100001", "room start #100002", "precreate code #100001",
// "room code 0", "sees #100002 created=0", "end script", "step #100002 in room 0",
// "end step #100002".
std::vector<std::string>& Trace();
// What every instance's Step event does after recording itself; none unless
// a test sets it (SetUp clears it).
using StepAction = void (*)(CInstance* self);
StepAction& OnStep();

gamedata::RoomInstanceSpec Placed(int id, int object, bool withCodes = false);
gamedata::LayerSpec InstanceLayer(const char* name, int id, int depth, std::vector<int32_t> ids);

class GameFlowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the objects and rooms (played in index order) and loads them.
  void Load(const std::vector<gamedata::RoomSpec>& rooms);
  // The trace lines since the last call.
  std::vector<std::string> TakeTrace();
  // Carries out New_Room as the frame loop does after a step.
  void ApplyRoomChange();

  std::unique_ptr<runner_test::Image> m_file;
};

}  // namespace gameflow_test
