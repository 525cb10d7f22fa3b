// Which texture is bound on each of the 8 sampler stages, and who turns an
// engine texture into an OpenGL texture name.
//
// The texture module installs the binder (it creates OpenGL textures lazily
// and applies sampler settings); until one is installed a stage's texture
// binds OpenGL texture 0. Binding skips stages that already hold the texture
// unless the bindings were invalidated (a new frame, a lost context).
#pragma once

// Binds `texture` (null: none) on the active unit `stage`; the unit is already
// active when it is called.
using GLTextureBinder = void (*)(int stage, void* texture);
// Null goes back to binding texture 0.
void GLTextures_SetBinder(GLTextureBinder binder);

// Binds a texture on a stage (0-7; others are ignored) unless it is already
// bound there.
void GLTextures_Set(int stage, void* texture);
// Forgets a texture being freed on every stage.
void GLTextures_Forget(void* texture);
void* GLTextures_Get(int stage);
// The next set of every stage reaches OpenGL.
void GLTextures_InvalidateBindings();
// Remembers the active texture unit so no glActiveTexture repeats it.
void GLTextures_SetActiveUnit(int unit);

void GLTextureBinding_Reset();
