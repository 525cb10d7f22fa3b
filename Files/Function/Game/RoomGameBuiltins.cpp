/*
 * Lets scripts change rooms, end, restart, save and load the game, pause it, and capture the
 * screen or single pixels. The handlers read their arguments, padded where a fixed number is
 * expected, and hand the work to the room, file, window and graphics commands. Room changes pass
 * on the shared Transition_Kind. Ending the game goes through one helper for both the built-in and
 * the direct entry, which share g_ReturnCode and g_InEndGame. InitGameFunctions also runs the
 * registration of the neighbouring groups, while the capture functions are put in place by a
 * separate installer.
 */
#include "Files/Function/Game/RoomGameBuiltins.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/File/FileExecute.h"
#include "Files/Function/Game/GameBuiltins.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/Function/Graphics/GraphicsPixel.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Room/RoomList.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/RoomDraw/WindowViewConvert.h"
#include "Platform/Timing.h"

namespace {

constexpr int64_t kMicrosecondsPerMillisecond = 1000;
constexpr double kNoSchedulerResolution = -1;

// Self and other have no names here, so a handler declared this way cannot use them. The
// attributes keep handlers that ignore the rest free of warnings.
#define ROOM_GAME_BUILTIN(name)                                                                          \
  void name([[maybe_unused]] RValue& result, CInstance*, CInstance*, [[maybe_unused]] int argumentCount, \
            [[maybe_unused]] RValue* arguments)

int RoomArgument(RValue* arguments) { return QJGetRef(arguments, 0, REFTYPE_ROOM, Room_Number(), nullptr); }

void SetRoomResult(RValue& result, int room) {
  // Releases whatever the result held before the reference overwrites it.
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_ROOM, room);
}

void EndGameWithCode(bool codeGiven, int code) {
  // Stored before the check below, so a call made while the game is already ending can still
  // change the code. Without a code the earlier value stays.
  if (codeGiven) g_ReturnCode = code;
  // Keeps the ending from being started a second time from within itself.
  if (g_InEndGame) return;  // a game-end script asked again
  Command_EndGame();
  char line[48];
  // Prints the stored code, not the parameter, which is 0 when none was given. The longest int
  // takes 11 characters, so the line fits the buffer.
  std::snprintf(line, sizeof line, "###game_end###%d\n", g_ReturnCode);
  rel_csol->Output("%s", line);
}

ROOM_GAME_BUILTIN(F_RoomGoto) {
  PaddedArguments<1> padded(argumentCount, arguments);
  Command_GotoRoom(RoomArgument(padded), Transition_Kind);
}
ROOM_GAME_BUILTIN(F_RoomGotoPrevious) { Command_PreviousRoom(Transition_Kind); }
ROOM_GAME_BUILTIN(F_RoomGotoNext) { Command_NextRoom(Transition_Kind); }

ROOM_GAME_BUILTIN(F_RoomPrevious) {
  PaddedArguments<1> padded(argumentCount, arguments);
  const int room = RoomArgument(padded);
  // Existence is tested first, so Room_Previous is asked only about a room that exists and has one
  // before it; otherwise the script gets a room reference of -1.
  const bool none = !Room_Exists(room) || room == Room_First();
  SetRoomResult(result, none ? -1 : Room_Previous(room));
}

ROOM_GAME_BUILTIN(F_RoomNext) {
  PaddedArguments<1> padded(argumentCount, arguments);
  const int room = RoomArgument(padded);
  // Mirrors room_previous, with the last room as the end of the list.
  const bool none = !Room_Exists(room) || room == Room_Last();
  SetRoomResult(result, none ? -1 : Room_Next(room));
}

ROOM_GAME_BUILTIN(F_RoomRestart) { Command_CurrentRoom(Transition_Kind); }

