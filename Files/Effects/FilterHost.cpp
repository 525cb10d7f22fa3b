/*
 * Runs a filter shader around the drawing of a room layer, through an object whose members are
 * both its callable methods and the filter's parameters. The constructor looks up the uniform
 * handles once, and step moves the clock behind the time uniforms. layer_begin may redirect the
 * layer into a temporary surface; layer_end then draws that surface, or else the whole current
 * target, through the shader. The two share m_tempSurface, m_skippedBegin and the saved matrices,
 * so begin has to come first, within the same draw event.
 */
#include "Files/Effects/FilterHost.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/SlotTable.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Effects/EffectInfo.h"
#include "Files/Effects/EffectInstance.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/Graphics/DrawClear.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Instance/Room.h"
#include "Files/Object/Event.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/Shader/ShaderSelection.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Surface/Surface.h"
#include "Files/Surface/SurfaceTargets.h"
#include "Platform/Timing.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
// Blend factors as the render states take them. LayerBegin compares the current states with them
// and LayerEnd sets them, so they must match the numbering of the state manager.
constexpr uint32_t kBlendOne = 2, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6, kBlendInvDestAlpha = 8;
constexpr uint32_t kAllColourBits = 0xF;

// The methods are ordinary function members, so they can be called with some other object as self.
// The kind check comes before the cast and turns such a call into a no-op.
FilterHost* HostOf(CInstance* self) {
  QJObjectBase* object = AsObject(self);
  return object != nullptr && object->m_kind == OBJECT_KIND_FILTER_HOST ? static_cast<FilterHost*>(object)
                                                                        : nullptr;
}

void MethodCleanup(RValue&, CInstance* self, CInstance*, int, RValue*) {
  if (FilterHost* host = HostOf(self)) host->Cleanup();
}
void MethodStep(RValue&, CInstance* self, CInstance*, int, RValue*) {
  if (FilterHost* host = HostOf(self)) host->Step();
}
void MethodLayerBegin(RValue&, CInstance* self, CInstance*, int argumentCount, RValue* arguments) {
  FilterHost* host = HostOf(self);
  if (host != nullptr) host->LayerBegin(argumentCount > 0 ? INT32_RValue(&arguments[0]) : -1);
}
void MethodLayerEnd(RValue&, CInstance* self, CInstance*, int argumentCount, RValue* arguments) {
  FilterHost* host = HostOf(self);
  if (host != nullptr) host->LayerEnd(argumentCount > 0 ? INT32_RValue(&arguments[0]) : -1);
}
void MethodRoomStart(RValue&, CInstance* self, CInstance*, int, RValue*) {
  if (FilterHost* host = HostOf(self)) host->RoomStart();
}
void MethodRoomEnd(RValue&, CInstance* self, CInstance*, int, RValue*) {
  if (FilterHost* host = HostOf(self)) host->RoomEnd();
}

// The name given here is the one by which the layer, step and room events find the method, so
// renaming a member silently disconnects its event.
void AddMethod(QJObjectBase* host, const char* name, TRoutine routine, int argumentCount) {
  host->Add(name, JS_SetupFunction(routine, argumentCount, false), MEMBER_DEFAULT);
}

bool InDrawEventZero() { return Current_Event_Type == EVENT_DRAW && Current_Event_Number == 0; }

// A parameter's value as a number. Scripts may store anything in a
// parameter; a value that is no number reads as 0 rather than raising in the
// middle of a draw, with the targets and states half switched.
double NumberOf(const RValue* value) {
  switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
      return REAL_RValue_Ex(value);
    default:
      return 0.0;
  }
}

// The same as an int32: NaN reads 0, values past the range its ends.
int Int32Of(const RValue* value) {
  const double number = NumberOf(value);
  // NaN is the one value not equal to itself. It has to be caught before the clamp, which would
  // let it through to an int conversion with no defined result.
  if (!(number == number)) return 0;
  // Clamping happens while the value is still a double, because converting an out-of-range double
  // to int is undefined. Both limits are exact in a double: 3e9 becomes 2147483647.
  return int(std::clamp(number, double(INT32_MIN), double(INT32_MAX)));
}

