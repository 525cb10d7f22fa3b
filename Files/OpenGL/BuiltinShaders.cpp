/*
 * Builds the built-in shader programs and sets one up for each draw. InitVertexBuilderResources
 * fills g_families with shader indices by family and variation; StartShaderBlock then uses the
 * active shader, or picks a built-in one from the vertex layout and the fog, alpha test and
 * lighting state. It binds the program before uploading uniforms, then enables the vertex
 * attributes and records them. EndShaderBlock disables exactly the recorded ones, so the two calls
 * belong in pairs around a draw.
 */
#include "Files/OpenGL/BuiltinShaders.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/OpenGL/BuiltinShaderSources.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLStates.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/VertexFormats.h"

namespace {

// Bit 0 of a variation is fog and bit 1 is alpha test, which gives four combinations.
constexpr int kPlainVariations = 4;
// Lit families add a two-bit light code in bits 2 and 3, making sixteen.
constexpr int kLitVariations = 16;
constexpr int kMaxEnabledAttributes = 16;

// An entry of -1 means not added yet. Static storage starts as zeros, which InitShaderVariations
// would take for a filled family, so EnsureCleared must run first.
int g_families[kFamilyCount][kLitVariations];
bool g_familiesCleared = false;

int g_enabled[kMaxEnabledAttributes];
int g_enabledCount = 0;

// Light-array size and variation code by the number of lights in use.
constexpr int kLightArraySize[9] = {1, 1, 2, 4, 4, 8, 8, 8, 8};
// Must agree with kLightArraySize, because the shader text sizes its arrays as 1 << code: three
// lights give code 2 and arrays of 4.
constexpr int kLightCode[9] = {0, 0, 1, 2, 2, 3, 3, 3, 3};

void EnsureCleared() {
  if (g_familiesCleared) return;
  for (auto& family : g_families) {
    for (int& index : family) index = -1;
  }
  g_familiesCleared = true;
}

// Adds a family's first `count` variations (all of them when 0).
void InitShaderVariations(int* family, const char* vertexBody, const char* pixelBody, bool lit,
                          int count = 0) {
  // A family whose first variation exists is left alone, so repeated initialisation adds no
  // duplicates.
  if (family[0] != -1) return;
  if (count == 0) count = lit ? kLitVariations : kPlainVariations;
  for (int i = 0; i < count; ++i) {
    char* vertex = GenerateShaderVariation(i, VS_Preamble_GL, VS_Common, vertexBody, lit);
    char* pixel = GenerateShaderVariation(i, PS_Preamble_GL, PS_Common, pixelBody, lit);
    // Compiled when first drawn with: a run uses a few of the variations.
    family[i] = Shader_AddOnUse(vertex, pixel);
    QJ_MEM_FREE(vertex);
    QJ_MEM_FREE(pixel);
  }
}

struct LayoutAttributes {
  bool position = false, colour = false, texture = false, normal = false;
};

// Formats without kScriptFormatBit are fixed layouts: colour only, textured, or, for any other
// value, textured with normals. Script formats are looked up and their elements inspected; an
// unknown one yields no attributes, and PickBuiltin then finds no family.
LayoutAttributes AttributesOf(int vertexFormat) {
  LayoutAttributes has;
  if ((vertexFormat & kScriptFormatBit) == 0) {
    has.position = has.colour = true;
    has.texture = vertexFormat != kLayoutColour;
    has.normal = vertexFormat != kLayoutColour && vertexFormat != kLayoutTextured;
    return has;
  }
  const GLVertexFormat* format = VertexFormats_Find(vertexFormat);
  if (format == nullptr) return has;
  for (int i = 0; i < format->elementCount; ++i) {
    switch (format->elements[i].usage) {
      case kUsagePosition:
        has.position = true;
        break;
      case kUsageColour:
        has.colour = true;
        break;
      case kUsageNormal:
        has.normal = true;
        break;
      case kUsageTexCoord:
        has.texture = true;
        break;
      default:
        break;
    }
  }
  return has;
}

void EnableAttribute(int location) {
  // A location of -1 means the program doesn't use the attribute. The second test keeps the record
  // within its array.
  if (location == -1 || g_enabledCount >= kMaxEnabledAttributes) return;
  g_GL.EnableVertexAttribArray(static_cast<GLuint>(location));
  g_enabled[g_enabledCount++] = location;
}

// Pairs each attribute the shader declares with the format element of the same usage and usage
// index, so a second texture coordinate isn't confused with the first.
void EnableDeclared(const GLSLShader* shader, const GLVertexFormat* format) {
  for (int a = 0; a < shader->declaredCount; ++a) {
    const GLSLAttribute& attribute = shader->declared[a];
    if (attribute.location == -1 || format->native == nullptr) continue;
    for (int e = 0; e < format->elementCount; ++e) {
      if (format->elements[e].usage == attribute.usage &&
          format->native[e].usageIndex == attribute.usageIndex) {
        EnableAttribute(attribute.location);
        break;
      }
    }
  }
}

// The built-in program for a layout, with its light-array size; null when no
// family serves the layout.
const GLSLShader* PickBuiltin(const LayoutAttributes& has, bool whiteVertices, int* lightArraySize) {
  // Fog and alpha test together give variation 3.
  int variation = (g_FogState ? 1 : 0) + (g_AlphaTestEnable ? 2 : 0);
  eShaderFamily family;
  if (has.position && has.colour && has.texture && has.normal) {
    family = g_LightingEnable ? kFamilySVNLit : kFamilySVN;
    if (g_LightingEnable) {
      // Clamped because the value indexes two nine-entry tables.
      const int used = g_MaxUsedLights < 0 ? 0 : (g_MaxUsedLights > 8 ? 8 : g_MaxUsedLights);
      *lightArraySize = kLightArraySize[used];
      // With fog on, alpha test off and three lights, this is 1 + (2 << 2) = 9, and the array size
      // is 4.
      variation += kLightCode[used] << 2;
    }
  } else if (has.position && has.colour && has.texture && !has.normal) {
    // Multiplying by opaque white changes no texel.
    family = whiteVertices && BuiltinShaders_WhiteProgramApplies() ? kFamilySVWhite : kFamilySV;
  } else if (has.position && has.colour && !has.texture && !has.normal) {
    family = kFamilySVS;
  } else {
    return nullptr;
  }
  return Shader_Get(BuiltinShaders_Index(family, variation));
}

}  // namespace

