// Distance-field fonts drawn through the three SDF shaders of the game data
// (found by name once the data is read): plain, effects (outline, glow, core
// colour) and the drop-shadow pass. Without the shaders, or under a user
// shader, SDF fonts draw with the shader in force. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFontKZ;
struct FontEffectParams;

enum eSDFShader : int { kSDF_Plain = 0, kSDF_Effects = 1, kSDF_DropShadow = 2, kSDF_Count = 3 };

// Finds the three shaders and their uniform handles.
void Font_Setup_SDF_Shader();
// Binds the SDF shader the settings ask for (params null: the font's own)
// and sets its uniforms; nothing when a user shader or an SDF shader is in
// force, the shader is missing or the font has no texture.
void Font_Start_Rendering_SDF(CFontKZ* font, bool shadowPass, const FontEffectParams* params);
void Font_End_Rendering_SDF();
bool Font_Should_Render_Drop_Shadow(const CFontKZ* font, const FontEffectParams* params);

// Which shader the settings choose for a pass.
eSDFShader FontSDF_Choose(const FontEffectParams& e, bool shadowPass);
// The uniforms a shader gets, by name, for a texture of that size and a spread.
struct SDFUniform {
  const char* name;
  float values[4];
  int count;
};
std::vector<SDFUniform> FontSDF_Uniforms(eSDFShader shader, const FontEffectParams& e, int spread,
                                         int textureWidth, int textureHeight);
// The SDF shader in use, -1 when none (tests).
int FontSDF_InUse();
// Forgets the shaders and the one in use (tests, table reloads).
void FontSDF_Reset();
