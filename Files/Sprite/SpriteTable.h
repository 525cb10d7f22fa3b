// The sprite table: every sprite by index, with its name and the name map.
// Slots never move: a deleted sprite leaves an empty slot whose index is not
// reused, and new sprites are appended. The game data file's sprite chunk
// ("SPRT") fills the table at load. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CSprite;
struct NameKey;

// Empties the table and registers the SPRT chunk loader.
void Sprite_Init();
// Reads the sprite chunk; false (nothing stored) when a record leaves the file.
bool Sprite_Load(uint8_t* chunk, uint32_t length, uint8_t* chunkBase);

int Sprite_Number();  // slots, empty ones included
int CountSprites();   // non-empty slots
bool Sprite_Exists(int index);
// The table's slots as the inline lookup reads them; only the table changes it.
struct SpriteSlots {
  CSprite* const* items = nullptr;
  size_t count = 0;
};
extern SpriteSlots g_spriteSlots;

// Null for an index out of range or an empty slot. Every drawn sprite
// element and instance asks, so the look at the table is inline.
inline CSprite* Sprite_Data(int index) {
  return index >= 0 && size_t(index) < g_spriteSlots.count ? g_spriteSlots.items[index] : nullptr;
}
// "<undefined>" for an index out of range or an empty slot.
const char* Sprite_Name(int index);
// The index registered for a name; -1 when none.
int Sprite_Find(const char* name);
int Sprite_Find(const NameKey& key);
// Appends the index of every non-empty slot, ascending.
void Sprite_List(std::vector<int>& indices);

// Appends an empty sprite named "__newsprite<index>"; returns its index.
int Sprite_AddEmpty();
// Removes the last slot with its sprite and name: a failed add leaves the
// table as it was.
void Sprite_DropLast();
// The slot's sprite, made (and named again when its name went) for an empty
// slot; null for an index outside the table.
CSprite* Sprite_Occupy(int index);
// Gives the slot's sprite its index and name back after a load cleared them.
void Sprite_Bind(int index);
// Empties a slot and forgets its name, ending its pending loads; false for
// an index out of range or an empty slot. The slot count does not change.
bool Sprite_Delete(int index);

// Images still on their way into a slot (downloads, the load manager's
// requests). Deleting, replacing or assigning the slot ends them, so a late
// result is dropped instead of overwriting what the slot holds by then.
using SpriteSlotHook = void (*)(int index);
// The load manager's: cancels the slot's sprite load requests (null: none).
void Sprite_SetLoadCanceller(SpriteSlotHook canceller);
// Cancels the slot's requests and voids its download tickets.
void Sprite_EndPendingLoads(int index);
// A download's claim on the slot, voided by the next Sprite_EndPendingLoads
// or ticket of the slot; tickets are never 0 and never repeat.
uint32_t Sprite_NewLoadTicket(int index);
bool Sprite_LoadTicketHolds(int index, uint32_t ticket);
// Instances drawing or colliding with the sprite recompute their boxes after
// its frames changed; the instance layer installs the marker (null: none).
void Sprite_SetInstancesDirtyMarker(SpriteSlotHook marker);
void Sprite_MarkInstancesDirty(int index);

// Textures of run-time sprites, made from their pixels when the graphics
// device starts, and released.
void Sprite_InitTextures();
void Sprite_FreeTextures();
// Destroys every sprite and empties the slots; the names stay.
void Sprite_Free();
// At program end: names, textures and sprites.
void FINALIZE_Sprite_Main();
void FINALIZE_Sprite_Class();

// The image position of the sprite's own sequence for an image index; false
// when the sprite carries no sequence with a sprite-frames track.
bool Sprite_SequenceFramePosition(CSprite* sprite, float imageIndex, float* position);
// The keyframes of the sprite's sequence's sprite-frames track; 0 for a null
// sprite or one without.
int Sprite_SequenceKeyframeCount(CSprite* sprite);
