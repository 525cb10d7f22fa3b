// One step of the game: the update phases in their fixed order, with the
// pending activation, object and depth changes applied and the room-change
// check after each, then the draw phase and the collection. The step is cut
// into the seven functions of DefaultSteps, so that a rollback game can
// install its own step function and call them in its own order.
#pragma once

#include <cstdint>

class CInstance;

struct DefaultSteps {
  void Begin();
  void CheckLoadGame();
  void HandleIO();
  void Update();
  void Draw();
  void End();
  bool CheckRoomChange();
};

DefaultSteps& GetDefaultSteps();
// Null (the default) runs the default order.
using StepFunction = void (*)(DefaultSteps& steps);
void SetStepFunction(StepFunction function);

// Runs one step (the room change is not part of it).
void DoAStep();
void DoAStep_Begin();
void DoAStep_IO();
void DoAStep_Update();
void DoAStep_Draw();
void DoAstep_End();
// Carries out New_Room; true when the game ends.
bool DoAStep_CheckRoomChange();

// Applies the pending activation, object and depth changes, then ticks audio.
void UpdateActiveLists();
void ProcessActivateDeactiveLists();
void ChangeInstanceTypes();
void ChangeInstanceDepths();

// The window was resized: the next update sends the resize draw event.
void Run_ResizeEvent(int width, int height);

// Advances the instance's image by its speed, wrapping at the image count
// with the animation-end event.
void Instance_Animate(CInstance* instance);
// For an instance whose sprite carries a sequence: moves the sequence
// position (the previous one kept), wraps it by the sequence's loop mode
// (ping-pong turning the instance's sequence direction), shows the frame of
// the sprite-frames track there, raises the message events crossed (unless
// the position came from the image index) and the animation-end event when
// an end was crossed.
void SetNewSequencePosition(CInstance* instance, float position, bool fromImageIndex);
// The sequence position an image index stands for (the index itself
// without a sprite sequence with frames).
float ConvertImageIndexToSequencePos(CInstance* instance, float imageIndex);
// Friction, gravity, paths and speeds of every active instance; true when
// the room's physics world moved them instead.
bool HandleInstanceMovement(bool anyPath);

// Microseconds between the starts of the last two steps, and the start of
// the last one.
extern int64_t g_KZL_DeltaTime;
extern int64_t g_KZL_LastTime;
// Whether the draw phase draws the room.
extern bool Draw_Automatic;
// The frame of the cursor sprite; one more each drawn step.
extern int Cursor_Subimage;

// Back to the start state: no step function, no resize pending, the drawing
// switch on, the cursor frame and the step clock at 0.
void Step_Reset();
