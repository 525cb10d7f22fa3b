// Render-state setters: each handler presets the result to -1, tests its
// argument count and only requests states of g_States, which applies them
// at the next flush. After an error nothing is requested.
#include "Files/Code/Conversions.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Function/3D/GpuStateArguments.h"
#include "Files/Function/3D/ThreeDHandlers.h"
#include "Files/Graphics/ColourConversions.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Sprite/Sprite.h"

namespace {

// Turns script arguments into requests on g_States. Handlers for one plain state go through
// SetSingle, those limited to codes 1 to 8 go through SetCode, and the blend handlers share
// RequestBlend and RequestEquations, which both write the separate-alpha switch, so the later call
// decides it. Handlers with several values read them into locals before the first request, so a
// bad value cannot leave half a setting behind. Depth, sprite culling and the scissor rectangle
// bypass g_States and take effect directly, and push and pop hand over to its save and restore.
enum class Read { Int32, Bool };

// Bool gives a word of exactly 0 or 1. Int32 hands the integer on bit for bit, so 2 stays 2 and -1
// becomes 0xFFFFFFFF; pick it where the state needs the number itself.
uint32_t ReadValue(RValue* arguments, int index, Read read) {
  return read == Read::Bool ? (QJGetBool(arguments, index) ? 1u : 0u)
                            : uint32_t(QJGetInt32(arguments, index));
}

// The plain one-argument setter of one render state.
void SetSingle(RValue& result, int count, RValue* arguments, const char* error, eRenderState state,
               Read read) {
  // The count is tested before argument 0 is read, so a call without arguments never reaches the
  // reader.
  if (!CheckCount(result, -1, count, 1, error)) return;
  g_States.SetRenderState(state, ReadValue(arguments, 0, read));
}

// A setter whose value must be a code from 1 to 8.
void SetCode(RValue& result, int count, RValue* arguments, const char* error, eRenderState state,
             const char* rangeError) {
  if (!CheckCount(result, -1, count, 1, error)) return;
  const int32_t code = QJGetInt32(arguments, 0);
  // The code is still signed here, so 0 and negative values fail the lower bound instead of
  // turning into large unsigned words. Codes 1 and 8 pass; 0 and 9 raise the error and the state
  // keeps its last request.
  if (code < 1 || code > 8) {
    // The text goes in as an argument of "%s", so a percent sign in it could not be taken for a
    // format.
    QJError("%s", rangeError);
    return;
  }
  g_States.SetRenderState(state, uint32_t(code));
}

constexpr const char* kCmpFuncError = "Invalid argument cmp_func - should be one of the cmpfunc_* constants";
// Shared by the three stencil operation setters: fail, depth fail and pass.
constexpr const char* kStencilOpError =
    "Invalid argument stencil_op - should be one of the stencilop_* constants";

// Requests the four factors together with the switch that says whether alpha has its own pair.
// Callers without separate alpha pass the colour pair twice, so the alpha factors never keep
// values of an earlier separate call. The equations are left as they are.
void RequestBlend(uint32_t src, uint32_t dest, uint32_t srcAlpha, uint32_t destAlpha, bool separate) {
  g_States.SetRenderState(eRenderState_SrcBlend, src);
  g_States.SetRenderState(eRenderState_DestBlend, dest);
  g_States.SetRenderState(eRenderState_SrcBlendAlpha, srcAlpha);
  g_States.SetRenderState(eRenderState_DestBlendAlpha, destAlpha);
  g_States.SetRenderState(eRenderState_SeparateAlphaBlendEnable, separate ? 1 : 0);
}

// The counterpart of RequestBlend for the equations; the factors stay as they are. It writes the
// same separate-alpha switch, so a caller that uses both helpers must pass both the same flag.
void RequestEquations(uint32_t colour, uint32_t alpha, bool separate) {
  g_States.SetRenderState(eRenderState_BlendOp, colour);
  g_States.SetRenderState(eRenderState_BlendOpAlpha, alpha);
  g_States.SetRenderState(eRenderState_SeparateAlphaBlendEnable, separate ? 1 : 0);
}

}  // namespace

