#define GL_GLEXT_PROTOTYPES 1
#include "desktop/GLView.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/Graphics/DisplaySyncHooks.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLUnreadFrames.h"
#include "desktop/VBlank.h"
#include "desktop/WindowFullScreen.h"

double g_backingScaleFactor = 1.0;

namespace {

ShellGLView* s_mainView = nullptr;

void CheckViewError(const char* tag) {
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) dbg_csol->Output("OpenGL Error Check: %s: 0x%04X\n", tag, error);
}

// The context the view asks for first, and the plainer one it falls back to.
SDL_GLContext CreateContext(SDL_Window* window) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  if (SDL_GLContext context = SDL_GL_CreateContext(window)) return context;
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  return SDL_GL_CreateContext(window);
}

}  // namespace

ViewRect GLView_TrackingFillRect(double viewWidth, double viewHeight, float targetAspect,
                                 bool trackWindowSize) {
  if (trackWindowSize) return {0, 0, viewWidth, viewHeight};
  const float W = float(viewWidth), H = float(viewHeight);
  const float v = W / H, t = targetAspect;
  if (v > t) {
    const float w = t * H;
    return {(W - w) * 0.5f, 0, w, H};
  }
  const float h = W / t;
  return {0, (H - h) * 0.5f, W, h};
}

ShellGLView::~ShellGLView() { Close(); }

bool ShellGLView::Open(int width, int height, const std::string& splashFile, std::string& why) {
  m_window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (m_window == nullptr) {
    why = SDL_GetError();
    return false;
  }
  m_context = CreateContext(m_window);
  if (m_context == nullptr) {
    why = SDL_GetError();
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
    return false;
  }
  SDL_GL_MakeCurrent(m_window, m_context);
  // The render-buffer stack brackets every pass from the first splash on,
  // before the renderer itself starts.
  if (!GLFunctions_Ready() && !GLFunctions_LoadFromSDL()) {
    why = "the OpenGL context lacks entry points the renderer needs";
    Close();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  dbg_csol->Output("OpenGL view: %dx%d window on the %s video driver\n", width, height, driver);
  m_unseen = driver != nullptr && std::strcmp(driver, "offscreen") == 0;
  g_WindowWidth = g_ClientWidth = width;
  g_WindowHeight = g_ClientHeight = height;
  int pointsWide = 0, pixelsWide = 0, ignored = 0;
  SDL_GetWindowSize(m_window, &pointsWide, &ignored);
  SDL_GL_GetDrawableSize(m_window, &pixelsWide, &ignored);
  g_backingScaleFactor = pointsWide > 0 && pixelsWide > 0 ? double(pixelsWide) / pointsWide : 1.0;
  if (!splashFile.empty()) SetSplashFile(splashFile);
  m_requiresClear = true;
  SetRenderSize(width, height);
  m_contextCreated = true;
  // The splash once, stretched over the whole view.
  UpdateDeviceSize();
  glViewport(0, 0, g_DeviceWidth, g_DeviceHeight);
  if (m_splash.tid != 0) GLUtility_RenderFullScreen(m_splash, g_DeviceWidth, g_DeviceHeight);
  glFinish();
  return true;
}

void ShellGLView::Close() {
  if (m_context != nullptr) {
    SDL_GL_MakeCurrent(m_window, m_context);
    m_target.reset();
    GLUtility_FreeTexture(m_splash);
    SDL_GL_DeleteContext(m_context);
    m_context = nullptr;
  }
  if (m_window != nullptr) SDL_DestroyWindow(m_window);
  m_window = nullptr;
  m_contextCreated = false;
}

void ShellGLView::UpdateDeviceSize() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_window, &w, &h);
  g_ClientWidth = g_DeviceWidth = w;
  g_ClientHeight = g_DeviceHeight = h;
}

void ShellGLView::SetRenderSize(double width, double height) {
  if (m_context == nullptr) {
    dbg_csol->Output("Nil context detected ");
    return;
  }
  if (width == m_renderWidth && height == m_renderHeight) return;
  m_requiresClear = true;
  SDL_GL_MakeCurrent(m_window, m_context);
  m_target.reset();
  m_renderWidth = width;
  m_renderHeight = height;
  UpdateDeviceSize();
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(m_window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) {
    g_DisplayWidth = mode.w;
    g_DisplayHeight = mode.h;
  } else {
    g_DisplayWidth = g_DisplayHeight = 0;
  }
  const double targetWidth = width * g_backingScaleFactor, targetHeight = height * g_backingScaleFactor;
  dbg_csol->Output("!!!!########  rendersize=(%f,%f) - displayWidthHeight(%d,%d)\n", targetWidth,
                   targetHeight, g_DeviceWidth, g_DeviceHeight);
  m_target = std::make_unique<GLRenderTarget>(targetWidth, targetHeight);
  ++m_targetsMade;
}

ViewRect ShellGLView::TrackingFillRect() {
  int w = 0, h = 0;
  if (m_window != nullptr) SDL_GetWindowSize(m_window, &w, &h);
  const float aspect = m_target ? m_target->AspectWbyH() : 1.0f;
  return GLView_TrackingFillRect(w, h, aspect, trackWindowSize);
}

