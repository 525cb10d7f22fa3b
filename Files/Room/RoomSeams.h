// What building rooms asks of modules that are not built yet: the room's
// sequences (from its record's sequence list) and its physics world (made
// from the room's settings, or copied from another room's). Each is a
// function the owning module installs; with none installed a room has no
// sequences and no physics world, while its physics settings are kept.
#pragma once

#include <cstdint>

class CRoom;
class CPhysicsWorld;

struct RoomSeams {
  // list: the sequence list's count word in the data file (checked to lie
  // in the file for its count word only).
  void (*buildRoomSequences)(CRoom* room, const uint8_t* list) = nullptr;
  CPhysicsWorld* (*createPhysicsWorld)(const CRoom* room) = nullptr;
  CPhysicsWorld* (*copyPhysicsWorld)(const CPhysicsWorld* source) = nullptr;
};

// Null restores the defaults.
void Room_SetSeams(const RoomSeams* seams);
const RoomSeams& Room_Seams();
