/*
 * Turns the engine's numbered render states, sampler states, matrices, lights and clears into
 * OpenGL calls, and records in globals what OpenGL itself is not told. GL_SetRenderState converts
 * one value at a time and resends grouped settings, such as the four blend factors, whole. Matrix
 * changes draw the waiting vertex batch first, then rebuild the products, upload to the active
 * shader and advance the stamps. A clear runs either through glClear or as a drawn quad; both ask
 * g_States for temporary states and restore them afterwards. The recorded values must change
 * together with OpenGL, because the query functions answer from them alone.
 */
#include "Files/OpenGL/GLStates.h"

#include <cstring>

#include "Files/Base/qjMatrix.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsLog.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/OpenGL/GLClearedDepth.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/GLUnreadFrames.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/OpenGL/VertexBatch.h"

bool g_AlphaTestEnable = false;
uint32_t g_AlphaRef = 0;
bool g_FogState = false;
float g_FogCol[4] = {0, 0, 0, 1};
float g_FogStart = 0.0f;
float g_FogEnd = 1.0f;
bool g_LightingEnable = false;
// The mode number as given, not the converted winding, since the winding also depends on the
// target and is worked out again when the projection changes.
int g_CullMode = 0;

float g_LightColour[kMaxLights][4] = {};
float g_LightPos[kMaxLights][4] = {};
float g_LightRange[kMaxLights] = {};
// The range exactly as the caller gave it; g_LightRange holds the one adjusted to be above zero.
float g_LightGivenRange[kMaxLights] = {};
int g_LightTypes[kMaxLights] = {};
// Bit i is set while light i is on.
uint32_t g_LightFlags = 0;
int g_MaxUsedLights = 0;
float g_LightAmbient[4] = {};

uint32_t g_TextureFilterMag[8] = {};
uint32_t g_TextureFilterMin[8] = {};
uint32_t g_TextureWrapModeU[8] = {};
uint32_t g_TextureWrapModeV[8] = {};
uint32_t g_TextureFilterMip[8] = {};
float g_TextureMinMip[8] = {};
float g_TextureMaxMip[8] = {};
float g_TextureMipBias[8] = {};
uint32_t g_TextureMaxAniso[8] = {};
int g_TexParamUpdateID = 0;

int g_MatrixSetID = 0;
bool g_bManualClear = false;

