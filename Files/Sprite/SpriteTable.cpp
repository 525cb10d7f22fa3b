/*
 * Keeps sprites in numbered slots, with their names in a parallel vector, a filtered lookup from
 * name to index, and tickets that tell whether a download may still deliver to its slot.
 * Sprite_Init registers the chunk loader, Sprite_Load replaces the whole table, and run-time
 * changes add, occupy, empty or drop single slots. Sprite_Data reads g_spriteSlots, a copy of the
 * item vector's address and length, so code that resizes that vector must call ShowSlots before
 * anyone looks up a sprite.
 */
#include "Files/Sprite/SpriteTable.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/CHashMap.h"
#include "Files/Base/NameFilter.h"
#include "Files/Base/NameKey.h"
#include "Files/Base/NameTablesEpoch.h"
#include "Files/Base/TextUtils.h"
#include "Files/Code/AssetLookup.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Sequence/SpriteSequence.h"
#include "Files/Sprite/Sprite.h"

// Starts null with count 0, so a lookup before the table is filled finds nothing.
SpriteSlots g_spriteSlots;

namespace {

constexpr const char* kUndefinedSpriteName = "<undefined>";

// Slot i holds sprite i (null: empty) and its name (owned; null when empty).
struct SpriteTableState {
  std::vector<CSprite*> items;
  std::vector<char*> names;
  // Two slots can carry the same name, so an entry is compared with the slot's index before it is
  // deleted.
  CHashMap<const char*, int, 3> lookup;
  NameFilter filter;              // over lookup's names, built on the first find
  std::vector<uint32_t> tickets;  // per slot; 0: no download holds it
  // Not reset when the table is emptied, so a ticket from before a reload does not match one
  // issued after it.
  uint32_t lastTicket = 0;
  SpriteSlotHook canceller = nullptr;
  SpriteSlotHook dirtyMarker = nullptr;
};

// Built on first use, so callers do not depend on the initialization order of globals.
SpriteTableState& Table() {
  static SpriteTableState table;
  return table;
}

// Called after every change to the slots' vector: the inline lookup reads
// its copy of the vector's place and length.
void ShowSlots() {
  const std::vector<CSprite*>& items = Table().items;
  g_spriteSlots = {items.data(), items.size()};
}

// Each slot is nulled right after its sprite is freed, so a lookup made while later sprites are
// torn down does not return a freed one.
void DestroySprites() {
  for (CSprite*& sprite : Table().items) {
    CSprite::Free(sprite);
    sprite = nullptr;
  }
  Table().items.clear();
  ShowSlots();
}

void FreeNames() {
  for (char*& name : Table().names) {
    delete[] name;
    name = nullptr;
  }
  Table().names.clear();
}

// The hooks and the ticket counter stay; only the contents go.
void EmptyTable() {
  DestroySprites();
  FreeNames();
  Table().tickets.clear();
  Table().lookup.Clear();
  Table().filter.Forget();
}

ChunkResult LoadSpriteChunk(uint8_t* chunk, uint32_t length, uint8_t* base) {
  return Sprite_Load(chunk, length, base) ? ChunkResult::Loaded : ChunkResult::Malformed;
}

}  // namespace

void Sprite_Init() {
  EmptyTable();
  RegisterChunkLoader(ChunkTag("SPRT"), LoadSpriteChunk);
  AssetLookup_Install(ASSET_SPRITE,
                      {Sprite_Find, Sprite_Name, Sprite_Exists, Sprite_List, Sprite_Find, NameTables_Epoch});
}