// Read as an integer, so the word requested is the number itself and not a normalised 0 or 1.
void F_GPUSetBlendEnable(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetSingle(result, count, arguments,
            "gpu_set_blendenable() - wrong number of parameters (takes a single true/false parameter)",
            eRenderState_AlphaBlendEnable, Read::Int32);
}

// Picks factors and equation from one mode number. Since it requests both, it also clears an
// equation or a separate-alpha setting left by the other blend handlers.
void F_GPUSetBlendMode(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  if (!CheckCount(result, -1, count, 1, "gpu_set_blendmode() - should be passed a single parameter")) return;
  // Source, destination and equation of modes 1-5; any other is normal.
  uint32_t src = 5, dest = 6, equation = 0;
  // The cases change only what differs from the normal 5, 6 and equation 0. Mode 1 thus ends as 5,
  // 2, 0, mode 3 as 1, 4, 0, mode 4 as 2, 2, 3 and mode 5 as 5, 2, 2; mode 0 or 9 keeps 5, 6, 0.
  switch (QJGetInt32(arguments, 0)) {
    case 1:
      dest = 2;
      break;
    case 2:
      dest = 4;
      break;
    case 3:
      src = 1, dest = 4;
      break;
    case 4:
      src = 2, dest = 2, equation = 3;
      break;
    case 5:
      dest = 2, equation = 2;
      break;
    default:
      break;
  }
  // Colour and alpha get the same equation and the same factors, and both calls pass false, so the
  // order of the two does not matter.
  RequestEquations(equation, equation, false);
  RequestBlend(src, dest, src, dest, false);
}

// Takes the two factors as separate arguments or in one array. Only the factors change: after
// blend mode 4 its equation 3 stays requested until a mode or equation setter replaces it.
void F_GPUSetBlendModeExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, -1);
  // An array may be longer than two here, and the elements after the second are ignored; the
  // four-value setters want the exact length.
  RValue* values = ValuesOrArray(
      count, arguments, 2, [](int length) { return length >= 2; },
      "gpu_set_blendmode_ext() - should be passed two parameters",
      "gpu_set_blendmode_ext() - invalid array (must be 2 values)");
  if (values == nullptr) return;
  const uint32_t src = uint32_t(QJGetInt32(values, 0)), dest = uint32_t(QJGetInt32(values, 1));
  RequestBlend(src, dest, src, dest, false);
}

// Sets colour and alpha factors apart, in the order source, destination, alpha source, alpha
// destination, and turns the separate-alpha switch on.
void F_GPUSetBlendModeExtSepAlpha(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, -1);
  RValue* values = ValuesOrArray(
      count, arguments, 4, [](int length) { return length == 4; },
      "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
      "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)");
  if (values == nullptr) return;
  uint32_t factors[4];
  // Reading is finished before RequestBlend runs, so a reader error at the fourth value leaves the
  // first three unrequested.
  for (int i = 0; i < 4; ++i) factors[i] = uint32_t(QJGetInt32(values, i));
  RequestBlend(factors[0], factors[1], factors[2], factors[3], true);
}

void F_GPUSetBlendEquation(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  if (!CheckCount(result, -1, count, 1, "gpu_set_blendequation() - should be passed a single parameter"))
    return;
  // EquationState turns the script's number into the state's code; the blend mode handler skips
  // this step because its table already holds state codes.
  const uint32_t equation = EquationState(QJGetInt32(arguments, 0));
  RequestEquations(equation, equation, false);
}

void F_GPUSetBlendEquationSepAlpha(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  if (!CheckCount(result, -1, count, 2, "gpu_set_blendequation_sepalpha() - should be passed two parameters"))
    return;
  // Read in a statement of its own because C++ does not fix the order in which call arguments are
  // evaluated. This way a bad first argument is reported before a bad second one.
  const uint32_t colour = EquationState(QJGetInt32(arguments, 0));
  RequestEquations(colour, EquationState(QJGetInt32(arguments, 1)), true);
}

