// The saved game container. A load stages the whole stream (run globals,
// cameras, rooms with their layers and unregistered instances, and a check
// of the global-variable and virtual-key blocks) before the running game is
// touched: the form has no length, checksum or end mark, so a damaged or
// cut save can only be told from a good one by reading it to the end.
#include "Files/GameFlow/GameSave.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Buffer/SavedFields.h"
#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/RefStringRecord.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/GameFlow/GameFlowServices.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/IO/LoadSave.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/RoomList.h"
#include "Files/Room/RoomSize.h"
#include "Files/Step/Step.h"
#include "Files/Variable/GlobalSaveForm.h"

using namespace saved_fields;  // the typed fields the container is made of

std::string Load_GameName;

namespace {

int s_queuedBuffer = -1;  // the buffer the next step loads from
int s_fileBuffer = -1;    // the buffer a file load made, freed after the load
int32_t s_lastVersion = 0;

// A save's first block: a small game's whole save; larger ones grow it.
constexpr int kSaveBufferSize = 0x20000;

void PutF64(IBuffer* buffer, double number) { buffer->WriteScalar(eBuffer_F64, BufferScalar::Real(number)); }

bool GetF64(IBuffer* buffer, double* out) {
  BufferScalar field;
  if (buffer->BytesLeft() < 8 || buffer->ReadScalar(eBuffer_F64, field) != kBufferOk) return false;
  *out = field.kind == BufferScalar::Kind::Real ? field.real : static_cast<double>(field.integer);
  return true;
}

const char* CaptionText(const RefString* caption) {
  return caption != nullptr && caption->get() != nullptr ? caption->get() : "";
}

bool GetCaption(IBuffer* buffer, std::string* out) {
  char* text = nullptr;
  if (!GetText(buffer, &text)) return false;
  *out = text != nullptr ? text : "";
  QJ_MEM_FREE(text);
  return true;
}

void SetCaption(RefString*& caption, const std::string& text) {
  if (caption != nullptr) caption->dec();
  caption = RefString::CreateCopy(text.c_str());
}

// Fields 2 to 18 of the container.
struct RunGlobalsRecord {
  int32_t gameId = 0, currentRoom = 0, newRoom = 0, transition = 0, score = 0;
  bool scoreShow = false, scoreShowSet = false;
  std::string scoreCaption;
  int32_t lives = 0;
  bool livesShow = false;
  std::string livesCaption;
  double health = 0.0;
  bool healthShow = false;
  std::string healthCaption;
  int32_t cursorSprite = 0, cursorSubimage = 0;
  bool drawAutomatic = false;

  bool Read(IBuffer* buffer) {
    return GetS32(buffer, &gameId) && GetS32(buffer, &currentRoom) && GetS32(buffer, &newRoom) &&
           GetS32(buffer, &transition) && GetS32(buffer, &score) && GetBool(buffer, &scoreShow) &&
           GetBool(buffer, &scoreShowSet) && GetCaption(buffer, &scoreCaption) && GetS32(buffer, &lives) &&
           GetBool(buffer, &livesShow) && GetCaption(buffer, &livesCaption) && GetF64(buffer, &health) &&
           GetBool(buffer, &healthShow) && GetCaption(buffer, &healthCaption) &&
           GetS32(buffer, &cursorSprite) && GetS32(buffer, &cursorSubimage) &&
           GetBool(buffer, &drawAutomatic);
  }

