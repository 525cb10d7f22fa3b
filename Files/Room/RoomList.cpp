// The room table, its names and the room order.
#include "Files/Room/RoomList.h"

#include <cstdio>
#include <cstring>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/LazyNameIndex.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Base/NameTablesEpoch.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Code/AssetLookup.h"
#include "Files/Code/ReportNames.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Instance/Room.h"
#include "Files/Instance/RoomHooks.h"

std::vector<CRoom*> Run_Room_List;
int32_t room_maxtileid = 0;

namespace {

constexpr const char* kUnnamedRoom = "<undefined>";
constexpr size_t kRoomNameBuffer = 128;
constexpr uint32_t kRoomChunkTag = ChunkTag("ROOM");
// The room record's words read before anything else: up to the old tile list.
constexpr size_t kRoomRecordMinimum = 0x38;

// Owns the templates. It always has the same length as g_RoomNames, and one index addresses both;
// a null entry is an empty slot.
std::vector<CRoom*> g_Rooms;
// The table's own heap copies, freed with QJ_MEM_FREE, so a name stays valid when the template in
// its slot is replaced.
std::vector<char*> g_RoomNames;
// Room indices in playing order. Loading does not check them against the table, so users test an
// entry before indexing with it.
std::vector<int32_t> g_RoomOrder;

// Forgotten whenever a slot gains, loses or renames its room.
LazyNameIndex& RoomNames() {
  static LazyNameIndex names;
  return names;
}

// Takes ownership of room and name and frees what the slot held, so neither may be the pointer
// already stored there.
void RoomList_SetSlot(size_t index, CRoom* room, char* name) {
  RoomNames().Forget();
  delete g_Rooms[index];
  g_Rooms[index] = room;
  QJ_MEM_FREE(g_RoomNames[index]);
  g_RoomNames[index] = name;
}

void RoomList_Resize(size_t count) {
  RoomNames().Forget();
  // The vectors hold raw pointers, so slots about to be cut off are emptied first: going from 5 to
  // 3 frees slots 3 and 4. When growing, the loop does not run and the new slots are null.
  for (size_t i = count; i < g_Rooms.size(); ++i) RoomList_SetSlot(i, nullptr, nullptr);
  g_Rooms.resize(count, nullptr);
  g_RoomNames.resize(count, nullptr);
}

bool RoomList_Valid(int index) { return index >= 0 && size_t(index) < g_Rooms.size(); }

// A new slot at the end holding room, named "__newroom<index>".
int RoomList_Append(CRoom* room) {
  const int index = int(g_Rooms.size());
  char name[kRoomNameBuffer];
  std::snprintf(name, sizeof name, "__newroom%d", index);
  g_Rooms.push_back(room);
  g_RoomNames.push_back(qj_strdup(name));
  RoomNames().Forget();
  return index;
}

// Runtime rooms made from a template share its record and stored instances;
// they need them only while their instances are made, so a template that
// goes leaves them without rather than pointing at freed memory.
void RoomList_DetachRuntimeRooms(const CRoom* replaced) {
  for (CRoom* room : Run_Room_List) {
    // Sharing is recognised by an equal record pointer; a room that owns its record is left alone.
    if (room == nullptr || room->m_ownsRecord || room->m_pRoomRecord != replaced->m_pRoomRecord) continue;
    room->m_pRoomRecord = room->m_pRecordBase = nullptr;
    room->m_pStorageInstances = nullptr;
  }
}

bool RoomList_IsFirst(const CRoom* room) { return isFirstRoom(room); }

ChunkResult RoomList_LoadChunk(uint8_t* chunk, uint32_t length, uint8_t* base) {
  return Room_Load(chunk, length, base) ? ChunkResult::Loaded : ChunkResult::Malformed;
}

}  // namespace