// Packs four flags into one mask word, the first flag in the lowest bit.
void F_GPUSetColourWriteEnable(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, -1);
  RValue* values = ValuesOrArray(
      count, arguments, 4, [](int length) { return length == 4; },
      "gpu_set_colourwriteenable() - should be passed four parameters",
      "gpu_set_colourwriteenable() - invalid array (must be 4 values)");
  if (values == nullptr) return;
  uint32_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    // A non-zero value sets bit i. The flags 1, 1, 1, 0 give 1 + 2 + 4 = 7, and 1, 0, 1, 1 give 1
    // + 4 + 8 = 13.
    if (QJGetInt32(values, i) != 0) mask |= 1u << i;
  }
  g_States.SetRenderState(eRenderState_ColourWriteEnable, mask);
}

// The Bool reading keeps the requested word at 0 or 1, whatever number the script passes.
void F_GPUSetAlphaTestEnable(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetSingle(result, count, arguments,
            "gpu_set_alphatestenable() - wrong number of parameters (takes a single true/false parameter)",
            eRenderState_AlphaTestEnable, Read::Bool);
}

// The 0-255 in the message is not enforced here; the integer is requested as given.
void F_GPUSetAlphaTestRef(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetSingle(
      result, count, arguments,
      "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)",
      eRenderState_AlphaRef, Read::Int32);
}

// Read as an integer like the blend switch, while the depth write switch below is read as a
// boolean.
void F_GPUSetZTestEnable(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetSingle(result, count, arguments,
            "gpu_set_ztestenable() - wrong number of parameters (takes a single true/false parameter)",
            eRenderState_ZTestEnable, Read::Int32);
}

void F_GPUSetZFunc(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetSingle(result, count, arguments, "gpu_set_zfunc() - should be passed a single parameter",
            eRenderState_ZFunc, Read::Int32);
}

void F_GPUSetZWriteEnable(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetSingle(result, count, arguments,
            "gpu_set_zwriteenable() - wrong number of parameters (takes a single true/false parameter)",
            eRenderState_ZWriteEnable, Read::Bool);
}

void F_GPUSetCullmode(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetSingle(result, count, arguments, "gpu_set_cullmode() - should be passed a single parameter",
            eRenderState_CullMode, Read::Int32);
}

// Disabling fog leaves the last colour, start and end requested.
void F_GPUSetFog(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, -1);
  RValue* values = ValuesOrArray(
      count, arguments, 4, [](int length) { return length == 4; },
      "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))",
      "gpu_set_fog() - invalid array (must be 4 values)");
  if (values == nullptr) return;
  // All four values are read even when fog is being switched off, so the start and end must be
  // readable in that call too.
  const int32_t enable = QJGetInt32(values, 0);
  const uint32_t colour = uint32_t(QJGetInt32(values, 1));
  const float start = QJGetFloat(values, 2), end = QJGetFloat(values, 3);
  // The switch is requested first and as the raw integer; any non-zero value, also a negative one,
  // goes on to set the other three states.
  g_States.SetRenderState(eRenderState_FogEnable, uint32_t(enable));
  if (enable == 0) return;
  // The script's colour has to be converted to the layout of the state word, with 255 given as its
  // alpha.
  g_States.SetRenderState(eRenderState_FogColour, GR_Color_To_D3DColor(colour, 255));
  // State words are integers, so the distances travel as float bit patterns: a start of 1.0 is
  // requested as 0x3F800000. A plain cast to uint32_t would store 1 and be read back as a tiny
  // fraction.
  g_States.SetRenderState(eRenderState_FogStart, RenderState_FloatBits(start));
  g_States.SetRenderState(eRenderState_FogEnd, RenderState_FloatBits(end));
}

void F_GPUSetStencilTestEnable(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetSingle(result, count, arguments, "gpu_set_stencil_enable() - should be passed a single parameter",
            eRenderState_StencilEnable, Read::Bool);
}