  void Apply() const {
    Game_Id = gameId;
    Current_Room = currentRoom;
    New_Room = newRoom;
    Transition_Kind = transition;
    Score = score;
    Score_ShowCaption = scoreShow;
    Score_ShowCaptionSet = scoreShowSet;
    SetCaption(Score_Caption, scoreCaption);
    Lives = lives;
    Lives_ShowCaption = livesShow;
    SetCaption(Lives_Caption, livesCaption);
    Health = health;
    Health_ShowCaption = healthShow;
    SetCaption(Health_Caption, healthCaption);
    Cursor_Sprite = cursorSprite;
    Cursor_Subimage = cursorSubimage;
    Draw_Automatic = drawAutomatic;
  }
};

void WriteRunGlobals(IBuffer* buffer) {
  PutS32(buffer, kSaveGameVersion);
  for (int32_t value : {Game_Id, int32_t(Current_Room), int32_t(New_Room), Transition_Kind, Score}) {
    PutS32(buffer, value);
  }
  PutBool(buffer, Score_ShowCaption);
  PutBool(buffer, Score_ShowCaptionSet);
  PutText(buffer, CaptionText(Score_Caption));
  PutS32(buffer, Lives);
  PutBool(buffer, Lives_ShowCaption);
  PutText(buffer, CaptionText(Lives_Caption));
  PutF64(buffer, Health);
  PutBool(buffer, Health_ShowCaption);
  PutText(buffer, CaptionText(Health_Caption));
  PutS32(buffer, Cursor_Sprite);
  PutS32(buffer, Cursor_Subimage);
  PutBool(buffer, Draw_Automatic);
}

// Reads the global-variable block without storing anything: the count must
// match this game's, every value must be whole.
bool CheckGlobalsBlock(IBuffer* buffer) {
  int32_t count = 0;
  if (!GetS32(buffer, &count)) return false;
  if (count != g_nGlobalVariables) {
    QJError("Save game format has changed");
    return false;
  }
  if (count > 0 && g_pGlobal == nullptr) return false;
  auto skipValues = [buffer](int32_t values, bool keyed) {
    for (int32_t i = 0; i < values; ++i) {
      int32_t key = 0;
      if (keyed && !GetS32(buffer, &key)) return false;
      RValue value;
      const bool read = value.DeSerialise(buffer);
      FREE_RValue(&value);
      if (!read) return false;
    }
    return true;
  };
  if (!skipValues(count, false)) return false;
  int32_t flags = 0;
  if (!GetS32(buffer, &flags) || !CountFits(buffer, flags, 4)) return false;
  if (buffer->Seek(eBuffer_Relative, 4 * flags) < 0) return false;
  int32_t pairs = 0;
  if (!GetS32(buffer, &pairs) || !CountFits(buffer, pairs, 8)) return false;
  // Told here, before anything is replaced: the read at commit keeps quiet.
  if (pairs != (g_pGlobal != nullptr ? global_save_form::MapCount() : 0))
    QJError("Save game format has changed");
  return skipValues(pairs, true);
}

// The global variables stored from a block CheckGlobalsBlock accepted. Its
// messages were raised then; raised here they would throw out of a load
// half carried out.
void StoreGlobals(IBuffer* buffer) {
  const bool suppressed = g_fSuppressErrors;
  const bool occurred = Code_Error_Occured;
  g_fSuppressErrors = true;
  Variable_Global_DeSerialise(buffer);
  g_fSuppressErrors = suppressed;
  Code_Error_Occured = occurred;
}

// The virtual-key block: its tag, a count the table holds and the keys' bytes.
bool CheckVirtualKeysBlock(IBuffer* buffer) {
  int32_t tag = 0;
  int32_t count = 0;
  return GetS32(buffer, &tag) && tag == kSaveGameVersion && GetS32(buffer, &count) && count >= 0 &&
         count <= kVirtualKeySlots && buffer->BytesLeft() >= int64_t(count) * kVirtualKeySavedSize;
}

// A staged room dropped: its instances never joined anything but the
// collector's container, so they leave without events.
void DiscardStagedRoom(CRoom* room) {
  if (room == nullptr) return;
  for (CInstanceRoomList* list : {&room->m_Active, &room->m_Deactive}) {
    while (CInstance* instance = list->first()) {
      list->Remove(instance);
      if (g_fGarbageCollection) RemoveGlobalObject(instance);
      delete instance;
    }
  }
  CLayerManager::CleanRoomLayers(room);
  delete room;
}

struct StagedLoad {
  RunGlobalsRecord globals;
  int globalsAt = 0;
  std::vector<std::unique_ptr<CCamera>> cameras;
  int32_t maxId = 0, maxTileId = 0;
  std::vector<CRoom*> rooms;
  int keysAt = 0;
  std::string failure;

  ~StagedLoad() {
    for (CRoom* room : rooms) DiscardStagedRoom(room);
  }

  // False with the reason the player is told in `failure`.
  bool Read(IBuffer* buffer) {
    int32_t version = 0;
    if (!GetS32(buffer, &version)) return Refuse(kDamaged);
    s_lastVersion = version;
    if (version != kSaveGameVersion) return Refuse("save version " + std::to_string(version));
    if (!globals.Read(buffer)) return Refuse(kDamaged);
    globalsAt = buffer->Position();
    if (!CheckGlobalsBlock(buffer) || !CCameraManager::ReadBlock(buffer, &cameras)) return Refuse(kDamaged);
    int32_t count = 0;
    if (!GetS32(buffer, &count) || !CountFits(buffer, count, 4) || !GetS32(buffer, &maxId) ||
        !GetS32(buffer, &maxTileId)) {
      return Refuse(kDamaged);
    }
    rooms.assign(size_t(count), nullptr);
    for (CRoom*& room : rooms) {
      bool present = false;
      if (!GetBool(buffer, &present)) return Refuse(kDamaged);
      if (!present) continue;
      room = new CRoom();
      if (!room->DeSerialise(buffer, false)) return Refuse(kDamaged);
    }
    // Loading it would leave the game without a running room.
    const int32_t current = globals.currentRoom;
    if (current < 0 || current >= count || rooms[size_t(current)] == nullptr)
      return Refuse("current room " + std::to_string(current) + " is not in the save");
    keysAt = buffer->Position();
    return CheckVirtualKeysBlock(buffer) || Refuse(kDamaged);
  }

