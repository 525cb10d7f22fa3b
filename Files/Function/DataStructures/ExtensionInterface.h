// The functions native extension libraries call to build and read maps,
// lists and buffers. They are exported by the executable under these plain
// names (C linkage), so a library loaded at run time finds them by name.
// Structures are named by their slot index; handle errors, messages and
// locking are those of the built-ins each one stands on.
#pragma once

#include <cstdint>

struct RValue;

extern "C" {
int dsMapCreate();
void dsMapClear(int map);
// Each adds the pair only when the key is absent ("ds_map_add").
void dsMapAddInt(int map, const char* key, int value);  // stored as a number
void dsMapAddDouble(int map, const char* key, double value);
void dsMapAddInt64(int map, const char* key, int64_t value);
void dsMapAddString(int map, const char* key, const char* value);
void dsMapAddPtr(int map, const char* key, void* value);
void dsMapAddList(int map, const char* key, int list);         // a live list, marked as nested
void dsMapAddRValue(int map, const char* key, RValue* value);  // a copy

int dsListCreate();
void dsListClear(int list);
void dsListAddInt(int list, int value);  // stored as a number
void dsListAddInt64(int list, int64_t value);
void dsListAddDouble(int list, double value);
void dsListAddString(int list, const char* value);
// Appends the map's index, marked as a nested map: the list owns the map.
void dsListAddMap(int list, int map);
// The element's text while the list holds it; null for any other kind and
// for a position outside the list.
const char* dsListGetValueString(int list, int position);
// The element's number; 0 for any other kind and outside the list.
double dsListGetValueDouble(int list, int position);
// "Data structure with index does not exist." and 0 for no live list.
int dsListGetSize(int list);

// A live buffer's size in bytes through size (true); false and size
// untouched otherwise. The middle argument is kept for the signature
// libraries were built against; nothing is stored through it.
bool bufferGetContents(int buffer, void* unused, int* size);
// Only grow buffers: resized, and whether the size now equals newSize.
bool bufferResize(int buffer, int newSize);
}

// Keeps the exported functions in every program that registers the
// data-structure built-ins (a static library drops unreferenced objects).
void ExtensionInterface_Keep();
