// The GLSL 1.20 texts of the built-in programs, which stand in for the fixed
// pipeline: vertex colour times texture, optional fog, alpha test and up to
// eight directional and eight point lights. Variations switch the optional
// parts with defines placed between the preamble and the common prelude.
#pragma once

extern const char* const VS_Preamble_GL;
extern const char* const PS_Preamble_GL;
// Shared preludes (also put in front of shader bodies loaded from files).
extern const char* const VS_Common;
extern const char* const PS_Common;
// One vertex and one pixel body per family.
extern const char* const SVS_VertexShader;
extern const char* const SVS_PixelShader;
extern const char* const SV_VertexShader;
extern const char* const SV_PixelShader;
// The texture alone, for vertices that are all opaque white (the colour
// would multiply every texel by one).
extern const char* const SV_White_PixelShader;
extern const char* const SVN_VertexShader;
extern const char* const SVN_PixelShader;
extern const char* const SVN_Lit_VertexShader;
extern const char* const SVN_Lit_PixelShader;
