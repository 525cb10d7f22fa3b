// The uniform setters by location: the one place the back end's uniform
// uploads reach OpenGL.
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/OpenGL/VertexBatch.h"

// `count` is the number of array elements, not of floats: 3 components with count 2 read six
// floats from `values`. A location of -1 stands for an absent uniform and is skipped, and
// component counts outside 1 to 4 upload nothing.
void Shader_Set_Uniform_F(int location, int components, int count, const float* values) {
  if (location == -1 || values == nullptr) return;
  switch (components) {
    case 1:
      g_GL.Uniform1fv(location, count, values);
      break;
    case 2:
      g_GL.Uniform2fv(location, count, values);
      break;
    case 3:
      g_GL.Uniform3fv(location, count, values);
      break;
    case 4:
      g_GL.Uniform4fv(location, count, values);
      break;
    default:
      break;
  }
}

void Shader_Set_Uniform_I(int location, int components, int count, const int* values) {
  if (location == -1 || values == nullptr) return;
  // Vertices already batched must draw with the old value, so they go out before the upload.
  VertexBatch_Flush();
  switch (components) {
    case 1:
      g_GL.Uniform1iv(location, count, values);
      break;
    case 2:
      g_GL.Uniform2iv(location, count, values);
      break;
    case 3:
      g_GL.Uniform3iv(location, count, values);
      break;
    case 4:
      g_GL.Uniform4iv(location, count, values);
      break;
    default:
      break;
  }
}

void Shader_Set_Uniform_Matrix(int location, int dimension, int count, const float* values) {
  if (location == -1 || values == nullptr) return;
  // As for integers, the open batch is drawn before its matrix changes.
  VertexBatch_Flush();
  switch (dimension) {
    case 2:
      // GL_FALSE means no transposing: `values` holds each matrix column by column.
      g_GL.UniformMatrix2fv(location, count, GL_FALSE, values);
      break;
    case 3:
      g_GL.UniformMatrix3fv(location, count, GL_FALSE, values);
      break;
    case 4:
      g_GL.UniformMatrix4fv(location, count, GL_FALSE, values);
      break;
    default:
      break;
  }
}

void Shader_Set_Texture(int stage, void* texture) {
  // A texture the stage already holds returns before the flush, so setting it again does not split
  // the batch.
  if (stage < 0 || stage > 7 || texture == nullptr || _pLastTexture[stage] == texture) return;
  VertexBatch_Flush();
  // Through the back end, so the state stack knows what the stage holds.
  Graphics::SetTexture(stage, texture);
}