void ShellGLView::BeginRender(bool drawSplash) {
  if (m_context == nullptr) return;
  SDL_GL_MakeCurrent(m_window, m_context);
  // Nobody sees this window: unless a reader known before the frame may
  // want it (a capture, or game code that reads the screen or may read it
  // past the built-ins), what nobody reads is not drawn.
  GLUnread_Allow(m_unseen && m_capturePath.empty() && !Code_ReadsFrames());
  UpdateDeviceSize();
  CheckViewError("beginRender 1");
  // The pass draws into the window's own framebuffer: its entry on the
  // render-buffer stack is what a surface target returns to.
  pushRenderBufferStack();
  bindFBO(g_defaultFramebuffer, g_DeviceWidth, g_DeviceHeight);
  if (m_target) m_target->Bind();
  CheckViewError("beginRender 2");
  glViewport(0, 0, g_DeviceWidth, g_DeviceHeight);
  glScissor(0, 0, g_DeviceWidth, g_DeviceHeight);
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  glClearColor(clear[0], clear[1], clear[2], 1.0f);
  glClearDepth(1.0);
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (m_requiresClear) {
    m_requiresClear = false;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // The splash always starts from a cleared buffer.
  if (drawSplash) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLUtility_RenderFullScreenProportional(m_splash, g_DeviceWidth, g_DeviceHeight);
  }
  glColorMask(mask[0], mask[1], mask[2], mask[3]);
  glEnable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  // The pass changed OpenGL state behind the render-state manager: once the
  // renderer runs, every state it asked for goes to OpenGL again.
  if (g_GraphicsInitialised) g_States.Force();
}

void ShellGLView::EndRender(int, int, bool flip, bool flush) {
  if (m_context == nullptr) return;
  // The frame to be captured gets what it still owes the window while its
  // render pass is open, as if nothing had been left for later.
  if (flush && Run_Running && !m_capturePath.empty()) Graphics_SettleWindowContent();
  popRenderBufferStack();
  CheckViewError("endRender 1");
  bindFBO(g_defaultFramebuffer, -1, -1);
  glDrawBuffer(GL_BACK);
  CheckViewError("endRender 2");
  if (flip) {
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    glViewport(0, 0, w, h);
    glScissor(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
  }
  // Waiting for the frame to be drawn serves only a window someone sees; a
  // read-back waits for the pixels it reads anyway.
  if (!m_unseen) glFinish();
  if (g_FrameTimingMethod == FRAME_TIMING_VBLANK) WaitForVBlank(g_SyncInterval);
  if (flush && Run_Running && !m_capturePath.empty()) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    Screen_SaveRect(m_capturePath.c_str(), 0, 0, w, h, true, "RUNNER_SCREENSHOT");
    m_capturePath.clear();
    m_frameCaptured = true;
  }
  if (flush) {
    SDL_GL_SwapWindow(m_window);
    ++m_swaps;
  }
}

void ShellGLView::ClearToBlack() {
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ShellGLView::Show() {
  if (m_window != nullptr) SDL_ShowWindow(m_window);
}

void ShellGLView::EnterFullScreen() {
  if (m_window == nullptr) return;
  if (!WindowFullScreen_IsOn(m_window)) WindowFullScreen_Toggle(m_window);
  if (WindowFullScreen_IsOn(m_window)) wind_fullscreen = true;
}

void ShellGLView::ContentSize(int& width, int& height) {
  width = height = 0;
  if (m_window != nullptr) SDL_GetWindowSize(m_window, &width, &height);
}

float ShellGLView::RefreshRate() {
  SDL_DisplayMode mode;
  const int display = m_window != nullptr ? SDL_GetWindowDisplayIndex(m_window) : 0;
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return float(mode.refresh_rate);
}

void ShellGLView::SetSwapInterval(int blanks) {
  // Asked every frame; SDL hears only changes (Xvfb refuses them anyway).
  if (m_context == nullptr || blanks == m_swapInterval) return;
  m_swapInterval = blanks;
  SDL_GL_SetSwapInterval(blanks);
}

void ShellGLView::SetSplashFile(const std::string& path) {
  GLUtility_FreeTexture(m_splash);
  GLUtility_LoadTextureFile(path, m_splash);
  if (m_splash.tid != 0)
    dbg_csol->Output("Splash %s (%dx%d)\n", path.c_str(), m_splash.width, m_splash.height);
}

void GLView_SetMain(ShellGLView* view) { s_mainView = view; }

namespace {

void ShellSetVSync(bool on) { g_Sync = on ? 1 : 0; }

// The frame loop passes g_Sync on only while it paces frames by vertical
// blanks, so a reset applies it itself.
void ShellReapplyWindowState() {
  dbg_csol->Output("Calling GraphicsResetM\n");
  SDL_Window* window = GetWindow();
  if (window != nullptr && WindowFullScreen_IsOn(window) != wind_fullscreen) WindowFullScreen_Toggle(window);
  setWaitForVBlank(g_Sync);
}

}  // namespace

void GLView_InstallDisplaySync() {
  DisplaySyncHooks_Set(DisplaySyncHooks{ShellSetVSync, ShellReapplyWindowState});
}

void setWaitForVBlank(int interval) {
  if (s_mainView != nullptr) s_mainView->SetSwapInterval(interval);
}

SDL_Window* GetWindow() { return s_mainView != nullptr ? s_mainView->Window() : nullptr; }

SDL_GLContext GetOglContext() { return s_mainView != nullptr ? s_mainView->Context() : nullptr; }