// Sizes under one pixel give 0 instead of a huge or infinite texel size; 256 gives 0.00390625.
float Reciprocal(float size) { return size < 1.0f ? 0.0f : 1.0f / size; }

// The size of what is drawn into now: the surface target, else the window.
void TargetSize(int& width, int& height) {
  const int target = QJKZL_surface_get_target();
  if (target >= 0 && GR_Surface_Exists(target)) {
    width = GR_Surface_Get_Width(target);
    height = GR_Surface_Get_Height(target);
    return;
  }
  width = g_DeviceWidth;
  height = g_DeviceHeight;
}

void GetMatrices(qjMatrix& world, qjMatrix& view, qjMatrix& projection) {
  Graphics::GetMatrix(eMatrix_World, world.m);
  Graphics::GetMatrix(eMatrix_View, view.m);
  Graphics::GetMatrix(eMatrix_Projection, projection.m);
}

void SetIdentityMatrices() {
  qjMatrix identity;
  qjMatrix::SetIdentity(&identity);
  Graphics::SetMatrices(identity.m, identity.m, identity.m);
}

// The camera takes the view and projection and applies them; without one
// they are set directly.
void ApplyCamera(CCamera* camera, const qjMatrix& view, const qjMatrix& projection) {
  // Only view and projection pass through here. Both callers set the world matrix themselves just
  // before.
  if (camera == nullptr) {
    Graphics::SetMatrices(nullptr, view.m, projection.m);
    return;
  }
  camera->SetViewMat(view);
  camera->SetProjMat(projection);
  camera->ApplyMatrices();
}

// Inside a room with views, only the port of the view being drawn changes.
void SetViewScissor() {
  if (Run_Room == nullptr || !Run_Room->m_enableViews) return;
  // With no valid view index there is no port to take, so the scissor opens to the whole target.
  if (Current_View < 0 || Current_View >= kRoomViewCount) {
    int width = 0, height = 0;
    TargetSize(width, height);
    Graphics::ScissorRect(0, 0, width, height);
    return;
  }
  const CViewKZ& view = Run_Room->m_Views[Current_View];
  // A view with its own surface fills that surface, so its port on the window does not apply.
  // Otherwise the port is scaled to the display: an xport of 320 at a scale of 1.5 starts at 480.
  if (view.surfaceId >= 0 && GR_Surface_Exists(view.surfaceId)) {
    Graphics::ScissorRect(0, 0, GR_Surface_Get_Width(view.surfaceId), GR_Surface_Get_Height(view.surfaceId));
    return;
  }
  Graphics::ScissorRect(int(float(view.xport) * g_DisplayScaleX), int(float(view.yport) * g_DisplayScaleY),
                        int(float(view.wport) * g_DisplayScaleX), int(float(view.hport) * g_DisplayScaleY));
}

// Covers the whole target in clip space under identity matrices.
void DrawCovering(int surface, int width, int height) {
  const float sign = float(g_RenderTargetActive);
  // The scale turns pixels into clip units: at width 640 it is 0.003125, so 640 pixels span 2
  // units, from -1 to 1. The sign starts the quad at the top or the bottom edge and runs it the
  // other way, which keeps the picture upright on either kind of target.
  GR_Surface_Draw(surface, -1.0f, sign, 2.0f / float(width), -2.0f * sign / float(height), 0.0f, kWhite,
                  1.0f);
  // The quad has to be sent now, because the caller goes on to change target, shader and states,
  // which must not apply to it.
  Graphics::Flush();
}

// States the copy back does not switch off and that would make the quad
// leave other pixels (an alpha test drops some, fog tints them): with all
// of them off, the white unblended quad at the target's own size leaves
// the spare surface's pixels exactly, which a framebuffer copy does too.
constexpr eRenderState kCopyBackStatesOff[] = {eRenderState_AlphaTestEnable, eRenderState_FogEnable,
                                               eRenderState_Lighting, eRenderState_StencilEnable};

