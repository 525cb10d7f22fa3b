/*
 * Gives tests a hidden OpenGL window whose pixels they can read back. GLHarness_Open creates the
 * window and context on first use and loads g_GL; GLHarness_InstallBackEnd builds on it by
 * resetting and installing the graphics back end, which GLHarness_RemoveBackEnd takes out again
 * while the window stays.
 */
#include "GLHarness.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "Files/Base/qjMatrix.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/OpenGLBackEnd.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;
const char* g_failure = nullptr;

bool OpenOnce() {
  // Benchmarks have no test main to set it; an explicit choice stays.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The comma expression stores the reason in g_failure and then returns false.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return g_failure = "SDL video could not start", false;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  g_window = SDL_CreateWindow("test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (g_window == nullptr) return g_failure = "no OpenGL window", false;
  g_context = SDL_GL_CreateContext(g_window);
  if (g_context == nullptr) return g_failure = "no OpenGL context", false;
  return true;
}

}  // namespace

bool GLHarness_Open(const char** why) {
  // A failure is remembered too: later calls do not try again but report the same reason.
  static const bool opened = OpenOnce();
  if (!opened) {
    if (why != nullptr) *why = g_failure;
    return false;
  }
  // Repeated on every call, since other code may have changed the current context or g_GL in
  // between.
  SDL_GL_MakeCurrent(g_window, g_context);
  if (!GLFunctions_LoadFromSDL()) {
    if (why != nullptr) *why = "OpenGL entry points missing";
    return false;
  }
  return true;
}

bool GLHarness_InstallBackEnd(const char** why) {
  if (!GLHarness_Open(why)) return false;
  OpenGL_Reset();
  GraphicsBackEnd_Reset();
  OpenGL_Install();
  Graphics::OpenWindow(nullptr, kWidth, kHeight, 0);
  return true;
}

void GLHarness_RemoveBackEnd() {
  Graphics_SetBackEnd(nullptr);
  OpenGL_Reset();
  GraphicsBackEnd_Reset();
}

int GLHarness_Width() { return kWidth; }
int GLHarness_Height() { return kHeight; }

uint32_t GLHarness_Pixel(int x, int y) {
  uint32_t pixel = 0;
  // OpenGL counts rows from the bottom, so y 0 reads row 47.
  g_GL.ReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
  return pixel;
}

void GLHarness_UsePixelProjection() {
  qjMatrix identity, projection;
  qjMatrix::SetIdentity(&identity);
  qjMatrix::SetIdentity(&projection);
  // Maps x from 0..64 to -1..1 and y from 0..48 to 1..-1; the negative scale turns y downwards.
  projection.m[0] = 2.0f / float(kWidth);
  projection.m[5] = -2.0f / float(kHeight);
  projection.m[12] = -1.0f;
  projection.m[13] = 1.0f;
  Graphics::SetMatrix(eMatrix_World, identity.m);
  Graphics::SetMatrix(eMatrix_View, identity.m);
  Graphics::SetMatrix(eMatrix_Projection, projection.m);
}
