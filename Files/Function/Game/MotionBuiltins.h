// Direct entries of the motion built-ins for compiled scripts; each does what
// its built-in does.
#pragma once

class QJObjectBase;

bool QJKZL_place_free(QJObjectBase* self, float x, float y);
void QJKZL_move_snap(QJObjectBase* self, float hsnap, float vsnap);
void QJKZL_motion_set(QJObjectBase* self, float direction, float speed);
