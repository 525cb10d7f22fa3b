/*
 * Sets up the back end on the current context and keeps the state that depends on it.
 * GL_OpenWindow fixes the basic OpenGL state, runs GetOpenGLInfo to turn version and extension
 * texts into the capability globals, then creates the resources. During a frame, GL_SceneBegin and
 * GL_SceneEnd bracket the drawing, while the viewport and scissor functions store engine
 * coordinates and send flipped ones to OpenGL. At the end FINALIZE_Graphics_Display releases
 * device objects before dropping the programs. Capability answers describe the context only once
 * the probe has run.
 */
#include "Files/OpenGL/GLContext.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsLog.h"
#include "Files/Graphics/RenderStateSetters.h"  // g_InterpolatePixels
#include "Files/OpenGL/BuiltinShaders.h"
#include "Files/OpenGL/GLFramebufferRecords.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLStates.h"
#include "Files/OpenGL/GLTargetPool.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/GLTextures.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/OpenGL/VertexBatch.h"

int g_GLVersionMajor = 0;
int g_GLVersionMinor = 0;
const char* g_GLSLVersionString = nullptr;

// Stands until GetOpenGLInfo asks the driver, and remains if that query fails, because OpenGL then
// leaves the output untouched.
int MAX_TEXTURE_SIZE = 2048;
bool g_SupportVBOs = true;
bool g_SupportNPOT = true;
bool g_Support24bitDepth = true;
bool g_SupportDepthTexture = true;
bool g_SupportPackedDepthStencil = false;
bool g_SupportSeparate8bitStencil = false;
bool g_SupportAniso = false;
bool g_SupportLODBias = true;
bool g_SupportMinMaxLOD = true;
int g_MaxAniso = 1;
bool g_SupportHalfFloatSurfs = false;
bool g_SupportSubFourChannelHalfFloatSurfs = false;
bool g_SupportFloatSurfs = false;
bool g_SupportSubFourChannelFloatSurfs = false;
bool g_SupportSubFourChannelIntSurfs = false;
bool g_HalfFloatSurfsUseSizedFormats = false;
bool g_FloatSurfsUseSizedFormats = false;
bool g_IntSurfsUseSizedFormats = false;

bool g_fFlip = false;
bool g_KeepAspectRatio = false;
int old_view_port_x = 0, old_view_port_y = 0, old_view_port_w = 0, old_view_port_h = 0;
int g_scissorRect[4] = {};

namespace {

bool g_frameOpen = false;  // between SceneBegin and SceneEnd

constexpr int kFlagInterpolatePixels = 1 << 3;
constexpr int kFlagKeepAspectRatio = 1 << 4;

const char* GLText(GLenum name) { return reinterpret_cast<const char*>(g_GL.GetString(name)); }

// Keeps a copy because the text from GetString belongs to the driver. The old copy is freed before
// `text` is read, so `text` must be neither null nor g_GLSLVersionString itself.
void SetGLSLVersion(const char* text) {
  QJ_MEM_FREE(const_cast<char*>(g_GLSLVersionString));
  const size_t length = std::strlen(text);
  // One byte more than strlen counts, so the copy below brings the terminator along.
  char* copy = static_cast<char*>(QJ_MEM_ALLOC(length + 1));
  std::memcpy(copy, text, length + 1);
  g_GLSLVersionString = copy;
}

void ProbeVersion(const char* version) {
  if (ParseVersionString(version) || version == nullptr) return;
  // Embedded-profile texts carry no parsable version; a later match wins.
  if (std::strstr(version, "OpenGL ES-CM 1.1") != nullptr) g_GLVersionMajor = 1, g_GLVersionMinor = 1;
  if (std::strstr(version, "OpenGL ES 2.0") != nullptr) g_GLVersionMajor = 2, g_GLVersionMinor = 0;
  if (std::strstr(version, "OpenGL ES 3.2") != nullptr) g_GLVersionMajor = 3, g_GLVersionMinor = 2;
}

void ProbeAnisotropy() {
  // Errors left by earlier calls are drained first; otherwise the check after TexParameterf could
  // blame the extension for something else.
  while (g_GL.GetError() != GL_NO_ERROR) {
  }
  // Texture parameters belong to the bound texture, so the trial runs on a throwaway one.
  GLuint scratch = 0;
  g_GL.GenTextures(1, &scratch);
  g_GL.BindTexture(GL_TEXTURE_2D, scratch);
  g_GL.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
  if (g_GL.GetError() == GL_NO_ERROR) {
    g_SupportAniso = true;
    // If the query fails this stays 1, which means no anisotropic filtering.
    GLint largest = 1;
    g_GL.GetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &largest);
    g_MaxAniso = largest;
    GraphicsLog("Anisotropic filtering supported, max aniso %d\n", g_MaxAniso);
  }
  g_GL.BindTexture(GL_TEXTURE_2D, 0);
  g_GL.DeleteTextures(1, &scratch);
}