// The defines go after the preamble, which carries #version, and before the prelude that tests
// them. The caller owns the returned text and must release it with QJ_MEM_FREE.
char* GenerateShaderVariation(int variation, const char* preamble, const char* common, const char* body,
                              bool lit) {
  std::string text = preamble;
  if ((variation & 1) != 0) text += "#define USE_FOG\n";
  if ((variation & 2) != 0) text += "#define USE_ALPHATEST\n";
  if (lit) {
    char line[64];
    // Variation 9 gives 9 >> 2 = 2, hence a light maximum of 4. This define takes the place of the
    // prelude's default of 8.
    std::snprintf(line, sizeof line, "%s%d\n", "#define MAX_VS_LIGHTS ", 1 << ((variation >> 2) & 3));
    text += line;
  }
  text += common;
  text += body;
  // One byte more than the text, for the terminator copied with it.
  char* copy = static_cast<char*>(QJ_MEM_ALLOC(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

void InitVertexBuilderResources() {
  EnsureCleared();
  InitShaderVariations(g_families[kFamilySV], SV_VertexShader, SV_PixelShader, false);
  InitShaderVariations(g_families[kFamilySVN], SVN_VertexShader, SVN_PixelShader, false);
  InitShaderVariations(g_families[kFamilySVNLit], SVN_Lit_VertexShader, SVN_Lit_PixelShader, true);
  InitShaderVariations(g_families[kFamilySVS], SVS_VertexShader, SVS_PixelShader, false);
  // The texture-only program: no fog, no alpha test, so its first variation.
  InitShaderVariations(g_families[kFamilySVWhite], SV_VertexShader, SV_White_PixelShader, false, 1);
}

void DeleteVertexBuilderResources() {
  // Dropping the flag makes EnsureCleared write -1 over every index, so the next initialisation
  // adds the families again.
  g_familiesCleared = false;
  EnsureCleared();
}

// Must be false when fog or alpha test is on: the white family has only variation 0, and the other
// indices stay at -1.
bool BuiltinShaders_WhiteProgramApplies() { return !g_FogState && !g_AlphaTestEnable; }

// Returns -1 both for arguments out of range and for a variation that was never added.
int BuiltinShaders_Index(eShaderFamily family, int variation) {
  EnsureCleared();
  if (family < 0 || family >= kFamilyCount || variation < 0 || variation >= kLitVariations) return -1;
  return g_families[family][variation];
}

// Returns null when no built-in program serves the layout; in that case no attribute has been
// enabled.
const GLSLShader* StartShaderBlock(int vertexFormat, bool whiteVertices) {
  // Forgets the earlier record without disabling anything, so a block left open would keep its
  // attributes enabled.
  g_enabledCount = 0;
  const LayoutAttributes has = AttributesOf(vertexFormat);
  // Stays 0 unless a lit built-in program is picked, so the lighting upload below is skipped for
  // an active shader and for unlit families.
  int lightArraySize = 0;
  GLSLShader* shader = Shader_Active();
  if (shader != nullptr) {
    // Compiling another program unbinds the current one; re-binding the
    // committed program costs nothing when it is still bound.
    BindShader(shader->program);
  } else {
    shader = const_cast<GLSLShader*>(PickBuiltin(has, whiteVertices, &lightArraySize));
    if (shader == nullptr) return nullptr;
    // Uniform calls act on the program in use, so binding has to come before the Set calls.
    BindShader(shader->program);
    SetTransformUniforms(shader);
  }
  if (g_FogState) SetFogUniforms(shader);
  if (g_AlphaTestEnable) SetAlphaTestUniforms(shader);
  if (lightArraySize > 0) SetLightingUniforms(shader, lightArraySize);

  const GLVertexFormat* script = VertexFormats_Find(vertexFormat);
  // A script format is matched by usage only when the shader has declared attributes; otherwise
  // the standard attribute locations below are used.
  if (script != nullptr && shader->declaredCount > 0) {
    EnableDeclared(shader, script);
    return shader;
  }
  if (has.position) EnableAttribute(shader->attributes[kA_Position]);
  if (has.normal) EnableAttribute(shader->attributes[kA_Normal]);
  if (has.colour) EnableAttribute(shader->attributes[kA_Colour]);
  if (has.texture) EnableAttribute(shader->attributes[kA_TextureCoord]);
  return shader;
}

void EndShaderBlock() {
  for (int i = 0; i < g_enabledCount; ++i) g_GL.DisableVertexAttribArray(static_cast<GLuint>(g_enabled[i]));
  g_enabledCount = 0;
}

void SetTransformUniforms(GLSLShader* shader) {
  // Uniform values belong to a program, so each shader keeps its own stamp and uploads again only
  // when the matrix set has changed since its last upload.
  if (shader->matrixStamp == g_MatrixSetID) return;
  const int location = shader->uniforms[kU_Matrices];
  // One call sends eMatrix_Count matrices lying one after another from the view matrix on, so the
  // storage order must match the MATRIX_ defines in VS_Common.
  if (location != -1) g_GL.UniformMatrix4fv(location, eMatrix_Count, GL_FALSE, GL_GetMatrixPtr(eMatrix_View));
  shader->matrixStamp = g_MatrixSetID;
}

void SetFogUniforms(const GLSLShader* shader) {
  const int* u = shader->uniforms;
  if (u[kU_VSFogEnabled] != -1) g_GL.Uniform1i(u[kU_VSFogEnabled], g_FogState ? 1 : 0);
  if (u[kU_PSFogEnabled] != -1) g_GL.Uniform1i(u[kU_PSFogEnabled], g_FogState ? 1 : 0);
  if (u[kU_FogStart] != -1) g_GL.Uniform1fv(u[kU_FogStart], 1, &g_FogStart);
  const float range = g_FogEnd - g_FogStart;
  // Fog from 100 to 200 gives 0.01. An empty or reversed range falls back to 1, which avoids a
  // division by zero or a negative factor.
  const float reciprocal = range > 0.0f ? 1.0f / range : 1.0f;
  if (u[kU_RcpFogRange] != -1) g_GL.Uniform1fv(u[kU_RcpFogRange], 1, &reciprocal);
  if (u[kU_FogColour] != -1) g_GL.Uniform4fv(u[kU_FogColour], 1, g_FogCol);
}

void SetAlphaTestUniforms(const GLSLShader* shader) {
  const int* u = shader->uniforms;
  if (u[kU_AlphaTestEnabled] != -1) g_GL.Uniform1i(u[kU_AlphaTestEnabled], g_AlphaTestEnable ? 1 : 0);
  // Scales the 0 to 255 reference to the shader's 0 to 1 alpha range; 128 becomes about 0.502.
  const float reference = float(g_AlphaRef) * (1.0f / 255.0f);
  if (u[kU_AlphaRefValue] != -1) g_GL.Uniform1fv(u[kU_AlphaRefValue], 1, &reference);
}

// Sorts the enabled light slots into packed directional and point arrays, each filled from index
// 0. The size must be the one the program was generated with and no more than kMaxLights, the
// length of the local arrays. Lights of a type beyond that size are dropped.
void SetLightingUniforms(const GLSLShader* shader, int size) {
  float dirs[kMaxLights][4], dirColours[kMaxLights][4], points[kMaxLights][4], pointColours[kMaxLights][4];
  int dirCount = 0, pointCount = 0;
  for (int slot = 0; slot < kMaxLights; ++slot) {
    if ((g_LightFlags & (1u << slot)) == 0) continue;
    // The fourth component carries the range, which the shader reads for point lights and ignores
    // for directional ones.
    const float entry[4] = {g_LightPos[slot][0], g_LightPos[slot][1], g_LightPos[slot][2],
                            g_LightRange[slot]};
    if (g_LightTypes[slot] == 0 && dirCount < size) {
      std::memcpy(dirs[dirCount], entry, sizeof entry);
      std::memcpy(dirColours[dirCount++], g_LightColour[slot], sizeof entry);
    } else if (g_LightTypes[slot] == 1 && pointCount < size) {
      std::memcpy(points[pointCount], entry, sizeof entry);
      std::memcpy(pointColours[pointCount++], g_LightColour[slot], sizeof entry);
    }
  }
  // Unused slots point up and add black.
  const float unused[4] = {0, 1, 0, 1};
  const float black[4] = {0, 0, 0, 0};
  // All entries up to size are uploaded, so the rest must be filled or stack garbage would act as
  // lights. With size 4 and one directional light, entries 1 to 3 are written here.
  for (int i = dirCount; i < size; ++i) {
    std::memcpy(dirs[i], unused, sizeof unused);
    std::memcpy(dirColours[i], black, sizeof black);
  }
  for (int i = pointCount; i < size; ++i) {
    std::memcpy(points[i], unused, sizeof unused);
    std::memcpy(pointColours[i], black, sizeof black);
  }
  const int* u = shader->uniforms;
  if (u[kU_LightAmbient] != -1) g_GL.Uniform4fv(u[kU_LightAmbient], 1, g_LightAmbient);
  // The rows are contiguous, so a pointer to the first one lets a single call send the whole
  // array.
  if (u[kU_DirLightsDir] != -1) g_GL.Uniform4fv(u[kU_DirLightsDir], size, dirs[0]);
  if (u[kU_DirLightsColour] != -1) g_GL.Uniform4fv(u[kU_DirLightsColour], size, dirColours[0]);
  if (u[kU_PointLightsPosRange] != -1) g_GL.Uniform4fv(u[kU_PointLightsPosRange], size, points[0]);
  if (u[kU_PointLightsColour] != -1) g_GL.Uniform4fv(u[kU_PointLightsColour], size, pointColours[0]);
}