ROOM_GAME_BUILTIN(F_GameEnd) {
  // The arguments are not padded here, so arguments[0] may be read only when the count says it is
  // there.
  const bool codeGiven = argumentCount >= 1;
  EndGameWithCode(codeGiven, codeGiven ? QJGetInt32(arguments, 0) : 0);
}

ROOM_GAME_BUILTIN(F_GameRestart) { Command_RestartGame(); }

ROOM_GAME_BUILTIN(F_GameLoad) {
  PaddedArguments<1> padded(argumentCount, arguments);
  RValue_SetBool(&result, Command_LoadGame(QJGetString(padded, 0)));
}
ROOM_GAME_BUILTIN(F_GameSave) {
  PaddedArguments<1> padded(argumentCount, arguments);
  RValue_SetBool(&result, Command_SaveGame(QJGetString(padded, 0)));
}
ROOM_GAME_BUILTIN(F_GameSaveBuffer) {
  PaddedArguments<1> padded(argumentCount, arguments);
  // The int picks another overload of Command_SaveGame than the text in F_GameSave; changing the
  // type read here would change which one runs. Loading works the same way.
  RValue_SetBool(&result, Command_SaveGame(QJGetInt32(padded, 0)));
}
ROOM_GAME_BUILTIN(F_GameLoadBuffer) {
  PaddedArguments<1> padded(argumentCount, arguments);
  RValue_SetBool(&result, Command_LoadGame(QJGetInt32(padded, 0)));
}

// Starts the game of another folder of the bundle in a new process; this one
// ends once that has started.
ROOM_GAME_BUILTIN(F_GameChange) {
  PaddedArguments<2> padded(argumentCount, arguments);
  // Copied into a string of its own, so the directory text stays valid through the second
  // QJGetString and the call.
  const std::string directory = QJGetString(padded, 0);
  File_Execute(nullptr, QJGetString(padded, 1), directory.c_str(), File_CurrentWindow());
}

ROOM_GAME_BUILTIN(F_Sleep) {
  PaddedArguments<1> padded(argumentCount, arguments);
  // Widened before multiplying: 3000000 milliseconds are 3000000000 microseconds, more than 32
  // bits hold.
  Timing_Sleep(int64_t(QJGetInt32(padded, 0)) * kMicrosecondsPerMillisecond, false);
}

// Accepts its argument and does nothing; the matching getter always answers -1.
ROOM_GAME_BUILTIN(F_SchedulerResolutionSet) {}
ROOM_GAME_BUILTIN(F_SchedulerResolutionGet) { SetRealResult(result, kNoSchedulerResolution); }

// The application's area of the back buffer (without letterbox bars), made
// opaque.
ROOM_GAME_BUILTIN(F_ScreenSave) {
  PaddedArguments<1> padded(argumentCount, arguments);
  const char* name = QJGetString(padded, 0);
  int left = 0, top = 0, right = 0, bottom = 0;
  Get_FullScreenOffset(&left, &top, &right, &bottom);
  // The offsets are edges, not sizes: a top of 60 and a bottom of 660 give a height of 600.
  Screen_SaveRect(name, left, top, right - left, bottom - top, true, "screen_save()");
}

