// The OpenGL end of the render-state model: the render-state manager's flush
// hands each changed render and sampler state here, where it becomes an
// OpenGL call or a value the built-in shaders read as a uniform. Also the
// five current matrices, clearing, and the eight lights of the lit shaders.
// Main thread only.
#pragma once

#include <cstdint>

// Values the built-in shaders read (uniforms).
extern bool g_AlphaTestEnable;
extern uint32_t g_AlphaRef;  // 0-255
extern bool g_FogState;
extern float g_FogCol[4];
extern float g_FogStart;
extern float g_FogEnd;
extern bool g_LightingEnable;
extern int g_CullMode;

// Lights: 8 slots.
constexpr int kMaxLights = 8;
extern float g_LightColour[kMaxLights][4];
extern float g_LightPos[kMaxLights][4];  // w 0 for a direction, 1 for a point
extern float g_LightRange[kMaxLights];   // a point's range, at least 0.001
// A point light's range as it was given (0 for a directional light):
// shaders see the range the game asked for.
extern float g_LightGivenRange[kMaxLights];
extern int g_LightTypes[kMaxLights];  // 0 directional, 1 point
extern uint32_t g_LightFlags;         // bit i: slot i enabled
extern int g_MaxUsedLights;           // larger of the enabled directional and point counts
extern float g_LightAmbient[4];

// Sampler settings per stage, read by the texture code when it binds.
extern uint32_t g_TextureFilterMag[8];
extern uint32_t g_TextureFilterMin[8];
extern uint32_t g_TextureWrapModeU[8];
extern uint32_t g_TextureWrapModeV[8];
extern uint32_t g_TextureFilterMip[8];
extern float g_TextureMinMip[8];
extern float g_TextureMaxMip[8];
extern float g_TextureMipBias[8];
extern uint32_t g_TextureMaxAniso[8];
extern int g_TexParamUpdateID;  // counts sampler changes

// Bumped on every matrix change; programs compare it with the stamp of
// their last upload.
extern int g_MatrixSetID;

// Engine codes to OpenGL values.
unsigned ConvertBlend(int factor);       // colour factors
unsigned ConvertBlendAlpha(int factor);  // alpha factors
unsigned ConvertBlendEquation(int equation);
unsigned ConvertComparison(int function);
unsigned ConvertStencilOp(int operation);
// The front face of cull mode 1 or 2 for the current target; -1 otherwise.
int ConvertCull(int mode);
float ConvertFogMode(int mode);

void GL_SetRenderState(int state, uint32_t value);
// Switches GL_BLEND, keeping track of it.
void GL_SetBlendEnabled(bool on);
// Whether blending is on and writes a source of alpha 1 unchanged (the
// usual alpha blend, or one-zero, added), so that drawing such a source
// without blending gives the same pixels.
bool GL_BlendWritesOpaqueSourceAsIs();
// Whether a draw under the depth and stencil states OpenGL has now may write
// depth or stencil: the depth test with depth writes on, or the stencil test
// with a write mask and an operation other than keep.
bool GL_DrawMayWriteDepthOrStencil();
// Stages 0-7 only.
void GL_SetSamplerState(int stage, int state, uint32_t value);

// Matrices (eMatrix slots); setting one flushes the batch first.
void GL_SetMatrix(int slot, const float* matrix);
void GL_SetMatrices(const float* world, const float* view, const float* projection);
void GL_GetMatrix(int slot, float* matrix);
const float* GL_GetMatrixPtr(int slot);

// Clears with glClear, or with a quad while the manual clear is chosen
// (the "-intel" option). Flags: kClearColour, kClearDepth, kClearStencil.
void GL_Clear(uint32_t colour, float depth, int stencil, int flags);
extern bool g_bManualClear;  // set by the "-intel" command-line option
// Six vertices of a layout-24 triangle list.
void GL_DrawQuad(void* texture, float x1, float y1, float x2, float y2, float tx1, float ty1, float tx2,
                 float ty2, uint32_t colour);

void GR_3D_Set_Ambient(uint32_t colour);
void GR_3D_Light_Define_Direction(int slot, float dx, float dy, float dz, uint32_t colour);
void GR_3D_Light_Define_Point(int slot, float x, float y, float z, float range, uint32_t colour);
void GR_3D_Light_Enable(int slot, bool on);

// Every value of this file to its start value (tests).
void GLStates_Reset();
