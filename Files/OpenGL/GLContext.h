// What the OpenGL context supports, the fixed state the back end relies on,
// the viewport and scissor (engine coordinates are top-left, OpenGL's
// bottom-left), the frame brackets and the life cycle of the back end's GPU
// resources.
#pragma once

#include <cstdint>

// Version and strings.
extern int g_GLVersionMajor;
extern int g_GLVersionMinor;
extern const char* g_GLSLVersionString;  // owned copy, "0" when the context has none

// Capabilities. Flags that start true are never cleared by the probe.
extern int MAX_TEXTURE_SIZE;
extern bool g_SupportVBOs;
extern bool g_SupportNPOT;
extern bool g_Support24bitDepth;
extern bool g_SupportDepthTexture;
extern bool g_SupportPackedDepthStencil;
extern bool g_SupportSeparate8bitStencil;
extern bool g_SupportAniso;
extern bool g_SupportLODBias;    // GL_TEXTURE_LOD_BIAS (OpenGL 1.4)
extern bool g_SupportMinMaxLOD;  // GL_TEXTURE_MIN_LOD/MAX_LOD (OpenGL 1.2)
extern int g_MaxAniso;
extern bool g_SupportHalfFloatSurfs;
extern bool g_SupportSubFourChannelHalfFloatSurfs;
extern bool g_SupportFloatSurfs;
extern bool g_SupportSubFourChannelFloatSurfs;
extern bool g_SupportSubFourChannelIntSurfs;
extern bool g_HalfFloatSurfsUseSizedFormats;
extern bool g_FloatSurfsUseSizedFormats;
extern bool g_IntSurfsUseSizedFormats;

// Frame and window state.
extern bool g_fFlip;  // a present was asked for this frame
extern bool g_KeepAspectRatio;
// Last viewport and scissor rectangle, in engine coordinates.
extern int old_view_port_x, old_view_port_y, old_view_port_w, old_view_port_h;
extern int g_scissorRect[4];

// Whether `name` occurs in the space-separated list as a whole name: at the
// start or after a space, and followed by a space or the end. Null list or
// name: false.
bool HasExtension(const char* list, const char* name);
// Reads "<major>.<minor>" from the first digits of the text into
// g_GLVersionMajor/Minor; false (a major already read stays) when the text
// ends before both numbers, or for null.
bool ParseVersionString(const char* text);
// True when the context version is at least major.minor.
bool CheckGLVersion(int major, int minor);
// Reads version, limits and extensions of the current context and sets the
// capability flags.
void GetOpenGLInfo();

// Surface formats (eTextureFormat ids 6-15) the context can render into.
bool GL_IsTextureFormatSupported(int format);
int GL_SurfaceFormatBytesPerPixel(int format);

// Logs "OpenGL Error Check: <label>: 0x...." when the error flag is set;
// answers whether it was clear.
bool GL_CheckError(const char* label);
// Logs "OpenGL Error: <label>  -  0x...." when the error flag is set.
void GLError(const char* label);

// Opens the back end on the current context: fixed state, probe, resources.
// `flags` bit 3 interpolates pixels, bit 4 keeps the aspect ratio.
bool GL_OpenWindow(int width, int height, int flags);
void GL_SceneBegin();
void GL_SceneEnd();
void GL_Flip();
void GL_SetViewPort(int x, int y, int width, int height);
void GL_ScissorRect(int x, int y, int width, int height);

// Context life cycle: create the shader programs (built-in ones included);
// drop the OpenGL objects when the context is being lost (sources are kept);
// forget the programs; both at shutdown.
void InitOGLResources();
void InvalidateOGLResources();
void DeleteOGLResources();
void FINALIZE_Graphics_Display();

// Work this back end does not need: kept so the callers read as on other
// platforms.
namespace Graphics {
void EndInit();
void DisplayReset();
// Multisampling and the resolution are the window's, set when it is made.
inline void SetMultiSample(int /*level*/) {}
inline int PickResolution() { return 0; }
// The programmable pipeline is always there.
inline bool ShadersSupported() { return true; }
inline bool CheckDoFrameFirst() { return false; }
// Frame timing comes from the platform's clock, not the device.
inline int64_t GetTimerFreq() { return 0; }
inline int64_t GetTimer() { return 0; }
}  // namespace Graphics
void ExitFullScreen();

// Every value of this file to its start value (tests).
void GLContext_Reset();
