// The game's linear blur ("g_LinearBlurVector" (10, 0), 11 samples a pixel)
// over a 1920 x 1080 target, one frame per iteration; a frame ends by reading
// a pixel back, so the driver's work is inside the timing.
//
// "baseline" is the bare pass the filter cannot do without: the target's
// picture drawn once through the same shader into another surface, with the
// same uniforms. "whole_target" is the filter host's "layer_end" redrawing
// everything on the target (the shader pass, then a plain copy back);
// "single_layer" is its "layer_begin" and "layer_end" around an empty layer
// (a cleared surface, the shader pass composited over the target). Counter
// "surface_changes" counts the frames after the warm-up that left a different
// number of surfaces or pooled surfaces: 0 when the pool serves every frame.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../opengl/BenchContext.h"
#include "Files/Base/Setting.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/RefArray.h"
#include "Files/Effects/EffectInstance.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/Effects/FilterHost.h"
#include "Files/Graphics/DrawClear.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Object/Event.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/Shader/ShaderSelection.h"
#include "Files/Shader/ShaderTable.h"
#include "Files/Surface/Surface.h"
#include "Files/Surface/SurfaceTargets.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

constexpr int kTargetWidth = 1920, kTargetHeight = 1080;
constexpr const char* kDefinition =
    R"({"name":"_filter_linear_blur","type":"filter","parameters":[)"
    R"({"name":"g_LinearBlurVector","type":"float","elements":2,"defaults":[10,0]}]})";

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

struct Scene {
  int target = -1, spare = -1;
  Shader* shader = nullptr;
  EffectInstance* effect = nullptr;
  FilterHost* host = nullptr;
};

// Made once: the target with a picture on it, the game's shader, the filter.
Scene* Prepare(benchmark::State& state) {
  static Scene scene;
  static bool made = false;
  if (!OpenBenchContext(state)) return nullptr;
  if (!made) {
    made = true;
    pushRenderBufferStack();
    bindFBO(0, GLHarness_Width(), GLHarness_Height());
    CreateDefaultCamera();
    Surface_Init();
    EnsureTestObjectContainer();
    static const std::string vertex = ReadText(GAME_SHADERS "/filter_pass.vsh");
    static const std::string fragment = ReadText(GAME_SHADERS "/_filter_linear_blur_shader.fsh");
    const char* sources[8] = {nullptr, nullptr, vertex.c_str(), fragment.c_str()};
    const char* attributes[] = {"in_Position", "in_Colour", "in_TextureCoord"};
    Shader_Init();
    scene.shader = AddShader("_filter_linear_blur_shader", 1, sources, nullptr, nullptr, 3, attributes, 0);
    g_ShaderTotal = 1;
    if (!Shader_Setup(scene.shader)) {
      state.SkipWithError("the filter shader does not compile");
      return nullptr;
    }
    Effects_Manager().AddEffectInfo("_filter_linear_blur", kDefinition);
    scene.effect = Effects_Manager().CreateNewEffectInstance("_filter_linear_blur");
    scene.host = static_cast<FilterHost*>(scene.effect->m_pOwner);
    AddGlobalObject(scene.effect);
    scene.target = GR_Surface_Create(kTargetWidth, kTargetHeight, -1, eTextureFormat_RGBA8);
    scene.spare = GR_Surface_Create(kTargetWidth, kTargetHeight, -1, eTextureFormat_RGBA8);
    QJKZL_surface_set_target(scene.target, -1);
    GR_Draw_Clear_Alpha(0x00336699, 1.0f);
    QJKZL_surface_reset_target();
  }
  if (scene.host == nullptr) return nullptr;
  GR_D3D_Set_View_Port(0, 0, GLHarness_Width(), GLHarness_Height());
  UpdateDefaultCamera(0, 0, float(GLHarness_Width()), float(GLHarness_Height()), 0);
  return &scene;
}

void SetSingleLayer(Scene& scene, bool on) {
  const uint8_t flag = on ? 1 : 0;
  scene.effect->SetParam(kSingleLayerVar, kEffectTypeBool, 1, &flag);
}

void EndFrame() { benchmark::DoNotOptimize(GLHarness_Pixel(0, 0)); }

void BarePass(benchmark::State& state) {
  Scene* scene = Prepare(state);
  if (scene == nullptr) return;
  const int program = scene->shader->programIndex;
  const int texel = Shader_Get_Uniform_Handle(program, "kz_pSurfaceTexelSize");
  const int vector = Shader_Get_Uniform_Handle(program, "g_LinearBlurVector");
  qjMatrix identity;
  qjMatrix::SetIdentity(&identity);
  for (auto _ : state) {
    QJKZL_surface_set_target(scene->spare, -1);
    Shader_Set(scene->shader);
    FlushShader();
    Shader_Set_Uniform_F(texel, 2, 1.0 / kTargetWidth, 1.0 / kTargetHeight, 0, 0);
    Shader_Set_Uniform_F(vector, 2, 10, 0, 0, 0);
    Graphics::SetMatrices(identity.m, identity.m, identity.m);
    GR_Surface_Draw(scene->target, -1.0f, -1.0f, 2.0f / kTargetWidth, 2.0f / kTargetHeight, 0.0f, 0xFFFFFF,
                    1.0f);
    Graphics::Flush();
    QJKZL_surface_reset_target();
    Shader_Set(nullptr);
    FlushShader();
    EndFrame();
  }
}

void Filter(benchmark::State& state, bool singleLayer) {
  Scene* scene = Prepare(state);
  if (scene == nullptr) return;
  SetSingleLayer(*scene, singleLayer);
  Setting<int> eventType(Current_Event_Type, EVENT_DRAW);
  Setting<int> eventNumber(Current_Event_Number, 0);
  // Warm-up frame: the pool gets its surface.
  QJKZL_surface_set_target(scene->target, -1);
  if (singleLayer) scene->host->LayerBegin(0);
  scene->host->LayerEnd(0);
  QJKZL_surface_reset_target();
  const int pooled = Effects_Manager().TempSurfaceCount();
  const int surfaces = GR_Surface_Count();
  int changed = 0;
  for (auto _ : state) {
    QJKZL_surface_set_target(scene->target, -1);
    if (singleLayer) scene->host->LayerBegin(0);
    scene->host->LayerEnd(0);
    QJKZL_surface_reset_target();
    Effects_Manager().StepEffectsForRoom(nullptr);
    EndFrame();
    if (GR_Surface_Count() != surfaces || Effects_Manager().TempSurfaceCount() != pooled) ++changed;
  }
  state.counters["surface_changes"] = double(changed);
}

void WholeTarget(benchmark::State& state) { Filter(state, false); }
void SingleLayer(benchmark::State& state) { Filter(state, true); }

}  // namespace

BENCHMARK(BarePass)->Name("linear_blur_1080p/baseline")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(WholeTarget)
    ->Name("linear_blur_1080p/whole_target")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(SingleLayer)
    ->Name("linear_blur_1080p/single_layer")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5);
