// The shader built-ins ("shader_set" ... "texture_get_texel_height"): choose
// the user shader, ask about shaders, set uniforms of the active shader and
// bind textures to sampler stages, over the shader front end (Files/Shader).
// Every uniform setter first flushes the batch and commits a pending
// shader, so its values reach the shader that draws next.
#pragma once

struct RValue;

// Registers the 18 names in their order; run from the "Shaders.." group entry.
void InitShaderFunctions();

// The compiled game's entries. An index outside the table other than -1
// raises "Illegal shader handle".
void QJKZL_shader_set(int index);
void QJKZL_shader_reset();
// The pending shader's index, -1 when none.
int QJKZL_shader_current();
// arguments: the handle, then up to four values.
void QJKZL_shader_set_uniform_i(int argumentCount, RValue* arguments);
void QJKZL_shader_set_uniform_f(int argumentCount, RValue* arguments);
