// What the surfaces hand the modules below them, and their reset.
#include "Files/Camera/CameraManager.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Graphics/DrawClear.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/RoomDraw/RoomDrawHooks.h"
#include "Files/Sprite/SpriteAdd.h"
#include "Files/Surface/ApplicationSurface.h"
#include "Files/Surface/Surface.h"
#include "Files/Surface/SurfacePresent.h"
#include "Files/Surface/SurfaceTargets.h"

// Declared here because Surface.h does not offer it; only Surface_Reset below calls it.
void SurfaceRecords_Reset();

namespace {

// The clears' view of the stage-0 target: its size and its texture's size.
bool CurrentTargetSize(int* width, int* height, int* textureWidth, int* textureHeight) {
  // With the window as target the id is -1, which no record has, so the answer is false and the
  // four outputs stay untouched.
  const RSurface* surface = GR_Surface_Get(QJKZL_surface_get_target());
  if (surface == nullptr) return false;
  // The texture's size is asked for separately because it may differ from the surface's; without a
  // table entry the surface's own size stands in.
  const TextureTableEntry* entry = GR_Texture_Get_NoLoad(surface->texture);
  *width = surface->width;
  *height = surface->height;
  *textureWidth = entry != nullptr ? entry->textureWidth : surface->width;
  *textureHeight = entry != nullptr ? entry->textureHeight : surface->height;
  return true;
}

// The -1 makes stage 0 use the surface's own depth texture.
bool SetStageZeroTarget(int surface) { return QJKZL_surface_set_target_ext(0, surface, -1); }

void* SurfaceTexture(int surface, int* width, int* height) {
  const RSurface* record = GR_Surface_Get(surface);
  // The outputs are written only when the record exists, so a caller must check the result before
  // reading them.
  if (record == nullptr) return nullptr;
  *width = record->width;
  *height = record->height;
  return GR_Texture_Get_Surface(record->texture);
}

}  // namespace

void Surface_Init() {
  // This is a reference, so the assignments below take effect at once, whereas the frame hooks
  // further down are a copy that must be set back.
  RoomDrawHooks& roomDraw = RoomDraw_Hooks();
  roomDraw.surfaceStackDepth = Surface_StackDepth;
  roomDraw.applicationSurfaceUpkeep = ApplicationSurface_Upkeep;
  roomDraw.setSurfaceTarget = SetStageZeroTarget;
  roomDraw.resetSurfaceTarget = QJKZL_surface_reset_target;
  roomDraw.surfaceTexture = SurfaceTexture;
  roomDraw.renderSurfaceAspectAdjusted = RenderSurface_AspectAdjusted;
  roomDraw.surfaceCoversWindow = RenderSurface_CoversWindow;
  DrawClear_SetTargetSource(CurrentTargetSize);
  CameraManager_SetDestroyedListener(GR_handle_destroyed_camera);
  HandleValidation_SetSurfaceCountSource(GR_Surface_IdBound);
  // Fetching the hooks, changing one and setting them back keeps whatever the other fields already
  // hold.
  GraphicsFrameHooks frame = GraphicsFrame_Hooks();
  frame.freeAllSurfaces = GR_Surface_FreeAll;
  GraphicsFrame_SetHooks(frame);
  Sprite_SetPlaceholderMaker(Surface_MakeSpritePlaceholder);
}

void Surface_Reset() {
  GraphicsFrameHooks frame = GraphicsFrame_Hooks();
  // The hook is cleared only while it is still the one installed by Surface_Init, so a replacement
  // set by someone else survives.
  if (frame.freeAllSurfaces == GR_Surface_FreeAll) frame.freeAllSurfaces = nullptr;
  GraphicsFrame_SetHooks(frame);
  // The targets go first: SurfaceRecords_Reset frees textures without checking whether a surface
  // is still a current target.
  SurfaceTargets_Reset();
  SurfaceRecords_Reset();
  SurfacePresent_AllowCopy(true);
}
