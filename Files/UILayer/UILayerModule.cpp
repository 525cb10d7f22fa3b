// What the UI layers hand the modules below them: the "UILR" chunk loader,
// the room drawing's per-view and GUI-pass layout, and the room start's
// creation of the layers' runner layers.
#include "Files/UILayer/UILayerModule.h"

#include "Files/GameFlow/GameFlowServices.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/RoomDraw/RoomDrawHooks.h"
#include "Files/UILayer/UILayerTree.h"

namespace {

ChunkResult LoadChunk(uint8_t* chunk, uint32_t length, uint8_t* base) {
  return UILayers_Load(chunk, length, base) ? ChunkResult::Loaded : ChunkResult::Refused;
}

void LayoutHook(const float rect[4], int mask) {
  UILayers_Layout(kz::uilayer::Rect{rect[0], rect[1], rect[2], rect[3]}, mask);
}

}  // namespace

void UILayers_Init() {
  RegisterChunkLoader(ChunkTag("UILR"), LoadChunk);
  RoomDraw_Hooks().layoutUILayers = LayoutHook;
  GameFlow_Services().createUILayers = UILayers_Create;
}

void UILayers_Reset() {
  UILayers_ResetState();
  if (FindChunkLoader(ChunkTag("UILR")) == LoadChunk) RegisterChunkLoader(ChunkTag("UILR"), nullptr);
  if (RoomDraw_Hooks().layoutUILayers == LayoutHook) RoomDraw_Hooks().layoutUILayers = nullptr;
  if (GameFlow_Services().createUILayers == UILayers_Create) GameFlow_Services().createUILayers = nullptr;
}