// Context 3.0 or later turns every group on without looking at the extension list. Below that,
// float surfaces need both ARB extensions, and half-float is considered only once float has
// passed. The integer flag is never set on the extension path.
void ProbeSurfaceFormats(const char* extensions) {
  if (CheckGLVersion(3, 0)) {
    g_SupportSubFourChannelIntSurfs = g_IntSurfsUseSizedFormats = true;
    g_SupportHalfFloatSurfs = g_SupportSubFourChannelHalfFloatSurfs = g_HalfFloatSurfsUseSizedFormats = true;
    g_SupportFloatSurfs = g_SupportSubFourChannelFloatSurfs = g_FloatSurfsUseSizedFormats = true;
    GraphicsLog("OpenGL: 1 and 2 channel integer surface formats supported\n");
    GraphicsLog("OpenGL: 4 channel half-float surface formats supported\n");
    GraphicsLog("OpenGL: 1 and 2 channel half-float surface formats supported\n");
    GraphicsLog("OpenGL: 4 channel float surface formats supported\n");
    GraphicsLog("OpenGL: 1 and 2 channel float surface formats supported\n");
    return;
  }
  if (extensions == nullptr) return;
  if (!HasExtension(extensions, "GL_ARB_color_buffer_float") ||
      !HasExtension(extensions, "GL_ARB_texture_float"))
    return;
  g_SupportFloatSurfs = g_SupportSubFourChannelFloatSurfs = g_FloatSurfsUseSizedFormats = true;
  GraphicsLog("OpenGL: 4 channel float surface formats supported (through extensions)\n");
  GraphicsLog("OpenGL: 1 and 2 channel float surface formats supported\n");
  if (!HasExtension(extensions, "GL_ARB_half_float_pixel")) return;
  g_SupportHalfFloatSurfs = g_HalfFloatSurfsUseSizedFormats = g_SupportSubFourChannelHalfFloatSurfs = true;
  GraphicsLog("OpenGL: 4 channel half-float surface formats supported (through extensions)\n");
  GraphicsLog("OpenGL: 1 and 2 channel half-float surface formats supported (through extension)\n");
}

// Engine y (top-left origin) to OpenGL y: only the window is upside down;
// surfaces are drawn in their own orientation.
// Worked out in 64 bits and held to the int range: a port far off the window
// must not overflow.
int GLWindowY(int y, int height) {
  if (g_RenderTargetActive != 1) return y;
  // The height is subtracted because OpenGL wants the rectangle's lower edge, measured from the
  // bottom of the window. In a window 600 high, y 10 and height 100 give 600 - 100 - 10 = 490.
  const int64_t flipped = int64_t(g_DeviceHeight) - height - y;
  return int(std::clamp<int64_t>(flipped, INT32_MIN, INT32_MAX));
}

}  // namespace

bool HasExtension(const char* list, const char* name) {
  if (list == nullptr || name == nullptr || *name == '\0') return false;
  const size_t length = std::strlen(name);
  // A hit inside a longer name does not end the search; it resumes one character on. Looking for
  // "GL_EXT_a" in "GL_EXT_ab GL_EXT_a" rejects the first hit, which is followed by 'b', and
  // accepts the second.
  for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
    // The order of the test matters: at[-1] is read only when the hit is not at the start of the
    // list.
    const bool startsName = at == list || at[-1] == ' ';
    const bool endsName = at[length] == '\0' || at[length] == ' ';
    if (startsName && endsName) return true;
  }
  return false;
}