void Room_Init() {
  RoomList_Resize(0);
  g_RoomOrder.clear();
  g_DisplayScaleX = g_DisplayScaleY = 1.0f;
  g_DisplayOffsetX = g_DisplayOffsetY = 0;
  RegisterChunkLoader(kRoomChunkTag, RoomList_LoadChunk);
  ReportNames_SetRoomSource(Room_Name);
  Room_SetFirstRoomTest(RoomList_IsFirst);
  // Room_Find is overloaded, so the casts pick the text and the NameKey versions.
  AssetLookup_Install(ASSET_ROOM,
                      {static_cast<int (*)(const char*)>(Room_Find), Room_Name, Room_Exists, Room_List,
                       static_cast<int (*)(const NameKey&)>(Room_Find), NameTables_Epoch});
}

bool Room_Prepare() { return true; }

void Room_Free() {
  // Cleared before the deletes so that it never points at a destroyed room. Runtime rooms go
  // before the templates because they may still share a template's record and stored instances.
  Run_Room = nullptr;
  for (CRoom*& room : Run_Room_List) {
    delete room;
    room = nullptr;
  }
  Run_Room_List.clear();
  RoomList_Resize(0);
  g_RoomOrder.clear();
}

int Room_Number() { return int(g_Rooms.size()); }
bool Room_Exists(int index) { return RoomList_Valid(index) && g_Rooms[size_t(index)] != nullptr; }
CRoom* Room_Data(int index) { return RoomList_Valid(index) ? g_Rooms[size_t(index)] : nullptr; }

const char* Room_Name(int index) {
  if (!Room_Exists(index) || g_RoomNames[size_t(index)] == nullptr) return kUnnamedRoom;
  return g_RoomNames[size_t(index)];
}

int Room_Find(const char* name) { return name != nullptr ? Room_Find(NameKey(name)) : -1; }

int Room_Find(const NameKey& key) {
  // Names are offered in increasing slot order and empty slots are skipped.
  return RoomNames().Find(key, [](auto&& offer) {
    for (size_t i = 0; i < g_Rooms.size(); ++i)
      if (g_Rooms[i] != nullptr) offer(g_RoomNames[i], int(i));
  });
}

int Room_Find(const CRoom* room) {
  for (size_t i = 0; i < g_Rooms.size(); ++i) {
    // Without the null test, a null room would match the first empty slot.
    if (room != nullptr && g_Rooms[i] == room) return int(i);
  }
  return -1;
}

void Room_List(std::vector<int>& out) {
  for (size_t i = 0; i < g_Rooms.size(); ++i) {
    if (g_Rooms[i] != nullptr) out.push_back(int(i));
  }
}

int CountRooms() {
  int count = 0;
  for (const CRoom* room : g_Rooms) count += room != nullptr ? 1 : 0;
  return count;
}

int Room_First() { return g_RoomOrder.empty() ? -1 : g_RoomOrder.front(); }
int Room_Last() { return g_RoomOrder.empty() ? -1 : g_RoomOrder.back(); }

bool isFirstRoom(const CRoom* room) {
  if (g_RoomOrder.empty()) return false;
  const int first = g_RoomOrder.front();
  // A first entry that is in range but whose slot is empty also matches only null.
  return RoomList_Valid(first) ? g_Rooms[size_t(first)] == room : room == nullptr;
}

int Room_Previous(int index) {
  const size_t n = g_RoomOrder.size();
  if (n < 2) return -1;
  // Starts at 1 because the first entry has no predecessor. With order 4, 7, 9, asking for 9 gives
  // 7. If an index is listed twice, its earliest place after the first entry counts.
  for (size_t i = 1; i < n; ++i) {
    if (g_RoomOrder[i] == index) return g_RoomOrder[i - 1];
  }
  return g_RoomOrder[n - 2];
}

int Room_Next(int index) {
  const size_t n = g_RoomOrder.size();
  if (n < 2) return -1;
  // The test comes before the decrement, so i runs from n - 2 down to 0 without wrapping below
  // zero. If an index is listed twice, its latest place before the last entry counts.
  for (size_t i = n - 1; i-- > 0;) {
    if (g_RoomOrder[i] == index) return g_RoomOrder[i + 1];
  }
  return g_RoomOrder[1];
}