bool Sprite_Load(uint8_t* chunk, uint32_t length, uint8_t* chunkBase) {
  uint32_t count = 0;
  if (!Chunk_CountedList(chunk, length, "SPRT", count)) return false;
  // Everything is read before the table changes, so a bad record leaves it as it was.
  std::vector<std::unique_ptr<CSprite>> sprites(count);
  // Kept from the first pass because the second one reads the names from the records.
  std::vector<const uint8_t*> records(count, nullptr);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadU32LE(chunk + 4 + size_t(i) * 4);
    // A zero offset still uses up an index: offsets A, 0, B put sprites in slots 0 and 2, so
    // Sprite_Number gives 3 and CountSprites 2.
    if (offset == 0) continue;
    uint8_t* record = nullptr;
    sprites[i] = std::make_unique<CSprite>();
    // An early return frees the sprites built so far through their unique_ptrs.
    if (!Wad_Pointer(offset, 4, record) || !sprites[i]->LoadFromChunk(record, chunkBase)) return false;
    records[i] = record;
  }
  EmptyTable();
  SpriteTableState& table = Table();
  table.items.assign(count, nullptr);
  // Needed once, after the vector gets its final size; the loop below only writes elements, which
  // the inline lookup sees through the same pointer.
  ShowSlots();
  table.names.assign(count, nullptr);
  for (uint32_t i = 0; i < count; ++i) {
    if (sprites[i] == nullptr) continue;
    const char* recordName = nullptr;
    Wad_Text(ReadU32LE(records[i]), recordName);
    // A null name becomes an empty string, so a filled slot has a name of its own to free later.
    table.names[i] = NewTextCopy(recordName != nullptr ? recordName : "");
    table.lookup.Insert(table.names[i], int(i));
    table.filter.Add(NameKey(table.names[i]).hash);
    // Ownership passes from the unique_ptr to the table here, to end in CSprite::Free.
    CSprite* sprite = sprites[i].release();
    sprite->i_index = int(i);
    sprite->i_name = table.names[i];
    table.items[i] = sprite;
  }
  return true;
}

int Sprite_Number() { return int(Table().items.size()); }

int CountSprites() {
  int count = 0;
  for (const CSprite* sprite : Table().items) count += sprite != nullptr ? 1 : 0;
  return count;
}

bool Sprite_Exists(int index) { return Sprite_Data(index) != nullptr; }

const char* Sprite_Name(int index) {
  // The existence test comes first because it also keeps the index in range for the names vector.
  if (!Sprite_Exists(index) || Table().names[size_t(index)] == nullptr) return kUndefinedSpriteName;
  return Table().names[size_t(index)];
}

int Sprite_Find(const char* name) { return name != nullptr ? Sprite_Find(NameKey(name)) : -1; }

int Sprite_Find(const NameKey& key) { return FindFiltered(Table().filter, Table().lookup, key); }

void Sprite_List(std::vector<int>& indices) {
  for (int i = 0; i < Sprite_Number(); ++i)
    if (Table().items[size_t(i)] != nullptr) indices.push_back(i);
}

// The index is the slot count before the append: with 12 slots the new sprite is number 12,
// "__newsprite12".
int Sprite_AddEmpty() {
  SpriteTableState& table = Table();
  const int index = Sprite_Number();
  char name[256];
  std::snprintf(name, sizeof(name), "__newsprite%d", index);
  table.names.push_back(NewTextCopy(name));
  table.items.push_back(new CSprite());
  // push_back may have moved the vector's storage, so the inline lookup's copy is renewed before
  // the new slot is used.
  ShowSlots();
  table.lookup.Insert(table.names.back(), index);
  table.filter.Add(NameKey(table.names.back()).hash);
  table.items.back()->i_index = index;
  table.items.back()->i_name = table.names.back();
  return index;
}

void Sprite_DropLast() {
  SpriteTableState& table = Table();
  if (table.items.empty()) return;
  const int index = Sprite_Number() - 1;
  // The index is handed out again: no claim on it may survive.
  if (size_t(index) < table.tickets.size()) table.tickets.resize(size_t(index));
  CSprite::Free(table.items.back());
  char* name = table.names.back();
  if (name != nullptr) {
    // The name is still read here, so the lookup is dealt with before the string is freed; an
    // entry pointing at another slot stays.
    const int* registered = table.lookup.Find(name);
    if (registered != nullptr && *registered == index) table.lookup.Delete(name);
  }
  delete[] name;
  table.items.pop_back();
  ShowSlots();
  table.names.pop_back();
}

// Fills a slot in place and does not grow the table, so ShowSlots is not needed. A sprite or name
// already there is kept, and the name is registered again either way.
CSprite* Sprite_Occupy(int index) {
  if (index < 0 || index >= Sprite_Number()) return nullptr;
  SpriteTableState& table = Table();
  if (table.items[size_t(index)] == nullptr) table.items[size_t(index)] = new CSprite();
  if (table.names[size_t(index)] == nullptr) {
    char name[256];
    std::snprintf(name, sizeof(name), "__newsprite%d", index);
    table.names[size_t(index)] = NewTextCopy(name);
  }
  table.lookup.Insert(table.names[size_t(index)], index);
  table.filter.Add(NameKey(table.names[size_t(index)]).hash);
  Sprite_Bind(index);
  return table.items[size_t(index)];
}