// Skips to the first run of digits for the major number and to the next run for the minor,
// whatever stands between them. "OpenGL ES 3.2 build 7" gives 3 and 2; the 7 is never reached. "4"
// alone stores major 4 and returns false.
bool ParseVersionString(const char* text) {
  if (text == nullptr) return false;
  const char* at = text;
  while (*at != '\0' && !std::isdigit(static_cast<unsigned char>(*at))) ++at;
  if (*at == '\0') {
    GraphicsLog("OpenGL version - could not detect\n");
    return false;
  }
  // atoi stops at the first non-digit, so the rest of the text does no harm. `at` still points at
  // these digits and has to be moved past them before the minor is sought.
  g_GLVersionMajor = std::atoi(at);
  while (std::isdigit(static_cast<unsigned char>(*at))) ++at;
  while (*at != '\0' && !std::isdigit(static_cast<unsigned char>(*at))) ++at;
  if (*at == '\0') {
    GraphicsLog("OpenGL version - could not detect\n");
    return false;
  }
  g_GLVersionMinor = std::atoi(at);
  GraphicsLog("OpenGL version - detected %d.%d\n", g_GLVersionMajor, g_GLVersionMinor);
  return true;
}

bool CheckGLVersion(int major, int minor) {
  // A higher major decides alone: 3.0 passes a check for 2.1 although its minor is lower. The
  // minor counts only when the majors are equal.
  return g_GLVersionMajor > major || (g_GLVersionMajor == major && g_GLVersionMinor >= minor);
}

// Needs a current context and loaded functions. The version must be parsed before the first
// CheckGLVersion, since each version-based capability below, including those in
// ProbeSurfaceFormats, reads the globals it fills.
void GetOpenGLInfo() {
  const char* version = GLText(GL_VERSION);
  GraphicsLog("OpenGL: version string %s\n", version != nullptr ? version : "");
  const char* vendor = GLText(GL_VENDOR);
  GraphicsLog("OpenGL: vendor string %s\n", vendor != nullptr ? vendor : "");
  g_GL.GetIntegerv(GL_MAX_TEXTURE_SIZE, &MAX_TEXTURE_SIZE);

  const char* glsl = GLText(GL_SHADING_LANGUAGE_VERSION);
  if (glsl != nullptr) {
    SetGLSLVersion(glsl);
    GraphicsLog("OpenGL GLSL: version string %s\n", g_GLSLVersionString);
  } else {
    SetGLSLVersion("0");
    GraphicsLog("Error finding GLSL version, using 0\n");
  }

  ProbeVersion(version);
  if (CheckGLVersion(1, 1)) {
    g_SupportVBOs = true;
    GraphicsLog("OpenGL: VBOs supported\n");
    if (CheckGLVersion(2, 0)) {
      g_SupportNPOT = true;
      GraphicsLog("OpenGL: Non-power-of-two textures supported\n");
    }
  }

  // A core-profile context answers null here and raises an error. HasExtension treats null as an
  // empty list, so the calls outside the null check simply find nothing and the version-based
  // capabilities still stand.
  const char* extensions = GLText(GL_EXTENSIONS);
  GraphicsLog("Extensions: %s\n", extensions != nullptr ? extensions : "");
  if (extensions != nullptr) {
    if (HasExtension(extensions, "GL_OES_depth24")) {
      g_Support24bitDepth = true;
      GraphicsLog("OpenGL: 24bit depth supported\n");
    }
    // Any one of these names is enough.
    if (HasExtension(extensions, "GL_OES_packed_depth_stencil") ||
        HasExtension(extensions, "GL_EXT_packed_depth_stencil") ||
        HasExtension(extensions, "WEBGL_depth_texture")) {
      g_SupportPackedDepthStencil = true;
      GraphicsLog("OpenGL: packed 24bit depth/8bit stencil supported\n");
    }
  }
  if (CheckGLVersion(2, 0)) {
    g_SupportSeparate8bitStencil = true;
    GraphicsLog("OpenGL: seperate 8bit stencil supported\n");
  }
  if (HasExtension(extensions, "GL_EXT_texture_filter_anisotropic")) ProbeAnisotropy();
  if (HasExtension(extensions, "GL_OES_texture_npot")) {
    g_SupportNPOT = true;
    GraphicsLog("OpenGL: Non-power-of-two textures supported (through extension)\n");
  }
  ProbeSurfaceFormats(extensions);
}