// Copies the filtered picture back over the source, which is the target
// again: a framebuffer copy when the states let the quad leave the spare's
// own pixels, else the quad itself.
void CopyBack(int spare, int width, int height) {
  // One state that is on is enough to rule out the framebuffer copy. The copy may also decline by
  // returning false, and then the quad does the work.
  bool plain = true;
  for (eRenderState state : kCopyBackStatesOff) plain = plain && g_States.GetRenderState(state) == 0;
  const float sign = float(g_RenderTargetActive);
  if (plain && Graphics::CopyTargetUnscaled(GR_Texture_Get_Surface(GR_Surface_Get_Texture(spare)), width,
                                            height, -1.0f, sign, 2.0f, -2.0f * sign))
    return;
  DrawCovering(spare, width, height);
}

void SetSampler(const EffectParameterInfo& parameter, int stage, int dimensionHandle, int texelHandle,
                const RValue* value) {
  CSprite* sprite = Sprite_Data(Int32Of(value));
  // Sprites of these three kinds are left out before any uniform or texture stage is touched, so
  // the shader keeps what it had.
  if (sprite == nullptr || sprite->i_kind == 1 || sprite->i_kind == 2 || sprite->i_kind == 3) return;
  const TextureTableEntry* entry = GR_Texture_Get(sprite->FrameTextureId(0), false, false, false, true);
  if (entry != nullptr && stage >= 0) {
    // Drawing still waiting in the batch was meant for the old texture of this stage, so it goes
    // out before the texture changes.
    Graphics::Flush();
    Graphics::SetTexture(stage, entry->texture);
  }
  const float w = float(sprite->i_width), h = float(sprite->i_height);
  Shader_Set_Uniform_F(dimensionHandle, 2, w < 1 ? 0 : w, h < 1 ? 0 : h, 0, 0);
  Shader_Set_Uniform_F(texelHandle, 2, Reciprocal(w), Reciprocal(h), 0, 0);
  // A negative stage means the shader has no such sampler. The two size uniforms above have their
  // own handles and are still written; the sampler states need a real stage.
  if (stage < 0) return;
  const uint32_t address = parameter.repeat ? 0 : 1;
  g_States.SetSamplerState(stage, eSamplerState_AddressU, address);
  g_States.SetSamplerState(stage, eSamplerState_AddressV, address);
  const uint32_t filter = parameter.filter ? 1 : 0;
  g_States.SetSamplerState(stage, eSamplerState_MagFilter, filter);
  g_States.SetSamplerState(stage, eSamplerState_MinFilter, filter);
}

}  // namespace

float FilterHost_TimeModulated(float value, float m, double seconds) {
  if (m <= 0.0f || value == 0.0f) return value;
  // The phase runs once from 0 towards 1 in m / |value| seconds. With m 2 and value 4 the period
  // is 0.5; at 1.25 seconds the remainder is 0.25 and the phase 0.5, or -0.5 for value -4. The
  // early return for value 0 also keeps this from dividing by zero.
  const double period = double(m) / std::fabs(double(value));
  const double phase = std::fmod(seconds, period) / period;
  return float(value < 0 ? -phase : phase);
}

FilterHost::FilterHost(Shader* shader, EffectInfo* info)
    : QJObjectBase(0, VALUE_UNSET), m_pShader(shader), m_pInfo(info) {
  TakeSlot();
  // HostOf recognises the object by this kind before it casts, so without it every method added
  // below would do nothing.
  m_kind = OBJECT_KIND_FILTER_HOST;
  m_class = "FilterHost";
  AddMethod(this, "cleanup", MethodCleanup, 0);
  AddMethod(this, "step", MethodStep, 0);
  AddMethod(this, "layer_begin", MethodLayerBegin, 1);
  AddMethod(this, "layer_end", MethodLayerEnd, 1);
  AddMethod(this, "room_start", MethodRoomStart, 0);
  AddMethod(this, "room_end", MethodRoomEnd, 0);
  AddMethod(this, "@@Dispose@@", MethodCleanup, 0);
  GetCommonShaderConstants();
  GetCustomShaderConstants();
}

FilterHost::~FilterHost() {
  // A slot of -1 means none is held; the check and the reset keep a slot from being given back
  // twice.
  if (m_slot == -1) return;
  g_slotObjects.releaseSlot(m_slot);
  m_slot = -1;
}

