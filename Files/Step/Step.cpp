/*
 * Moves a game step from the clock reading through input, update and drawing to the collection,
 * reaching other modules' work through the hook table. The update runs its phases in turn and
 * leaves once New_Room holds a request; drawing and the collection test the same variable and then
 * do nothing. Changes queued by events wait in global lists until UpdateActiveLists applies them
 * between phases. DoAStep never carries out the request itself: until DoAStep_CheckRoomChange has
 * dealt with it, later updates stop at their first check.
 */
#include "Files/Step/Step.h"

#include "Files/Base/Profiler.h"
#include "Files/Code/NewRoom.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Instance/RoomHooks.h"
#include "Files/Object/Event.h"
#include "Files/Step/EventPhases.h"
#include "Files/Step/StepHooks.h"
#include "Platform/Timing.h"

int64_t g_KZL_DeltaTime = 0;
int64_t g_KZL_LastTime = 0;
bool Draw_Automatic = true;
int Cursor_Subimage = 0;

namespace {

constexpr int DRAW_WINDOW_RESIZE = 65;
constexpr uint32_t kCollectorBarColour = 0xFFFF0000;
constexpr uint32_t kInputBarColour = 0xFF00FF00;
constexpr uint32_t kUpdateBarColour = 0xFF0000FF;
constexpr uint32_t kDrawBarColour = 0xFF00FFFF;

// One bar of the overlay's timing graph around a phase, closed on every way out.
class PerfBar {
 public:
  PerfBar(uint32_t colour, const char* name) { GraphicsPerf::Push(colour, name); }
  ~PerfBar() { GraphicsPerf::Pop(); }
  // A copy would pop the same bar a second time when it is destroyed.
  PerfBar(const PerfBar&) = delete;
  PerfBar& operator=(const PerfBar&) = delete;
};

DefaultSteps g_defaultSteps;
StepFunction g_stepFunction = nullptr;
// A flag, not a queue: several resizes before the next update lead to one event.
bool g_resizePending = false;

void Call(StepHook hook) {
  if (hook != nullptr) hook();
}

bool RoomChangePending() { return New_Room != ROOM_CHANGE_NONE; }

// After each update phase: apply what the phase changed, and stop the update
// once a room change was asked for.
bool Checked() {
  // The lists are applied before the test, so the phase that asks for a room change still has its
  // queued changes carried out.
  UpdateActiveLists();
  return RoomChangePending();
}

// The previous positions catch up, images advance; reports whether any
// instance runs a timeline or follows a path.
void PrepareInstances(bool& anyTimeline, bool& anyPath) {
  for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr;) {
    // Read before Instance_Animate, which can raise the animation-end event: the walk then does
    // not depend on this instance's links after event code has run.
    CInstance* next = instance->m_pRoomNext;
    instance->i_xprevious = instance->i_x;
    instance->i_yprevious = instance->i_y;
    if (SPathTimelineInfo* info = instance->m_pPathInfo; info != nullptr) {
      info->path_positionprevious = info->path_position;
      if (info->path_index >= 0) anyPath = true;
    }
    if (instance->Is(INSTANCE_TIMELINE_RUNNING)) anyTimeline = true;
    Instance_Animate(instance);
    instance = next;
  }
}

void SendResizeEvent() {
  // Cleared before the event goes out, so that a resize reported while it is being handled is kept
  // for the next update.
  g_resizePending = false;
  Run_Room->RemoveMarked(false);
  Perform_Event_All(EVENT_DRAW, DRAW_WINDOW_RESIZE);
  UpdateActiveLists();
  Run_Room->RemoveMarked(false);
}

}  // namespace

// ---- the seven steps ----

void DefaultSteps::Begin() { DoAStep_Begin(); }
void DefaultSteps::CheckLoadGame() { Call(Step_Hooks().checkLoadGame); }
void DefaultSteps::HandleIO() { DoAStep_IO(); }
void DefaultSteps::Update() { DoAStep_Update(); }
void DefaultSteps::Draw() { DoAStep_Draw(); }
void DefaultSteps::End() { DoAstep_End(); }
bool DefaultSteps::CheckRoomChange() { return DoAStep_CheckRoomChange(); }

