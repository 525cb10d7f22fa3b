// The OpenGL view: the game window (an SDL window) and the program's one
// OpenGL context (compatibility profile, 24-bit depth, 8-bit stencil, double
// buffered). It shows the splash while the engine starts, brackets every
// frame (BeginRender before drawing, EndRender after it, swapping only when
// asked), keeps the window-size globals current with the drawable size, and
// answers the frame loop's display questions (refresh rate, swap interval).
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "Files/MainLoop/FrameDisplay.h"
#include "desktop/GLUtility.h"
#include "desktop/ShellStates.h"

// The part of a W by H view that shows a render target of the given aspect:
// the whole view when tracking the window size, else pillar- or
// letter-boxed and centred (x, y, width, height).
struct ViewRect {
  double x, y, width, height;
};
ViewRect GLView_TrackingFillRect(double viewWidth, double viewHeight, float targetAspect,
                                 bool trackWindowSize);

// Drawable pixels per window point, measured when the view opens (1.0 until
// then). The render target is the render size times this.
extern double g_backingScaleFactor;

class ShellGLView final : public IShellView, public IFrameDisplay {
 public:
  ShellGLView() = default;
  ~ShellGLView() override;
  ShellGLView(const ShellGLView&) = delete;
  ShellGLView& operator=(const ShellGLView&) = delete;

  // Opens the hidden window of width by height and its context, makes it
  // current, sets the render size and draws the splash once. With no splash
  // file (or an empty name) nothing is drawn in the splash states. False,
  // with the reason in `why`, when no window or context can be made.
  bool Open(int width, int height, const std::string& splashFile, std::string& why);
  // Destroys the context and the window.
  void Close();
  SDL_Window* Window() const { return m_window; }
  SDL_GLContext Context() const { return m_context; }

  // IShellView.
  bool ContextCreated() override { return m_contextCreated; }
  void BeginRender(bool drawSplash) override;
  void EndRender(int width, int height, bool flip, bool flush) override;
  void ClearToBlack() override;
  void Show() override;
  // Full screen of the kind wind_fullscreen_borderless asks; sets
  // wind_fullscreen once the window is full screen.
  void EnterFullScreen() override;
  void ContentSize(int& width, int& height) override;

  // IFrameDisplay: the display's rate, 0 when it does not say (the offscreen
  // driver and Xvfb); the swap interval is passed to SDL, which may refuse it.
  float RefreshRate() override;
  void SetSwapInterval(int blanks) override;

  // The render size in points. The same size again does nothing; a new one
  // asks for a clear and replaces the render target.
  void SetRenderSize(double width, double height);
  double RenderWidth() const { return m_renderWidth; }
  double RenderHeight() const { return m_renderHeight; }
  GLRenderTarget* RenderTarget() const { return m_target.get(); }
  ViewRect TrackingFillRect();
  bool trackWindowSize = false;

  // The window changed size: the next BeginRender clears once.
  void Reshape() { m_requiresClear = true; }
  void SetSplashFile(const std::string& path);
  const GLPlainTexture& Splash() const { return m_splash; }

  // Saves the first frame the running game presents, just before its swap,
  // as the PNG file `name` through the capture screen_save uses (so into the
  // game's save area; scripts/screenshot makes the README's picture so).
  void CaptureFirstGameFrame(std::string name) { m_capturePath = std::move(name); }
  bool FrameCaptured() const { return m_frameCaptured; }

  // Buffer swaps so far, and render targets made (tests, the benchmark).
  int64_t Swaps() const { return m_swaps; }
  int64_t TargetsMade() const { return m_targetsMade; }

 private:
  void UpdateDeviceSize();

  SDL_Window* m_window = nullptr;
  SDL_GLContext m_context = nullptr;
  bool m_contextCreated = false;
  bool m_requiresClear = true;
  double m_renderWidth = 0, m_renderHeight = 0;
  std::unique_ptr<GLRenderTarget> m_target;
  GLPlainTexture m_splash;
  int m_swapInterval = -1;
  int64_t m_swaps = 0;
  int64_t m_targetsMade = 0;
  std::string m_capturePath;
  bool m_frameCaptured = false;
  bool m_unseen = false;  // on the offscreen driver: no window is ever shown
};

// The runner's view (set by the shell; null before): what the platform calls
// below reach.
void GLView_SetMain(ShellGLView* view);
// The swap interval of the view's context.
void setWaitForVBlank(int interval);
// Installs the display hooks of graphics resets and the vertical-sync switch:
// the switch sets the frame loop's g_Sync; a reset takes the main view's
// window into or out of (desktop) full screen as wind_fullscreen asks and
// passes g_Sync to its context.
void GLView_InstallDisplaySync();
// The game window and the OpenGL context (null without a view).
SDL_Window* GetWindow();
SDL_GLContext GetOglContext();
