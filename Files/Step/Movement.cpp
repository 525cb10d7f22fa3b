// Built-in movement: friction, gravity, paths and speeds, or the room's
// physics world when it has one.
#include "Files/Base/GameTimer.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/PhysicsHooks.h"
#include "Files/Instance/Room.h"
#include "Files/Object/Event.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"

namespace {
constexpr int OTHER_END_OF_PATH = 8;
}  // namespace

bool HandleInstanceMovement(bool anyPath) {
  if (Run_Room == nullptr) return false;
  if (Run_Room->m_pPhysicsWorld != nullptr) {
    if (Instance_PhysicsHooks().update != nullptr)
      Instance_PhysicsHooks().update(Run_Room->m_pPhysicsWorld, static_cast<int>(g_GameTimer.GetFPS()),
                                     anyPath);
    return true;
  }
  const MotionHooks& motion = Step_MotionHooks();
  const int64_t stamp = CInstance::ms_CurrentCreateCounter++;
  for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr;) {
    CInstance* next = instance->m_pRoomNext;
    if (motion.adaptSpeed != nullptr) motion.adaptSpeed(instance);
    const bool pathEnded = motion.adaptPath != nullptr && motion.adaptPath(instance);
    // An instance made during this phase gets no end-of-path event here.
    if (pathEnded && instance->i_createcounter <= stamp)
      Perform_Event(instance, instance, EVENT_OTHER, OTHER_END_OF_PATH);
    instance->SetPosition(instance->i_x + instance->i_hspeed, instance->i_y + instance->i_vspeed);
    instance = next;
  }
  return false;
}
