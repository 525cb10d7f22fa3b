/*
 * Turns pointers held inside rectangles into key and mouse button state. ProcessVirtualKeys
 * collects the keys hit in this step as a bit mask, compares it with the mask of the step before
 * and lets Apply write the press, hold or release. All functions share s_table, which must be
 * created before a slot can be handed out. The table can also be written to a buffer and read
 * back.
 */
#include "Files/Input/VirtualKeys.h"

#include <array>
#include <bitset>
#include <cmath>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/IO/InputState.h"
#include "Files/IO/PlatformInput.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/Support/NumberCasts.h"

namespace {

constexpr int32_t kSaveTag = 854;

using KeyMask = std::bitset<kVirtualKeySlots>;

struct VirtualKeyTable {
  bool exists = false;
  int count = 0;
  std::array<SVirtualKeyDef, kVirtualKeySlots> keys;
  // Keys pressed at the last step. Every slot has its bit: a table of 128
  // keys whose upper keys could never press would be a trap for scripts.
  KeyMask last;
};

VirtualKeyTable s_table;

bool InUse(const SVirtualKeyDef& key) { return (key.flags & kVirtualKeyInUse) != 0; }

bool Inside(const SVirtualKeyDef& key, int x, int y) {
  // Right and bottom are exclusive, so keys that share an edge are not both hit: with one at 0-32
  // and one at 32-64, x = 32 belongs to the second.
  return x >= key.left && x < key.right && y >= key.top && y < key.bottom;
}

KeyMask HitHeldPointers() {
  KeyMask mask;
  InputPointerEvent* pointers = IO_PointerEvents();
  for (int i = 0; i < kInputPointerEvents; ++i) {
    InputPointerEvent& pointer = pointers[i];
    // A negative state marks a held record that has not been tested yet.
    if (pointer.state >= 0) continue;
    float gx = 0, gy = 0;
    ConvertRawToGUI(float(pointer.x), float(pointer.y), &gx, &gy);
    // One past the int range (a very small GUI scale) stays at the range's
    // edge instead of wrapping to the far side.
    const int x = SaturatingTruncToInt32(gx), y = SaturatingTruncToInt32(gy);
    // The loop does not stop at the first hit: a pointer over overlapping keys works all of them.
    for (int k = 0; k < s_table.count; ++k)
      if (InUse(s_table.keys[size_t(k)]) && Inside(s_table.keys[size_t(k)], x, y)) mask.set(size_t(k));
    pointer.state = 0;  // each press is tested once
  }
  return mask;
}

// `now` and `moved` together mean a pointer has just entered, `now` alone that it stays, `moved`
// alone that it has left. With neither, a key code is not written at all, so what the keyboard
// reported stands.
void Apply(const SVirtualKeyDef& key, bool now, bool moved) {
  if (key.key != 0) {
    if (key.key < 0 || key.key >= kInputKeyCount) return;
    if (now) {
      IO_Key_Set_Down(key.key, true);
      if (moved) IO_Key_Set_Pressed(key.key, true);
    } else if (moved) {
      IO_Key_Set_Down(key.key, false);
      IO_Key_Set_Released(key.key, true);
    }
    return;
  }
  IO_Button_Or_Pressed(key.button, 0, now && moved);
  IO_Button_Or_Down(key.button, 0, now && !moved);
  IO_Button_Or_Released(key.button, 0, !now && moved);
}

void WriteWords(IBuffer* buffer, const SVirtualKeyDef& key) {
  uint8_t bytes[kVirtualKeySavedSize];
  WriteU16LE(bytes, key.flags);
  WriteU16LE(bytes + 2, key.index);
  const int32_t words[10] = {key.left,   key.top,         key.right,       key.bottom, key.width,
                             key.height, key.reserved[0], key.reserved[1], key.key,    key.button};
  // Flags and slot take bytes 0-3 and word i starts at 4 + 4 * i, so the key code is at 36, the
  // button at 40 and the end at 44. ReadWords relies on the same order.
  for (int i = 0; i < 10; ++i) WriteU32LE(bytes + 4 + 4 * i, uint32_t(words[i]));
  buffer->Write(bytes, 1, sizeof bytes);
}

SVirtualKeyDef ReadWords(const uint8_t* bytes) {
  SVirtualKeyDef key;
  key.flags = uint16_t(bytes[0] | (bytes[1] << 8));
  key.index = uint16_t(bytes[2] | (bytes[3] << 8));
  int32_t words[10];
  for (int i = 0; i < 10; ++i) words[i] = int32_t(ReadU32LE(bytes + 4 + 4 * i));
  key.left = words[0];
  key.top = words[1];
  key.right = words[2];
  key.bottom = words[3];
  key.width = words[4];
  key.height = words[5];
  key.reserved[0] = words[6];
  key.reserved[1] = words[7];
  key.key = words[8];
  key.button = words[9];
  return key;
}

bool ReadS32(IBuffer* buffer, int32_t& value) {
  uint8_t bytes[4];
  // On a short read the value is left as it was.
  if (buffer->Read(bytes, 1, 4) != 4) return false;
  value = int32_t(ReadU32LE(bytes));
  return true;
}

}  // namespace

