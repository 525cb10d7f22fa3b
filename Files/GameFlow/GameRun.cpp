#include "Files/GameFlow/GameRun.h"

#include "Files/Base/Console.h"
#include "Files/Base/GameTimer.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptException.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/Event/ObjectLists.h"
#include "Files/Extension/ExtensionBinding.h"
#include "Files/Font/TextLayout.h"
#include "Files/GameFlow/GameFlowServices.h"
#include "Files/GameFlow/GameSave.h"
#include "Files/GameFlow/MotionCommands.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/GameFlow/RoomTransitions.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/RenderStateSetters.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/IO/InputState.h"
#include "Files/Input/GamePad.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunControl.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Option/Option.h"
#include "Files/Room/RoomList.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"
#include "Files/TimeSource/TimeSources.h"

namespace {

constexpr int kCollectAllGenerations = 4;

// A restart keeps the carried instances of UI layers; the first start of a
// run keeps none. The others leave the collector's keeping.
void DropCarriedInstances(bool restart) {
  if (persnumb <= 0) return;
  dbg_csol->Output("Doing Persistent Instances\n");
  for (int i = 0; i < persnumb; ++i) {
    CInstance* instance = persinst[i];
    if (instance == nullptr || (restart && !instance->Is(INSTANCE_PERSISTENT))) continue;
    if (g_fGarbageCollection)
      RemoveGlobalObject(instance);
    else
      delete instance;
    persinst[i] = nullptr;
  }
  dbg_csol->Output("Done Persistent Instances\n");
}

// Exactly one entry per room slot; runtime rooms past the end go.
void SizeRunRoomList() {
  const size_t count = size_t(Room_Number());
  for (size_t i = count; i < Run_Room_List.size(); ++i) {
    if (Run_Room_List[i] == Run_Room) Run_Room_Set(nullptr);
    delete Run_Room_List[i];
  }
  Run_Room_List.resize(count, nullptr);
}

void DeleteRunRooms() {
  for (CRoom*& room : Run_Room_List) {
    delete room;
    room = nullptr;
  }
  Run_Room_List.clear();
  Run_Room_Set(nullptr);
}

void RestartGame() {
  Run_EndGame();
  // A restarted game learns of the pads that are already connected.
  KZGamePad::GamePadRestart();
  if (GameFlow_Services().debuggerRestarted != nullptr) GameFlow_Services().debuggerRestarted();
  StartGame(true);
}

void SwitchRoomHook(int room) { SwitchRoom(room); }

}  // namespace

void Game_Prepare() {
  Draw_Color = g_InitialDrawColor;
  g_GameTimer.SetFrameRate(g_WadGameSpeed);
  if (g_GameTimer.GetFrameRate() > 0)
    dbg_csol->Output("Game speed: %g frames per second\n", g_GameTimer.GetFrameRate());
  else
    dbg_csol->Output("Game speed: unpaced\n");
  Score = 0;
  Lives = -1;
  Cursor_Sprite = -1;
  Cursor_Subimage = 0;
  Transition_Kind = 0;
  GR_Window_Set_Cursor(int(option_showcursor) - 1);
  GR_D3D_Set_Texture_Interpolation(g_InterpolatePixels);
}

void StartGame(bool restart) {
  if (GameFlow_Services().effectsStart != nullptr) GameFlow_Services().effectsStart();
  dbg_csol->Output("Done g_EffectsManager.Init()\n");
  g_States.RestoreStates(false);
  g_States.SaveStates();
  dbg_csol->Output("Done RenderStateManager\n");
  Create_Object_Lists();
  dbg_csol->Output("Done ObjectLists\n");
  // An extension that cannot initialise stops the start.
  bool initialised = false;
  try {
    initialised = Extension_Initialize();
  } catch (const QJKZLException& exception) {
    QJCatchKZLException(exception);
  }
  if (!initialised) {
    Run_Running = false;
    return;
  }
  dbg_csol->Output("Done Extension_Initialize\n");
  SizeRunRoomList();
  DropCarriedInstances(restart);
  if (!restart) RoomTransitions_Reset();
  if (g_bWaitForDebuggerConnect) return;

  if (New_Room == ROOM_CHANGE_END_GAME || New_Room == ROOM_CHANGE_END_AFTER_ERROR) {
    dbg_csol->Output("Game ended before loading first room\n");
    Run_Running = false;
    return;
  }
  // Any other code (none, a restart, a load asked for before any room) starts
  // in the first room of the order.
  if (New_Room < 0) New_Room = Room_Number() > 0 ? Room_First() : ROOM_CHANGE_NONE;
  if (!Room_Exists(New_Room)) {
    // A game without a playable first room cannot start.
    dbg_csol->Output("Game ended before loading first room\n");
    Run_Running = false;
    return;
  }
  dbg_csol->Output("About to startroom\n");
  StartRoom(New_Room, true);
  // A switch the first room asked for happens before the first frame; a
  // request made while the second room starts is left to the frame loop.
  if (New_Room >= 0) SwitchRoom(New_Room);
  MemoryManager::DumpMemory(nullptr, nullptr, false);
}

void GameFlow_EndRun() {
  EndRoom(true);
  DeleteRunRooms();
  // An extension that cannot finalise skips the resets below.
  bool finalised = false;
  try {
    finalised = Extension_Finalize();
  } catch (const QJKZLException& exception) {
    QJCatchKZLException(exception);
  }
  if (!finalised) return;
  GR_Window_Set_Cursor(0);
  Audio_SoundStopAll(true);
  GR_Text_ResetToDefault();
  g_States.Reset();
  CleanCollisions();
  if (GameFlow_Services().effectsEnd != nullptr) GameFlow_Services().effectsEnd();
  if (g_SDTimeSourceParent != nullptr) g_SDTimeSourceParent->DestroyChildren();
  DoGenerationalGC(kCollectAllGenerations);
}

void LoadGame() {
  New_Room = ROOM_CHANGE_NONE;
  IO_Clear();
  Command_LoadGame(Load_GameName.c_str());
}

void GameFlow_Init() {
  FrameLoop_Hooks().startGame = StartGame;
  FrameLoop_Hooks().endGame = GameFlow_EndRun;
  RoomChangeHooks& changes = Step_RoomChangeHooks();
  changes.restartGame = RestartGame;
  changes.loadGame = LoadGame;
  Step_Hooks().checkLoadGame = [] { Check_LoadGameState(); };
  changes.switchRoom = SwitchRoomHook;
  MotionCommands_InstallPlacementTests(true);
}

void GameFlow_Reset() {
  FrameLoop_Hooks().startGame = nullptr;
  FrameLoop_Hooks().endGame = nullptr;
  Step_RoomChangeHooks() = RoomChangeHooks();
  GameFlow_Services() = GameFlowServices();
  RoomTransitions_Reset();
  RoomCommands_Reset();
  Step_Hooks().checkLoadGame = nullptr;
  GameSave_Reset();
  MotionCommands_InstallPlacementTests(false);
}
