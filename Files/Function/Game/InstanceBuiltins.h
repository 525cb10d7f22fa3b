// The instance built-ins: find, count, test, create, copy, destroy and change
// instances, and the direct entries compiled game code calls without the
// registry. Only live instances (not marked, deactivated or provisionally
// dead) are found, counted or tested; the target -5 (global) selects none.
#pragma once

#include "Files/Code/RValue.h"

class CInstance;

// The nineteen names, in the table's order (the Game group registers them first).
void InitInstanceFunctions();

bool QJKZL_instance_exists(CInstance* self, CInstance* other, int target);
int QJKZL_instance_number(CInstance* self, CInstance* other, int target);
// The new instance's id, or -1 when nothing was created.
int QJKZL_instance_create(float x, float y, int object);
// [target [, perform Destroy]] as "instance_destroy".
void QJKZL_instance_destroy(CInstance* self, CInstance* other, int argumentCount, RValue** arguments);
void QJKZL_instance_change(CInstance* self, int object, bool performEvents);
// An integer target only (no tilemaps or arrays).
bool QJKZL_position_meeting(CInstance* self, CInstance* other, int target, float x, float y);
// An instance of the object (or a descendant) activated this step that the
// active lists have not taken in yet.
bool QJKZL_instance_waiting_for_activation(int object);
