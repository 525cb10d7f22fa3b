// Puts the physics world in place of the seams of instances, the step and
// rooms: bodies for objects that use physics, the world's update, worlds
// made from a room's settings or copied with a room.
#pragma once

#include "Files/Instance/PhysicsHooks.h"

class CRoom;

void Physics_Install();

// The seams' work, callable on their own.
CPhysicsWorld* Physics_CreateRoomWorld(const CRoom* room);
CPhysicsWorld* Physics_CopyWorld(const CPhysicsWorld* source);
// The runner's own body for an instance whose object uses physics: a
// temporary definition bound with the visual offset, then destroyed.
void Physics_CreateObjectBody(CPhysicsWorld* world, const PhysicsFixtureSpec& spec, CInstance* instance);
