/*
 * Holds the timelines by index in slots that own their timeline but usually borrow their name from
 * the game data, which must therefore outlive them. TimeLine_Init empties the table and registers
 * the loader, TimeLine_Load fills the slots, and TimeLine_Prepare then compiles the moments' code.
 * Timelines can also be added and deleted afterwards, and a deletion changes the index of later
 * ones. Slots free nothing when they are dropped or overwritten, so their contents must be
 * released or moved first.
 */
#include "Files/TimeLine/TimeLineTable.h"

#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/LazyNameIndex.h"
#include "Files/Base/NameTablesEpoch.h"
#include "Files/Code/AssetLookup.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/ReportNames.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/TimeLine/TimeLine.h"

namespace {

// A name points into the game data unless the runner made it, and only the
// runner's own names are released.
struct Slot {
  CTimeLine* timeline = nullptr;
  const char* name = nullptr;
  bool ownsName = false;
};

// Never destroyed with the other statics: the timelines stay reachable until
// FINALIZE_Timeline_Main, even on an exit from inside a frame.
std::vector<Slot>& Table() {
  static auto* table = new std::vector<Slot>();
  return *table;
}

// Forgotten whenever a slot gains, loses or moves its timeline or name.
LazyNameIndex& TimeLineNames() {
  static auto* names = new LazyNameIndex();
  return *names;
}

// Resets the ownership flag together with the pointer, so a name borrowed later in this slot is
// not deleted.
void ReleaseName(Slot& slot) {
  if (slot.ownsName) delete[] slot.name;
  slot.name = nullptr;
  slot.ownsName = false;
}

// Empties the slot but keeps it in the table. The name index is left to the caller to forget.
void ClearSlot(Slot& slot) {
  delete slot.timeline;
  slot.timeline = nullptr;
  ReleaseName(slot);
}

void DeleteTable() {
  for (Slot& slot : Table()) ClearSlot(slot);
  Table().clear();
  TimeLineNames().Forget();
}

// Tests the range only; a valid index may still be an empty slot.
bool ValidIndex(int index) { return index >= 0 && index < TimeLine_Number(); }

constexpr uint32_t kTMLN = ChunkTag("TMLN");

}  // namespace

void TimeLine_Init() {
  DeleteTable();
  ReportNames_SetTimeLineSource(TimeLine_Name);
  RegisterChunkLoader(kTMLN, MalformedUnlessLoaded<TimeLine_Load>);
  AssetLookup_Install(ASSET_TIMELINE, {TimeLine_Find, TimeLine_Name, TimeLine_Exists, TimeLine_List,
                                       TimeLine_Find, NameTables_Epoch});
}

void TimeLine_Quit() { DeleteTable(); }
void FINALIZE_Timeline_Main() { DeleteTable(); }

bool TimeLine_Load(uint8_t* chunk, uint32_t length, uint8_t* base) {
  uint32_t count = 0;
  // The count word and its offsets must fit together: 16 bytes hold 4 words, so at most 3 slots.
  // The sum is 64-bit because a count of 0xFFFFFFFF plus 1 would wrap to 0 and pass.
  if (!Chunk_Word(chunk, length, 0, count) || uint64_t(count) + 1 > uint64_t(length) / 4) {
    dbg_csol->Output("TMLN chunk: %u timeline slots do not fit its %u bytes\n", count, length);
    return false;
  }
  // Forgotten before the first change, because the failure exits below leave a table that is
  // already partly replaced.
  TimeLineNames().Forget();
  std::vector<Slot>& table = Table();
  // Surplus slots are cleared by hand, since shrinking the vector would drop their pointers
  // without freeing the timelines.
  for (size_t i = count; i < table.size(); ++i) ClearSlot(table[i]);
  table.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    Slot& slot = table[i];
    // Emptied before its offset is read, so a zero offset or a failed read leaves this slot empty.
    // After a failure, later slots keep what they held.
    ReleaseName(slot);
    delete slot.timeline;
    slot.timeline = nullptr;
    const uint32_t offset = ReadU32LE(chunk + 4 + size_t(i) * 4);
    if (offset == 0) continue;
    uint8_t* record = nullptr;
    const char* name = nullptr;
    if (!Wad_Pointer(offset, 8, record) || !Wad_Text(ReadU32LE(record), name)) {
      dbg_csol->Output("TMLN chunk: timeline %u lies outside the game data\n", i);
      return false;
    }
    auto* timeline = new CTimeLine();
    if (!timeline->LoadFromChunk(record, base)) {
      delete timeline;
      dbg_csol->Output("TMLN chunk: timeline %u could not be read\n", i);
      return false;
    }
    slot.timeline = timeline;
    // Borrowed from the game data; ReleaseName has already set ownsName to false.
    slot.name = name;
  }
  return true;
}