DefaultSteps& GetDefaultSteps() { return g_defaultSteps; }
void SetStepFunction(StepFunction function) { g_stepFunction = function; }

void DoAStep() {
  // An installed function replaces the whole default order: nothing below runs after it, so it
  // must call each phase it wants through the object it is given.
  if (g_stepFunction != nullptr) {
    g_stepFunction(g_defaultSteps);
    return;
  }
  g_defaultSteps.Begin();
  g_defaultSteps.CheckLoadGame();
  g_defaultSteps.HandleIO();
  g_defaultSteps.Update();
  g_defaultSteps.Draw();
  g_defaultSteps.End();
}

void DoAStep_Begin() {
  const int64_t now = Timing_Time();
  // While the last time is still 0, as after Step_Reset, the difference is the whole clock
  // reading, not a step's length.
  g_KZL_DeltaTime = now - g_KZL_LastTime;
  g_KZL_LastTime = now;
  // An empty bar: where the step starts on the graph.
  { PerfBar bar(kCollectorBarColour, "Garbage Collector"); }
  Call(Step_Hooks().forceRenderStates);
}

void DoAStep_IO() {
  PerfBar bar(kInputBarColour, "IO&Quja");
  Call(Step_Hooks().startInput);
}

void DoAStep_Update() {
  PerfBar bar(kUpdateBarColour, "Update");
  if (Run_Room == nullptr) return;
  const StepHooks& hooks = Step_Hooks();
  if (g_resizePending) SendResizeEvent();
  bool anyTimeline = false, anyPath = false;
  PrepareInstances(anyTimeline, anyPath);
  Run_Room->UpdateLayers();

  Call(hooks.sequencesBeginStep);
  {
    // The braces end this scope before Checked runs, so the time spent in UpdateActiveLists is
    // counted under its own entry and not as step events.
    PROFILE_SCOPE(PRF_ENGINE, ePRF_HandleStep);
    HandleStep(STEP_BEGIN);
  }
  // If a begin step event sets New_Room to 3, the update ends here, DoAStep_Draw and DoAstep_End
  // return at once, and DoAStep_CheckRoomChange later hands 3 to switchRoom.
  if (Checked()) return;
  Call(hooks.networking);
  if (Checked()) return;
  if (anyTimeline) HandleTimeLine();
  if (Checked()) return;
  HandleTimeSources();
  if (Checked()) return;
  {
    PROFILE_SCOPE(PRF_ENGINE, ePRF_HandleAlarm);
    HandleAlarm();
  }
  if (Checked()) return;
  Call(hooks.keyboard);
  if (Checked()) return;
  Call(hooks.joystick);
  if (Checked()) return;
  {
    PROFILE_SCOPE(PRF_ENGINE, ePRF_HandleMouse);
    Call(hooks.mouse);
  }
  if (Checked()) return;
  // No check stands between these two hooks and the normal step, so a room change they ask for
  // stops the update only after the step events have run.
  Call(hooks.layerEffects);
  Call(hooks.effectsAndSequencesStep);
  {
    PROFILE_SCOPE(PRF_ENGINE, ePRF_HandleStep);
    HandleStep(STEP_NORMAL);
  }
  if (Checked()) return;
  Call(hooks.spriteMessages);
  bool physics = false;
  {
    PROFILE_SCOPE(PRF_ENGINE, ePRF_HandleInstanceMovement);
    physics = HandleInstanceMovement(anyPath);
  }
  if (Checked()) return;
  {
    PROFILE_SCOPE(PRF_ENGINE, ePRF_HandleOther);
    HandleOther();
  }
  if (Checked()) return;
  Call(hooks.asyncEvents);
  if (Checked()) return;
  // Instances moved by the physics world skip this collision pass; the check after it runs either
  // way.
  if (!physics) {
    PROFILE_SCOPE(PRF_ENGINE, ePRF_HandleCollision);
    Call(hooks.collisions);
  }
  if (Checked()) return;
  Call(hooks.sequencesEndStep);
  {
    PROFILE_SCOPE(PRF_ENGINE, ePRF_HandleStep);
    HandleStep(STEP_END);
  }
  if (Checked()) return;
  {
    PROFILE_SCOPE(PRF_ENGINE, ePRF_ParticleSystem_UpdateAll);
    Call(hooks.particles);
  }
  Call(hooks.wallpaper);
}

