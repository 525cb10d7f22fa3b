// A whole saved game from outside bytes, queued and loaded as the next step
// does. The input either is the save itself (first byte even), names the
// current room of a good save of the small running game below (first byte 3
// modulo 4: bytes 1-4, little-endian), or edits that save: cut at a length
// and with bytes replaced at chosen places. A refused save must leave the
// running room, its instances and the score as they were; a good one must
// leave a running room, the one it names; no crash, no leak.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/ScriptError.h"
#include "Files/GameFlow/GameSave.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/RoomList.h"

namespace {

bool Ready() {
  g_fInhibitDefaultOutput = true;
  g_fSuppressErrors = true;
  g_fGarbageCollection = false;
  Object_Init();
  Object_Add();
  Object_Add();
  return true;
}

// Two rooms, the first running with two instances and a camera.
void BuildGame() {
  CLayerManager::Init();
  room_maxid = 100000;
  Run_Room_List = {new CRoom(), new CRoom()};
  Current_Room = 0;
  Run_Room_Set(Run_Room_List[0]);
  Run_Room->AddInstance(10.0f, 20.0f, 0, 0);
  Run_Room->AddInstance(30.0f, 40.0f, 5, 1);
  g_CM.CreateCamera();
  Score = 12;
}

// The container's third field, after the version tag and the game id.
constexpr size_t kCurrentRoomAt = 8;

std::vector<uint8_t> GoodSave() {
  IBuffer good(256, eBuffer_Format_Grow, 1);
  if (!GameSave_Write(&good)) std::abort();
  return std::vector<uint8_t>(good.Data(), good.Data() + good.Position());
}

void EndGame() {
  Run_Room_Set(nullptr);
  for (CRoom* room : Run_Room_List) delete room;
  Run_Room_List.clear();
  Object_ClearAllInstanceInfo();
  FINALIZE_Instance_Class();
  CameraManager_Reset();
  CLayerManager::ForgetScriptInstance();
  CLayerManager::Close();
  GameSave_Reset();
  BufferTable_Reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Ready();
  (void)ready;
  if (size == 0 || size > (1u << 20)) return 0;
  BuildGame();
  std::vector<uint8_t> save;
  bool roomNamed = false;
  int32_t namedRoom = 0;
  if (data[0] % 2 == 0) {
    save.assign(data + 1, data + size);
  } else if (data[0] % 4 == 3 && size >= 5) {
    save = GoodSave();
    roomNamed = true;
    std::memcpy(&namedRoom, data + 1, 4);
    std::memcpy(save.data() + kCurrentRoomAt, &namedRoom, 4);
  } else {
    save = GoodSave();
    // Bytes 1-2 cut the save; each following pair puts a byte at a place.
    if (size >= 3) save.resize(std::min(save.size(), size_t(data[1] | (data[2] << 8))));
    for (size_t i = 3; i + 1 < size && !save.empty(); i += 2) save[data[i] * 7 % save.size()] = data[i + 1];
  }
  CRoom* const room = Run_Room;
  const int instances = Instance_MapCount();
  const int index = AllocateIBuffer(nullptr, 0, false, eBuffer_Format_Grow, 1);
  IBuffer* buffer = GetIBuffer(index);
  buffer->WriteArray(eBuffer_U8, save.data(), int(save.size()));
  if (!Command_LoadGame(index)) std::abort();
  const bool loaded = Check_LoadGameState();
  if (!loaded && (Run_Room != room || Instance_MapCount() != instances || Score != 12)) std::abort();
  if (loaded && (Run_Room == nullptr || Run_Room != Run_Room_List[size_t(Current_Room)])) std::abort();
  // Only the game's two rooms can be current.
  if (roomNamed && loaded != (namedRoom == 0 || namedRoom == 1)) std::abort();
  EndGame();
  return 0;
}
