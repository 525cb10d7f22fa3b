// The Game group's registration lists other than the instance and room ones,
// each registering its family's names in table order. InitGameFunctions
// (RoomGameBuiltins.h) calls them in the group's order.
#pragma once

#include "Files/Code/RValue.h"
#include "Files/Instance/Instance.h"

// The common built-in shape, for the families' handlers.
#define GAME_BUILTIN(name)                                                         \
  void name([[maybe_unused]] RValue& result, [[maybe_unused]] CInstance* self,     \
            [[maybe_unused]] CInstance* other, [[maybe_unused]] int argumentCount, \
            [[maybe_unused]] RValue* arguments)

// The object as an instance; null for a struct, the global object or null.
inline CInstance* AsInstance(QJObjectBase* object) {
  return object != nullptr && object->m_kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(object)
                                                                     : nullptr;
}

// Moving self and testing places for it (20 names).
void InitMotionFunctions();
// move_and_collide (1 name).
void InitMoveAndCollideFunctions();
// The mp_ planners and grids (21 names).
void InitMotionPlanningFunctions();
// collision_point ... collision_line_list (10 names).
void InitCollisionQueryFunctions();
// Deactivating and activating instances (6 names).
void InitActivationFunctions();
// point_in_rectangle ... rectangle_in_circle (6 names).
void InitGeometryFunctions();
