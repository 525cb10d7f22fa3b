// What the surfaces hand the modules below them, and their reset.
#include "Files/Camera/CameraManager.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Graphics/DrawClear.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/RoomDraw/RoomDrawHooks.h"
#include "Files/Sprite/SpriteAdd.h"
#include "Files/Surface/Surface.h"
#include "Files/Surface/SurfaceTargets.h"

void SurfaceRecords_Reset();

namespace {

// The clears' view of the stage-0 target: its size and its texture's size.
bool CurrentTargetSize(int* width, int* height, int* textureWidth, int* textureHeight) {
  const RSurface* surface = GR_Surface_Get(QJKZL_surface_get_target());
  if (surface == nullptr) return false;
  const TextureTableEntry* entry = GR_Texture_Get_NoLoad(surface->texture);
  *width = surface->width;
  *height = surface->height;
  *textureWidth = entry != nullptr ? entry->textureWidth : surface->width;
  *textureHeight = entry != nullptr ? entry->textureHeight : surface->height;
  return true;
}

}  // namespace

void Surface_Init() {
  RoomDraw_Hooks().surfaceStackDepth = Surface_StackDepth;
  DrawClear_SetTargetSource(CurrentTargetSize);
  CameraManager_SetDestroyedListener(GR_handle_destroyed_camera);
  HandleValidation_SetSurfaceCountSource(GR_Surface_IdBound);
  Sprite_SetPlaceholderMaker(Surface_MakeSpritePlaceholder);
}

void Surface_Reset() {
  SurfaceTargets_Reset();
  SurfaceRecords_Reset();
}
