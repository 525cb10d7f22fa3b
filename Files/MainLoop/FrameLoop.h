// The frame loop. The platform calls MainLoop_Process once per tick while the
// game runs; one call is one frame: measure time, tick the global time
// sources, pace the frame to the game speed (sleeping, or leaving the wait to
// the buffer swap), spend the spare time on main-thread jobs and on
// destroying pooled script objects, count frames per second, and then, under
// the buffer mutex, tick audio, run one step inside a graphics frame and
// apply a pending room change.
#pragma once

#include <cstdint>

enum : int32_t {
  FRAME_TIMING_SLEEP = 0,
  FRAME_TIMING_VBLANK = 1,   // the swap waits whole blanks when the speed divides the refresh
  FRAME_TIMING_NO_WAIT = 2,  // the loop never waits
};

// Times on the Timing_Time clock, microseconds.
extern int64_t g_curtime;      // the start of this frame
extern int64_t g_lasttime;     // when the last frame's wait ended
extern int64_t g_lastfpstime;  // the start of the current one-second window
extern int32_t g_newfps;       // frames counted in that window
extern int32_t g_RoomSpeed;    // this frame's speed: the rate truncated, or 60
extern int32_t g_FrameTimingMethod;
extern bool g_bRoomSpeedSync;   // pace at all (a debugger may clear it)
extern uint8_t g_Sync;          // the smallest swap interval (vertical sync setting)
extern int32_t g_SyncInterval;  // blanks the next swap waits for
extern float g_DisplayRefresh;  // Hz
// The sleep budget of the last frame, before jobs and clean-up spent it.
extern int64_t g_FrameSleepBudget;

// One frame. Answers 60 when the frame ended the game, else the game
// timer's frames per second truncated. A script error leaving the frame
// reaches QJCatchKZLException with the buffer mutex released; the next call
// runs the next frame.
int MainLoop_Process();
// Destroys pooled script objects until budget microseconds are used up,
// reading the clock only after every eighth object of a chain; answers the
// part of the budget left (0 or more).
int64_t CleanUpStructs(int64_t budget);

// What the frame reaches in modules that fill them; empty entries do nothing.
struct FrameLoopHooks {
  void (*audioTick)() = nullptr;
  void (*ioRender)() = nullptr;         // the on-screen virtual keys
  void (*processMessages)() = nullptr;  // the platform's message hook
  void (*tickDebugger)() = nullptr;
  void (*startGame)(bool restarting) = nullptr;  // Run_Start starts the game
  void (*endGame)() = nullptr;                   // Run_EndGame ends the run
};
FrameLoopHooks& FrameLoop_Hooks();

// Every frame global and hook back to its start value (tests).
void FrameLoop_Reset();
