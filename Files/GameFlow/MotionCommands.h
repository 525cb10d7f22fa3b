// Moving one instance by contact with others: snapping to a grid, heading
// for a point, moving until contact or out of it, bouncing and wrapping
// around the room. Every command needs self to be an instance (else "current
// self is not an instance" and nothing moves) and changes the instance only
// through its setters, which keep speed, direction and the components
// consistent.
//
// "Free" here: with all false, no solid instance met (Command_IsFree); with
// all true, no instance at all (Command_IsEmpty over every instance).
#pragma once

class QJObjectBase;

// Each axis with a snap above 0 goes to the nearest multiple (ties to even).
void Command_Snap(QJObjectBase* self, float hsnap, float vsnap);
// Points the motion at (x, y) with the given speed.
void Command_MoveTowards(QJObjectBase* self, float x, float y, float speed);
// Unit steps along the direction while the next place is free: at most
// maxdist steps (rounded, ties to even), or 1000 for maxdist 0 or less. An
// instance that does not stand free does not move.
void Command_MoveContact(QJObjectBase* self, float direction, float maxdist, bool all);
// Unit steps along the direction until the place is free, within the same limit.
void Command_MoveOutside(QJObjectBase* self, float direction, float maxdist, bool all);
// Reverses the blocked speed components, or (precise) searches 10-degree
// turns either side for a free direction.
void Command_Bounce(QJObjectBase* self, bool precise, bool all);
// Moving out of the room on a wrapped axis enters it on the other side.
void Command_Wrap(QJObjectBase* self, bool horizontal, bool vertical);

// The free, empty and meeting tests the motion planners use, from the room's
// queries (null: every place free again).
void MotionCommands_InstallPlacementTests(bool install);