 private:
  static constexpr const char* kDamaged = "save data damaged or truncated";

  bool Refuse(std::string reason) {
    failure = std::move(reason);
    return false;
  }
};

// The current room's instances join the id map, their objects, their layers
// and (active ones) the collision tree.
void RegisterRoomInstances(CRoom* room) {
  for (CInstanceRoomList* list : {&room->m_Active, &room->m_Deactive}) {
    for (CInstance* instance = list->first(); instance != nullptr; instance = instance->m_pRoomNext) {
      if (CInstance::Find(instance->i_id) != nullptr) continue;
      instance->SetObjectIndex(instance->i_objindex, !instance->Is(INSTANCE_DEACTIVATED));
      instance->SetID(instance->i_id, true);
      CLayerManager::AddInstance(room, instance);
      if (list == &room->m_Active) CollisionInsert(instance);
    }
  }
}

// Everything read: the running game is replaced.
void Commit(StagedLoad& staged, IBuffer* buffer) {
  staged.globals.Apply();
  buffer->Seek(eBuffer_Start, staged.globalsAt);
  StoreGlobals(buffer);
  g_CM.Install(&staged.cameras);
  if (Run_Room != nullptr) {
    Run_Room->ClearInstances();
    Run_Room->ClearDeactiveInstances();
  }
  Object_ClearAllInstanceInfo();
  FINALIZE_Instance_Class();
  Room_Set_maxid(staged.maxId);
  Room_Set_maxtileid(staged.maxTileId);
  Run_Room_Set(nullptr);
  for (CRoom*& room : Run_Room_List) {
    if (room == nullptr) continue;
    for (CViewKZ& view : room->m_Views) view.cameraID = -1;
    delete room;
    room = nullptr;
  }
  Run_Room_List = std::move(staged.rooms);
  staged.rooms.clear();
  const bool inList = Current_Room >= 0 && size_t(Current_Room) < Run_Room_List.size();
  Run_Room_Set(inList ? Run_Room_List[size_t(Current_Room)] : nullptr);
  Draw_Room_SetSize();
  if (Run_Room != nullptr) RegisterRoomInstances(Run_Room);
  RebuildTree(true);
  buffer->Seek(eBuffer_Start, staged.keysAt);
  VirtualKeys_DeSerialise(buffer);
}

// The container at the buffer's position; false when a room refused.
bool WriteContainer(IBuffer* buffer) {
  WriteRunGlobals(buffer);
  Variable_Global_Serialise(buffer);
  g_CM.Serialize(buffer);
  PutS32(buffer, static_cast<int32_t>(Run_Room_List.size()));
  PutS32(buffer, room_maxid);
  PutS32(buffer, room_maxtileid);
  for (CRoom* room : Run_Room_List) {
    PutBool(buffer, room != nullptr);
    if (room != nullptr && !room->Serialise(buffer)) return false;
  }
  VirtualKeys_Serialise(buffer);
  return true;
}

// The bytes the container takes at the buffer's position, padding included:
// written once into a growing buffer of the same alignment, starting at the
// same offset within an alignment step. -1 when it cannot be written.
int64_t ContainerSize(const IBuffer* target) {
  const int alignment = std::max(target->Alignment(), 1);
  int64_t stream = int64_t(target->Position());
  if (target->Type() == eBuffer_Format_Wrap) stream += target->WrapOffset();
  const int lead = static_cast<int>(stream % alignment);
  IBuffer scratch(kSaveBufferSize, eBuffer_Format_Grow, alignment);
  if (scratch.Alignment() != alignment) return -1;
  scratch.Seek(eBuffer_Start, lead);
  if (!WriteContainer(&scratch)) return -1;
  return int64_t(scratch.Position()) - lead;
}

// Whether `needed` bytes fit from the buffer's position without being cut
// or wrapping round; a growing buffer is grown first, so the write cannot
// stop half way.
bool ContainerFits(IBuffer* buffer, int64_t needed) {
  // A buffer of unsigned bytes only refuses every other typed write.
  if (buffer->Type() == eBuffer_Format_Fast) return false;
  const int64_t end = int64_t(buffer->Position()) + needed;
  if (buffer->Type() != eBuffer_Format_Grow) return end <= buffer->Size();
  if (end > IBuffer::kMaxSize) return false;
  return end <= buffer->Size() || buffer->Resize(static_cast<int>(end));
}

void ForgetFileBuffer() {
  if (s_fileBuffer < 0) return;
  if (GetIBuffer(s_fileBuffer) != nullptr) FreeIBuffer(s_fileBuffer);
  s_fileBuffer = -1;
}

void Tag(const char* text) {
  if (g_DebugBuild == 0 && GameFlow_Services().debugTag != nullptr) GameFlow_Services().debugTag(text);
}

}  // namespace

