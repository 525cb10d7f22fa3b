// Surfaces drawn through the real driver: the window's frame entry pushed as
// the platform view pushes it, a default camera over the window, and the
// surface module's hooks installed.
#pragma once

#include <string>

#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/DrawClear.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/RoomDraw/RoomDrawHooks.h"
#include "Files/Surface/Surface.h"
#include "Files/Surface/SurfaceTargets.h"
#include "tests/Files/OpenGL/OpenGLFixtures.h"

class SurfaceTest : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    pushRenderBufferStack();
    bindFBO(0, GLHarness_Width(), GLHarness_Height());
    CameraManager_Reset();
    ViewCameras_Reset();
    CreateDefaultCamera();
    Surface_Init();
    WindowView();
  }
  void TearDown() override {
    Surface_Reset();
    RoomDraw_ResetHooks();
    DrawClear_SetTargetSource(nullptr);
    CameraManager_SetDestroyedListener(nullptr);
    CameraManager_Reset();
    ViewCameras_Reset();
    GLRenderTargets_Reset();
    ScriptErrors_Reset();
    RealGLTest::TearDown();
  }
  // The window as the room drawing sets it up: viewport and a default
  // camera over the whole of it.
  static void WindowView() {
    GR_D3D_Set_View_Port(0, 0, GLHarness_Width(), GLHarness_Height());
    UpdateDefaultCamera(0, 0, float(GLHarness_Width()), float(GLHarness_Height()), 0);
  }
  // The script error a call raises ("" when none).
  template <typename F>
  static std::string ErrorOf(F call) {
    try {
      call();
    } catch (const QJKZLException& error) {
      return error.message();
    }
    return "";
  }
  // A surface cleared to an opaque colour (red in the low byte).
  static int FilledSurface(int w, int h, uint32_t colour, eTextureFormat format = eTextureFormat_RGBA8) {
    const int id = GR_Surface_Create(w, h, -1, format);
    EXPECT_TRUE(QJKZL_surface_set_target(id, -1));
    GR_Draw_Clear(colour);
    EXPECT_TRUE(QJKZL_surface_reset_target());
    return id;
  }
  // RGBA bytes of a surface pixel, read through the screenshot.
  static uint32_t SurfacePixel(int id, int x, int y) {
    IBitmap* bitmap = GR_Surface_Screenshot_Part(id, x, y, 1, 1);
    if (bitmap == nullptr) return 0xDEADBEEF;
    void* row = nullptr;
    int stride = 0;
    const uint32_t pixel = *static_cast<uint32_t*>(bitmap->LockBits(0, &row, &stride));
    bitmap->UnlockBits();
    delete bitmap;
    return pixel;
  }
};