// Only codes 1 to 8 get through SetCode, so 0 raises the comparison error and leaves the earlier
// function requested.
void F_GPUSetStencilFunc(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetCode(result, count, arguments, "gpu_set_stencil_func() - should be given a single parameter",
          eRenderState_StencilFunc, kCmpFuncError);
}

// The reference and the two masks below are full words: the integer is requested bit for bit, so a
// mask of -1 has all 32 bits set.
void F_GPUSetStencilRef(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetSingle(result, count, arguments, "gpu_set_stencil_ref() - should be given a single parameter",
            eRenderState_StencilRef, Read::Int32);
}

void F_GPUSetStencilReadMask(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetSingle(result, count, arguments, "gpu_set_stencil_read_mask() - should be given a single parameter",
            eRenderState_StencilMask, Read::Int32);
}

void F_GPUSetStencilWriteMask(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetSingle(result, count, arguments, "gpu_set_stencil_write_mask() - should be given a single parameter",
            eRenderState_StencilWriteMask, Read::Int32);
}

void F_GPUSetStencilFail(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetCode(result, count, arguments, "gpu_set_stencil_fail() - should be passed a single parameter",
          eRenderState_StencilFail, kStencilOpError);
}

void F_GPUSetStencilDepthFail(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetCode(result, count, arguments, "gpu_set_stencil_depth_fail() - should be passed a single parameter",
          eRenderState_StencilZFail, kStencilOpError);
}

void F_GPUSetStencilPass(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetCode(result, count, arguments, "gpu_set_stencil_pass() - should be passed a single parameter",
          eRenderState_StencilPass, kStencilOpError);
}

void F_GPUSetDepth(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  if (!CheckCount(result, -1, count, 1,
                  "gpu_set_depth() - wrong number of parameters (takes a single numeric parameter)"))
    return;
  // Stored at once as a float and not as a render state, so it does not wait for a flush of
  // g_States.
  GR_Depth = float(QJGetReal(arguments, 0));
}

void F_GPUSetSpriteCull(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  if (!CheckCount(result, -1, count, 1, "gpu_set_sprite_cull() - should be given a single parameter")) return;
  // The static flag has the opposite sense of the argument: asking for culling with true stores
  // false.
  CSprite::ms_ignoreCull = !QJGetBool(arguments, 0);
}

// The batch is flushed first, also when the rectangle is then refused; a
// struct counts only with all of "x", "y", "w" and "h".
void F_GPUSetScissor(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  Graphics::Flush();
  if (count >= 1 && given[0].Kind() == VALUE_OBJECT && given[0].pObj != nullptr) {
    const QJObjectBase* rect = given[0].pObj;
    const RValue* members[4] = {rect->FindValue("x"), rect->FindValue("y"), rect->FindValue("w"),
                                rect->FindValue("h")};
    // A missing member ends the call without an error, and the rectangle in force stays as it was.
    for (const RValue* member : members) {
      if (member == nullptr) return;
    }
    // The members are values of the struct and not of the argument list, so they are converted
    // directly and not by argument index.
    Graphics::ScissorRect(INT32_RValue(members[0]), INT32_RValue(members[1]), INT32_RValue(members[2]),
                          INT32_RValue(members[3]));
    return;
  }
  // Reached by plain numbers, and also by an object value whose pointer is null. The padding lets
  // the four reads below run even when fewer than four arguments were given.
  PaddedArguments<4> arguments(count, given);
  const int x = QJGetInt32(arguments, 0), y = QJGetInt32(arguments, 1);
  const int w = QJGetInt32(arguments, 2), h = QJGetInt32(arguments, 3);
  Graphics::ScissorRect(x, y, w, h);
}

// Neither push nor pop looks at its arguments or writes a result. Both work on g_States, so
// GR_Depth and the sprite cull flag, which are set outside it, are not passed to either call.
void F_GPUPushState(RValue&, CInstance*, CInstance*, int, RValue*) { g_States.SaveStates(); }

void F_GPUPopState(RValue&, CInstance*, CInstance*, int, RValue*) { g_States.RestoreStates(false); }
