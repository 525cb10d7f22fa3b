// A small game for the collision trees and the collision pass: objects
// written as an OBJT chunk whose collision events run one compiled function
// that records "self with other" into a trace, box sprites, a current room
// and the collision module installed.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"

namespace collision_test {

enum : int {
  kA = 0,          // collides with kB
  kB = 1,          // collides with kA
  kWall = 2,       // solid, no events of its own
  kMover = 3,      // collides with kWall
  kOneSided = 4,   // collides with kTarget
  kTarget = 5,     // no events
  kBystander = 6,  // no events, not solid, named by no other object
  kObjectCount = 7,
};

enum : int {
  kBoxSprite = 1,     // box 0..9 x 0..9, origin 0
  kAnimatedMask = 2,  // the same box, precise, three frames
  kStillMask = 3,     // the same box, precise, one frame
};

// "100002 with 100001" per collision event that ran code.
std::vector<std::string>& Trace();
// Runs after the event's line was recorded (self, other).
std::function<void(CInstance*, CInstance*)>& AfterEvent();

class CollisionGame : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An instance of the object at (x, y) with the box sprite.
  CInstance* Add(int object, float x, float y);
  std::vector<std::string> TakeTrace();
  // The ids the domain's tree holds under the rectangle, in search order;
  // with `refresh` dirty boxes are refiled first, as every search does.
  static std::vector<int> InTree(int domain, float x0, float y0, float x1, float y1, bool refresh = true);
  // The ids anywhere in the room's tree.
  static std::vector<int> AllInTree(int domain = 0, bool refresh = true) {
    return InTree(domain, -1e6f, -1e6f, 1e6f, 1e6f, refresh);
  }
  // A new empty current room and trees.
  void NewRoom();

  std::unique_ptr<CRoom> m_room;
  std::vector<uint8_t> m_image;
};

}  // namespace collision_test
