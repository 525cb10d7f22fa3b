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
  kCodeCount = 7,
};

// "create #100001", "room start #100002", "precreate code #100001",
// "room code 0", "sees #100002 created=0", "end script".
std::vector<std::string>& Trace();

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
