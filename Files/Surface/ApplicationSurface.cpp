#include "Files/Surface/ApplicationSurface.h"

#include "Files/Camera/WindowViews.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/Surface/Surface.h"

bool g_creatingApplicationSurface = false;

namespace {

void UseDeviceSize() {
  g_ApplicationWidth = g_DeviceWidth;
  g_ApplicationHeight = g_DeviceHeight;
}

void CreateApplicationSurface() {
  // A surface of no pixels would swallow the whole frame.
  if (g_ApplicationWidth < 1 || g_ApplicationHeight < 1) UseDeviceSize();
  g_creatingApplicationSurface = true;
  g_ApplicationSurface = GR_Surface_Create(g_ApplicationWidth, g_ApplicationHeight, -1, eTextureFormat_RGBA8);
  g_creatingApplicationSurface = false;
  wind_regionwidth = g_ApplicationWidth;
  wind_regionheight = g_ApplicationHeight;
}

bool HasTexture(int surface) { return GR_Texture_Get_Surface(GR_Surface_Get_Texture(surface)) != nullptr; }

}  // namespace

void ApplicationSurface_Upkeep() {
  if (!g_AppSurfaceEnabled) {
    UseDeviceSize();
    if (GR_Surface_Exists(g_ApplicationSurface)) GR_Surface_Free(g_ApplicationSurface, true);
    g_ApplicationSurface = kNoApplicationSurface;
    g_bUsingAppSurface = false;
    return;
  }
  // Without a kept size (never switched off) the size stays: a 0 x 0
  // surface cannot be made.
  if (!g_bUsingAppSurface && g_OldApplicationWidth > 0 && g_OldApplicationHeight > 0) {
    g_ApplicationWidth = g_OldApplicationWidth;
    g_ApplicationHeight = g_OldApplicationHeight;
  }
  if (g_ApplicationSurface < 0 || !GR_Surface_Exists(g_ApplicationSurface)) CreateApplicationSurface();
  if (g_NewApplicationSize) {
    g_NewApplicationSize = false;
    GR_Surface_Resize(g_ApplicationSurface, g_NewApplicationWidth, g_NewApplicationHeight);
    g_ApplicationWidth = g_NewApplicationWidth;
    g_ApplicationHeight = g_NewApplicationHeight;
  }
  g_bUsingAppSurface = HasTexture(g_ApplicationSurface);
  // Drawing through a surface that could not be made would raise a script
  // error every frame: this frame goes straight to the window instead.
  if (!g_bUsingAppSurface) UseDeviceSize();
}

void INITIALIZE_Graphics_Window() {
  g_AppSurfaceEnabled = true;
  g_bUsingAppSurface = true;
  GR_View_Undefine_All();
}
