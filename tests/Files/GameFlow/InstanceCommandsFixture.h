// A small game for the instance commands: a parent and a child object whose
// Pre-Create, Create, Destroy and Clean Up events run compiled functions that
// record "create 100001" lines (and then call OnEvent), a solid wall, a plain
// object, a 10x10 box sprite every object uses, and a current room with the
// collision module and the room's placement tests installed.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"

namespace commands_test {

enum : int {
  kParent = 0,  // no events
  kChild = 1,   // child of kParent; records its four events
  kWall = 2,    // solid, no events
  kPlain = 3,   // no events
  kObjectCount = 4,
};

constexpr int kBoxSprite = 0;  // box 0..9 x 0..9, origin 0

// "precreate 100001", "create 100001", "destroy 100001", "cleanup 100001".
std::vector<std::string>& Trace();
// Runs after an event's line was recorded (event type, self).
std::function<void(int, CInstance*)>& OnEvent();

class CommandsGame : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An instance of the object at (x, y), created (flag 0x4) without events.
  CInstance* Add(int object, float x, float y);
  std::vector<std::string> TakeTrace();

  std::unique_ptr<CRoom> m_room;
  std::vector<uint8_t> m_image;
};

// The message of the script error f raises ("" when none).
std::string ErrorOf(const std::function<void()>& f);

}  // namespace commands_test