bool GameSave_Write(IBuffer* buffer) {
  // Refused before the first byte: the script error may throw, and a
  // half-written container would load as garbage.
  for (CRoom* room : Run_Room_List) {
    if (room != nullptr && room->m_physicsWorld) {
      QJError("ERROR: game_save unavailable for rooms using physics");
      return false;
    }
  }
  // The container is sized before the buffer is touched: a fixed buffer
  // would keep a cut save, a wrapping one would overwrite its own start, and
  // either would look like a good save to the caller.
  const int start = buffer->Position();
  const int64_t needed = ContainerSize(buffer);
  if (needed < 0 || !ContainerFits(buffer, needed)) return false;
  if (!WriteContainer(buffer)) {
    buffer->Seek(eBuffer_Start, start);
    return false;
  }
  return true;
}

bool Command_SaveGame(int bufferIndex) {
  IBuffer* buffer = GetIBuffer(bufferIndex);
  if (buffer == nullptr) return false;
  if (!GameSave_Write(buffer)) return false;
  Tag("Save game");
  return true;
}

bool Command_SaveGame(const char* fileName) {
  const int index = CreateBuffer(kSaveBufferSize, eBuffer_Format_Grow, 1);
  if (index < 0) return false;
  IBuffer* buffer = GetIBuffer(index);
  bool saved = Command_SaveGame(index);
  if (saved) {
    saved = LoadSave::WriteFile(fileName, reinterpret_cast<const char*>(buffer->Data()), buffer->UsedSize());
  }
  FreeIBuffer(index);
  return saved;
}

bool Command_LoadGame(int bufferIndex) {
  if (s_fileBuffer >= 0) {
    dbg_csol->Output("WARNING: Load game being ignored due to load game already queued\n");
    return false;
  }
  if (GetIBuffer(bufferIndex) == nullptr) {
    dbg_csol->Output("WARNING: No buffer available for %d\n", bufferIndex);
    return false;
  }
  s_queuedBuffer = bufferIndex;
  Tag("Load game");
  return true;
}

bool Command_LoadGame(const char* fileName) {
  if (fileName == nullptr) {
    dbg_csol->Output("WARNING: Game load failed, null filename passed\n");
    return false;
  }
  if (s_fileBuffer >= 0) {
    dbg_csol->Output("WARNING: Load game being ignored due to load game already queued\n");
    return false;
  }
  std::string path;
  if (LoadSave::SaveFileExists(fileName)) {
    path = LoadSave::GetSaveFileName(fileName);
  } else if (LoadSave::BundleFileExists(fileName)) {
    path = LoadSave::GetBundleFileName(fileName);
  }
  int length = 0;
  char* bytes = path.empty() ? nullptr : LoadSave::ReadFile(path, &length);
  if (bytes == nullptr) {
    dbg_csol->Output("WARNING: Game load failed, %s not found\n", path.empty() ? fileName : path.c_str());
    return false;
  }
  const int index = AllocateIBuffer(bytes, length, true, eBuffer_Format_Grow, 1);
  if (index < 0) {
    QJ_MEM_FREE(bytes);
    return false;
  }
  if (!Command_LoadGame(index)) {
    FreeIBuffer(index);
    return false;
  }
  s_fileBuffer = index;
  return true;
}

bool Check_LoadGameState() {
  const int index = s_queuedBuffer;
  s_queuedBuffer = -1;
  if (index < 0) return false;
  // The file's buffer goes whatever happens, a script error raised while
  // the save is read included.
  struct ForgetFile {
    ~ForgetFile() { ForgetFileBuffer(); }
  } forgetFile;
  // A buffer freed since the request has nothing to load.
  IBuffer* queued = GetIBuffer(index);
  if (queued == nullptr) {
    dbg_csol->Output("WARNING: Game load failed, buffer %d no longer exists\n", index);
    return false;
  }
  // Reads stop at the used bytes, not at the end of the block, and start at
  // the beginning whatever the buffer's position.
  IBuffer stream(queued->Data(), queued->UsedSize(), eBuffer_Format_Fixed, 1, false);
  StagedLoad staged;
  if (!staged.Read(&stream)) {
    dbg_csol->Output("WARNING: Game load failed, %s\n", staged.failure.c_str());
    return false;
  }
  Commit(staged, &stream);
  return true;
}

int32_t Get_SaveGameVersion() { return s_lastVersion; }

void GameSave_Reset() {
  s_queuedBuffer = -1;
  ForgetFileBuffer();
  s_lastVersion = 0;
  Load_GameName.clear();
}
