#include "Files/OpenGL/GLTextureBinding.h"

#include "Files/OpenGL/GLFunctions.h"

namespace {

constexpr int kTextureStages = 8;

void BindNothing(int, void*) { g_GL.BindTexture(GL_TEXTURE_2D, 0); }

GLTextureBinder g_binder = BindNothing;
void* g_bound[kTextureStages] = {};
bool g_valid[kTextureStages] = {};
int g_activeUnit = -1;

}  // namespace

void GLTextures_SetBinder(GLTextureBinder binder) {
  g_binder = binder != nullptr ? binder : BindNothing;
  GLTextures_InvalidateBindings();
}

void GLTextures_Set(int stage, void* texture) {
  if (stage < 0 || stage >= kTextureStages) return;
  if (g_valid[stage] && g_bound[stage] == texture) return;
  if (g_activeUnit != stage) {
    g_GL.ActiveTexture(GL_TEXTURE0 + stage);
    g_activeUnit = stage;
  }
  g_binder(stage, texture);
  g_bound[stage] = texture;
  g_valid[stage] = true;
}

void GLTextures_Forget(void* texture) {
  for (int stage = 0; stage < kTextureStages; ++stage) {
    if (g_bound[stage] == texture) g_valid[stage] = false;
  }
}

void* GLTextures_Get(int stage) { return stage >= 0 && stage < kTextureStages ? g_bound[stage] : nullptr; }

void GLTextures_InvalidateBindings() {
  for (bool& valid : g_valid) valid = false;
  g_activeUnit = -1;
}

void GLTextures_SetActiveUnit(int unit) { g_activeUnit = unit; }

void GLTextureBinding_Reset() {
  g_binder = BindNothing;
  for (void*& texture : g_bound) texture = nullptr;
  GLTextures_InvalidateBindings();
}
