// The built-in programs, in four families chosen by the vertex layout (SVS
// position + colour, SV adds texture coordinates, SVN the 36-byte layout
// unlit, SVN_Lit lit), each in variations with fog, alpha test and (lit only)
// 1, 2, 4 or 8 light slots compiled in. Every variation is compiled up front,
// so switching features never compiles at draw time. The shader block run
// before each draw picks the program, brings its uniforms up to date and
// enables the attribute arrays the draw needs.
#pragma once

#include "Files/OpenGL/ShaderManager.h"

// kFamilySVWhite: the 24-byte layout when every vertex of the draw is opaque
// white, without fog or alpha test: the texel as it is, one variation (0).
enum eShaderFamily : int { kFamilySVS, kFamilySV, kFamilySVN, kFamilySVNLit, kFamilySVWhite, kFamilyCount };

// Builds every family not built yet (window opened, context recreated).
void InitVertexBuilderResources();
// Marks every family unbuilt (the shader manager deletes the programs).
void DeleteVertexBuilderResources();
// Shader-manager index of a family's variation, or -1.
int BuiltinShaders_Index(eShaderFamily family, int variation);
// Whether a batch of opaque white vertices may take the texture-only program
// (it has neither fog nor the alpha test).
bool BuiltinShaders_WhiteProgramApplies();
// The text of one variation: preamble, feature defines, prelude, body.
// Bit 0 fog, bit 1 alpha test; with `lit`, bits 2-3 pick 1, 2, 4 or 8 lights.
// A new memory-manager block; the caller frees it.
char* GenerateShaderVariation(int variation, const char* preamble, const char* common, const char* body,
                              bool lit);

// The program for a draw in `vertexFormat` (null: the draw is skipped);
// `whiteVertices`: every vertex of the draw has colour 0xFFFFFFFF.
const GLSLShader* StartShaderBlock(int vertexFormat, bool whiteVertices = false);
// Disables the attribute arrays the block enabled.
void EndShaderBlock();

void SetFogUniforms(const GLSLShader* shader);
void SetAlphaTestUniforms(const GLSLShader* shader);
void SetTransformUniforms(GLSLShader* shader);
// `size`: the light-array size the variation was compiled with.
void SetLightingUniforms(const GLSLShader* shader, int size);