void DoAStep_Draw() {
  PerfBar bar(kDrawBarColour, "Draw");
  if (RoomChangePending()) return;
  Call(Step_Hooks().textureLoads);
  if (Run_Room != nullptr) Run_Room->RemoveMarked(false);
  if (Draw_Automatic) {
    PROFILE_SCOPE(PRF_ENGINE, ePRF_DrawRoom);
    Call(Step_Hooks().drawRoom);
    UpdateActiveLists();
  }
  UpdateActiveLists();
  ++Cursor_Subimage;
}

void DoAstep_End() {
  if (RoomChangePending()) return;
  PerfBar bar(kCollectorBarColour, "Garbage Collector");
  Call(Step_Hooks().collect);
}

bool DoAStep_CheckRoomChange() {
  const RoomChangeHooks& hooks = Step_RoomChangeHooks();
  const int room = New_Room;
  switch (room) {
    case ROOM_CHANGE_NONE:
      return false;
    case ROOM_CHANGE_END_GAME:
    case ROOM_CHANGE_END_AFTER_ERROR:
      if (hooks.endGame != nullptr) hooks.endGame();
      return true;
    case ROOM_CHANGE_RESTART_GAME:
      // With no hook to act on it, the code falls to the reset below the switch; left in place, it
      // would keep stopping updates and drawing.
      if (hooks.restartGame == nullptr) break;
      hooks.restartGame();
      return false;
    case ROOM_CHANGE_LOAD_GAME:
      // Reset before the hook runs, so that a room change requested while loading is not wiped out
      // afterwards.
      New_Room = ROOM_CHANGE_NONE;
      if (hooks.loadGame != nullptr) hooks.loadGame();
      return false;
    default:
      if (hooks.switchRoom == nullptr) break;
      hooks.switchRoom(room);
      return false;
  }
  New_Room = ROOM_CHANGE_NONE;
  return false;
}

// ---- pending changes ----

void ProcessActivateDeactiveLists() {
  if (g_InstanceActivateDeactive.count == 0) return;
  if (Run_Room != nullptr) Run_Room->UpdateActive();
  g_InstanceActivateDeactive.Clear();
}

void ChangeInstanceTypes() {
  // Read the count each time round: relinking may queue more.
  for (int i = 0; i < g_InstanceChangeArray.count; ++i) {
    CInstance* instance = g_InstanceChangeArray.items[i];
    instance->RelinkObjectTypes();
    instance->i_flags &= ~INSTANCE_OBJECT_CHANGED;
  }
  g_InstanceChangeArray.Clear();
}

void ChangeInstanceDepths() {
  for (int i = 0; i < g_InstanceChangeDepth.count; ++i)
    Room_LayerManager()->ChangeInstanceDepth(Run_Room, g_InstanceChangeDepth.items[i]);
  g_InstanceChangeDepth.Clear();
}

// Runs after nearly every update phase, so many times a step. With the lists empty the loops do
// nothing, but both hooks are still called each time.
void UpdateActiveLists() {
  PROFILE_SCOPE(PRF_ENGINE, ePRF_UpdateActiveLists);
  ProcessActivateDeactiveLists();
  ChangeInstanceTypes();
  ChangeInstanceDepths();
  Call(Step_Hooks().particleDepths);
  Call(Step_Hooks().audioSubTick);
}

void Run_ResizeEvent(int, int) { g_resizePending = true; }

// Leaves the hook tables and New_Room alone; the hooks have their own Step_ResetHooks.
void Step_Reset() {
  g_stepFunction = nullptr;
  g_resizePending = false;
  Draw_Automatic = true;
  Cursor_Subimage = 0;
  g_KZL_DeltaTime = g_KZL_LastTime = 0;
}
