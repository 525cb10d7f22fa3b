// Sampler-state setters: the plain form requests the value on stages 0 to 7
// in order, the "_ext" form on one stage, where a stage outside 0-7 requests
// nothing and raises nothing.
#include "Files/Base/Console.h"
#include "Files/Function/3D/GpuStateArguments.h"
#include "Files/Function/3D/ThreeDHandlers.h"

namespace {

using Encode = uint32_t (*)(RValue* arguments, int index);

// Any true argument becomes exactly 1, the one value LinearFlag in the getters accepts as linear.
uint32_t FilterValue(RValue* arguments, int index) { return QJGetBool(arguments, index) ? 1 : 0; }
// The flag is inverted on the way in: repeat true stores 0 and false stores 1.
uint32_t RepeatValue(RValue* arguments, int index) { return QJGetBool(arguments, index) ? 0 : 1; }  // 0 wraps
// The cast keeps the 32 bits of the signed argument, and no range is tested here. A family that
// needs limits has to check before it requests, as the anisotropy handlers do.
uint32_t WholeValue(RValue* arguments, int index) { return uint32_t(QJGetInt32(arguments, index)); }
// Sampler states are 32-bit integers, so the float goes in as its bit pattern: 0.5 is stored as
// 0x3F000000. A plain cast would cut it to 0.
uint32_t FloatBitsValue(RValue* arguments, int index) {
  return RenderState_FloatBits(QJGetFloat(arguments, index));
}

// One family: its messages, the sampler state (and a second one set alike:
// filters and wrap modes come in pairs) and how the value is read.
struct SamplerSetter {
  const char* plainError;
  const char* extError;
  eSamplerState state;
  eSamplerState pairedState;  // state itself when unpaired
  // Takes the argument index because the value is argument 0 in the plain form and argument 1
  // after the stage in the "_ext" form.
  Encode encode;
};

// Expects a stage already known to be in range: one caller loops over the valid stages and the
// other drops -1 first.
void Request(int stage, const SamplerSetter& family, uint32_t value) {
  g_States.SetSamplerState(stage, family.state, value);
  // An unpaired family names the same state twice, and this test keeps it from requesting the same
  // value a second time.
  if (family.pairedState != family.state) g_States.SetSamplerState(stage, family.pairedState, value);
}

// The count test presets the result to -1 and nothing later changes it, so the script gets -1
// after a successful call as well as after a wrong count.
void SetEveryStage(RValue& result, int count, RValue* arguments, const SamplerSetter& family) {
  if (!CheckCount(result, -1, count, 1, family.plainError)) return;
  // The argument is converted once, ahead of the loop, so all stages receive identical bits.
  const uint32_t value = family.encode(arguments, 0);
  for (int stage = 0; stage < RenderStateManager::kStages; ++stage) Request(stage, family, value);
}

// The "_ext" counterpart of SetEveryStage, with the stage as argument 0 and the value as argument
// 1. It also leaves the result at -1.
void SetStage(RValue& result, int count, RValue* arguments, const SamplerSetter& family) {
  if (!CheckCount(result, -1, count, 2, family.extError)) return;
  const int stage = StageOf(arguments, 0);
  // The value is converted even when the stage turns out to be unusable; only the request depends
  // on the stage.
  const uint32_t value = family.encode(arguments, 1);
  if (stage >= 0) Request(stage, family, value);
}

// The script has one linear flag for both directions of scaling, so the magnification and
// minification filters are set together.
constexpr SamplerSetter kSetFilter = {
    "gpu_set_texfilter() - should be passed a single parameter",
    "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)",
    eSamplerState_MagFilter, eSamplerState_MinFilter, FilterValue};
// Both texture axes get the same wrap mode; these handlers offer no way to set one axis alone.
constexpr SamplerSetter kSetRepeat = {
    "gpu_set_texrepeat() - should be passed a single parameter",
    "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)",
    eSamplerState_AddressU, eSamplerState_AddressV, RepeatValue};
// Repeating the state in the paired slot marks the family as unpaired, so Request writes it once.
constexpr SamplerSetter kSetMipFilter = {
    "gpu_set_texmipfilter() - should be passed a single parameter",
    "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)",
    eSamplerState_MipFilter, eSamplerState_MipFilter, WholeValue};
constexpr SamplerSetter kSetMipBias = {
    "gpu_set_texmipbias() - should be passed a single parameter",
    "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)",
    eSamplerState_MipBias, eSamplerState_MipBias, FloatBitsValue};
constexpr SamplerSetter kSetMinMip = {
    "gpu_set_texminmip() - should be passed a single parameter",
    "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)",
    eSamplerState_MinMip, eSamplerState_MinMip, FloatBitsValue};
constexpr SamplerSetter kSetMaxMip = {
    "gpu_set_texmaxmip() - should be passed a single parameter",
    "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)",
    eSamplerState_MaxMip, eSamplerState_MaxMip, FloatBitsValue};
// WholeValue stores the number as given rather than 0 or 1, and the getter hands that same number
// back.
constexpr SamplerSetter kSetMipEnable = {
    "gpu_set_texmipenable() - should be passed a single parameter",
    "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)",
    eSamplerState_MipEnable, eSamplerState_MipEnable, WholeValue};

// Both anisotropy handlers print this one text. It carries its own newline because it goes to the
// console, unlike the count messages passed to QJError.
constexpr const char* kAnisoRange = "gpu_set_tex_max_aniso() - value must be between 1 and 16\n";

// Anisotropy outside 1-16 is only a console note; nothing is requested.
bool AnisoInRange(int32_t value) {
  // Both ends are allowed: 1 and 16 pass, 0 and 17 are refused. Since negatives fail too, the
  // later cast to uint32_t cannot wrap.
  if (value >= 1 && value <= 16) return true;
  dbg_csol->Output("%s", kAnisoRange);
  return false;
}

}  // namespace

