// A script shader as the game data file gives it, and the back end's two
// entries for it: compiling its desktop GLSL pair into a program of the
// shader manager, and choosing it for drawing. The front end (Files/Shader)
// keeps the table of records and the selection. Main thread only.
#pragma once

#include <cstdint>

// Uniforms every user shader may declare and the front end looks up, in this order.
enum eShaderUniform : int {
  kSU_Matrices,
  kSU_LightsDirection,
  kSU_LightsPosRange,
  kSU_LightsColour,
  kSU_AmbientColour,
  kSU_LightingEnabled,
  kSU_VSFogEnabled,
  kSU_PSFogEnabled,
  kSU_FogStart,
  kSU_RcpFogRange,
  kSU_FogColour,
  kSU_AlphaTestEnabled,
  kSU_AlphaRefValue,
  kSU_Count,
};

struct Shader {
  int index = -1;                // slot in the table
  const char* name = nullptr;    // in the game data file
  int type = 0;                  // stored, not interpreted here
  const char* sources[8] = {};   // four vertex/fragment pairs; pair 2 (sources[2], [3]) is desktop GLSL
  const uint8_t* blobs[4] = {};  // kept, not used here
  uint32_t blobSizes[4] = {};
  char* errorText = nullptr;  // null while usable; memory manager, owned
  bool compileFlag = false;   // true when the pixel stage failed
  int attributeCount = 0;
  const char** attributeNames = nullptr;  // owned array of texts in the file
  int programIndex = -1;                  // shader manager index, -1 when none
  int baseTextureStage = 0;               // "kz_BaseTexture" stage, -1 when absent
  int uniforms[kSU_Count] = {};           // handles, -1 when absent
};

// Compiles sources[2] and sources[3] with the attribute names; stores the
// program index (-1 on failure) and, on failure, the compiler's text when it
// gave one. False without shader support or on failure.
bool Shader_Load(Shader* shader);
// Makes the shader's program the one drawing uses (null: the built-in
// programs) at once: callers flush the batch first. A record without a
// program draws with the built-in ones.
void SetShader(Shader* shader);
