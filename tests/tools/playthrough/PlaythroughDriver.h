// A player's way through the started game, driven step by step: a clock that
// moves only by whole steps of the game's speed, keys and the mouse given to
// the window's own input source (the desktop shell's), clicks aimed at
// instances by asking where they are, and a record of named checkpoints.
// The game must already run in this process (the runner started on the
// built bundle, headless or not); the driver takes the runner's clock and
// input source for its lifetime and gives them back.
//
// While it drives, textures load in the frame that first draws them. The
// runner loads a dynamic texture group's pages over the frames after the
// first that asks for them, on worker threads, and shows nothing of them
// meanwhile; undrawn steps ask for nothing. A frame captured as the first
// drawn after an undrawn stretch (the battle's, after a period's steps)
// would show a room without its art, which no player watching every frame
// sees, and how many frames the loads take would hang on the threads.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Timing.h"

class CInstance;

namespace playthrough {

// A clock that only the driver moves: a step adds its length, a frame's wait
// sleeps by moving it.
class StepClock final : public ITimingClock {
 public:
  int64_t NowMicroseconds() override { return now; }
  void SleepMicroseconds(int64_t microseconds) override { now += microseconds; }
  int64_t now = 1000000;
};

struct Options {
  uint32_t seed = 1;
  // Steps a battle period is played for before its clock is moved on to
  // its end (a real period is 60 s of game time).
  int periodSteps = 1000;
  // Where the frames of the named checkpoints go as PNG files; empty: kept
  // in memory only.
  std::string framesDir;
  // Called after every step (the harness mixes its sound there).
  std::function<void()> afterStep;
  // The checkpoint after which Run ends (successfully); empty: none.
  std::string stopAfter;
  // Called at every checkpoint with its name, after its line is recorded.
  std::function<void(const std::string&)> onCheckpoint;
  // Every drawn step is also shown, halved, in a window of its own on the
  // video driver SDL runs on (x11 to watch it).
  bool window = false;
  // When both are set, the run's frames are drawn only where it reads them:
  // `drawFrames` is called before the step of a captured checkpoint's frame
  // and of a timed popup frame, `dropFrames` once it is read. The caller
  // has the back end drop the other frames' drawing (their events still
  // run, so the game goes the same way). Unset: every step is drawn.
  std::function<void()> drawFrames, dropFrames;
  // False: no checkpoint's frame is captured (a run kept for its
  // checkpoints alone).
  bool captureFrames = true;
};

// A captured frame: RGBA rows, top down.
struct Frame {
  std::string name;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// A drawn planning frame with a card popup open (its blur running): how
// long the step took and how many whole-picture filter passes it made.
struct PopupFrame {
  double milliseconds = 0;
  int64_t filterPasses = 0;
};

class Driver {
 public:
  explicit Driver(Options options);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // The script: from the feedback introduction (room 9, where the boot
  // ends) into the battle, its turns with planning between them, the battle's
  // end and the room after it. False when a stage did not come, with
  // Failure() saying which.
  bool Run();

  const std::string& Checkpoints() const { return m_checkpoints; }
  const std::string& Failure() const { return m_failure; }
  const std::vector<Frame>& Frames() const { return m_frames; }
  int DrawnSteps() const { return m_drawn; }
  const std::vector<PopupFrame>& PopupFrames() const { return m_popupFrames; }