bool TimeLine_Prepare() {
  for (int i = 0; i < TimeLine_Number(); ++i) {
    CTimeLine* timeline = Table()[size_t(i)].timeline;
    if (timeline == nullptr) continue;
    // Together with the event type and step that Compile sets, this identifies the moment being
    // compiled.
    Current_Object = i;
    if (!timeline->Compile()) return false;
  }
  return true;
}

int TimeLine_Number() { return static_cast<int>(Table().size()); }

bool TimeLine_Exists(int index) { return ValidIndex(index) && Table()[size_t(index)].timeline != nullptr; }

const char* TimeLine_Name(int index) {
  if (!TimeLine_Exists(index)) return "<undefined>";
  const char* name = Table()[size_t(index)].name;
  return name != nullptr ? name : "<undefined>";
}

int TimeLine_Find(const char* name) { return name != nullptr ? TimeLine_Find(NameKey(name)) : -1; }

int TimeLine_Find(const NameKey& key) {
  return TimeLineNames().Find(key, [](auto&& offer) {
    for (int i = 0; i < TimeLine_Number(); ++i) {
      const Slot& slot = Table()[size_t(i)];
      if (slot.timeline != nullptr) offer(slot.name, i);
    }
  });
}

// Appends occupied indices in rising order and leaves what the vector already holds.
void TimeLine_List(std::vector<int>& indices) {
  for (int i = 0; i < TimeLine_Number(); ++i)
    if (Table()[size_t(i)].timeline != nullptr) indices.push_back(i);
}

CTimeLine* TimeLine_Data(int index) { return ValidIndex(index) ? Table()[size_t(index)].timeline : nullptr; }

// Adds at the end even when earlier slots are empty, so existing indices stay valid. With 7 slots
// the new one gets index 7 and the name "__newtimeline7".
int TimeLine_Add() {
  const int index = TimeLine_Number();
  char text[32];
  const int length = std::snprintf(text, sizeof text, "__newtimeline%d", index);
  // An array of its own, terminator included, because the slot outlives the local buffer and
  // ReleaseName uses delete[].
  char* name = new char[size_t(length) + 1];
  std::memcpy(name, text, size_t(length) + 1);
  Table().push_back(Slot{new CTimeLine(), name, true});
  TimeLineNames().Forget();
  return index;
}

// Deleting index 0 of A, B, C leaves B, C and an empty slot, so an index held for a later timeline
// must drop by one.
bool TimeLine_Delete(int index) {
  if (!TimeLine_Exists(index)) return false;
  std::vector<Slot>& table = Table();
  ClearSlot(table[size_t(index)]);
  // Later timelines move down one slot; the slot count stays the same.
  for (size_t i = size_t(index); i + 1 < table.size(); ++i) table[i] = table[i + 1];
  // After the shift this slot repeats the pointers of the one before it. It is overwritten rather
  // than cleared, since ClearSlot would delete the timeline that has just moved down.
  table.back() = Slot{};
  TimeLineNames().Forget();
  return true;
}

// Counts occupied slots only, so it can be lower than TimeLine_Number.
int CountTimelines() {
  int count = 0;
  for (const Slot& slot : Table())
    if (slot.timeline != nullptr) ++count;
  return count;
}
