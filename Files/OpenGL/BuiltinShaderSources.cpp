/*
 * Holds the shader texts in pieces that GenerateShaderVariation joins in order: preamble, defines,
 * common prelude, body. The vertex side transforms positions and works out colour and a fog
 * factor; the pixel side takes these interpolated values and applies texture, alpha test and fog.
 * Bodies call the prelude functions unconditionally, and the defines decide whether those
 * functions do anything.
 */
#include "Files/OpenGL/BuiltinShaderSources.h"

// GLSL wants #version ahead of all other code, so this text must come first. LOWPREC expands to
// nothing, so bodies may write it as a qualifier.
const char* const VS_Preamble_GL = "#version 120\n#define LOWPREC \n";
const char* const PS_Preamble_GL = "#version 120\n#define HIGHPREC \n#define LOWPREC \n";

// The matrix numbers must match the order in which SetTransformUniforms uploads the set. The fog
// factor is left unclamped because DoFog clamps it: with start 100 and reciprocal 0.01, depth 150
// gives 0.5. DoLighting negates the normal because light vectors run from the light towards the
// surface, so a lit face yields a positive dot product. Ambient light is added after the vertex
// colour is multiplied in, the sum is capped at 1, and alpha comes from the vertex alone.
const char* const VS_Common = R"(
#define MATRIX_VIEW 0
#define MATRIX_PROJECTION 1
#define MATRIX_WORLD 2
#define MATRIX_WORLD_VIEW 3
#define MATRIX_WORLD_VIEW_PROJECTION 4
#define MATRICES_MAX 5

uniform mat4 kz_Matrices[MATRICES_MAX];
uniform bool kz_LightingEnabled;
uniform bool kz_VS_FogEnabled;
uniform float kz_FogStart;
uniform float kz_RcpFogRange;

#ifndef MAX_VS_LIGHTS
#define MAX_VS_LIGHTS 8
#endif
#define MIRROR_WIN32_LIGHTING_EQUATION

struct LightEnv {
  vec4 ambientcol;
  vec4 m_dirLights_dir[MAX_VS_LIGHTS];
  vec4 m_dirLights_diffusecol[MAX_VS_LIGHTS];
  vec4 m_pointLights_posrange[MAX_VS_LIGHTS];
  vec4 m_pointLights_diffusecol[MAX_VS_LIGHTS];
};
uniform LightEnv u_LightEnv;

float CalcFogFactor(vec4 pos) {
#ifdef USE_FOG
  vec4 viewpos = kz_Matrices[MATRIX_WORLD_VIEW] * pos;
  return (viewpos.z - kz_FogStart) * kz_RcpFogRange;
#else
  return 0.0;
#endif
}

vec4 DoDirLight(vec3 ws_normal, vec4 dir, vec4 diffusecol) {
  float dotresult = dot(ws_normal, dir.xyz);
  return max(0.0, dotresult) * diffusecol;
}

vec4 DoPointLight(vec3 ws_pos, vec3 ws_normal, vec4 posrange, vec4 diffusecol) {
  vec3 diffvec = ws_pos - posrange.xyz;
  float veclen = length(diffvec);
  diffvec /= veclen;
  // A hard cut-off at the range: no falloff inside it, nothing at or beyond it.
  float atten = veclen < posrange.w ? 1.0 : 0.0;
  float dotresult = dot(ws_normal, diffvec);
  return max(0.0, dotresult) * atten * diffusecol;
}

vec4 DoLighting(vec4 vertexcolour, vec4 objectspacepos, vec3 objectspacenormal) {
  vec3 ws_normal = -normalize((kz_Matrices[MATRIX_WORLD] * vec4(objectspacenormal, 0.0)).xyz);
  vec3 ws_pos = (kz_Matrices[MATRIX_WORLD] * objectspacepos).xyz;
  vec4 accumcol = vec4(0.0);
  for (int i = 0; i < MAX_VS_LIGHTS; i++) {
    accumcol += DoDirLight(ws_normal, u_LightEnv.m_dirLights_dir[i], u_LightEnv.m_dirLights_diffusecol[i]);
  }
  for (int i = 0; i < MAX_VS_LIGHTS; i++) {
    accumcol += DoPointLight(ws_pos, ws_normal, u_LightEnv.m_pointLights_posrange[i],
                             u_LightEnv.m_pointLights_diffusecol[i]);
  }
  accumcol *= vertexcolour;
  accumcol += u_LightEnv.ambientcol;
  accumcol = min(vec4(1.0), accumcol);
  accumcol.a = vertexcolour.a;
  return accumcol;
}
)";