void F_GPUSetTexFilter(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetEveryStage(result, count, arguments, kSetFilter);
}
void F_GPUSetTexFilterExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetStage(result, count, arguments, kSetFilter);
}
void F_GPUSetTexRepeat(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetEveryStage(result, count, arguments, kSetRepeat);
}
void F_GPUSetTexRepeatExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetStage(result, count, arguments, kSetRepeat);
}
void F_GPUSetTexMipFilter(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetEveryStage(result, count, arguments, kSetMipFilter);
}
void F_GPUSetTexMipFilterExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetStage(result, count, arguments, kSetMipFilter);
}
void F_GPUSetTexMipBias(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetEveryStage(result, count, arguments, kSetMipBias);
}
void F_GPUSetTexMipBiasExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetStage(result, count, arguments, kSetMipBias);
}
void F_GPUSetTexMinMip(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetEveryStage(result, count, arguments, kSetMinMip);
}
void F_GPUSetTexMinMipExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetStage(result, count, arguments, kSetMinMip);
}
void F_GPUSetTexMaxMip(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetEveryStage(result, count, arguments, kSetMaxMip);
}
void F_GPUSetTexMaxMipExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetStage(result, count, arguments, kSetMaxMip);
}
void F_GPUSetTexMipEnable(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetEveryStage(result, count, arguments, kSetMipEnable);
}
void F_GPUSetTexMipEnableExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetStage(result, count, arguments, kSetMipEnable);
}

// Written out instead of using a SamplerSetter row, because the range test has to come between
// reading the value and the first request.
void F_GPUSetTexMaxAniso(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  if (!CheckCount(result, -1, count, 1, "gpu_set_texmaxaniso() - should be passed a single parameter"))
    return;
  const int32_t value = QJGetInt32(arguments, 0);
  // Returning before the loop means a refused value changes no stage, so the previous anisotropy
  // stays in force everywhere.
  if (!AnisoInRange(value)) return;
  for (int stage = 0; stage < RenderStateManager::kStages; ++stage)
    g_States.SetSamplerState(stage, eSamplerState_MaxAniso, uint32_t(value));
}

// The value is tested before the stage.
void F_GPUSetTexMaxAnisoExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  if (!CheckCount(result, -1, count, 2,
                  "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)"))
    return;
  // With stage 9 and value 20 the range note is printed, while stage 9 and value 4 end silently.
  // Reading the stage first and returning early would lose that note.
  const int32_t value = QJGetInt32(arguments, 1);
  if (!AnisoInRange(value)) return;
  const int stage = StageOf(arguments, 0);
  // A stage of -1 must not reach the state manager, so the request is skipped and the call ends
  // with no message.
  if (stage >= 0) g_States.SetSamplerState(stage, eSamplerState_MaxAniso, uint32_t(value));
}
