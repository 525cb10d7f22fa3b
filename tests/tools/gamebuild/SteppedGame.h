// The started bundle stepped frame by frame on a test clock of a chosen step
// (20000 us unless told), with keys from a fake keyboard and no pacing (the
// frame wait spins on the clock, which only the test moves); the clock, the
// input and the pacing are the runner's own again afterwards, and the room
// the boot ended in is entered again.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputSource.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "tests/tools/gamebuild/StartedBundle.h"

namespace game_bundle_test {

class SteppedGame {
 public:
  // The camp, and the room a character walks ten times as fast in: entering
  // a room afresh passes through one of them.
  static constexpr int kCampRoom = 2, kSpeedTestRoom = 4;

  explicit SteppedGame(int64_t step = 20000) : m_step(step), m_startRoom(Current_Room) {
    g_bRoomSpeedSync = false;
    InputSource_Set(&m_keys);
    Timing_SetClock(&m_clock);
    Timing_Init();
    Step();  // the clock's first reading
  }
  ~SteppedGame() {
    Enter(m_startRoom);
    InputSource_Set(nullptr);
    Timing_SetClock(nullptr);
    Timing_Init();
    g_bRoomSpeedSync = true;
  }
  SteppedGame(const SteppedGame&) = delete;
  SteppedGame& operator=(const SteppedGame&) = delete;

  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      m_clock.now += m_step;
      MainLoop_Process();
    }
  }
  // Enters the room afresh (through another room when already in it).
  void Enter(int room) {
    if (Current_Room == room) {
      Builtin("room_goto", {room == kSpeedTestRoom ? double(kCampRoom) : double(kSpeedTestRoom)});
      Step();
    }
    Builtin("room_goto", {double(room)});
    Step();
    EXPECT_EQ(Current_Room, room);
  }
  void Hold(SDL_Scancode key, SDL_Keycode symbol) { m_keys.KeyDown(key, symbol); }
  void Release(SDL_Scancode key, SDL_Keycode symbol) { m_keys.KeyUp(key, symbol); }

 private:
  int64_t m_step;
  int m_startRoom;
  FakeInputSource m_keys;
  StepClock m_clock;
};

}  // namespace game_bundle_test