void Sprite_Bind(int index) {
  CSprite* sprite = Sprite_Data(index);
  if (sprite == nullptr) return;
  sprite->i_index = index;
  sprite->i_name = Table().names[size_t(index)];
}

bool Sprite_Delete(int index) {
  CSprite* sprite = Sprite_Data(index);
  if (sprite == nullptr) return false;
  // Done while the sprite is still in its slot, so the canceller runs before anything is freed.
  Sprite_EndPendingLoads(index);
  SpriteTableState& table = Table();
  CSprite::Free(sprite);
  // The slot stays, empty, so the indices of later sprites do not shift.
  table.items[size_t(index)] = nullptr;
  char* name = table.names[size_t(index)];
  // Another slot may have taken the name since; only this slot's entry goes.
  if (name != nullptr) {
    const int* registered = table.lookup.Find(name);
    if (registered != nullptr && *registered == index) table.lookup.Delete(name);
  }
  delete[] name;
  table.names[size_t(index)] = nullptr;
  return true;
}

void Sprite_SetLoadCanceller(SpriteSlotHook canceller) { Table().canceller = canceller; }

// The canceller receives the index unchecked; only the ticket access is guarded by range.
void Sprite_EndPendingLoads(int index) {
  SpriteTableState& table = Table();
  if (table.canceller != nullptr) table.canceller(index);
  if (index >= 0 && size_t(index) < table.tickets.size()) table.tickets[size_t(index)] = 0;
}

// A new ticket replaces the slot's previous one: if slot 3 held 7 and now gets 8,
// Sprite_LoadTicketHolds(3, 7) turns false. The ticket list grows on demand, and a negative index
// gets 0, which does not hold.
uint32_t Sprite_NewLoadTicket(int index) {
  SpriteTableState& table = Table();
  if (index < 0) return 0;
  if (size_t(index) >= table.tickets.size()) table.tickets.resize(size_t(index) + 1, 0);
  // Zero means no claim, so when the counter wraps past 4294967295 it moves on to 1.
  if (++table.lastTicket == 0) ++table.lastTicket;
  table.tickets[size_t(index)] = table.lastTicket;
  return table.lastTicket;
}

bool Sprite_LoadTicketHolds(int index, uint32_t ticket) {
  const SpriteTableState& table = Table();
  // Ticket 0 is refused first, because it would otherwise match a slot whose claim was voided.
  return ticket != 0 && index >= 0 && size_t(index) < table.tickets.size() &&
         table.tickets[size_t(index)] == ticket;
}

void Sprite_SetInstancesDirtyMarker(SpriteSlotHook marker) { Table().dirtyMarker = marker; }

// Does nothing until a marker is installed.
void Sprite_MarkInstancesDirty(int index) {
  if (Table().dirtyMarker != nullptr) Table().dirtyMarker(index);
}

void Sprite_InitTextures() {
  for (CSprite* sprite : Table().items) {
    if (sprite == nullptr) continue;
    sprite->InitTexture(false);
    sprite->InitLocalTPE();
  }
}

void Sprite_FreeTextures() {
  for (CSprite* sprite : Table().items)
    if (sprite != nullptr) sprite->FreeTexture();
}

// Clearing the tickets makes downloads still under way fail their Sprite_LoadTicketHolds check.
void Sprite_Free() {
  DestroySprites();
  Table().tickets.clear();
}

// Textures are released before the sprites are destroyed, since Sprite_FreeTextures reaches them
// through the slots.
void FINALIZE_Sprite_Main() {
  Table().lookup.Clear();
  Table().filter.Forget();
  FreeNames();
  Sprite_FreeTextures();
  DestroySprites();
  Table().tickets.clear();
}

void FINALIZE_Sprite_Class() {}

bool Sprite_SequenceFramePosition(CSprite* sprite, float imageIndex, float* position) {
  // Returns before `position` is touched, so the caller's value stands.
  if (sprite == nullptr || sprite->i_sequence == nullptr) return false;
  return SpriteSequence_FramePosition(sprite->i_sequence, imageIndex, position);
}

int Sprite_SequenceKeyframeCount(CSprite* sprite) {
  if (sprite == nullptr || sprite->i_sequence == nullptr) return 0;
  return SpriteSequence_KeyframeCount(sprite->i_sequence);
}
