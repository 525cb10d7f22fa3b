// The game the debugger link's end-to-end test plays: a world object that
// makes a 60-element list, a 20 x 20 grid, a 3000-byte buffer and (at its
// first draw) a 64 x 32 red surface, counts its steps, and two placed things.
// The room and the first thing have creation code (which does nothing).
#pragma once

namespace debug_game {

enum CodeIndex : int { kWorldCreate, kWorldStep, kWorldDraw, kRoomCreate, kThingCreate, kCodeCount };

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_Object_obj_world_Create_0", "kzl_Object_obj_world_Step_0",  "kzl_Object_obj_world_Draw_0",
    "kzl_Room_rm_debug_Create",      "kzl_RoomCC_rm_debug_0_Create",
};

enum ObjectIndex : int { kWorld = 0, kThing = 1 };

inline constexpr int kWorldId = 100001;
inline constexpr int kFirstThingId = 100002;
inline constexpr int kSecondThingId = 100003;
inline constexpr int kFirstThingX = 40;
inline constexpr int kFirstThingY = 60;
inline constexpr int kSecondThingX = 200;
inline constexpr int kSecondThingY = 90;
inline constexpr int kSurfaceWidth = 64;
inline constexpr int kSurfaceHeight = 32;

}  // namespace debug_game
