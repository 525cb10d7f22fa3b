/*
 * Compiles a script shader record's desktop GLSL pair into a shader manager program and makes a
 * record's program the one used for drawing.
 */
#include "Files/OpenGL/ShaderRecord.h"

#include <algorithm>
#include <vector>

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/OpenGL/ShaderManager.h"

bool Shader_Load(Shader* shader) {
  if (shader == nullptr || !Graphics::ShadersSupported()) return false;
  // A record may leave an attribute unnamed; OpenGL takes no null name.
  std::vector<const char*> names(size_t(std::max(shader->attributeCount, 0)));
  for (size_t i = 0; i < names.size(); ++i)
    names[i] = shader->attributeNames[i] != nullptr ? shader->attributeNames[i] : "";
  // A negative index means no program was made; it stays in the record, so SetShader later falls
  // back to the built-in programs.
  shader->programIndex = Shader_Add(shader->sources[2], shader->sources[3], &shader->errorText,
                                    &shader->compileFlag, int(names.size()), names.data());
  return shader->programIndex >= 0;
}

void SetShader(Shader* shader) {
  Shader_SetM(shader != nullptr ? shader->programIndex : -1);
  Shader_Commit();
  // Read after the commit, so that the stage matches the program now in use.
  g_DefaultTextureStage = Shader_DefaultTextureStage();
}
