/*
 * Checks that requested GPU states can be saved to a ds_map and requested again from one. The
 * first two tests take a whole Requested() snapshot, edit the copy by hand to what gpu_set_state
 * should leave, and compare everything, so a state changed by mistake fails as well. The last two
 * cover refusals, where the data-structure mutex must be free again afterwards. TearDown resets
 * the data structures.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"
#include "Platform/Thread.h"
#include "tests/Files/Function/3D/ThreeDTestSupport.h"

namespace {

class GpuStateMap : public ThreeDTest {
 protected:
  void TearDown() override {
    DataStructures_Reset();
    ThreeDTest::TearDown();
  }

  int NewMap(std::vector<std::pair<const char*, double>> pairs) {
    const int index = CreateDsMap(0);
    for (const auto& [key, number] : pairs) AddToDsMap(index, key, number);
    return index;
  }
  // The map's value under key, as a real (NaN when absent).
  double ValueOf(int map, const char* key) {
    // The key is a temporary owned here, while the entry belongs to the map, so the key can be
    // freed before the value is read. The NaN for an absent key equals nothing and so fails any
    // EXPECT_EQ.
    RValue name = Text(key);
    const MapStore* entry = GetDsMap(map)->Find(&name);
    FREE_RValue(&name);
    return entry != nullptr ? entry->m_value.val : std::nan("");
  }
  void SetState(int map) { Call("gpu_set_state", {Number(map)}); }
};

// Float states are requested as their raw 32-bit pattern, so 12.5f is expected as 0x41480000 and
// not as the integer 12.
uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The probe runs on a second thread because a recursive mutex would let its own holder lock it
// again. The join makes the write to the flag visible before it is read.
bool FreeForOtherThreads() {
  bool free = false;
  std::thread([&] {
    if (g_DsMutex->TryLock()) {
      free = true;
      g_DsMutex->Unlock();
    }
  }).join();
  return free;
}

TEST_F(GpuStateMap, SnapshotRestoresEveryKeyedStateButNotEquationsOrLighting) {
  Real("gpu_set_blendmode", {3});
  Real("gpu_set_fog", {1, 0x123456, 12.5, 80});
  Real("gpu_set_tex_mip_bias_ext", {5, -0.75});
  Real("gpu_set_tex_min_mip_ext", {2, 3});
  Real("gpu_set_stencil_ref", {77});
  const RequestedStates saved = Requested();
  const int map = int(Real("gpu_get_state", {}));
  EXPECT_EQ(GetDsMap(map)->Size(), 106);
  EXPECT_EQ(ValueOf(map, "fogstart"), 12.5);
  // The colour 0x123456 comes back with its top byte set to 0xFF.
  EXPECT_EQ(ValueOf(map, "fogcolor"), double(0xFF123456u));
  EXPECT_EQ(ValueOf(map, "mipbias5"), -0.75);
  EXPECT_EQ(ValueOf(map, "mipmip2"), 3.0);
  EXPECT_EQ(ValueOf(map, "stencilref"), 77.0);
  EXPECT_NE(Real("gpu_get_state", {}), map);  // each call makes a new map

  // Start from fresh states so the map has to bring back every value. The equations and lighting
  // are set afterwards and must survive the restore.
  g_States = RenderStateManager();
  Real("gpu_set_blendequation_sepalpha", {2, 3});
  Call("draw_set_lighting", {BoolValue(1)});
  const uint32_t colourEquation = g_States.GetRenderState(eRenderState_BlendOp);
  const uint32_t alphaEquation = g_States.GetRenderState(eRenderState_BlendOpAlpha);
  EXPECT_EQ(Real("gpu_set_state", {double(map)}), -1.0);
  RequestedStates expected = saved;
  expected.render[eRenderState_BlendOp] = colourEquation;
  expected.render[eRenderState_BlendOpAlpha] = alphaEquation;
  expected.render[eRenderState_Lighting] = 1;
  EXPECT_TRUE(Requested() == expected);
}

TEST_F(GpuStateMap, OnlyTheNamedStatesAreRequested) {
  const RequestedStates before = Requested();
  SetState(NewMap({{"fogstart", 12.5}}));
  RequestedStates expected = before;
  expected.render[eRenderState_FogStart] = Bits(12.5f);
  EXPECT_TRUE(Requested() == expected);

  // Keys compare exactly; sampler keys by prefix, the stage read as atoi does.
  SetState(NewMap({{"ZFUNC", 3}, {"zfunc ", 3}, {"minmip0", 2}, {"maxaniso9", 5}, {"", 1}}));
  EXPECT_TRUE(Requested() == expected);
  // Each stage has ten sampler slots, so maxaniso7 lands at 70 plus the state. A key with no
  // digits means stage 0, and addressu3x reads as stage 3.
  SetState(NewMap({{"maxaniso7", 64}, {"magfilter", 0}, {"addressu3x", 0}, {"mipmip4", 1.5}}));
  expected.sampler[7 * 10 + eSamplerState_MaxAniso] = 64;
  expected.sampler[0 * 10 + eSamplerState_MagFilter] = 0;
  expected.sampler[3 * 10 + eSamplerState_AddressU] = 0;
  expected.sampler[4 * 10 + eSamplerState_MinMip] = Bits(1.5f);
  EXPECT_TRUE(Requested() == expected);
  EXPECT_EQ(Real("gpu_get_tex_max_aniso_ext", {7}), 64.0);

  // Keys of other kinds are skipped.
  const int map = CreateDsMap(0);
  RValue key = Number(5), value = Number(1);
  GetDsMap(map)->Add(&key, &value);
  SetState(map);
  EXPECT_TRUE(Requested() == expected);
}

TEST_F(GpuStateMap, AReaderErrorKeepsEarlierRequestsAndFreesTheLock) {
  const int map = NewMap({{"zfunc", 6}, {"cullmode", 2}, {"stencilref", 9}, {"alphatestref", 40}});
  RValue key = Text("fogend"), bad;
  RValue_SetUndefined(&bad);
  GetDsMap(map)->Add(&key, &bad);
  FREE_RValue(&key);
  // The map decides its own iteration order, so it is recorded here instead of assuming the order
  // of insertion.
  std::vector<std::string> order;
  GetDsMap(map)->ForEach([&](const MapStore& entry) { order.emplace_back(RValue_StringText(&entry.m_key)); });

  const RequestedStates before = Requested();
  const std::string raised = ErrorOf("gpu_set_state", {Number(map)});
  EXPECT_NE(raised.find("gpu_set_state argument 1 incorrect type (undefined)"), std::string::npos) << raised;
  EXPECT_TRUE(FreeForOtherThreads());
  const struct {
    const char* key;
    eRenderState state;
    uint32_t value;
  } rows[] = {{"zfunc", eRenderState_ZFunc, 6},
              {"cullmode", eRenderState_CullMode, 2},
              {"stencilref", eRenderState_StencilRef, 9},
              {"alphatestref", eRenderState_AlphaRef, 40}};
  // Entries visited before fogend have taken effect and later ones have not: with zfunc, fogend,
  // cullmode, ZFunc becomes 6 and CullMode keeps its old value.
  bool beforeBad = true;
  for (const std::string& name : order) {
    if (name == "fogend") beforeBad = false;
    for (const auto& row : rows) {
      if (name != row.key) continue;
      SCOPED_TRACE(name);
      EXPECT_EQ(g_States.GetRenderState(row.state), beforeBad ? row.value : before.render[row.state]);
    }
  }
}

TEST_F(GpuStateMap, AnIndexNamingNoMapIsRefused) {
  EXPECT_EQ(ErrorOf("gpu_set_state", {Number(40)}), "gpu_set_state() - ds_map index is invalid");
  EXPECT_EQ(ErrorOf("gpu_set_state", {Number(1), Number(2)}),
            "gpu_set_state() - wrong number of arguments - should take ds_map");
  EXPECT_TRUE(FreeForOtherThreads());
}

}  // namespace