// Formats 9, 10 and 12 to 15 answer false until GetOpenGLInfo has run, because their flags start
// false. Ids without a case, such as 7 and 8, are always refused.
bool GL_IsTextureFormatSupported(int format) {
  switch (format) {
    case 6:
    case 11:
      return true;
    case 9:
      return g_SupportHalfFloatSurfs && g_SupportSubFourChannelHalfFloatSurfs;
    case 10:
      return g_SupportFloatSurfs && g_SupportSubFourChannelFloatSurfs;
    case 12:
    case 13:
      return g_SupportSubFourChannelIntSurfs;
    case 14:
      return g_SupportHalfFloatSurfs;
    case 15:
      return g_SupportFloatSurfs;
    default:
      return false;
  }
}

int GL_SurfaceFormatBytesPerPixel(int format) { return Texture_BytesPerPixel(eTextureFormat(format)); }

// Reading the error also clears it, so the answer covers everything since the last read and not
// just the call before. The label tells where an error was noticed, which may be later than where
// it arose.
bool GL_CheckError(const char* label) {
  const GLenum error = g_GL.GetError();
  if (error == GL_NO_ERROR) return true;
  GraphicsLog("OpenGL Error Check: %s: 0x%04X\n", label, error);
  return false;
}

void GLError(const char* label) {
  const GLenum error = g_GL.GetError();
  if (error != GL_NO_ERROR) GraphicsLog("OpenGL Error: %s  -  0x%04X\n", label, error);
}

// Needs a current context with its functions loaded. OpenGL errors on the way are logged but do
// not stop the opening: the result is always true.
bool GL_OpenWindow(int width, int height, int flags) {
  g_DeviceWidth = width;
  g_DeviceHeight = height;
  g_GraphicsInitialised = true;
  // Catches what was left over from before the window opened. Each later label covers the calls
  // since the previous check, so an error from DepthRange shows up under #2.
  GL_CheckError("GLError  #1");
  g_GL.DepthRange(0.0, 1.0);
  GL_CheckError("GLError  #2");
  g_GL.Enable(GL_SCISSOR_TEST);
  GL_CheckError("GLError  #3");
  GL_SetBlendEnabled(false);
  GL_CheckError("GLError  #4");
  g_GL.Disable(GL_CULL_FACE);
  GL_CheckError("GLError  #5");
  g_GL.Disable(GL_STENCIL_TEST);
  GL_CheckError("GLError  #6");
  g_GL.Disable(GL_DITHER);
  GL_CheckError("GLError  #7");
  g_GL.DepthFunc(GL_LEQUAL);
  GL_CheckError("GLError  #13");
  GetOpenGLInfo();
  GL_CheckError("GLError  #14");
  // Every pixel transfer uses tightly packed rows.
  g_GL.PixelStorei(GL_PACK_ALIGNMENT, 1);
  // OpenGL's default alignment is 4: a row of 3 one-byte pixels would then be taken as 4 bytes,
  // and each following row would be read from the wrong place.
  g_GL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  g_InterpolatePixels = (flags & kFlagInterpolatePixels) != 0;
  g_KeepAspectRatio = (flags & kFlagKeepAspectRatio) != 0;
  // Names from an earlier context say nothing about this one's objects.
  GLFramebufferRecords_NamesFreed();
  GLTargetPool_Forget();
  InitOGLResources();
  return true;
}

void GL_SceneBegin() {
  // A second begin inside an open frame does nothing, so a present already asked for through
  // GL_Flip is not lost.
  if (g_frameOpen || !g_GraphicsInitialised) return;
  g_frameOpen = true;
  g_fFlip = false;
  // Whatever other code left bound, the records say the blank texture.
  _InvalidateTextureState();
}

void GL_SceneEnd() {
  if (!g_frameOpen) return;
  if (g_GraphicsInitialised) {
    VertexBatch_Flush();
    VertexBatch_Reset();
    // The frame ends on texture unit 0, and g_CurrActiveTexture is set with it: the two must
    // change together, or later code would trust a wrong record.
    g_GL.ActiveTexture(GL_TEXTURE0);
    g_CurrActiveTexture = 0;
    g_frameOpen = false;
  }
}