void VirtualKeys_Create() {
  // The fresh table also clears the mask of the last step, so no key starts out as held.
  s_table = VirtualKeyTable();
  s_table.exists = true;
  s_table.count = kVirtualKeySlots;
  for (int i = 0; i < kVirtualKeySlots; ++i) s_table.keys[size_t(i)].index = uint16_t(i);
}

void VirtualKeys_Free() { s_table = VirtualKeyTable(); }

int VirtualKeys_Count() { return s_table.exists ? s_table.count : 0; }

SVirtualKeyDef* VirtualKeys_Get(int index) {
  if (index < 0 || index >= VirtualKeys_Count()) return nullptr;
  return &s_table.keys[size_t(index)];
}

// A slot counts as free when its flags are all 0, so one that is merely visible is taken. Nothing
// is reserved here: until the caller sets the flags, the next call returns the same slot.
SVirtualKeyDef* AllocateVirtualKey() {
  for (int i = 0; i < VirtualKeys_Count(); ++i)
    if (s_table.keys[size_t(i)].flags == 0) return &s_table.keys[size_t(i)];
  return nullptr;
}

void FreeVirtualKey(SVirtualKeyDef* key) {
  // Clearing the flags is all it takes; the rectangle, key code and slot number stay.
  if (key != nullptr) key->flags = 0;
}

void FreeVirtualKey(int index) { FreeVirtualKey(VirtualKeys_Get(index)); }

void DeleteAllVirtualKeys() {
  for (int i = 0; i < VirtualKeys_Count(); ++i) s_table.keys[size_t(i)].flags = 0;
}

void ProcessVirtualKeys() {
  if (!s_table.exists) return;
  // Runs even with a count of 0, so the held records are used up in this step either way.
  const KeyMask mask = HitHeldPointers();
  if (s_table.count > 0) {
    // The bits that differ are the keys entered or left. With last 0011 and mask 0110, changed is
    // 0101: key 0 is released, key 1 stays held and key 2 is pressed.
    const KeyMask changed = mask ^ s_table.last;
    for (int i = 0; i < s_table.count; ++i) {
      const SVirtualKeyDef& key = s_table.keys[size_t(i)];
      if (InUse(key)) Apply(key, mask[size_t(i)], changed[size_t(i)]);
    }
  }
  s_table.last = mask;
}

void VirtualKeys_Serialise(IBuffer* buffer) {
  uint8_t header[8];
  WriteU32LE(header, uint32_t(kSaveTag));
  WriteU32LE(header + 4, uint32_t(VirtualKeys_Count()));
  buffer->Write(header, 1, sizeof header);
  for (int i = 0; i < VirtualKeys_Count(); ++i) WriteWords(buffer, s_table.keys[size_t(i)]);
}

bool VirtualKeys_DeSerialise(IBuffer* buffer) {
  int32_t tag = 0, count = 0;
  if (!ReadS32(buffer, tag) || tag != kSaveTag) return false;
  // The table has room for 128 keys; a larger count is a damaged state.
  if (!ReadS32(buffer, count) || count < 0 || count > kVirtualKeySlots) return false;
  std::vector<uint8_t> bytes(size_t(count) * kVirtualKeySavedSize);
  // All key data is read before the table is touched, which keeps the old keys when the data ends
  // early. Two keys need 88 bytes.
  if (buffer->Read(bytes.data(), 1, bytes.size()) != bytes.size()) return false;
  if (!s_table.exists) VirtualKeys_Create();
  // Slots past the restored count keep their contents, but lookups and loops no longer reach them.
  s_table.count = count;
  for (int i = 0; i < count; ++i)
    s_table.keys[size_t(i)] = ReadWords(bytes.data() + size_t(i) * kVirtualKeySavedSize);
  return true;
}

void VirtualKeys_Reset() { s_table = VirtualKeyTable(); }
