/*
 * Keeps a pending and an active shader pointer and moves the first into the second on commit. The
 * setters only compare pointers and mark the state dirty; FlushShader does the binding and then
 * refills the matrix and light uniforms from the current graphics state. The uploads look up their
 * handles through the active shader, so they must run after it has been switched.
 */
#include "Files/Shader/ShaderSelection.h"

#include <cmath>

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/OpenGL/GLStates.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/OpenGL/ShaderRecord.h"

Shader* g_NextActiveUserShader = nullptr;
Shader* g_ActiveUserShader = nullptr;
uint8_t g_ShaderDirty = 0;

namespace {

constexpr int kLights = 8;

int Handle(int uniform) { return g_ActiveUserShader != nullptr ? g_ActiveUserShader->uniforms[uniform] : -1; }

// A directional light as shaders take it: the direction towards the light
// (the given one negated), unit length. A zero direction stays zero.
void TowardsLight(const float given[4], float out[3]) {
  // For example, (0, 3, -4) has length 5 and gives (0, -0.6, 0.8).
  const float length = std::sqrt(given[0] * given[0] + given[1] * given[1] + given[2] * given[2]);
  for (int k = 0; k < 3; ++k) out[k] = length > 0.0f ? -given[k] / length : 0.0f;
}

}  // namespace

void Shader_Set(Shader* shader) {
  if (shader == g_NextActiveUserShader) return;
  g_NextActiveUserShader = shader;
  // Going back to the active shader clears the flag: with A active, setting B and then A leaves
  // nothing to commit.
  g_ShaderDirty = shader != g_ActiveUserShader ? 1 : 0;
}

void FlushShader() {
  Graphics::Flush();
  g_ShaderDirty = 0;
  // Must precede the uploads below, because Handle reads the uniform table of the active shader.
  g_ActiveUserShader = g_NextActiveUserShader;
  SetShader(g_ActiveUserShader);
  if (g_ActiveUserShader == nullptr) {
    g_DefaultTextureStage = 0;
    return;
  }
  g_DefaultTextureStage = g_ActiveUserShader->baseTextureStage;
  SetShaderUniforms_Matrices();
  SetShaderUniforms_Lighting();
  SetShaderUniforms_Fog();
  SetShaderUniforms_AlphaTest();
}

void Shader_CommitForUniforms() {
  Graphics::Flush();
  if (g_ShaderDirty != 0) FlushShader();
}

void SetShaderUniforms_Matrices() {
  const int handle = Handle(kSU_Matrices);
  if (handle < 0) return;
  float matrices[eMatrix_Count * 16];
  for (int slot = 0; slot < eMatrix_Count; ++slot) Graphics::GetMatrix(slot, matrices + 16 * slot);
  Shader_Set_Uniform_Matrix_N(handle, eMatrix_Count, matrices);
}

void SetShaderUniforms_Lighting() {
  if (g_ActiveUserShader == nullptr) return;
  float direction[kLights * 4] = {};
  float posRange[kLights * 4] = {};
  float colour[kLights * 4] = {};
  for (int i = 0; i < kLights; ++i) {
    // Bit i enables light i, so flags of 5 turn on lights 0 and 2.
    const float enable = (g_LightFlags & (1u << i)) != 0 ? 1.0f : 0.0f;
    float* d = direction + 4 * i;
    float* p = posRange + 4 * i;
    // Each light fills one of the two arrays and leaves zeros in the other. The fourth component
    // carries the enable: 1 or 0 for a direction, the range or 0 for a position. Colours are
    // copied even for disabled lights.
    if (g_LightTypes[i] == 0) {
      TowardsLight(g_LightPos[i], d);
      d[3] = enable;
    } else {
      for (int k = 0; k < 3; ++k) p[k] = g_LightPos[i][k];
      p[3] = g_LightGivenRange[i] * enable;
    }
    for (int k = 0; k < 4; ++k) colour[4 * i + k] = g_LightColour[i][k];
  }
  Shader_Set_Uniform_FA(Handle(kSU_AmbientColour), 4, g_LightAmbient);
  Shader_Set_Uniform_FA(Handle(kSU_LightsDirection), kLights * 4, direction);
  Shader_Set_Uniform_FA(Handle(kSU_LightsColour), kLights * 4, colour);
  Shader_Set_Uniform_FA(Handle(kSU_LightsPosRange), kLights * 4, posRange);
  Shader_Set_Uniform_B(Handle(kSU_LightingEnabled), 1, g_LightingEnable ? 1.0 : 0.0, 0, 0, 0);
}

void SetShaderUniforms_Fog() {}
void SetShaderUniforms_AlphaTest() {}

void Shader_SetAndCommit(Shader* shader) {
  if (shader != g_NextActiveUserShader) {
    g_NextActiveUserShader = shader;
    g_ShaderDirty = shader != g_ActiveUserShader ? 1 : 0;
    if (g_ShaderDirty == 0) return;
  } else if (g_ShaderDirty == 0) {
    return;
  }
  FlushShader();
}

void Shader_ResetAndCommit() {
  Graphics::Flush();
  if (g_NextActiveUserShader != nullptr) {
    g_NextActiveUserShader = nullptr;
    g_ShaderDirty = g_ActiveUserShader != nullptr ? 1 : 0;
    // The pending shader was never committed, so the built-in shaders are still active.
    if (g_ActiveUserShader == nullptr) return;
  } else if (g_ShaderDirty == 0) {
    return;
  }
  FlushShader();
}

void Shader_ResetSelection() {
  g_NextActiveUserShader = nullptr;
  g_ActiveUserShader = nullptr;
  g_ShaderDirty = 0;
}