void GL_Flip() { g_fFlip = true; }

// The port is remembered in engine coordinates, before the flip, so the stored values can be
// passed in again and are then flipped or not according to the target active at that time.
void GL_SetViewPort(int x, int y, int width, int height) {
  old_view_port_x = x;
  old_view_port_y = y;
  old_view_port_w = width;
  old_view_port_h = height;
  const int glY = GLWindowY(y, height);
  g_GL.Enable(GL_SCISSOR_TEST);
  g_GL.Viewport(x, glY, width, height);
  g_scissorRect[0] = x;
  g_scissorRect[1] = y;
  g_scissorRect[2] = width;
  g_scissorRect[3] = height;
  // The scissor follows the port because OpenGL's clears obey the scissor and ignore the viewport;
  // without this a clear would reach outside the port.
  g_GL.Scissor(x, glY, width, height);
}

// Narrows where pixels may land without moving the picture: the viewport and the old_view_port
// values stay as they were. The next GL_SetViewPort replaces this rectangle.
void GL_ScissorRect(int x, int y, int width, int height) {
  const int glY = GLWindowY(y, height);
  g_GL.Enable(GL_SCISSOR_TEST);
  g_scissorRect[0] = x;
  g_scissorRect[1] = y;
  g_scissorRect[2] = width;
  g_scissorRect[3] = height;
  g_GL.Scissor(x, glY, width, height);
}

// The shader manager comes first, since the built-in programs are registered with it.
void InitOGLResources() {
  InitShaderManagerResources();
  InitVertexBuilderResources();
  InitTextureResources();
}

void InvalidateOGLResources() {
  FreeShaderManagerResources();
  GLTargetPool_Empty();
  // Every texture is re-created from its file data or pixels on next use.
  FlushAllTextures();
  // Comes after the releases above, so anything recorded about device names while they ran is
  // stale too.
  GLFramebufferRecords_NamesFreed();
  GLTextureBinding_Reset();
}

void DeleteOGLResources() {
  // Guarded because the functions may never have loaded, as when shutting down after a failed
  // start; the two calls below run either way.
  if (GLFunctions_Ready()) FreeTextureResources();
  DeleteVertexBuilderResources();
  DeleteShaderManagerResources();
}

void FINALIZE_Graphics_Display() {
  // Without a context there is nothing on the device to release.
  if (g_GraphicsInitialised && GLFunctions_Ready()) InvalidateOGLResources();
  DeleteOGLResources();
}

namespace Graphics {
void EndInit() {}
void DisplayReset() {}
}  // namespace Graphics

void ExitFullScreen() {}

// Makes no OpenGL calls, so it works without a context. The values repeat the initialisers at the
// top and have to be changed along with them.
void GLContext_Reset() {
  g_GLVersionMajor = g_GLVersionMinor = 0;
  QJ_MEM_FREE(const_cast<char*>(g_GLSLVersionString));
  // The pointer must not outlive the block, since SetGLSLVersion frees whatever it finds here.
  g_GLSLVersionString = nullptr;
  MAX_TEXTURE_SIZE = 2048;
  g_SupportVBOs = g_SupportNPOT = g_Support24bitDepth = g_SupportDepthTexture = true;
  g_SupportPackedDepthStencil = g_SupportSeparate8bitStencil = g_SupportAniso = false;
  g_MaxAniso = 1;
  g_SupportHalfFloatSurfs = g_SupportSubFourChannelHalfFloatSurfs = false;
  g_SupportFloatSurfs = g_SupportSubFourChannelFloatSurfs = g_SupportSubFourChannelIntSurfs = false;
  g_HalfFloatSurfsUseSizedFormats = g_FloatSurfsUseSizedFormats = g_IntSurfsUseSizedFormats = false;
  g_fFlip = g_KeepAspectRatio = false;
  old_view_port_x = old_view_port_y = old_view_port_w = old_view_port_h = 0;
  for (int& side : g_scissorRect) side = 0;
  g_frameOpen = false;
}