// A rectangle of the back buffer clipped to the window's client area.
ROOM_GAME_BUILTIN(F_ScreenSavePart) {
  PaddedArguments<5> padded(argumentCount, arguments);
  const char* name = QJGetString(padded, 0);
  int x = QJGetInt32(padded, 1), y = QJGetInt32(padded, 2);
  // Kept in 64 bits so that the sums and differences below cannot overflow with extreme arguments.
  int64_t w = QJGetInt32(padded, 3), h = QJGetInt32(padded, 4);
  if (x < 0) {
    // The size shrinks by the part left of the window, and must do so before x is reset: x -10
    // with w 50 becomes x 0 with w 40.
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  w = std::min<int64_t>(w, int64_t(GR_Window_Get_Width()) - x);
  h = std::min<int64_t>(h, int64_t(GR_Window_Get_Height()) - y);
  // A rectangle wholly outside the window ends up with no size here and nothing is saved. Past
  // this line both sizes are positive and at most the window's, so the casts to int are exact.
  if (w <= 0 || h <= 0) return;
  Screen_SaveRect(name, x, y, int(w), int(h), true, "screen_save_part()");
}

// The pixel at a room position of the view being drawn, alpha on top.
void DrawGetPixelExt(RValue& result, int argumentCount, RValue* arguments) {
  PaddedArguments<2> padded(argumentCount, arguments);
  int x = 0, y = 0;
  GR_Window_View_Convert_World(Current_View, QJGetFloat(padded, 0), QJGetFloat(padded, 1), x, y);
  // The old value is released before the pixel is written into the result.
  FREE_RValue(&result);
  GR_D3D_GetPixel(x, y, result);
}

ROOM_GAME_BUILTIN(F_DrawGetPixelExt) { DrawGetPixelExt(result, argumentCount, arguments); }

ROOM_GAME_BUILTIN(F_DrawGetPixel) {
  DrawGetPixelExt(result, argumentCount, arguments);
  // Starts from the same reading as the _ext form, so the two differ only in the alpha.
  DropPixelAlpha(result);
}

#undef ROOM_GAME_BUILTIN

}  // namespace

void QJKZL_room_goto_previous() { Command_PreviousRoom(Transition_Kind); }
void QJKZL_room_goto_next() { Command_NextRoom(Transition_Kind); }
void QJKZL_room_restart() { Command_CurrentRoom(Transition_Kind); }
// Takes an array of pointers, so arguments[0] is already the pointer that QJGetInt32 reads from at
// index 0.
void QJKZL_game_end(int count, RValue** arguments) {
  const bool codeGiven = count >= 1;
  EndGameWithCode(codeGiven, codeGiven ? QJGetInt32(arguments[0], 0) : 0);
}
void QJKZL_game_restart() { Command_RestartGame(); }

void InitGameFunctions() {
  InitMotionFunctions();
  InitMoveAndCollideFunctions();
  InitMotionPlanningFunctions();
  InitCollisionQueryFunctions();
  InitInstanceFunctions();
  InitActivationFunctions();
  Function_Add("room_goto", F_RoomGoto, 1, true);
  Function_Add("room_goto_previous", F_RoomGotoPrevious, 0, true);
  Function_Add("room_goto_next", F_RoomGotoNext, 0, true);
  Function_Add("room_previous", F_RoomPrevious, 1, true);
  Function_Add("room_next", F_RoomNext, 1, true);
  Function_Add("room_restart", F_RoomRestart, 0, true);
  // Registered with -1 instead of a count, as the handler takes the exit code as optional and
  // checks argumentCount itself.
  Function_Add("game_end", F_GameEnd, -1, true);
  Function_Add("game_restart", F_GameRestart, 0, true);
  Function_Add("game_load", F_GameLoad, 1, true);
  Function_Add("game_save", F_GameSave, 1, true);
  Function_Add("game_save_buffer", F_GameSaveBuffer, 1, true);
  Function_Add("game_load_buffer", F_GameLoadBuffer, 1, true);
  Function_Add("game_change", F_GameChange, 2, true);
  Function_Add("sleep", F_Sleep, 1, true);
  Function_Add("scheduler_resolution_set", F_SchedulerResolutionSet, 1, true);
  Function_Add("scheduler_resolution_get", F_SchedulerResolutionGet, 0, true);
  InitGeometryFunctions();
}

// Swaps handlers in by name through Function_Replace, apart from the Function_Add calls above.
void InstallScreenCaptureFunctions() {
  Function_Replace("screen_save", F_ScreenSave);
  Function_Replace("screen_save_part", F_ScreenSavePart);
  Function_Replace("draw_getpixel", F_DrawGetPixel);
  Function_Replace("draw_getpixel_ext", F_DrawGetPixelExt);
}
