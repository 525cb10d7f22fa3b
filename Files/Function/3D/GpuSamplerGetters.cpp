// Sampler-state getters: the plain form reads stage 0, the "_ext" form the
// stage given, where a stage outside 0-7 raises nothing and keeps the preset
// result. Each form has its own message for wrong argument counts.
#include "Files/Function/3D/GpuStateArguments.h"
#include "Files/Function/3D/ThreeDHandlers.h"

namespace {

using Decode = double (*)(uint32_t value);

// Only a stored 1 counts as linear, so 0 or a value such as 2 reads as 0. The setter side stores
// just 1 or 0 for this state, so what a script set comes back unchanged.
double LinearFlag(uint32_t value) { return value == 1 ? 1 : 0; }
// The state is coded the other way round from the script flag: a stored 0 gives 1 and anything
// else gives 0. RepeatValue in the setters makes the matching inversion, so the two must change
// together.
double RepeatFlag(uint32_t value) { return value == 0 ? 1 : 0; }
// Every uint32_t fits a double exactly, so no whole value is rounded here.
double Whole(uint32_t value) { return value; }
// The state table holds floats as their raw bits. Returning the integer instead would turn 1.0,
// kept as 0x3F800000, into 1065353216.
double FloatOf(uint32_t value) { return RenderState_BitsFloat(value); }

// One row per state family, shared by its plain and "_ext" handlers. decode has to undo the coding
// the matching setter uses, or a value would not survive being set and read back.
struct SamplerGetter {
  const char* plainError;
  const char* extError;
  eSamplerState state;
  Decode decode;
  // What the script gets when the count is wrong or the stage is out of range: 0 for filter and
  // repeat, -1 for the other families.
  double preset;
};

// Works for both forms: ext picks the expected count, the message and where the stage comes from.
// The result is the preset until a valid stage has been read, then the decoded state replaces it.
void GetStage(RValue& result, int count, RValue* arguments, const SamplerGetter& family, bool ext) {
  // CheckCount writes the preset before it tests the count, so both early returns below leave a
  // defined result.
  if (!CheckCount(result, family.preset, count, ext ? 1 : 0, ext ? family.extError : family.plainError))
    return;
  // The plain form has passed a count of 0 by now, so arguments must not be read for it.
  const int stage = ext ? StageOf(arguments, 0) : 0;
  // StageOf maps every bad index to -1. Stage 7 goes on to the read, while 8 or -3 stops here and
  // keeps the preset.
  if (stage < 0) return;
  // This reads the value held by g_States, the same manager the setters write to, so a setting is
  // visible here at once.
  SetRealResult(result, family.decode(g_States.GetSamplerState(stage, family.state)));
}

// Only the magnification filter is read. The setter writes the same value to the minification
// filter, so one of the pair is enough to answer for both.
constexpr SamplerGetter kGetFilter = {
    "gpu_get_texfilter() - shouldn't take any arguments",
    "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index", eSamplerState_MagFilter,
    LinearFlag, 0};
// The horizontal wrap mode stands for both axes, because the setter gives AddressV the same value.
constexpr SamplerGetter kGetRepeat = {
    "gpu_get_texrepeat() - shouldn't take any arguments",
    "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index", eSamplerState_AddressU,
    RepeatFlag, 0};
constexpr SamplerGetter kGetMipFilter = {
    "gpu_get_texmipfilter() - shouldn't take any arguments",
    "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index",
    eSamplerState_MipFilter, Whole, -1};
// Whole passes the stored number through instead of reducing it to a flag, so a stored 2 reads as
// 2.
constexpr SamplerGetter kGetMipEnable = {"gpu_get_texmipenable() - shouldn't take any parameters",
                                         "gpu_get_texmipenable_ext() - should take stage index",
                                         eSamplerState_MipEnable, Whole, -1};
constexpr SamplerGetter kGetMaxAniso = {"gpu_get_texmaxaniso() - shouldn't take any parameters",
                                        "gpu_get_texmaxaniso_ext() - should take stage index",
                                        eSamplerState_MaxAniso, Whole, -1};
// The float families come back in single precision: 0.5 is exact, but a bias set as 0.1 reads as
// about 0.100000001.
constexpr SamplerGetter kGetMipBias = {
    "gpu_get_texmipbias() - shouldn't take any parameters",
    "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index",
    eSamplerState_MipBias, FloatOf, -1};
constexpr SamplerGetter kGetMinMip = {
    "gpu_get_texminmip() - shouldn't take any parameters",
    "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index", eSamplerState_MinMip,
    FloatOf, -1};
constexpr SamplerGetter kGetMaxMip = {"gpu_get_texmaxmip() - shouldn't take any parameters",
                                      "gpu_get_texmaxmip_ext() - should take stage index",
                                      eSamplerState_MaxMip, FloatOf, -1};

}  // namespace

void F_GPUGetTexFilter(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetStage(result, count, arguments, kGetFilter, false);
}
void F_GPUGetTexFilterExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetStage(result, count, arguments, kGetFilter, true);
}
void F_GPUGetTexRepeat(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetStage(result, count, arguments, kGetRepeat, false);
}
void F_GPUGetTexRepeatExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetStage(result, count, arguments, kGetRepeat, true);
}
void F_GPUGetTexMipFilter(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetStage(result, count, arguments, kGetMipFilter, false);
}
void F_GPUGetTexMipFilterExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetStage(result, count, arguments, kGetMipFilter, true);
}
void F_GPUGetTexMipEnable(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetStage(result, count, arguments, kGetMipEnable, false);
}
void F_GPUGetTexMipEnableExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetStage(result, count, arguments, kGetMipEnable, true);
}
void F_GPUGetTexMaxAniso(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetStage(result, count, arguments, kGetMaxAniso, false);
}
void F_GPUGetTexMaxAnisoExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetStage(result, count, arguments, kGetMaxAniso, true);
}
void F_GPUGetTexMipBias(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetStage(result, count, arguments, kGetMipBias, false);
}
void F_GPUGetTexMipBiasExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetStage(result, count, arguments, kGetMipBias, true);
}
void F_GPUGetTexMinMip(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetStage(result, count, arguments, kGetMinMip, false);
}
void F_GPUGetTexMinMipExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetStage(result, count, arguments, kGetMinMip, true);
}
void F_GPUGetTexMaxMip(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetStage(result, count, arguments, kGetMaxMip, false);
}
void F_GPUGetTexMaxMipExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetStage(result, count, arguments, kGetMaxMip, true);
}
