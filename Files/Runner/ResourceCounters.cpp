/*
 * Adapts the counting calls of five resource tables to one signature: the live count is returned,
 * the highest index and slot count go out by reference. Installing only hands over the functions;
 * the counting happens when they are called.
 */
#include "Files/Runner/ResourceCounters.h"

#include "Files/Font/FontTable.h"
#include "Files/Function/Misc/ResourceCounts.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Surface/Surface.h"
#include "Files/Vertex/BufferVertex.h"

namespace {

int CountVertexBufferSlots(int& maxIndex, int& allocatedSize) {
  return CountVertexBuffers(maxIndex, allocatedSize);
}

int CountSurfaces(int& maxIndex, int& allocatedSize) {
  // Only the number of surfaces is reported; the index and size keep the values of an empty table.
  maxIndex = -1;
  allocatedSize = 0;
  return GR_Surface_Count();
}

int CountAudioEmitters(int& maxIndex, int& allocatedSize) {
  int32_t highest = -1;
  int32_t slots = 0;
  const int32_t live = Audio_EngineGetNumEmitters(highest, slots);
  maxIndex = highest;
  allocatedSize = slots;
  return live;
}

int CountSpriteSlots(int& maxIndex, int& allocatedSize) {
  allocatedSize = Sprite_Number();
  // The highest slot, used or not: 10 slots give 9 even with 4 live sprites, and an empty table
  // gives -1.
  maxIndex = allocatedSize - 1;
  return CountSprites();
}

int CountFontSlots(int& maxIndex, int& allocatedSize) {
  allocatedSize = Font_Number();
  maxIndex = allocatedSize - 1;
  return CountFonts();
}

}  // namespace

void ResourceCounters_Install() {
  ResourceCounts_SetCounter(CountedTable::VertexBuffers, CountVertexBufferSlots);
  ResourceCounts_SetCounter(CountedTable::Surfaces, CountSurfaces);
  ResourceCounts_SetCounter(CountedTable::AudioEmitters, CountAudioEmitters);
  ResourceCounts_SetCounter(CountedTable::Sprites, CountSpriteSlots);
  ResourceCounts_SetCounter(CountedTable::Fonts, CountFontSlots);
}
