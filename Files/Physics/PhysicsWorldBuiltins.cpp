// The world's built-ins: making a room's world and its settings.
#include "Files/Base/GameTimer.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/ScriptError.h"
#include "Files/Instance/Room.h"
#include "Files/Physics/PhysicsBuiltins.h"
#include "Files/Physics/PhysicsChecks.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {

// Makes and adjusts the physics world of the current room from script calls. Script arguments go
// through PaddedArguments, then the target world is looked up through Run_Room, and the values are
// written into it. A world has to be created before gravity, speed, iterations or pause can be
// set; without one those calls raise an error and change nothing.
const char kNoRoom[] = "No room is available to create a physics world for";
const char kNoWorld[] = "The current room does not have a physics world representation";

// The current room's world, or null after the error.
CPhysicsWorld* WorldOrError() {
  // The room is tested first because the next check reads through it.
  if (Run_Room == nullptr) {
    QJError("%s", kNoRoom);
    return nullptr;
  }
  if (Run_Room->m_pPhysicsWorld == nullptr) QJError("%s", kNoWorld);
  return Run_Room->m_pPhysicsWorld;
}

}  // namespace

void F_PhysicsWorldCreate(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> args(count, given);
  if (Run_Room == nullptr) {
    QJError("%s", kNoRoom);
    return;
  }
  // The test below is written as !(scale > 0), which also holds for NaN, so zero, negative and NaN
  // scales end in the refusal.
  const float scale = QJGetFloat(args, 0);
  // The scale divides every position on its way back to the room.
  if (!Physics_Usable(scale) || !(scale > 0.0f)) {
    Physics_Refuse("physics_world_create with a scale of %g (must be greater than 0)", double(scale));
    return;
  }
  // The cast drops a fraction: 59.94 becomes 59.
  const int speed = int(g_GameTimer.GetFPS());
  // A room that has a world keeps that object and takes the new scale and speed; allocating again
  // here would lose the pointer to the first one.
  if (Run_Room->m_pPhysicsWorld != nullptr) {
    Run_Room->m_pPhysicsWorld->SetScale(scale);
    Run_Room->m_pPhysicsWorld->m_updateSpeed = speed;
    return;
  }
  Run_Room->m_pPhysicsWorld = new CPhysicsWorld(scale, speed);
}

void F_PhysicsWorldGravity(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> args(count, given);
  CPhysicsWorld* world = WorldOrError();
  if (world == nullptr) return;
  const float x = QJGetFloat(args, 0), y = QJGetFloat(args, 1);
  if (Physics_CheckVector("gravity", x, y)) world->SetGravity(x, y);
}

void F_PhysicsWorldUpdateSpeed(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> args(count, given);
  CPhysicsWorld* world = WorldOrError();
  if (world != nullptr) world->m_updateSpeed = QJGetInt32(args, 0);
}

void F_PhysicsWorldUpdateIterations(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> args(count, given);
  CPhysicsWorld* world = WorldOrError();
  if (world != nullptr) world->m_iterations = QJGetInt32(args, 0);
}

void F_PhysicsPauseEnable(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> args(count, given);
  CPhysicsWorld* world = Physics_CurrentWorld();
  if (world == nullptr) {
    QJError("physics_pause_enable() %s", kNoWorld);
    return;
  }
  world->m_paused = QJGetBool(args, 0);
}

void F_PhysicsDebug(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> args(count, given);
  Physics_SetDebugMode(QJGetBool(args, 0));
}
