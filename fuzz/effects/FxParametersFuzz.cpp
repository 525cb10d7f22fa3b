// "fx_set_parameter" with values of any kind and count on a filter of every
// parameter type, then the filter drawn in the mode the input picks, on
// Mesa's software renderer. Script errors are answers; the draw must leave
// no target, state or shader behind.
//
// Input: a byte for the mode and the elapsed time, then per call a byte
// choosing the parameter, a byte for the value count (1 to 5) and the
// values, read as the built-in fuzz targets read arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/Setting.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/RefString.h"
#include "Files/Effects/EffectInstance.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/Effects/FilterHost.h"
#include "Files/Function/Resource/ResourceHandlers.h"
#include "Files/Graphics/DrawClear.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Object/Event.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/Shader/ShaderSelection.h"
#include "Files/Shader/ShaderTable.h"
#include "Files/Surface/Surface.h"
#include "Files/Surface/SurfaceTargets.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "tests/Files/Effects/FilterTestVertex.h"
#include "tests/common/opengl/GLHarness.h"

namespace {

// Runs against one GL scene that Start() builds on the first input and hands back afterwards, so
// the same effect instance takes the parameter calls of successive inputs. When a setup step
// fails, Start() gives null and the input does nothing. Otherwise the bytes drive up to six script
// calls on the effect, then one clear is drawn between the host's LayerBegin and LayerEnd. The
// stack depths noted before the draw must match those after it.
constexpr const char* kFragment = R"(#version 120
uniform sampler2D kz_BaseTexture;
uniform sampler2D g_S;
uniform float g_F;
uniform float g_FA[4];
uniform int g_I;
uniform bool g_B;
varying vec2 v_uv;
void main() {
  vec4 c = texture2D(kz_BaseTexture, v_uv) + texture2D(g_S, v_uv);
  gl_FragColor = c + vec4(g_F + g_FA[3] + float(g_I) + (g_B ? 1.0 : 0.0));
}
)";
// The names match the uniforms in kFragment, which adds each one to the colour so that the GLSL
// compiler can't drop it as unused.
constexpr const char* kDefinition = R"({"name":"_filter_fuzz","type":"filter","parameters":[
    {"name":"g_F","type":"float","elements":1,"default":1,"convertValueToTimeModulated":1},
    {"name":"g_FA","type":"float","elements":1,"arraysize":4,"defaults":[1,2,3,4]},
    {"name":"g_I","type":"int","elements":1,"default":2},
    {"name":"g_B","type":"bool","elements":1,"default":true},
    {"name":"g_S","type":"sampler","elements":1,"default":"spr_none","options":"repeat|filter"}]})";
// The last two are not declared in kDefinition, so calls also arrive with names the definition
// lacks.
const char* const kNames[] = {"g_F", "g_FA", "g_I", "g_B", "g_S", "kzAffectsSingleLayerOnly", "g_Missing"};

struct Scene {
  EffectInstance* effect = nullptr;
  FilterHost* host = nullptr;
  int target = -1;
};

Scene* Start() {
  static Scene scene;
  static bool started = false;
  // A failed setup is not retried: host is still null then, so later inputs get null as well.
  if (started) return scene.host != nullptr ? &scene : nullptr;
  started = true;
  g_fInhibitDefaultOutput = true;
  const char* why = nullptr;
  if (!GLHarness_InstallBackEnd(&why)) return nullptr;
  pushRenderBufferStack();
  bindFBO(0, GLHarness_Width(), GLHarness_Height());
  CreateDefaultCamera();
  Surface_Init();
  EnsureTestObjectContainer();
  Shader_Init();
  // The four slots without an initializer are null too.
  const char* sources[8] = {nullptr, nullptr, kFilterTestVertex, kFragment};
  const char* attributes[] = {"in_Position", "in_Colour", "in_TextureCoord"};
  Shader* shader = AddShader("_filter_fuzz_shader", 1, sources, nullptr, nullptr, 3, attributes, 0);
  g_ShaderTotal = 1;
  if (!Shader_Setup(shader)) return nullptr;
  Effects_Manager().AddEffectInfo("_filter_fuzz", kDefinition);
  scene.effect = Effects_Manager().CreateNewEffectInstance("_filter_fuzz");
  if (scene.effect == nullptr) return nullptr;
  // Registered as a global object because the sweep that ends each input would otherwise find
  // nothing holding the effect.
  AddGlobalObject(scene.effect);
  scene.host = static_cast<FilterHost*>(scene.effect->m_pOwner);
  scene.target = GR_Surface_Create(32, 16, -1, eTextureFormat_RGBA8);
  return &scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scene* scene = Start();
  if (scene == nullptr) return 0;
  Input input(data, size);
  const uint8_t mode = input.Byte();
  scene->host->SetElapsedTime(int64_t(input.Byte()) * 250000);
  // Each call is preceded by a byte of its own, and a zero there ends the calls early.
  for (int call = 0; call < 6 && input.Byte() != 0; ++call) {
    std::vector<QJRValue> arguments;
    QJRValue fx;
    RValue_SetObject(&fx, scene->effect);
    arguments.push_back(fx);
    arguments.emplace_back(kNames[input.Byte() % 7]);
    // A count byte of 7 gives 1 + 7 % 5 = 3 values, so 5 arguments with the effect and the name.
    const int count = 1 + input.Byte() % 5;
    for (int i = 0; i < count; ++i) arguments.push_back(Argument(input, 0));
    QJRValue result;
    try {
      F_FXSetParameter(result, nullptr, nullptr, int(arguments.size()), arguments.data());
    } catch (const QJKZLException&) {
    }
  }
  const uint8_t single = mode & 1;
  // Set after the script calls, so that the mode's lowest bit has the last word before the draw.
  scene->effect->SetParam(kSingleLayerVar, kEffectTypeBool, 1, &single);
  // Both depths are taken before the target is set, so the reset below has to bring them back to
  // these values.
  const int depth = Surface_StackDepth();
  const int stack = g_States.StackTop();
  QJKZL_surface_set_target(scene->target, -1);
  {
    Setting<int> type(Current_Event_Type, EVENT_DRAW);
    Setting<int> number(Current_Event_Number, (mode & 2) != 0 ? 64 : 0);
    try {
      // A script error in LayerBegin skips LayerEnd, yet the checks below still run, so the error
      // path must leave things balanced too.
      scene->host->LayerBegin(0);
      GR_Draw_Clear_Alpha(0x00FF8040, 0.5f);
      scene->host->LayerEnd(0);
    } catch (const QJKZLException&) {
    }
  }
  QJKZL_surface_reset_target();
  if (Surface_StackDepth() != depth || g_States.StackTop() != stack || g_ActiveUserShader != nullptr ||
      scene->host->TempSurface() != -1)
    std::abort();
  Effects_Manager().StepEffectsForRoom(nullptr);
  NurseryReset();
  SweepUnreachableForTest();
  return 0;
}