namespace {

constexpr float kByteToUnit = 0.003921569f;  // 1 / 255
constexpr float kDirectionalRange = 1000000.0f;
constexpr float kSmallestPointRange = 0.001f;

// The blend values are kept already converted to OpenGL constants, unlike the stencil values
// below, which stay as engine numbers until they are applied.
GLenum g_SrcBlend = GL_ONE, g_DestBlend = GL_ZERO, g_SrcBlendAlpha = GL_ONE, g_DestBlendAlpha = GL_ZERO;
GLenum g_BlendEquation = GL_FUNC_ADD, g_BlendEquationAlpha = GL_FUNC_ADD;
bool g_BlendOn = false;  // what GL_BLEND is in OpenGL
// In engine numbering 1 converts to GL_KEEP and 8 to GL_ALWAYS, so these match what a new OpenGL
// context starts with.
int g_StencilFail = 1, g_StencilZFail = 1, g_StencilPass = 1;
int g_StencilFunc = 8, g_StencilRef = 0;
uint32_t g_StencilMask = 0xFFFFFFFF;
// What OpenGL has for the depth and stencil writes (its start values).
bool g_DepthTestOn = false, g_DepthWriteOn = true, g_StencilTestOn = false;
uint32_t g_StencilWriteMask = 0xFFFFFFFF;

// UploadToActiveShader sends the whole array as one block from element 0, so the matrices must
// stay next to each other with nothing else inside qjMatrix.
qjMatrix m_CurrentMatrix[eMatrix_Count];
bool g_matricesReady = false;

// Fills the matrices with identity on first use. GLStates_Reset only lowers the flag, so the old
// contents stay until the next call here.
void EnsureMatrices() {
  if (g_matricesReady) return;
  for (qjMatrix& matrix : m_CurrentMatrix) qjMatrix::SetIdentity(&matrix);
  g_matricesReady = true;
}

void EnableIf(GLenum capability, bool on) {
  if (on) {
    g_GL.Enable(capability);
  } else {
    g_GL.Disable(capability);
  }
}

// OpenGL takes all four factors in one call, so changing one resends the other three from their
// recorded values.
void ApplyBlendFunction() {
  g_GL.BlendFuncSeparate(g_SrcBlend, g_DestBlend, g_SrcBlendAlpha, g_DestBlendAlpha);
}
void ApplyStencilOps() {
  g_GL.StencilOp(ConvertStencilOp(g_StencilFail), ConvertStencilOp(g_StencilZFail),
                 ConvertStencilOp(g_StencilPass));
}
void ApplyStencilFunction() {
  g_GL.StencilFunc(ConvertComparison(g_StencilFunc), g_StencilRef, g_StencilMask);
}
void ApplyBlendEquation() {
  g_GL.BlendEquationSeparate(g_BlendEquation, g_BlendEquationAlpha);
  GL_CheckError("glBlendEquationSeparate");
}

// Remembers the mode before converting it, so a later call with g_CullMode can pick the other
// winding once the target has changed.
void ApplyCullMode(int mode) {
  g_CullMode = mode;
  const int front = ConvertCull(mode);
  if (front == -1) {
    g_GL.Disable(GL_CULL_FACE);
    return;
  }
  g_GL.Enable(GL_CULL_FACE);
  g_GL.FrontFace(static_cast<GLenum>(front));
}

// Red is in the lowest byte and the top byte is ignored, alpha always being 1: 0x000080FF gives 1,
// 0.502, 0, 1.
void ColourUnits(uint32_t colour, float out[4]) {
  out[0] = float(colour & 0xFF) / 255.0f;
  out[1] = float((colour >> 8) & 0xFF) / 255.0f;
  out[2] = float((colour >> 16) & 0xFF) / 255.0f;
  out[3] = 1.0f;
}

void UploadToActiveShader() {
  GLSLShader* shader = Shader_Active();
  if (shader == nullptr) return;
  Shader_Set_Uniform_Matrix(shader->uniforms[kU_Matrices], 4, eMatrix_Count, m_CurrentMatrix[0].m);
  // Callers advance g_MatrixSetID just after this, so the stamp is the number about to come into
  // force: with the ID at 7 the shader gets 8, and then the ID becomes 8. Advancing the ID before
  // the upload would leave the two apart.
  shader->matrixStamp = g_MatrixSetID + 1;
}

// World times view, then that times projection. A new projection alone leaves the world-view
// product valid, so callers pass false and save one multiplication.
void RecomputeProducts(bool worldOrView) {
  if (worldOrView) {
    qjMatrix::Multiply(&m_CurrentMatrix[eMatrix_WorldView], &m_CurrentMatrix[eMatrix_World],
                       &m_CurrentMatrix[eMatrix_View]);
  }
  qjMatrix::Multiply(&m_CurrentMatrix[eMatrix_WorldViewProjection], &m_CurrentMatrix[eMatrix_WorldView],
                     &m_CurrentMatrix[eMatrix_Projection]);
}

// Whether the viewport covers the whole target (width and height may be
// swapped, as on a rotated display).
bool ViewportCoversTarget() {
  if (old_view_port_x != 0 || old_view_port_y != 0) return false;
  const int w = old_view_port_w, h = old_view_port_h;
  // On a 1280 by 720 device both 1280 by 720 and 720 by 1280 pass, while 1280 by 600 fails because
  // neither side is 720.
  return (w == g_DeviceWidth || h == g_DeviceWidth) && (h == g_DeviceHeight || w == g_DeviceHeight);
}

// Whether a clear reaches every pixel of the current target: the window's
// whole-viewport clear ignores the scissor; a surface's must be inside both.
bool ClearCoversTarget() {
  if (g_RenderTargetActive == 1) return ViewportCoversTarget();
  const int w = g_CurrFBOWidth, h = g_CurrFBOHeight;
  // The viewport may reach beyond the surface, but not fall short of it. On a 256 by 256 surface a
  // scissor rectangle of 0, 0, 256, 128 fails, since 0 + 128 is below 256.
  const bool port = old_view_port_x <= 0 && old_view_port_y <= 0 && old_view_port_x + old_view_port_w >= w &&
                    old_view_port_y + old_view_port_h >= h;
  return port && g_scissorRect[0] <= 0 && g_scissorRect[1] <= 0 && g_scissorRect[0] + g_scissorRect[2] >= w &&
         g_scissorRect[1] + g_scissorRect[3] >= h;
}

// Goes through the manager rather than straight to GL_SetRenderState, so that SaveStates and
// RestoreStates around a clear can bring the caller's values back.
void RequestState(eRenderState state, uint32_t value) { g_States.SetRenderState(state, value); }

// Here `depth` is already in OpenGL's 0 to 1 range. glClear obeys the colour, depth and stencil
// write masks, so each part to be cleared has its mask opened first, and Flush must come before
// the clear for those masks to be in force.
void ClearWithGL(uint32_t colour, float depth, int stencil, int flags) {
  g_States.SaveStates();
  GLbitfield mask = 0;
  if ((flags & kClearColour) != 0) {
    // Unlike the light and fog colours, the clear colour keeps its alpha, taken from the top byte.
    g_GL.ClearColor(float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                    float((colour >> 16) & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
    RequestState(eRenderState_ColourWriteEnable, 15);
    RequestState(eRenderState_AlphaBlendEnable, 0);
    mask |= GL_COLOR_BUFFER_BIT;
  } else {
    RequestState(eRenderState_ColourWriteEnable, 0);
  }
  if ((flags & kClearDepth) != 0) {
    g_GL.ClearDepth(depth);
    RequestState(eRenderState_ZWriteEnable, 1);
    mask |= GL_DEPTH_BUFFER_BIT;
  } else {
    RequestState(eRenderState_ZWriteEnable, 0);
  }
  if ((flags & kClearStencil) != 0) {
    g_GL.ClearStencil(stencil);
    RequestState(eRenderState_StencilWriteMask, 0xFFFFFFFF);
    RequestState(eRenderState_StencilEnable, 1);
    mask |= GL_STENCIL_BUFFER_BIT;
  } else {
    RequestState(eRenderState_StencilEnable, 0);
  }
  g_States.Flush();
  // A full-target clear ignores a smaller scissor rectangle.
  if (ViewportCoversTarget()) {
    // The scissor test is turned on again afterwards without asking whether it was on, so this
    // code counts on it being enabled as a rule.
    g_GL.Disable(GL_SCISSOR_TEST);
    g_GL.Clear(mask);
    g_GL.Enable(GL_SCISSOR_TEST);
  } else {
    g_GL.Clear(mask);
  }
  g_States.RestoreStates(false);
}

struct ClearVertex {
  float x, y, z;
  uint32_t colour;
};

// Clears by drawing a rectangle over the whole viewport, with states chosen so that every fragment
// passes and writes just the requested parts. `depth` is the caller's -1 to 1 value, not the
// converted one ClearWithGL gets. Matrices, states and shader index are saved at the start and put
// back at the end.
void ClearWithQuad(uint32_t colour, float depth, int stencil, int flags) {
  qjMatrix saved[3];
  // Only these three need saving, as GL_SetMatrices rebuilds both products from them.
  std::memcpy(saved[0].m, m_CurrentMatrix[eMatrix_World].m, sizeof saved[0].m);
  std::memcpy(saved[1].m, m_CurrentMatrix[eMatrix_View].m, sizeof saved[1].m);
  std::memcpy(saved[2].m, m_CurrentMatrix[eMatrix_Projection].m, sizeof saved[2].m);
  g_States.SaveStates();
  const int userShader = Shader_NextIndex();
  Shader_SetM(-1);
  VertexBatch_Flush();

  const bool withColour = (flags & kClearColour) != 0;
  RequestState(eRenderState_AlphaBlendEnable, 0);
  RequestState(eRenderState_AlphaTestEnable, 0);
  RequestState(eRenderState_Lighting, 0);
  // With culling off the quad is drawn whichever way its corners wind on the current target.
  RequestState(eRenderState_CullMode, 0);
  RequestState(eRenderState_ColourWriteEnable, withColour ? 15 : 0);
  if ((flags & kClearDepth) != 0) {
    RequestState(eRenderState_ZWriteEnable, 1);
    // OpenGL writes depth only while the depth test is enabled, so the test is turned on and given
    // function 8, GL_ALWAYS, which lets every fragment through.
    RequestState(eRenderState_ZTestEnable, 1);
    RequestState(eRenderState_ZFunc, 8);
  } else {
    RequestState(eRenderState_ZTestEnable, 0);
    RequestState(eRenderState_ZWriteEnable, 0);
  }
  if ((flags & kClearStencil) != 0) {
    RequestState(eRenderState_StencilEnable, 1);
    RequestState(eRenderState_StencilFunc, 8);
    RequestState(eRenderState_StencilMask, 0xFFFFFFFF);
    RequestState(eRenderState_StencilWriteMask, 0xFFFFFFFF);
    // Operation 3 is GL_REPLACE: with the comparison always passing, each covered pixel takes the
    // reference value, set to `stencil` on the next line.
    RequestState(eRenderState_StencilPass, 3);
    RequestState(eRenderState_StencilRef, static_cast<uint32_t>(stencil));
  } else {
    RequestState(eRenderState_StencilEnable, 0);
  }
  qjMatrix identity;
  qjMatrix::SetIdentity(&identity);
  GL_SetMatrices(identity.m, identity.m, identity.m);
  // Goes to 0 to 1 and back again, so 0.5 becomes 0.75 and then 0.5: the vertex needs the -1 to 1
  // form, as the matrices are identity.
  const float z = (depth * 0.5f + 0.5f) * 2.0f - 1.0f;
  // 16 is the size of ClearVertex, three floats and a packed colour, and must follow any change to
  // it. The four corners are in triangle strip order.
  auto* corners = static_cast<ClearVertex*>(VertexBatch_AllocVerts(5, nullptr, 16, 4));
  const float xy[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  for (int i = 0; i < 4; ++i) corners[i] = ClearVertex{xy[i][0], xy[i][1], z, colour};
  // Like glClear, a full-target clear ignores a smaller scissor rectangle.
  const bool wholeTarget = ViewportCoversTarget();
  if (wholeTarget) g_GL.Disable(GL_SCISSOR_TEST);
  // The quad is drawn here, so this must come between the two scissor changes and before the
  // states and matrices are restored.
  VertexBatch_Flush();
  if (wholeTarget) g_GL.Enable(GL_SCISSOR_TEST);

  g_States.RestoreStates(false);
  GL_SetMatrices(saved[0].m, saved[1].m, saved[2].m);
  Shader_SetM(userShader);
}

}  // namespace

// Number 1 and any unknown number give GL_ZERO.
unsigned ConvertBlend(int factor) {
  switch (factor) {
    case 2:
      return GL_ONE;
    case 3:
      return GL_SRC_COLOR;
    case 4:
      return GL_ONE_MINUS_SRC_COLOR;
    case 5:
      return GL_SRC_ALPHA;
    case 6:
      return GL_ONE_MINUS_SRC_ALPHA;
    case 7:
      return GL_DST_ALPHA;
    case 8:
      return GL_ONE_MINUS_DST_ALPHA;
    case 9:
      return GL_DST_COLOR;
    case 10:
      return GL_ONE_MINUS_DST_COLOR;
    case 11:
      return GL_SRC_ALPHA_SATURATE;
    default:
      return GL_ZERO;
  }
}

// For the alpha channel the colour factors become their alpha counterparts, which multiply by the
// same amount there. Factors 3 and 5 therefore look alike to GL_BlendWritesOpaqueSourceAsIs, which
// accepts both as a source.
unsigned ConvertBlendAlpha(int factor) {
  switch (factor) {
    case 2:
      return GL_ONE;
    case 3:
    case 5:
      return GL_SRC_ALPHA;
    case 4:
    case 6:
      return GL_ONE_MINUS_SRC_ALPHA;
    case 7:
    case 9:
      return GL_DST_ALPHA;
    case 8:
    case 10:
      return GL_ONE_MINUS_DST_ALPHA;
    case 11:
      return GL_SRC_ALPHA_SATURATE;
    default:
      return GL_ZERO;
  }
}

// Mind the direction: 1 is target minus source, 2 is source minus target. Unknown numbers add.
unsigned ConvertBlendEquation(int equation) {
  switch (equation) {
    case 1:
      return GL_FUNC_REVERSE_SUBTRACT;
    case 2:
      return GL_FUNC_SUBTRACT;
    case 3:
      return GL_MIN;
    case 4:
      return GL_MAX;
    default:
      return GL_FUNC_ADD;
  }
}

// 8 reaches GL_ALWAYS through the default, as does any unknown number.
unsigned ConvertComparison(int function) {
  switch (function) {
    case 1:
      return GL_NEVER;
    case 2:
      return GL_LESS;
    case 3:
      return GL_EQUAL;
    case 4:
      return GL_LEQUAL;
    case 5:
      return GL_GREATER;
    case 6:
      return GL_NOTEQUAL;
    case 7:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

// 4 and 7 give the same increment and 5 and 8 the same decrement; both stop at the end of the
// range instead of wrapping. 1 and unknown numbers keep the stored value.
unsigned ConvertStencilOp(int operation) {
  switch (operation) {
    case 2:
      return GL_ZERO;
    case 3:
      return GL_REPLACE;
    case 4:
    case 7:
      return GL_INCR;
    case 5:
    case 8:
      return GL_DECR;
    case 6:
      return GL_INVERT;
    default:
      return GL_KEEP;
  }
}

// Returns the winding that counts as front, or -1 for no culling. For mode 1 the window keeps
// counter-clockwise triangles and a surface keeps clockwise ones. The answer holds only for the
// target in force at the call.
int ConvertCull(int mode) {
  // OpenGL culls back faces; a surface is drawn upside down, so its winding flips.
  const bool window = g_RenderTargetActive == 1;
  if (mode == 1) return window ? GL_CCW : GL_CW;
  if (mode == 2) return window ? GL_CW : GL_CCW;
  return -1;
}

// Any mode but 0 gives the number of GL_LINEAR as a float, 9729.
float ConvertFogMode(int mode) { return mode == 0 ? 0.0f : float(GL_LINEAR); }

// Switches OpenGL and its record together; enabling GL_BLEND by another route would make
// GL_BlendWritesOpaqueSourceAsIs answer from an old value.
void GL_SetBlendEnabled(bool on) {
  EnableIf(GL_BLEND, on);
  g_BlendOn = on;
}

// Tells whether a source of alpha 1 replaces the target exactly although blending is on. With
// blending off the answer is false, even though the source is then written unchanged too, so a
// caller must treat that case itself. Source alpha with one minus source alpha passes; one with
// one fails, because it adds the target.
bool GL_BlendWritesOpaqueSourceAsIs() {
  if (!g_BlendOn || g_BlendEquation != GL_FUNC_ADD || g_BlendEquationAlpha != GL_FUNC_ADD) return false;
  // With source alpha 1: source x (1 or alpha) + target x (0 or 1 - alpha)
  // is the source, for the colour and for the alpha.
  auto keepsSource = [](GLenum source, GLenum target) {
    return (source == GL_SRC_ALPHA || source == GL_ONE) &&
           (target == GL_ONE_MINUS_SRC_ALPHA || target == GL_ZERO);
  };
  return keepsSource(g_SrcBlend, g_DestBlend) && keepsSource(g_SrcBlendAlpha, g_DestBlendAlpha);
}

// Errs towards true: any stencil operation that could change a value counts, whether or not a
// given draw would reach it.
bool GL_DrawMayWriteDepthOrStencil() {
  // Depth is written only where the test runs (glDepthMask alone does not).
  if (g_DepthTestOn && g_DepthWriteOn) return true;
  if (!g_StencilTestOn || g_StencilWriteMask == 0) return false;
  const unsigned keep = GL_KEEP;
  // Compared after conversion, so unknown numbers, which become GL_KEEP, count as no write.
  return ConvertStencilOp(g_StencilFail) != keep || ConvertStencilOp(g_StencilZFail) != keep ||
         ConvertStencilOp(g_StencilPass) != keep;
}

// `v` carries every kind of value: switches, engine numbers, packed colours and encoded floats.
// Some states reach OpenGL at once, while alpha test, fog and lighting are only recorded. Vertices
// still waiting in the batch are not drawn here, so they would be drawn with the new state unless
// the caller flushes first.
void GL_SetRenderState(int state, uint32_t v) {
  switch (state) {
    case eRenderState_ZTestEnable:
      EnableIf(GL_DEPTH_TEST, v != 0);
      g_DepthTestOn = v != 0;
      break;
    case eRenderState_ZWriteEnable:
      g_GL.DepthMask(v != 0 ? GL_TRUE : GL_FALSE);
      g_DepthWriteOn = v != 0;
      break;
    case eRenderState_AlphaTestEnable:
      g_AlphaTestEnable = v != 0;
      break;
    case eRenderState_SrcBlend:
      g_SrcBlend = ConvertBlend(int(v));
      ApplyBlendFunction();
      break;
    case eRenderState_DestBlend:
      g_DestBlend = ConvertBlend(int(v));
      ApplyBlendFunction();
      break;
    case eRenderState_CullMode:
      ApplyCullMode(int(v));
      break;
    case eRenderState_ZFunc:
      g_GL.DepthFunc(ConvertComparison(int(v)));
      break;
    case eRenderState_AlphaRef:
      g_AlphaRef = v;
      break;
    case eRenderState_AlphaBlendEnable:
      GL_SetBlendEnabled(v != 0);
      break;
    case eRenderState_FogEnable:
      g_FogState = v != 0;
      break;
    case eRenderState_FogColour:
      g_FogCol[0] = float(v & 0xFF) * kByteToUnit;
      g_FogCol[1] = float((v >> 8) & 0xFF) * kByteToUnit;
      g_FogCol[2] = float((v >> 16) & 0xFF) * kByteToUnit;
      g_FogCol[3] = 1.0f;
      break;
    case eRenderState_FogStart:
      g_FogStart = RenderState_BitsFloat(v);
      break;
    case eRenderState_FogEnd:
      g_FogEnd = RenderState_BitsFloat(v);
      break;
    case eRenderState_Lighting:
      g_LightingEnable = v != 0;
      break;
    case eRenderState_ColourWriteEnable:
      // Bits 1, 2, 4 and 8 let red, green, blue and alpha through: 15 writes everything, 7 leaves
      // the target's alpha alone.
      g_GL.ColorMask((v & 1) != 0, (v & 2) != 0, (v & 4) != 0, (v & 8) != 0);
      break;
    case eRenderState_StencilEnable:
      EnableIf(GL_STENCIL_TEST, v != 0);
      g_StencilTestOn = v != 0;
      break;
    case eRenderState_StencilFail:
      g_StencilFail = int(v);
      ApplyStencilOps();
      break;
    case eRenderState_StencilZFail:
      g_StencilZFail = int(v);
      ApplyStencilOps();
      break;
    case eRenderState_StencilPass:
      g_StencilPass = int(v);
      ApplyStencilOps();
      break;
    case eRenderState_StencilFunc:
      g_StencilFunc = int(v);
      ApplyStencilFunction();
      break;
    case eRenderState_StencilRef:
      g_StencilRef = int(v);
      ApplyStencilFunction();
      break;
    case eRenderState_StencilMask:
      // This mask limits the bits that take part in the comparison; the bits that may be written
      // are eRenderState_StencilWriteMask, which is what OpenGL calls the stencil mask.
      g_StencilMask = v;
      ApplyStencilFunction();
      break;
    case eRenderState_StencilWriteMask:
      g_GL.StencilMask(v);
      g_StencilWriteMask = v;
      break;
    case eRenderState_SrcBlendAlpha:
      g_SrcBlendAlpha = ConvertBlendAlpha(int(v));
      ApplyBlendFunction();
      break;
    case eRenderState_DestBlendAlpha:
      g_DestBlendAlpha = ConvertBlendAlpha(int(v));
      ApplyBlendFunction();
      break;
    case eRenderState_BlendOp:
      g_BlendEquation = ConvertBlendEquation(int(v));
      ApplyBlendEquation();
      break;
    case eRenderState_BlendOpAlpha:
      g_BlendEquationAlpha = ConvertBlendEquation(int(v));
      ApplyBlendEquation();
      break;
    // The alpha test always discards at or below the reference, and blending
    // always uses separate colour and alpha factors: the rest means nothing here.
    default:
      break;
  }
}

// Stages outside 0 to 7 are ignored, since the arrays hold eight entries.
void GL_SetSamplerState(int stage, int state, uint32_t v) {
  if (stage < 0 || stage > 7) return;
  switch (state) {
    case eSamplerState_MagFilter:
      g_TextureFilterMag[stage] = v;
      break;
    case eSamplerState_MinFilter:
      g_TextureFilterMin[stage] = v;
      break;
    case eSamplerState_AddressU:
      g_TextureWrapModeU[stage] = v;
      break;
    case eSamplerState_AddressV:
      g_TextureWrapModeV[stage] = v;
      break;
    case eSamplerState_MipFilter:
      g_TextureFilterMip[stage] = v;
      break;
    case eSamplerState_MinMip:
      g_TextureMinMip[stage] = RenderState_BitsFloat(v);
      break;
    case eSamplerState_MaxMip:
      g_TextureMaxMip[stage] = RenderState_BitsFloat(v);
      break;
    case eSamplerState_MipBias:
      g_TextureMipBias[stage] = RenderState_BitsFloat(v);
      break;
    case eSamplerState_MaxAniso:
      g_TextureMaxAniso[stage] = v;
      break;
    default:
      break;  // the mip mode is read from the manager when a texture is set
  }
  // Reached for states the switch does not record as well, so their change still refreshes the
  // stage.
  ++g_TexParamUpdateID;
  UpdateCurrentTextureSettings(stage);
}

// Takes only view, projection and world; the two products are derived and cannot be set. Before
// graphics start, or with a null matrix, nothing changes.
void GL_SetMatrix(int slot, const float* matrix) {
  if (!g_GraphicsInitialised || slot < eMatrix_View || slot > eMatrix_World || matrix == nullptr) return;
  EnsureMatrices();
  // Waiting vertices were queued for the old matrices, so they are drawn before any of them
  // changes.
  VertexBatch_Flush();
  std::memcpy(m_CurrentMatrix[slot].m, matrix, sizeof m_CurrentMatrix[slot].m);
  if (slot == eMatrix_Projection) {
    RecomputeProducts(false);
    // The front face depends on the target the projection was made for.
    GL_SetRenderState(eRenderState_CullMode, uint32_t(g_CullMode));
  } else {
    RecomputeProducts(true);
  }
  UploadToActiveShader();
  ++g_MatrixSetID;
  ++Graphics::m_MatrixStamp;
  // The frustum comes from view and projection, so moving an object by its world matrix leaves it
  // valid.
  if (slot != eMatrix_World) Graphics::m_ViewFrustumDirty = true;
}

// Sets up to three matrices with one flush, one upload and one step of the stamps. A null pointer
// leaves that matrix as it is; the upload and the stamps go ahead even if all three are null.
void GL_SetMatrices(const float* world, const float* view, const float* projection) {
  if (!g_GraphicsInitialised) return;
  EnsureMatrices();
  VertexBatch_Flush();
  if (world != nullptr) std::memcpy(m_CurrentMatrix[eMatrix_World].m, world, sizeof(float) * 16);
  if (view != nullptr) std::memcpy(m_CurrentMatrix[eMatrix_View].m, view, sizeof(float) * 16);
  if (projection != nullptr)
    std::memcpy(m_CurrentMatrix[eMatrix_Projection].m, projection, sizeof(float) * 16);
  if (view != nullptr || projection != nullptr) Graphics::m_ViewFrustumDirty = true;
  RecomputeProducts(world != nullptr || view != nullptr);
  if (projection != nullptr) GL_SetRenderState(eRenderState_CullMode, uint32_t(g_CullMode));
  UploadToActiveShader();
  ++g_MatrixSetID;
  ++Graphics::m_MatrixStamp;
}

// Also reads the two products, and works before graphics start, when it gives identity.
void GL_GetMatrix(int slot, float* matrix) {
  if (slot < 0 || slot >= eMatrix_Count || matrix == nullptr) return;
  EnsureMatrices();
  std::memcpy(matrix, m_CurrentMatrix[slot].m, sizeof(float) * 16);
}

// Points into the live array, so what it shows changes with the next matrix set; copy it with
// GL_GetMatrix to keep a value.
const float* GL_GetMatrixPtr(int slot) {
  if (slot < 0 || slot >= eMatrix_Count) return nullptr;
  EnsureMatrices();
  return m_CurrentMatrix[slot].m;
}

// `depth` runs from -1 to 1. Earlier draws are flushed first so that they land before the clear.
// The clear can then be dropped by GLUnread_ClearGoesAhead, or cut down by GLClearedDepth_Needed
// to the parts still wanted.
void GL_Clear(uint32_t colour, float depth, int stencil, int flags) {
  if (flags == 0 || !g_GraphicsInitialised) return;
  VertexBatch_Flush();
  // Measured before either path requests its own states. For the window the scissor does not
  // count, because both paths switch it off when the viewport covers the target.
  const bool wholeTarget = ClearCoversTarget();
  if (!GLUnread_ClearGoesAhead((flags & kClearColour) != 0 && wholeTarget)) return;
  if (g_bManualClear) {
    // Drawn as a quad, which may write depth and stencil: forgotten here too,
    // whether or not the draw itself went ahead.
    ClearWithQuad(colour, depth, stencil, flags);
    GLClearedDepth_Forget();
    return;
  }
  // -1 becomes 0, 0 becomes 0.5 and 1 stays 1, the range glClearDepth expects.
  const float unitDepth = depth * 0.5f + 0.5f;
  flags = GLClearedDepth_Needed(flags, unitDepth, stencil);
  if (flags == 0) return;
  ClearWithGL(colour, unitDepth, stencil, flags);
  // Given the reduced flags, so only the parts cleared just now are recorded, along with whether
  // they were cleared across the whole target.
  GLClearedDepth_Cleared(flags, unitDepth, stencil, wholeTarget);
}

// 24 bytes: 12 of position, 4 of colour and 8 of texture coordinates. GL_DrawQuad passes that size
// as a plain number, so the two must change together.
struct QuadVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

// Writes two triangles that share the diagonal from x1, y1 to x2, y2, so those two corners appear
// twice among the six vertices. They only join the batch here; a later flush draws them.
void GL_DrawQuad(void* texture, float x1, float y1, float x2, float y2, float tx1, float ty1, float tx2,
                 float ty2, uint32_t colour) {
  auto* v = static_cast<QuadVertex*>(VertexBatch_AllocVerts(4, texture, 24, 6));
  v[0] = QuadVertex{x1, y1, 0, colour, tx1, ty1};
  v[1] = QuadVertex{x2, y1, 0, colour, tx2, ty1};
  v[2] = QuadVertex{x2, y2, 0, colour, tx2, ty2};
  v[3] = QuadVertex{x2, y2, 0, colour, tx2, ty2};
  v[4] = QuadVertex{x1, y2, 0, colour, tx1, ty2};
  v[5] = QuadVertex{x1, y1, 0, colour, tx1, ty1};
}

void GR_3D_Set_Ambient(uint32_t colour) { ColourUnits(colour, g_LightAmbient); }

void GR_3D_Light_Define_Direction(int slot, float dx, float dy, float dz, uint32_t colour) {
  // Wraps the slot into range instead of rejecting it, which needs kMaxLights to be a power of
  // two: with 8 lights, slot 9 would be slot 1.
  slot &= kMaxLights - 1;
  ColourUnits(colour, g_LightColour[slot]);
  // The fourth component tells the kinds apart in g_LightPos: 0 for a direction, 1 for a point's
  // position.
  const float position[4] = {dx, dy, dz, 0.0f};
  std::memcpy(g_LightPos[slot], position, sizeof position);
  g_LightRange[slot] = kDirectionalRange;
  g_LightGivenRange[slot] = 0.0f;
  g_LightTypes[slot] = 0;
}

void GR_3D_Light_Define_Point(int slot, float x, float y, float z, float range, uint32_t colour) {
  slot &= kMaxLights - 1;
  ColourUnits(colour, g_LightColour[slot]);
  const float position[4] = {x, y, z, 1.0f};
  std::memcpy(g_LightPos[slot], position, sizeof position);
  // Zero, negative or not-a-number ranges become 0.001, so the stored range is above zero.
  g_LightRange[slot] = range > 0.0f ? range : kSmallestPointRange;
  g_LightGivenRange[slot] = range;
  g_LightTypes[slot] = 1;
}

// Define a light before enabling it: the counts go by its type at this moment, and the define
// functions do not count again.
void GR_3D_Light_Enable(int slot, bool on) {
  slot &= kMaxLights - 1;
  if (on) {
    g_LightFlags |= 1u << slot;
  } else {
    g_LightFlags &= ~(1u << slot);
  }
  // Counted afresh from the flags, so enabling the same light twice does not count it twice.
  int directional = 0, point = 0;
  for (int i = 0; i < kMaxLights; ++i) {
    if ((g_LightFlags & (1u << i)) == 0) continue;
    if (g_LightTypes[i] == 0) ++directional;
    if (g_LightTypes[i] == 1) ++point;
  }
  // The larger of the two counts, not their sum: three directional lights and one point light give
  // 3.
  g_MaxUsedLights = directional > point ? directional : point;
}

// Returns the records to their start values without sending those states to OpenGL, so they agree
// with it only if the context is at its own start values too.
void GLStates_Reset() {
  g_DepthTestOn = false;
  g_DepthWriteOn = true;
  g_StencilTestOn = false;
  g_StencilWriteMask = 0xFFFFFFFF;
  GLClearedDepth_Forget();
  g_AlphaTestEnable = false;
  g_AlphaRef = 0;
  g_FogState = false;
  const float black[4] = {0, 0, 0, 1};
  std::memcpy(g_FogCol, black, sizeof black);
  g_FogStart = 0.0f;
  g_FogEnd = 1.0f;
  g_LightingEnable = false;
  g_CullMode = 0;
  std::memset(g_LightColour, 0, sizeof g_LightColour);
  std::memset(g_LightPos, 0, sizeof g_LightPos);
  std::memset(g_LightRange, 0, sizeof g_LightRange);
  std::memset(g_LightGivenRange, 0, sizeof g_LightGivenRange);
  std::memset(g_LightTypes, 0, sizeof g_LightTypes);
  g_LightFlags = 0;
  g_MaxUsedLights = 0;
  std::memset(g_LightAmbient, 0, sizeof g_LightAmbient);
  g_TexParamUpdateID = 0;
  g_MatrixSetID = 0;
  g_bManualClear = false;
  g_SrcBlend = GL_ONE, g_DestBlend = GL_ZERO, g_SrcBlendAlpha = GL_ONE, g_DestBlendAlpha = GL_ZERO;
  g_BlendEquation = g_BlendEquationAlpha = GL_FUNC_ADD;
  g_BlendOn = false;
  g_StencilFail = g_StencilZFail = g_StencilPass = 1;
  g_StencilFunc = 8;
  g_StencilRef = 0;
  g_StencilMask = 0xFFFFFFFF;
  g_matricesReady = false;
  // Stepped on rather than zeroed, so anything that remembers an earlier stamp sees that the
  // matrices have changed.
  ++Graphics::m_MatrixStamp;
}
