// Which user shader draws: the pending one (set by scripts and engine code)
// and the active one whose program is bound. A pending change is committed
// by FlushShader, which flushes the batch first so vertices already batched
// draw with the shader they were meant for, then binds the program and
// uploads the matrices and the lights. The batch's own flush never commits
// it. Main thread only.
#pragma once

#include <cstdint>

struct Shader;

extern Shader* g_NextActiveUserShader;  // null: the built-in shaders
extern Shader* g_ActiveUserShader;
extern uint8_t g_ShaderDirty;  // pending differs from active

// Makes `shader` pending; nothing is flushed.
void Shader_Set(Shader* shader);
void FlushShader();
// Flushes the batch and commits a pending change: what every uniform setter
// does first, so its values reach the shader that draws next.
void Shader_CommitForUniforms();

void SetShaderUniforms_Matrices();
void SetShaderUniforms_Lighting();
// Nothing to upload on this platform.
void SetShaderUniforms_Fog();
void SetShaderUniforms_AlphaTest();

// What shader_set does: makes `shader` pending and commits at once unless
// it is the active shader (then the change simply cancels).
void Shader_SetAndCommit(Shader* shader);
// What shader_reset does: always flushes the batch, then returns to the
// built-in shaders, committing when a user shader is active.
void Shader_ResetAndCommit();

// Nothing pending or active, without touching the back end (table reloads, tests).
void Shader_ResetSelection();
