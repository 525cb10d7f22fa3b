// Render-state getters: the requested values, not what the device has yet.
// Each presets its result (the value a call with arguments keeps) and
// refuses arguments, except gpu_get_fog and gpu_get_scissor.
#include <initializer_list>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Function/3D/GpuStateArguments.h"
#include "Files/Function/3D/ThreeDHandlers.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Sprite/Sprite.h"

namespace {

// Gives the raw 32-bit value. Callers have to know its coding: a plain number, a flag, an equation
// code, a bit mask or the bits of a float.
uint32_t State(eRenderState state) { return g_States.GetRenderState(state); }

// result becomes `preset`; arguments raise "<name>() - shouldn't take any
// arguments" and answer false.
bool NoArguments(RValue& result, double preset, int count, const char* name) {
  // The preset goes in before the count is tested, so a refused call still leaves a defined value
  // in result.
  SetRealResult(result, preset);
  if (count == 0) return true;
  QJError("%s() - shouldn't take any arguments", name);
  return false;
}

// Turns result into an array with the values in list order, so the order written at each call is
// the index order scripts see. Handlers call it after their argument test, which is why a refused
// call returns the plain preset number and not an array.
void SetRealsResult(RValue& result, std::initializer_list<double> values) {
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  // The array must have its full length before the loop, which writes straight into m_Array
  // without growing it.
  SizeResultArray(array, int(values.size()));
  int i = 0;
  for (double value : values) RValue_SetReal(&array->m_Array[i++], value);
}

// For states whose stored number is already what the script should see. The preset is 0, which can
// also be a genuine state value.
void GetState(RValue& result, int count, const char* name, eRenderState state) {
  if (NoArguments(result, 0, count, name)) SetRealResult(result, State(state));
}

// Like GetState, but any nonzero value is reported as 1, so scripts see a strict 0 or 1 whatever
// number was stored.
void GetFlag(RValue& result, int count, const char* name, eRenderState state) {
  if (NoArguments(result, 0, count, name)) SetRealResult(result, State(state) != 0 ? 1 : 0);
}

}  // namespace

void F_GPUGetBlendEnable(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetFlag(result, count, "gpu_get_blendenable", eRenderState_AlphaBlendEnable);
}

// The four factors name a mode only when colour and alpha agree; the
// equations are not looked at.
void F_GPUGetBlendMode(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  // The -1 preset doubles as the answer for "no single mode": it stays when the alpha factors
  // differ and when no table row matches.
  if (!NoArguments(result, -1, count, "gpu_get_blendmode")) return;
  const uint32_t src = State(eRenderState_SrcBlend), dest = State(eRenderState_DestBlend);
  // Colour factors 5 and 6 with alpha factors 5 and 2 stop here with -1, although each pair alone
  // would match a row.
  if (src != State(eRenderState_SrcBlendAlpha) || dest != State(eRenderState_DestBlendAlpha)) return;
  struct Mode {
    uint32_t src, dest;
    int mode;
  };
  // Each row is source factor, destination factor, mode. Factors 5 and 2 give mode 1, while 5 and
  // 5 match nothing and leave -1.
  constexpr Mode kModes[] = {{5, 6, 0}, {5, 2, 1}, {5, 4, 2}, {1, 4, 3}};
  // No two rows share a factor pair, so at most one can match and the loop needs no early exit. A
  // row added with an existing pair would override the earlier one.
  for (const Mode& mode : kModes) {
    if (mode.src == src && mode.dest == dest) SetRealResult(result, mode.mode);
  }
}

// Returns the two colour factors as [source, destination]. The alpha factors are left out even
// when they differ; the sepalpha form reports them.
void F_GPUGetBlendModeExt(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  if (!NoArguments(result, -1, count, "gpu_get_blendmode_ext")) return;
  SetRealsResult(result, {double(State(eRenderState_SrcBlend)), double(State(eRenderState_DestBlend))});
}

// The order is colour source, colour destination, alpha source, alpha destination.
void F_GPUGetBlendModeExtSepAlpha(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  if (!NoArguments(result, -1, count, "gpu_get_blendmode_ext_sepalpha")) return;
  SetRealsResult(result,
                 {double(State(eRenderState_SrcBlend)), double(State(eRenderState_DestBlend)),
                  double(State(eRenderState_SrcBlendAlpha)), double(State(eRenderState_DestBlendAlpha))});
}

// The single-factor getters preset 0, whereas the array forms above preset -1, so a refused call
// looks different between them.
void F_GPUGetBlendModeSrc(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetState(result, count, "gpu_get_blendmode_src", eRenderState_SrcBlend);
}
void F_GPUGetBlendModeDest(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetState(result, count, "gpu_get_blendmode_dest", eRenderState_DestBlend);
}
void F_GPUGetBlendModeSrcAlpha(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetState(result, count, "gpu_get_blendmode_srcalpha", eRenderState_SrcBlendAlpha);
}
void F_GPUGetBlendModeDestAlpha(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetState(result, count, "gpu_get_blendmode_destalpha", eRenderState_DestBlendAlpha);
}

// The stored code is translated back to script numbering: a stored 4 is reported as 2, and an
// unknown code as 1. GetState would expose the internal numbering instead.
void F_GPUGetBlendEquation(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  if (NoArguments(result, 0, count, "gpu_get_blendequation"))
    SetRealResult(result, EquationScript(State(eRenderState_BlendOp)));
}