// An alpha equal to the reference is discarded too. Fog blends only the colour channels, with 0
// leaving the source colour and 1 giving pure fog colour, so alpha is the same before and after.
const char* const PS_Common = R"(
uniform sampler2D kz_BaseTexture;
uniform bool kz_PS_FogEnabled;
uniform vec4 kz_FogColour;
uniform bool kz_AlphaTestEnabled;
uniform float kz_AlphaRefValue;

void DoAlphaTest(vec4 SrcColour) {
#ifdef USE_ALPHATEST
  if (SrcColour.a <= kz_AlphaRefValue) discard;
#endif
}

vec4 DoFog(vec4 SrcColour, float fogval) {
#ifdef USE_FOG
  return vec4(mix(SrcColour.rgb, kz_FogColour.rgb, clamp(fogval, 0.0, 1.0)), SrcColour.a);
#else
  return SrcColour;
#endif
}
)";

// The fog factor is computed per vertex and interpolated, which spares the pixel shader any matrix
// work.
const char* const SVS_VertexShader = R"(
attribute vec3 in_Position;
attribute vec4 in_Colour;
varying vec4 v_vColour;
varying float v_fFog;
void main() {
  vec4 pos = vec4(in_Position, 1.0);
  gl_Position = kz_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;
  gl_PointSize = 1.0;
  v_vColour = in_Colour;
  v_fFog = CalcFogFactor(pos);
}
)";

const char* const SVS_PixelShader = R"(
varying vec4 v_vColour;
varying float v_fFog;
void main() {
  vec4 col = v_vColour;
  DoAlphaTest(col);
  gl_FragColor = DoFog(col, v_fFog);
}
)";

// The textured vertex bodies; the 36-byte layout without lighting reads the
// same attributes as the 24-byte one.
const char* const SV_VertexShader = R"(
attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec2 in_TextureCoord;
varying vec2 v_vTexcoord;
varying vec4 v_vColour;
varying float v_fFog;
void main() {
  vec4 pos = vec4(in_Position, 1.0);
  gl_Position = kz_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;
  gl_PointSize = 1.0;
  v_vColour = in_Colour;
  v_vTexcoord = in_TextureCoord;
  v_fFog = CalcFogFactor(pos);
}
)";

// The alpha test sees the product of vertex and texel alpha: 0.5 times 0.5 is tested as 0.25.
const char* const SV_PixelShader = R"(
varying vec2 v_vTexcoord;
varying vec4 v_vColour;
varying float v_fFog;
void main() {
  vec4 col = v_vColour * texture2D(kz_BaseTexture, v_vTexcoord);
  DoAlphaTest(col);
  gl_FragColor = DoFog(col, v_fFog);
}
)";

// Calls neither DoAlphaTest nor DoFog, so it suits only draws with both switched off. It pairs
// with SV_VertexShader and ignores that shader's colour and fog outputs.
const char* const SV_White_PixelShader = R"(
varying vec2 v_vTexcoord;
void main() {
  gl_FragColor = texture2D(kz_BaseTexture, v_vTexcoord);
}
)";

// Copies the pointer, so it must stay below the definition it refers to. The normal in the layout
// isn't declared here and goes unread.
const char* const SVN_VertexShader = SV_VertexShader;
const char* const SVN_PixelShader = SV_PixelShader;

// Lighting is done per vertex and replaces the vertex colour, so the ordinary textured pixel body
// can finish the job.
const char* const SVN_Lit_VertexShader = R"(
attribute vec3 in_Position;
attribute vec3 in_Normal;
attribute vec4 in_Colour;
attribute vec2 in_TextureCoord;
varying vec2 v_vTexcoord;
varying vec4 v_vColour;
varying float v_fFog;
void main() {
  vec4 pos = vec4(in_Position, 1.0);
  gl_Position = kz_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;
  gl_PointSize = 1.0;
  v_vColour = DoLighting(in_Colour, pos, in_Normal);
  v_vTexcoord = in_TextureCoord;
  v_fFog = CalcFogFactor(pos);
}
)";

const char* const SVN_Lit_PixelShader = SV_PixelShader;
