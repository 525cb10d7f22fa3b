// The requested GPU states in and out of a ds_map: 26 render states by name
// and 10 sampler states per stage, named by a prefix and the stage number.
// Blend equations and lighting have no keys. Values go in without the range
// checks of the single-state setters.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/3D/GpuStateArguments.h"
#include "Files/Function/3D/ThreeDHandlers.h"

namespace {

// A key and its state; a float state's word holds the bits of a float,
// which the map holds as that float's value.
struct RenderKey {
  const char* key;
  eRenderState state;
  bool isFloat;
};
struct SamplerKey {
  const char* prefix;
  eSamplerState state;
  bool isFloat;
};

constexpr RenderKey kRenderKeys[] = {
    {"blendenable", eRenderState_AlphaBlendEnable, false},
    {"ztestenable", eRenderState_ZTestEnable, false},
    {"zfunc", eRenderState_ZFunc, false},
    {"zwriteenable", eRenderState_ZWriteEnable, false},
    {"fogenable", eRenderState_FogEnable, false},
    {"fogcolor", eRenderState_FogColour, false},
    {"fogstart", eRenderState_FogStart, true},
    {"fogend", eRenderState_FogEnd, true},
    {"cullmode", eRenderState_CullMode, false},
    {"srcblend", eRenderState_SrcBlend, false},
    {"destblend", eRenderState_DestBlend, false},
    {"srcblendalpha", eRenderState_SrcBlendAlpha, false},
    {"destblendalpha", eRenderState_DestBlendAlpha, false},
    {"sepalphaenable", eRenderState_SeparateAlphaBlendEnable, false},
    {"colorwriteenable", eRenderState_ColourWriteEnable, false},
    {"alphatestenable", eRenderState_AlphaTestEnable, false},
    {"alphatestref", eRenderState_AlphaRef, false},
    {"alphatestfunc", eRenderState_AlphaFunc, false},
    {"stencilenable", eRenderState_StencilEnable, false},
    {"stencilfunc", eRenderState_StencilFunc, false},
    {"stencilref", eRenderState_StencilRef, false},
    {"stencilreadmask", eRenderState_StencilMask, false},
    {"stencilwritemask", eRenderState_StencilWriteMask, false},
    {"stencilfail", eRenderState_StencilFail, false},
    {"stencilzfail", eRenderState_StencilZFail, false},
    {"stencilpass", eRenderState_StencilPass, false},
};

// "mipmip" is the minimum mip's prefix; scripts' saved maps use it.
constexpr SamplerKey kSamplerKeys[] = {
    {"magfilter", eSamplerState_MagFilter, false}, {"minfilter", eSamplerState_MinFilter, false},
    {"mipfilter", eSamplerState_MipFilter, false}, {"addressu", eSamplerState_AddressU, false},
    {"addressv", eSamplerState_AddressV, false},   {"mipmip", eSamplerState_MinMip, true},
    {"maxmip", eSamplerState_MaxMip, true},        {"mipbias", eSamplerState_MipBias, true},
    {"maxaniso", eSamplerState_MaxAniso, false},   {"mipenable", eSamplerState_MipEnable, false},
};

double MapNumber(uint32_t word, bool isFloat) { return isFloat ? double(RenderState_BitsFloat(word)) : word; }

// The value of a map entry as a state word; a wrong kind raises the reader's
// error for argument 1.
uint32_t StateWord(RValue* value, bool isFloat) {
  return isFloat ? RenderState_FloatBits(QJGetFloat(value, 0)) : uint32_t(QJGetInt32(value, 0));
}

// The stage after a prefix as atoi reads it (the bare prefix is stage 0);
// -1 beyond the int range. The manager ignores stages outside 0-7.
int StageAfter(const char* digits) {
  errno = 0;
  const long stage = std::strtol(digits, nullptr, 10);
  return errno == 0 && stage >= INT_MIN && stage <= INT_MAX ? int(stage) : -1;
}

void RequestEntry(MapStore& entry) {
  if (entry.m_key.Kind() != VALUE_STRING) return;
  const char* key = RValue_StringText(&entry.m_key);
  if (key == nullptr) return;
  for (const RenderKey& row : kRenderKeys) {
    if (std::strcmp(key, row.key) != 0) continue;
    g_States.SetRenderState(row.state, StateWord(&entry.m_value, row.isFloat));
    return;
  }
  for (const SamplerKey& row : kSamplerKeys) {
    const size_t length = std::strlen(row.prefix);
    if (std::strncmp(key, row.prefix, length) != 0) continue;
    const int stage = StageAfter(key + length);
    g_States.SetSamplerState(stage, row.state, StateWord(&entry.m_value, row.isFloat));
    return;
  }
}

}  // namespace

void F_GPUGetState(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, -1);
  DS_AutoMutex lock;
  const int index = CreateDsMap(0);
  CDS_Map* map = GetDsMap(index);
  if (map == nullptr) return;
  for (const RenderKey& row : kRenderKeys)
    map->Add(row.key, MapNumber(g_States.GetRenderState(row.state), row.isFloat), nullptr);
  for (const SamplerKey& row : kSamplerKeys) {
    for (int stage = 0; stage < RenderStateManager::kStages; ++stage) {
      char key[256];
      std::snprintf(key, sizeof key, "%s%d", row.prefix, stage);
      map->Add(key, MapNumber(g_States.GetSamplerState(stage, row.state), row.isFloat), nullptr);
    }
  }
  SetRealResult(result, index);
}

// The map is walked in its own order, so states are requested in that
// order. A reader error leaves the states requested before it in place; the
// lock unwinds with the error.
void F_GPUSetState(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  if (!CheckCount(result, -1, count, 1, "gpu_set_state() - wrong number of arguments - should take ds_map"))
    return;
  DS_AutoMutex lock;
  CDS_Map* map = GetDsMap(QJGetInt32(arguments, 0));
  if (map == nullptr) {
    QJError("gpu_set_state() - ds_map index is invalid");
    return;
  }
  map->ForEach([](MapStore& entry) { RequestEntry(entry); });
}
