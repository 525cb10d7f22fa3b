// The phases of a step that other modules run: input, time sources,
// networking, sequences, effects, particles, asynchronous results,
// collisions, drawing, the collection at the end of the step and the room
// change. The step calls each through this table, in its fixed order; a
// module fills its entries from its own init, and tests record them. An
// empty entry does nothing; the time sources and the collection start
// filled, since those modules sit below the step.
#pragma once

class CInstance;
class CSequence;

using StepHook = void (*)();

// The automatic, time-sliced collection (the collector's DoGenerationalGC(-1)).
void Step_CollectGarbage();
// The time sources' phase: tick the trees by real and game time, then check.
void Step_HandleTimeSources();

struct StepHooks {
  StepHook forceRenderStates = nullptr;   // begin: every render state re-sent at the next flush
  StepHook checkLoadGame = nullptr;       // a saved game queued during the last step is loaded
  StepHook startInput = nullptr;          // per-step input state and the platform's hook
  StepHook sequencesBeginStep = nullptr;  // sequence instances' begin step
  StepHook networking = nullptr;
  StepHook timeSources = Step_HandleTimeSources;  // the clocks hand on the elapsed time
  StepHook keyboard = nullptr;
  StepHook joystick = nullptr;
  StepHook mouse = nullptr;
  StepHook layerEffects = nullptr;             // the room's visible layer effects step
  StepHook effectsAndSequencesStep = nullptr;  // sequence update, their step event
  StepHook spriteMessages = nullptr;           // message events collected while sprites animated
  StepHook asyncEvents = nullptr;
  StepHook collisions = nullptr;  // skipped in a room with a physics world
  StepHook sequencesEndStep = nullptr;
  StepHook particles = nullptr;
  StepHook wallpaper = nullptr;
  StepHook textureLoads = nullptr;  // textures decoded by the workers are uploaded
  StepHook drawRoom = nullptr;
  StepHook audioSubTick = nullptr;
  StepHook particleDepths = nullptr;  // particle systems whose depth changed
  // One generational collection at the end of a step without a room change.
  StepHook collect = Step_CollectGarbage;
};

// Built-in movement calls these per instance; the motion module fills them.
// Without them speeds are left as they are and no path advances.
struct MotionHooks {
  void (*adaptSpeed)(CInstance* instance) = nullptr;  // friction and gravity, once
  bool (*adaptPath)(CInstance* instance) = nullptr;   // true when the path's end was reached
};

// The corners of the room area a camera sees, for the view events. The
// camera manager fills it; without it no view has a camera.
using ViewCornersSource = bool (*)(int cameraId, float corners[4][2]);

// Carries out a pending room change; the room transitions module fills
// them. Without them the game end is still reported, and the other codes are
// dropped (New_Room back to -1).
struct RoomChangeHooks {
  void (*endGame)() = nullptr;             // -100 and -400
  void (*restartGame)() = nullptr;         // -200
  void (*loadGame)() = nullptr;            // -300, after New_Room went back to -1
  void (*switchRoom)(int room) = nullptr;  // a room index
};

// Instance animation hands the message events a sprite's own sequence may
// have crossed to this (with the playback speed, the direction of travel and
// the previous and new positions); the sequence room module fills it and
// finds the instance's layer element. Empty: no events.
using SpriteSequenceMessageHook = void (*)(CInstance* instance, CSequence* sequence, double fps, float speed,
                                           float direction, float lastPosition, float position);

StepHooks& Step_Hooks();
SpriteSequenceMessageHook& Step_SpriteSequenceMessageHook();
MotionHooks& Step_MotionHooks();
RoomChangeHooks& Step_RoomChangeHooks();
void Step_SetViewCornersSource(ViewCornersSource source);
ViewCornersSource Step_ViewCornersSource();
// Every hook back to empty (the time sources and the collection back to
// their modules' entries).
void Step_ResetHooks();
