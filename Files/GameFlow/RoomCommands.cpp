/*
 * Most commands here only leave a value in New_Room. Room changes pass through RequestRoom, which
 * refuses them once an end is pending and turns an unknown room into an end after error. The rest
 * saves part of the screen as an image and switches the collision test flags for rollback games.
 */
#include "Files/GameFlow/RoomCommands.h"

#include <cstdio>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptError.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/GameFlow/GameFlowServices.h"
#include "Files/GameReader/GameEndScripts.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/ImageWriters.h"
#include "Files/Graphics/SurfaceFormatName.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Room/RoomList.h"
#include "Files/Variable/GlobalVariables.h"

bool g_InEndGame = false;

namespace {

constexpr int kSurfaceRGBA8 = eTextureFormat_RGBA8;

bool GameIsEnding() { return New_Room == ROOM_CHANGE_END_GAME || New_Room == ROOM_CHANGE_END_AFTER_ERROR; }

void RequestRoom(int target) {
  if (GameIsEnding()) {
    dbg_csol->Output("Unable to change room when exiting the game\n");
    return;
  }
  New_Room = target;
  Transition_Kind = 0;
  if (!Room_Exists(target)) {
    // A room that does not exist is never left in the request.
    New_Room = ROOM_CHANGE_END_AFTER_ERROR;
    // Raised after New_Room is replaced, because code behind QJError runs only when errors are
    // suppressed.
    QJError("Unexisting room number: %d", target);
  }
}

}  // namespace

void Command_GotoRoom(int room, int) { RequestRoom(room); }

void Command_PreviousRoom(int) {
  if (Current_Room == Room_First()) {
    QJError("Moving to previous room before the first room.");
    New_Room = ROOM_CHANGE_END_AFTER_ERROR;  // reached only when errors are suppressed
    return;
  }
  RequestRoom(Room_Previous(Current_Room));
}

// Counts from Current_Room, not from a pending request, so two calls in the same step ask for the
// same room.
void Command_NextRoom(int) {
  if (Current_Room == Room_Last()) {
    QJError("Moving to next room after the last room.");
    New_Room = ROOM_CHANGE_END_AFTER_ERROR;  // reached only when errors are suppressed
    return;
  }
  RequestRoom(Room_Next(Current_Room));
}

void Command_CurrentRoom(int) { RequestRoom(Current_Room); }

void Command_EndGame() {
  if (g_DebuggerRestartingGame) return;
  g_InEndGame = true;
  // The destructor clears the flag on the way out even if a script leaves by an exception.
  struct Leave {
    ~Leave() { g_InEndGame = false; }
  } leave;
  CInstance* global = reinterpret_cast<CInstance*>(g_pGlobal);
  for (int32_t i = 0; i < g_numGameEndScripts; ++i) {
    // The list is packed as 32-bit little-endian numbers: entry 3 starts at byte 12.
    CCode code(int(ReadU32LE(g_pGameEndScripts + 4 * size_t(i))), false);
    RValue result;
    RValue_SetUndefined(&result);
    Code_Execute(global, global, &code, &result, 0);
    FREE_RValue(&result);
  }
  // A negative count makes the loop above empty, so a second call runs no script again.
  g_numGameEndScripts = -1;
  // Written last, so a room change requested by one of the scripts gives way to the end.
  New_Room = ROOM_CHANGE_END_GAME;
}

void Command_RestartGame() {
  New_Room = ROOM_CHANGE_RESTART_GAME;
  if (g_DebugBuild == 0 && GameFlow_Services().debugTag != nullptr)
    GameFlow_Services().debugTag("Game restarted");
}

void Command_ScreenShot(const char* fileName) {
  if (fileName == nullptr || fileName[0] == '\0') {
    QJError("Trying to save screen to empty image file name.");
    return;
  }
  Screen_SaveRect(fileName, 0, 0, region_width, region_height, false, "Command_ScreenShot()");
}

void Screen_SaveRect(const char* fileName, int x, int y, int width, int height, bool opaque,
                     const char* who) {
  if (width <= 0 || height <= 0) return;  // no area: nothing to read back
  int format = kSurfaceRGBA8;
  // Size and format go in by pointer and may come back changed; the code below uses the returned
  // values.
  uint8_t* pixels = Graphics::GrabScreenRect(region_width, region_height, x, y, &width, &height, &format);
  if (pixels == nullptr) return;
  // The pixels belong to this function, and the destructor frees them on the format error as well
  // as after writing.
  struct Release {
    uint8_t* pixels;
    ~Release() { QJ_MEM_FREE(pixels); }
  } release{pixels};
  if (format != kSurfaceRGBA8) {
    QJError("%s trying to save screen from surface with unsupported format %s", who,
            GetSurfaceFormatName(format));
    return;
  }
  if (opaque) {
    // Alpha is the fourth byte of each pixel: a 2 x 1 image sets bytes 3 and 7. The size_t product
    // avoids int overflow.
    for (size_t i = 3; i < size_t(width) * size_t(height) * 4; i += 4) pixels[i] = 0xFF;
  }
  WritePNG32(fileName, pixels, width, height);
}

void Runner_StartRollbackMultiplayerGame() {
  // The flag changes before the rebuild, so the trees are rebuilt with the new flags in force.
  g_CollisionTestFlags |= INSTANCE_MANAGED;
  RebuildTree(true);
}

void Runner_EndRollbackMultiplayerGame() {
  // Clears this one bit and leaves the other test flags as they are.
  g_CollisionTestFlags &= ~uint32_t(INSTANCE_MANAGED);
  RebuildTree(true);
}

void HandleJoystick() {}

void RoomCommands_Reset() {
  g_InEndGame = false;
  g_DebuggerRestartingGame = false;
}