bool Room_LoadOrder(const uint8_t* header, uint32_t length) {
  // Cleared before any check, so a failed load leaves an empty order, not the old one.
  g_RoomOrder.clear();
  if (header == nullptr || length < 2) return false;
  const uint32_t countWord = Header_RoomOrderWord(header[1]);
  // Computed in 64 bits so that a large word cannot wrap round and pass the test.
  if (uint64_t(countWord) * 4 + 4 > length) return false;
  const uint32_t count = ReadU32LE(header + size_t(countWord) * 4);
  // Counted in whole words: with length 100 and countWord 20 there are 25 words, so a count of 4
  // just fits and 5 is refused. This also bounds the reserve below.
  if (uint64_t(countWord) + 1 + count > uint64_t(length) / 4) return false;
  g_RoomOrder.reserve(count);
  for (uint32_t i = 0; i < count; ++i)
    g_RoomOrder.push_back(int32_t(ReadU32LE(header + (size_t(countWord) + 1 + i) * 4)));
  return true;
}

int Room_Get_maxid() { return room_maxid; }
int Room_Get_maxtileid() { return room_maxtileid; }
void Room_Set_maxtileid(int32_t id) { room_maxtileid = id; }

int Room_Add() {
  auto* room = new CRoom();
  room->CreateWADStorage();
  return RoomList_Append(room);
}

int Room_Duplicate(int index) {
  CRoom* source = Room_Data(index);
  if (source == nullptr) return -1;
  auto* room = new CRoom();
  room->m_ownsRecord = true;
  room->Assign(source, false, false);
  // The copy does not take the source's name: in a table of 12 slots it becomes index 12,
  // "__newroom12".
  return RoomList_Append(room);
}

bool Room_Assign(int destination, int source) {
  if (!Room_Exists(destination) || !Room_Exists(source)) return false;
  // A template of its own: it neither shares the source's record, which a
  // later assignment could free, nor holds live instances outside any room.
  auto* room = new CRoom();
  room->m_ownsRecord = true;
  room->Assign(g_Rooms[size_t(source)], false, false);
  // Must come before the delete, since it reads the old template's record pointer. The copy is
  // already complete by then, so destination and source may be the same slot.
  RoomList_DetachRuntimeRooms(g_Rooms[size_t(destination)]);
  delete g_Rooms[size_t(destination)];
  // Only the template changes; the slot keeps its name, so the name index stays valid.
  g_Rooms[size_t(destination)] = room;
  return true;
}

bool Room_Load(uint8_t* chunk, uint32_t length, uint8_t* base) {
  uint32_t count = 0;
  if (!Chunk_CountedList(chunk, length, "Room", count)) return false;
  RoomList_Resize(count);
  int lastCamera = -1;
  for (uint32_t i = 0; i < count; ++i) {
    // The offsets follow the count word, so the one for room 2 is at byte 12.
    const uint32_t offset = ReadU32LE(chunk + 4 + 4 * size_t(i));
    if (offset == 0) {
      // A zero offset still uses up its index, so the rooms after it keep their numbers.
      RoomList_SetSlot(i, nullptr, nullptr);
      continue;
    }
    uint8_t* record = nullptr;
    // Failing here or below leaves the rooms loaded so far in the table, where Room_Free or the
    // next resize to 0 releases them.
    if (!Wad_Pointer(offset, kRoomRecordMinimum, record)) return false;
    // In its slot first, so that it goes with the table when loading fails.
    auto* room = new CRoom();
    RoomList_SetSlot(i, room, nullptr);
    if (!room->LoadFromChunk(record, base)) return false;
    // The name is known only once the record has been read. It is written straight into the slot,
    // past RoomList_SetSlot, so the index has to be forgotten again.
    g_RoomNames[i] = room->m_pName != nullptr ? qj_strdup(room->m_pName) : nullptr;
    RoomNames().Forget();
    for (const CViewKZ& view : room->m_Views) {
      // A view whose camera could not be made carries -1 and so never raises the maximum.
      if (view.cameraID > lastCamera) lastCamera = view.cameraID;
    }
  }
  // Cameras made from now on are told apart from those of the rooms' views.
  if (lastCamera >= 0) g_CM.SetRoomCameraMark(lastCamera);
  return true;
}