// The object deletes itself once its members are freed, so it must live on the heap and the caller
// must not touch it afterwards.
void FilterHost::Free(bool keepMap) {
  FreeVars(this, keepMap, nullptr);
  delete this;
}

void FilterHost::ThreadFree(bool keepMap, GCContext* context) {
  FreeVars(this, keepMap, context);
  delete this;
}

void FilterHost::GetCommonShaderConstants() {
  // The names stand in the order of the kTime to kPreMultiply enum, which indexes m_common; a new
  // uniform needs its place in both. Without a shader every handle is -1.
  static const char* const kNames[kCommonCount] = {"kz_vTime",
                                                   "kz_pTime",
                                                   "kz_pSurfaceDimensions",
                                                   "kz_pSurfaceTexelSize",
                                                   "kz_pCamOffset",
                                                   "kz_pPreMultiplyAlpha"};
  for (int i = 0; i < kCommonCount; ++i)
    m_common[i] = m_pShader != nullptr ? Shader_Get_Uniform_Handle(m_pShader->programIndex, kNames[i]) : -1;
}

void FilterHost::GetCustomShaderConstants() {
  // Leaving here keeps the handle lists empty. SetParameterUniforms compares their size with the
  // parameter count before it indexes them.
  if (m_pShader == nullptr || m_pInfo == nullptr) return;
  const int program = m_pShader->programIndex;
  for (const EffectParameterInfo& parameter : m_pInfo->parameters) {
    const char* name = parameter.name.c_str();
    // Each parameter adds one entry to all three lists, with -1 as filler for the types that have
    // no size uniforms, so one index serves all of them. A sampler named "mask" also looks up
    // "maskDimensions" and "maskTexelSize".
    if (parameter.type == kEffectTypeSampler) {
      m_handles.push_back(Shader_Get_Sampler_Index(program, name));
      m_dimensionHandles.push_back(
          Shader_Get_Uniform_Handle(program, (parameter.name + "Dimensions").c_str()));
      m_texelHandles.push_back(Shader_Get_Uniform_Handle(program, (parameter.name + "TexelSize").c_str()));
    } else {
      m_handles.push_back(Shader_Get_Uniform_Handle(program, name));
      m_dimensionHandles.push_back(-1);
      m_texelHandles.push_back(-1);
    }
  }
}

void FilterHost::Step() {
  const int64_t now = Timing_Time();
  // A negative start time marks a clock that has not started, so the first step leaves the elapsed
  // time at 0. Times are in microseconds: a start at 5000000 and a step at 7500000 give 2500000,
  // which the uniforms get as 2.5 seconds.
  if (m_startTime < 0)
    m_startTime = now;
  else
    m_elapsed = now - m_startTime;
}

void FilterHost::RoomEnd() {
  // A surface is still held here only when a layer was begun and not ended, since LayerEnd hands
  // it back and sets -1. The pool drops its entry later, once it finds that the surface no longer
  // exists.
  if (m_tempSurface >= 0) GR_Surface_Free(m_tempSurface, false);
  m_tempSurface = -1;
}

