// A small physics game: objects read from an OBJT chunk, whose collision
// events record what the running collision shows, a current room with a
// world of 0.1 m/px updated 60 times a second, and the physics module
// installed in the seams.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"
#include "tests/common/RecordingConsole.h"

namespace physics_test {

enum : int {
  kBox = 0,     // a 20 × 20 px physics box (density 1); collides with boxes and the ground
  kGround = 1,  // a 640 × 20 px static physics ground; collides with boxes
  kPlain = 2,   // no events
  kA = 3,       // collides with kB
  kB = 4,       // collides with kA
  kParent = 5,  // collides with kA and kB
  kChild = 6,   // child of kParent, collides with kA and kB
  kFirstKind = 7,
  kKindCount = 33,  // kFirstKind + i collides with its own kind only
  kObjectCount = kFirstKind + kKindCount,
};

// What one collision event saw.
struct Hit {
  int self = 0, other = 0, subtype = 0;
  int points = 0;
  bool hasPoint0 = false, hasNormal0 = false;
  float x0 = 0, y0 = 0, nx0 = 0, ny0 = 0;
};
std::vector<Hit>& Hits();
// Run by every collision event after it records (null: nothing).
std::function<void(CInstance* self, CInstance* other)>& OnCollision();

class PhysicsGame : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  CPhysicsWorld* World() const { return m_room->m_pPhysicsWorld; }
  // An instance of the object; physics objects get their body.
  CInstance* Add(int object, float x, float y);
  // A definition with a box of these half extents in pixels.
  CPhysicsFixture* BoxDefinition(float halfWidth, float halfHeight, float density);
  // Binds without offset; the fixture index.
  int Bind(CPhysicsFixture* definition, CInstance* instance);
  b2Body* Body(CInstance* instance) const;
  // One game step's update at the game's 60 frames per second.
  void Update(int fps = 60) { World()->Update(fps, false); }

  std::unique_ptr<CRoom> m_room;
  std::vector<uint8_t> m_image;
};

// Collects what goes to the debug console while it lives.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  // How often the text occurs.
  int Count(const std::string& text) const;

 private:
  RecordingConsole m_console;
  tagIConsole* m_previous;
};

}  // namespace physics_test