// Both equations go through the same translation, colour first and alpha second. Stored codes 1
// and 3 give [3, 4].
void F_GPUGetBlendEquationSepAlpha(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  if (!NoArguments(result, -1, count, "gpu_get_blendequation_sepalpha")) return;
  SetRealsResult(result, {double(EquationScript(State(eRenderState_BlendOp))),
                          double(EquationScript(State(eRenderState_BlendOpAlpha)))});
}

void F_GPUGetColourWriteEnable(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  if (!NoArguments(result, 0, count, "gpu_get_colorwriteenable_r")) return;
  // One state packs the four channel flags into bits 0 to 3. A mask of 7 gives [1, 1, 1, 0] and a
  // mask of 9 gives [1, 0, 0, 1].
  const uint32_t mask = State(eRenderState_ColourWriteEnable);
  SetRealsResult(
      result, {double(mask & 1), double((mask >> 1) & 1), double((mask >> 2) & 1), double((mask >> 3) & 1)});
}

void F_GPUGetAlphaTestEnable(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetFlag(result, count, "gpu_get_alphatestenable", eRenderState_AlphaTestEnable);
}
void F_GPUGetAlphaTestRef(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetState(result, count, "gpu_get_alphatestref", eRenderState_AlphaRef);
}
void F_GPUGetZTestEnable(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetFlag(result, count, "gpu_get_ztestenable", eRenderState_ZTestEnable);
}
void F_GPUGetZWriteEnable(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetFlag(result, count, "gpu_get_zwriteenable", eRenderState_ZWriteEnable);
}
// The comparison is returned as its stored number, with no translation like the one the blend
// equations need.
void F_GPUGetZFunc(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetState(result, count, "gpu_get_zfunc", eRenderState_ZFunc);
}
void F_GPUGetCullmode(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetState(result, count, "gpu_get_cullmode", eRenderState_CullMode);
}

// Returns [enabled, colour, start, end] and ignores the argument count. The two distances are kept
// as float bits and must be converted back, while the colour is an ordinary integer.
void F_GPUGetFog(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealsResult(result,
                 {State(eRenderState_FogEnable) != 0 ? 1.0 : 0.0, double(State(eRenderState_FogColour)),
                  RenderState_BitsFloat(State(eRenderState_FogStart)),
                  RenderState_BitsFloat(State(eRenderState_FogEnd))});
}

// The enable state is the only stencil value reduced to 0 or 1; the stencil getters after it
// return the stored numbers.
void F_GPUGetStencilTestEnable(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetFlag(result, count, "gpu_get_stencil_enable", eRenderState_StencilEnable);
}
void F_GPUGetStencilFunc(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetState(result, count, "gpu_get_stencil_func", eRenderState_StencilFunc);
}
void F_GPUGetStencilRef(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetState(result, count, "gpu_get_stencil_ref", eRenderState_StencilRef);
}
void F_GPUGetStencilReadMask(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetState(result, count, "gpu_get_stencil_read_mask", eRenderState_StencilMask);
}
void F_GPUGetStencilWriteMask(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetState(result, count, "gpu_get_stencil_write_mask", eRenderState_StencilWriteMask);
}
void F_GPUGetStencilFail(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetState(result, count, "gpu_get_stencil_fail", eRenderState_StencilFail);
}
void F_GPUGetStencilDepthFail(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetState(result, count, "gpu_get_stencil_depth_fail", eRenderState_StencilZFail);
}
void F_GPUGetStencilPass(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  GetState(result, count, "gpu_get_stencil_pass", eRenderState_StencilPass);
}

// The depth lives in the global GR_Depth and not in the render-state table, so it does not go
// through State.
void F_GPUGetDepth(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  if (NoArguments(result, 0, count, "gpu_get_depth")) SetRealResult(result, GR_Depth);
}

// The underlying flag says culling is ignored, so it is inverted: a set flag reads as 0 and a
// clear one as 1.
void F_GPUGetSpriteCull(RValue& result, CInstance*, CInstance*, int count, RValue*) {
  if (NoArguments(result, 0, count, "gpu_get_sprite_cull"))
    SetRealResult(result, CSprite::ms_ignoreCull ? 0 : 1);
}

// Returns a struct instead of an array. The rectangle is fetched first, then result is emptied,
// made an object, constructed and filled; the members can only be added once the object exists.
void F_GPUGetScissor(RValue& result, CInstance* self, CInstance* other, int, RValue*) {
  int rect[4];
  Graphics::GetScissorRect(rect);
  // Whatever result held is released before it is overwritten, otherwise a reference in it would
  // be lost without being freed.
  FREE_RValue(&result);
  QJSetInstance(&result);  // a new object the constructor makes a struct
  result.flags = 0;
  JS_GenericObjectConstructor(result, self, other, 0, nullptr);
  // The names pair with rect by position, so this order has to match the order in which
  // GetScissorRect fills the four integers.
  const char* names[4] = {"x", "y", "w", "h"};
  for (int i = 0; i < 4; ++i) result.pObj->Add(names[i], rect[i], MEMBER_DEFAULT);
}