void FilterHost::LayerBegin(int) {
  if (!InDrawEventZero()) return;
  // Cleared before the mode is known, so a mark left by an earlier layer cannot make LayerEnd skip
  // this one.
  m_skippedBegin = false;
  const RValue* single = FindValue(kSingleLayerVar);
  // Leaving here keeps m_tempSurface at -1, which is how LayerEnd knows that it works on the whole
  // target.
  if (single == nullptr || single->Kind() == VALUE_UNSET || !BOOL_RValue(single)) return;
  // Decided here for the whole layer: a script drawing on the layer may set
  // a parameter, and LayerEnd must finish what was begun.
  if (AtIdentity()) {
    m_skippedBegin = true;
    return;
  }
  int width = 0, height = 0;
  TargetSize(width, height);
  m_tempSurface = Effects_Manager().AcquireTempSurface(width, height);

  // Read before the target switch and applied again after it, so the layer is drawn into the
  // surface with the transforms it would have had on the target.
  GetMatrices(m_savedWorld, m_savedView, m_savedProjection);
  // The window's picture is upside down against a surface's: a projection
  // meant for the window is flipped to draw the same into the surface.
  if (g_RenderTargetActive == 1)
    for (int row = 0; row < 4; ++row) m_savedProjection.m[row * 4 + 1] = -m_savedProjection.m[row * 4 + 1];
  QJKZL_surface_set_target_ext(0, m_tempSurface, -1);
  // Clearing to alpha 0 makes pixels the layer never touches add nothing when LayerEnd blends the
  // surface over the target.
  GR_Draw_Clear_Alpha(0, 0.0f);
  Graphics::SetMatrix(eMatrix_World, m_savedWorld.m);
  ApplyCamera(g_CM.GetActiveCamera(), m_savedView, m_savedProjection);

  g_States.SaveStates();
  // Colours blend as usual while alpha accumulates, so the surface ends up
  // holding colours premultiplied by alpha.
  if (g_States.GetRenderState(eRenderState_SeparateAlphaBlendEnable) == 0 &&
      g_States.GetRenderState(eRenderState_SrcBlend) == kBlendSrcAlpha &&
      g_States.GetRenderState(eRenderState_DestBlend) == kBlendInvSrcAlpha) {
    g_States.SetRenderState(eRenderState_SeparateAlphaBlendEnable, 1);
    g_States.SetRenderState(eRenderState_SrcBlendAlpha, kBlendInvDestAlpha);
    g_States.SetRenderState(eRenderState_DestBlendAlpha, kBlendOne);
  }
}

void FilterHost::LayerEnd(int) {
  if (!InDrawEventZero()) return;
  if (m_skippedBegin) {
    m_skippedBegin = false;
    return;
  }
  const bool singleLayer = m_tempSurface >= 0;
  // Whole-target mode at the identity: redrawing would give back the same
  // picture at the cost of a full-target pass and its copy back.
  if (!singleLayer && AtIdentity()) return;
  const int target = QJKZL_surface_get_target();
  // The whole-target mode needs a surface it can read back as a texture, so with the window itself
  // as the target nothing is filtered.
  if (target < 0 || !GR_Surface_Exists(target)) return;
  int source = target;
  int spare = -1;
  if (singleLayer) {
    // Pairs with the SaveStates at the end of LayerBegin, and comes before the SaveStates below so
    // that the two pairs nest properly.
    g_States.RestoreStates(false);
    QJKZL_surface_reset_target();
    Graphics::SetMatrix(eMatrix_World, m_savedWorld.m);
    ApplyCamera(g_CM.GetTempCamera(), m_savedView, m_savedProjection);
    source = m_tempSurface;
  }
  const int width = GR_Surface_Get_Width(source), height = GR_Surface_Get_Height(source);
  // A surface cannot be reliably read while it is being drawn into, so the whole-target mode draws
  // the filtered picture into a spare one first and copies it back afterwards.
  if (!singleLayer) spare = Effects_Manager().AcquireTempSurface(width, height);

  // From here to the drawing, everything about to be changed is noted: shader, states, matrices
  // and depth. The end of the method puts them back, so a new exit in between would leave the
  // filter's setup active for the next layer.
  Shader* userShader = g_ActiveUserShader;
  g_States.SaveStates();
  qjMatrix world, view, projection;
  GetMatrices(world, view, projection);
  const float depth = GR_Depth;
  const CCamera* camera = g_CM.GetActiveCamera();
  const float camX = camera != nullptr ? camera->GetViewX() : 0.0f;
  const float camY = camera != nullptr ? camera->GetViewY() : 0.0f;
  if (!singleLayer) QJKZL_surface_set_target_ext(0, spare, -1);

  // The shader has to be in place before the uniforms are set below, because they go to the
  // program in use.
  Shader_Set(m_pShader);
  FlushShader();
  g_States.SetRenderState(eRenderState_ZTestEnable, 0);
  g_States.SetRenderState(eRenderState_ZWriteEnable, 0);
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
  g_States.SetRenderState(eRenderState_ColourWriteEnable, kAllColourBits);
  g_States.SetRenderState(eRenderState_CullMode, 0);
  SetIdentityMatrices();
  // The size is that of the source being read, and the camera position was taken before the
  // matrices became identity.
  SetCommonUniforms(width, height, camX, camY, singleLayer);
  SetParameterUniforms();
  if (singleLayer) {
    // Premultiplied alpha over what lies below.
    g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
    g_States.SetRenderState(eRenderState_SeparateAlphaBlendEnable, 0);
    g_States.SetRenderState(eRenderState_SrcBlend, kBlendOne);
    // The surface's colours already carry their alpha, so they are added in full and only what
    // lies below is weakened. Colour 0.4 with alpha 0.5 over 0.6 gives 0.4 + 0.6 * (1 - 0.5) =
    // 0.7.
    g_States.SetRenderState(eRenderState_DestBlend, kBlendInvSrcAlpha);
  }
  GR_3D_Set_Depth(0.0f);
  SetViewScissor();
  DrawCovering(source, width, height);

  if (singleLayer) {
    Effects_Manager().ReleaseTempSurface(m_tempSurface);
    m_tempSurface = -1;
  } else {
    // Blending is still off: a plain copy back over the source.
    QJKZL_surface_reset_target();
    // Going back to the source target may bring another viewport and other matrices with it, so
    // both are set again to make the copy cover the whole surface.
    Graphics::SetViewPort(0, 0, width, height);
    SetIdentityMatrices();
    Shader_Set(nullptr);
    FlushShader();
    CopyBack(spare, width, height);
    Effects_Manager().ReleaseTempSurface(spare);
  }
  // Restored only after the copy back, which relies on blending still being off.
  g_States.RestoreStates(false);
  Shader_Set(userShader);
  FlushShader();
  GR_3D_Set_Depth(depth);
  Graphics::SetMatrices(world.m, view.m, projection.m);
}