  // The building blocks of the script.
  // One step at the game's speed: drawn (the whole frame) or the game's step
  // alone.
  void Step(int count = 1);
  void StepUndrawn(int count = 1);
  void Key(SDL_Keycode key, bool down);
  // Down in one step, up in the next.
  void Press(SDL_Keycode key);
  // The pointer moved to a room point of the current view.
  void PointAt(double roomX, double roomY);
  // Pointer on the instance's origin (plus an offset), then the left button
  // down and up over three steps.
  void Click(CInstance* instance, double dx = 0, double dy = 0);
  // The same click as a quick hand makes it: press and release both go
  // through SDL's event queue, with the window's id, before one step.
  void QuickClick(CInstance* instance);
  // Steps (drawn or not) until the test holds, at most `limit`; false when
  // it never did.
  bool StepUntil(const std::function<bool()>& test, int limit, bool drawn = false);
  // Records the named checkpoint's line (with the detail at its end); with a
  // frame name, captures the application surface (halved) under that name.
  void Checkpoint(const std::string& name, const char* frame = nullptr, const std::string& detail = "");
  // The checkpoint's line for the game's state now.
  static std::string StateLine(const std::string& name);

 private:
  // Thrown by the checkpoint Options::stopAfter names, through the
  // driver's own frames only (no game code is between them).
  struct StopRun {};
  bool RunScript();
  bool Fail(const std::string& why);
  bool PlayPeriod(int turn);
  // Adds the projectiles alive now to those the period has seen.
  void CountShots();
  // One battle step played as a player would, with the arrow keys: the
  // character turns on an enemy close by (the day's claws strike where it
  // faces), else walks onto loot, else goes after an enemy further off, else
  // towards a closed compartment for its weapons to open. A goal it cannot
  // get nearer to (a wall between) is given up.
  void StepSeeking();
  // The arrow keys held (left, right, up, down); only changes are sent.
  void HoldArrows(const bool (&held)[4]);
  bool PlanningBetweenTurns(int turn);
  // The selected hand card confirmed (Space), its popup's place with the
  // proxy id clicked, then 10 steps (the last `drawnAfter` drawn; the last
  // of them read when `pictured`): the slot with the id, or null (failed)
  // when the card is not in it.
  CInstance* PlaceFromPopup(double proxyId, double slotId, int drawnAfter, bool pictured);
  // Moves the planning screen's focus to the target with the arrow keys (the
  // pointer where no key can), as a keyboard player would; false when it
  // did not get there.
  bool FocusWithKeys(double target);
  // A step whose frame is read next (a captured checkpoint's).
  void StepRead();
  void CaptureFrame(const std::string& name);
  void ShowInWindow();

  Options m_options;
  StepClock m_clock;
  int32_t m_margin = 0;
  bool m_asyncTextureLoads = true;
  int m_clientW = 0, m_clientH = 0;
  int m_drawn = 0;
  std::vector<PopupFrame> m_popupFrames;
  // The watching window (SDL_Window*, SDL_Renderer*, SDL_Texture*).
  void* m_window = nullptr;
  void* m_renderer = nullptr;
  void* m_texture = nullptr;
  int m_pointerX = 0, m_pointerY = 0;
  bool m_arrows[4] = {};
  int m_goalId = -4, m_goalAge = 0;
  enum GoalKind { kGoalLoot, kGoalEnemy, kGoalCompartment } m_goalKind = kGoalLoot;
  // Goals the character could not get nearer to (a wall between).
  std::vector<int> m_unreachable;
  // The ids of the projectiles seen during the period being played: the
  // weapons' shots live a fraction of a second, so a checkpoint's count of
  // those alive does not show that they fired.
  std::vector<int> m_shots;
  double m_lastX = 0, m_lastY = 0;
  int m_stuckSteps = 0, m_seekStep = 0;
  std::string m_checkpoints, m_failure;
  std::vector<Frame> m_frames;
};

// The first instance of the named object (null when none), how many there
// are, and all of them (its children's included) in the game's own order.
CInstance* FirstOf(const char* object);
int CountOf(const char* object);
std::vector<CInstance*> InstancesOf(const char* object);

// Frame comparison: the mean absolute difference per channel (0-255) of two
// frames of one size; a negative value when their sizes differ.
double MeanChannelDifference(const Frame& a, const Frame& b);
bool WriteFramePng(const Frame& frame, const std::string& path);
bool ReadFramePng(const std::string& path, Frame& frame);

}  // namespace playthrough
