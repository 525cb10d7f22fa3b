// Virtual keys: rectangles in GUI coordinates that act as a key, or as a
// mouse button of device 0, while a pointer is held down inside them. Every
// step's input update tests the held pointer records against the keys in use
// (visible or not; visibility only matters for drawing) and writes the result
// into the step's state, over the platform copy. The table is saved with the
// game state and emptied at room end.
#pragma once

#include <cstdint>

class IBuffer;

struct SVirtualKeyDef {
  uint16_t flags = 0;  // kVirtualKeyInUse, kVirtualKeyVisible; 0 is a free slot
  uint16_t index = 0;  // the slot; the script's handle is index + 1
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t width = 0, height = 0;
  int32_t reserved[2] = {};
  int32_t key = 0;     // the key it presses; 0 selects the button
  int32_t button = 0;  // device 0's button (1-5) when key is 0
};

constexpr uint16_t kVirtualKeyInUse = 1;
constexpr uint16_t kVirtualKeyVisible = 2;
constexpr int kVirtualKeySlots = 128;
// Bytes one key takes in a saved game state.
constexpr int kVirtualKeySavedSize = 44;

// The table of 128 free keys, each knowing its slot (IO_Init); freed by IO_Quit.
void VirtualKeys_Create();
void VirtualKeys_Free();
// The number of keys in the table (0 without one).
int VirtualKeys_Count();
// The key of a slot, or null outside the table.
SVirtualKeyDef* VirtualKeys_Get(int index);

// The first free key in slot order, or null when all are taken.
SVirtualKeyDef* AllocateVirtualKey();
void FreeVirtualKey(SVirtualKeyDef* key);
void FreeVirtualKey(int index);  // nothing outside the table
void DeleteAllVirtualKeys();

// Once per step after the platform copy. Every held pointer record is tested
// once (its state is then set to 0) against every key in use. A key with a
// key code presses it at the step a pointer enters, holds it down while one
// stays (over what the keyboard says) and releases it at the first step
// without one; codes outside 0-255 press nothing. A key with code 0 works
// its button: pressed at the entering step, down from the next one.
void ProcessVirtualKeys();

// Tag 854, the key count, then per key flags and slot (16 bits each) and ten
// 32-bit words, little-endian.
void VirtualKeys_Serialise(IBuffer* buffer);
// False, with the table unchanged, for another tag, a count outside 0-128 or
// data that ends early.
bool VirtualKeys_DeSerialise(IBuffer* buffer);

// Once per frame after the step (the frame loop's entry, installed by
// IO_Init): every visible key as an opaque white rectangle, GUI coordinates
// placed onto the drawing area inside the letterbox, through the debug-draw
// bracket below.
void IO_Render();

// The debug overlay's drawing pass the keys are drawn in; without it they
// go into the batch as it stands.
struct VirtualKeysDrawHooks {
  void (*begin)() = nullptr;
  void (*end)() = nullptr;
};
VirtualKeysDrawHooks& VirtualKeys_DrawHooks();

void VirtualKeys_Reset();