namespace {

// Element k of an identity block as the uniform would take it.
bool ElementIsIdentity(const EffectParameterInfo& parameter, size_t k, const RValue* element,
                       double seconds) {
  // The block holds the elements packed: 4 bytes each for floats and ints, so element 2 starts at
  // byte 8, and one byte each for bools. memcpy reads them whatever their alignment.
  const uint8_t* at = parameter.identity.data();
  switch (parameter.type) {
    case kEffectTypeFloat: {
      float identity = 0;
      std::memcpy(&identity, at + k * 4, 4);
      // The value is compared after time modulation, as the shader would get it, so a moving
      // parameter may match in one frame and not in the next. The comparison is exact, and NaN
      // never matches.
      return FilterHost_TimeModulated(float(NumberOf(element)), parameter.convertValueToTimeModulated,
                                      seconds) == identity;
    }
    case kEffectTypeInt: {
      int32_t identity = 0;
      std::memcpy(&identity, at + k * 4, 4);
      return Int32Of(element) == identity;
    }
    case kEffectTypeBool:
      return Int32Of(element) == int(at[k]);
    default:
      // Types without a comparable value, samplers among them, are never at the identity, so one
      // such parameter keeps the filter drawing.
      return false;
  }
}

}  // namespace

bool FilterHost::AtIdentity() const {
  if (m_pInfo == nullptr || !m_pInfo->StatesIdentity()) return false;
  const double seconds = double(m_elapsed) / 1000000.0;
  for (const EffectParameterInfo& parameter : m_pInfo->parameters) {
    // A parameter the host does not set leaves its uniform as an earlier
    // frame set it: nothing says that is the identity.
    const RValue* value = FindValue(parameter.name.c_str());
    if (value == nullptr || value->Kind() == VALUE_UNSET) return false;
    const size_t total = size_t(parameter.Total());
    if (value->Kind() == VALUE_ARRAY) {
      // The array's length is what the uniform takes: all of it must be set.
      const RefDynamicArrayOfRValue* array = value->pRefArray;
      const size_t count =
          array != nullptr && array->m_Array != nullptr && array->m_length > 0 ? size_t(array->m_length) : 0;
      // An array of 3 for a parameter of 4 elements fails here, since the last element would keep
      // an older value. This also keeps k inside the identity block.
      if (count != total) return false;
      for (size_t k = 0; k < count; ++k)
        if (!ElementIsIdentity(parameter, k, &array->m_Array[k], seconds)) return false;
      continue;
    }
    // A single value sets just one element, so it can stand for the whole parameter only when the
    // total is 1.
    if (total != 1 || !ElementIsIdentity(parameter, 0, value, seconds)) return false;
  }
  return true;
}

