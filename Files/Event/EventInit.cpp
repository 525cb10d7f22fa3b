/*
 * Hands the runtime the functions it calls back into: one setter each for the instance-target
 * lookup and the event names, and assignments into g_SkeletonInstanceHooks for skeleton animation.
 * Nothing is dispatched here.
 */
#include "Files/Event/EventInit.h"

#include "Files/Code/InstanceTarget.h"
#include "Files/Code/ReportNames.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Event/EventNames.h"
#include "Files/Event/WithIterator.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/Event.h"
#include "Files/Sprite/SkeletonHooks.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

void InstallSkeletonHooks() {
  g_SkeletonInstanceHooks.imageSpeed = [](CInstance* instance) { return instance->i_imagespeed; };
  g_SkeletonInstanceHooks.spriteOf = [](CInstance* instance) { return Sprite_Data(instance->i_spriteindex); };
  g_SkeletonInstanceHooks.skeletonOf = [](CInstance* instance) { return instance->SkeletonAnimation(); };
  g_SkeletonInstanceHooks.isObjectInstance = [](CInstance* instance) {
    return instance->m_kind == OBJECT_KIND_INSTANCE;
  };
  // The instance is also its own other. Perform_Event reports script exceptions it catches instead
  // of passing them on, and its answer is dropped here.
  g_SkeletonInstanceHooks.performOtherEvent = [](CInstance* instance, int subtype) {
    Perform_Event(instance, instance, EVENT_OTHER, subtype);
  };
}

}  // namespace

void Event_Init() {
  InstanceTarget_SetLookup(QJKZL_GetObject);
  ReportNames_SetEventSource(Get_Event_Name);
  InstallSkeletonHooks();
}
