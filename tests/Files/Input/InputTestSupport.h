// A small game for the input phases: objects written as an OBJT chunk whose
// keyboard and mouse events record "type,subtype #id" into one trace, a
// 10 x 10 box sprite, a current room, a fake input source and fresh input
// state; every step starts as the runner's does (IO_Start_Step).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/IO/FakeInputSource.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"

namespace input_test {

enum : int {
  kListener = 0,         // records every keyboard and mouse event it has
  kSpawner = 1,          // its "no key" keyboard event makes a listener, once
  kGestureListener = 2,  // records its tap, drag and flick events and the global tap
  kObjectCount = 3,
};

constexpr int kBoxSprite = 0;  // box 0..9 x 0..9, origin 0

std::vector<std::string>& Trace();

// What a test that runs IO_Start_Step leaves behind, undone: no source, the
// input state and step counters fresh, no virtual keys and no step, room
// drawing or frame hooks.
void ResetStepInput();

class InputGame : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  CInstance* Add(int object, float x, float y);
  // The trace lines since the last call.
  std::vector<std::string> TakeTrace();
  // The lines of one instance since the last call, without the id.
  static std::vector<std::string> LinesOf(const std::vector<std::string>& trace, const CInstance* instance);

  std::unique_ptr<CRoom> m_room;
  std::vector<uint8_t> m_image;
  FakeInputSource m_source;
};

}  // namespace input_test