void FilterHost::SetCommonUniforms(int width, int height, float camX, float camY, bool singleLayer) {
  const double seconds = double(m_elapsed) / 1000000.0;
  Shader_Set_Uniform_F(m_common[kTime], 1, seconds, 0, 0, 0);
  Shader_Set_Uniform_F(m_common[kPhaseTime], 1, seconds, 0, 0, 0);
  Shader_Set_Uniform_F(m_common[kDimensions], 2, width, height, 0, 0);
  Shader_Set_Uniform_F(m_common[kTexelSize], 2, Reciprocal(float(width)), Reciprocal(float(height)), 0, 0);
  Shader_Set_Uniform_F(m_common[kCamOffset], 2, camX, camY, 0, 0);
  // Tells the shader whether the colours it reads are already multiplied by alpha, as they are in
  // the single-layer surface.
  Shader_Set_Uniform_F(m_common[kPreMultiply], 1, singleLayer ? 1.0 : 0.0, 0, 0, 0);
}

void FilterHost::SetParameterUniforms() {
  // The handles were looked up by position in the parameter list, so if the two sizes differ no
  // index can be relied on and no parameter is set.
  if (m_pInfo == nullptr || m_pInfo->parameters.empty() || m_handles.size() != m_pInfo->parameters.size())
    return;
  const double seconds = double(m_elapsed) / 1000000.0;
  for (size_t i = 0; i < m_pInfo->parameters.size(); ++i) {
    const EffectParameterInfo& parameter = m_pInfo->parameters[i];
    const RValue* value = FindValue(parameter.name.c_str());
    // An unset parameter is passed over, not zeroed, so its uniform keeps the last value it was
    // given.
    if (value == nullptr || value->Kind() == VALUE_UNSET) continue;
    const int handle = m_handles[i];
    const int type = parameter.type;
    // Number arrays go up in one call with the array's own length; an array given to a sampler
    // parameter sets nothing.
    if (value->Kind() == VALUE_ARRAY) {
      const RefDynamicArrayOfRValue* array = value->pRefArray;
      const int count = array != nullptr && array->m_Array != nullptr ? array->m_length : 0;
      if (type == kEffectTypeInt || type == kEffectTypeBool) {
        m_intScratch.resize(size_t(count));
        for (int k = 0; k < count; ++k) m_intScratch[size_t(k)] = Int32Of(&array->m_Array[k]);
        Shader_Set_Uniform_IA(handle, count, m_intScratch.data());
      } else if (type == kEffectTypeFloat) {
        m_floatScratch.resize(size_t(count));
        for (int k = 0; k < count; ++k)
          m_floatScratch[size_t(k)] = FilterHost_TimeModulated(
              float(NumberOf(&array->m_Array[k])), parameter.convertValueToTimeModulated, seconds);
        Shader_Set_Uniform_FA(handle, count, m_floatScratch.data());
      }
      continue;
    }
    // Bools share the integer path, and fractions are cut off: 2.9 arrives as 2.
    if (type == kEffectTypeInt || type == kEffectTypeBool) {
      Shader_Set_Uniform_I(handle, 1, Int32Of(value), 0, 0, 0);
    } else if (type == kEffectTypeFloat) {
      const float v =
          FilterHost_TimeModulated(float(NumberOf(value)), parameter.convertValueToTimeModulated, seconds);
      Shader_Set_Uniform_F(handle, 1, v, 0, 0, 0);
    } else if (type == kEffectTypeSampler) {
      // For a sampler, the handle is a texture stage and not a uniform location.
      SetSampler(parameter, handle, m_dimensionHandles[i], m_texelHandles[i], value);
    }
  }
}
