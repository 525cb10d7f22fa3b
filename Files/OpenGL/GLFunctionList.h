// Every OpenGL entry point the back end calls, as one list:
// GL_FUNCTION(name without the "gl" prefix, return type, parameter list).
// The table (GLFunctions.h), the loader and the tests' recording shim are all
// generated from it, so a call the back end adds is loaded and recorded
// everywhere at once.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

// Takes the name of another macro and expands it once per entry, in this order. The parameter list
// keeps its own parentheses so that its commas do not split the macro's arguments:
// GL_FUNCTION(DepthFunc, void, (GLenum)) becomes the member void(*DepthFunc) (GLenum) in the table
// and a lookup of "glDepthFunc" in the loader. The loader casts the address to the type written
// here, so a wrong signature still compiles and fails only when called. Each entry is required, as
// one missing name makes the whole load fail. A // comment inside the list would swallow the
// entries after it, since the lines are joined first.
#define GL_FUNCTION_LIST(GL_FUNCTION)                                                                \
  GL_FUNCTION(GetError, GLenum, ())                                                                  \
  GL_FUNCTION(Flush, void, ())                                                                       \
  GL_FUNCTION(GetString, const GLubyte*, (GLenum))                                                   \
  GL_FUNCTION(GetIntegerv, void, (GLenum, GLint*))                                                   \
  GL_FUNCTION(GetFloatv, void, (GLenum, GLfloat*))                                                   \
  GL_FUNCTION(GetBooleanv, void, (GLenum, GLboolean*))                                               \
  GL_FUNCTION(IsEnabled, GLboolean, (GLenum))                                                        \
  GL_FUNCTION(Enable, void, (GLenum))                                                                \
  GL_FUNCTION(Disable, void, (GLenum))                                                               \
  GL_FUNCTION(DepthRange, void, (GLdouble, GLdouble))                                                \
  GL_FUNCTION(DepthFunc, void, (GLenum))                                                             \
  GL_FUNCTION(DepthMask, void, (GLboolean))                                                          \
  GL_FUNCTION(PixelStorei, void, (GLenum, GLint))                                                    \
  GL_FUNCTION(Viewport, void, (GLint, GLint, GLsizei, GLsizei))                                      \
  GL_FUNCTION(Scissor, void, (GLint, GLint, GLsizei, GLsizei))                                       \
  GL_FUNCTION(ClearColor, void, (GLfloat, GLfloat, GLfloat, GLfloat))                                \
  GL_FUNCTION(ClearDepth, void, (GLdouble))                                                          \
  GL_FUNCTION(ClearStencil, void, (GLint))                                                           \
  GL_FUNCTION(Clear, void, (GLbitfield))                                                             \
  GL_FUNCTION(ColorMask, void, (GLboolean, GLboolean, GLboolean, GLboolean))                         \
  GL_FUNCTION(BlendFuncSeparate, void, (GLenum, GLenum, GLenum, GLenum))                             \
  GL_FUNCTION(BlendEquationSeparate, void, (GLenum, GLenum))                                         \
  GL_FUNCTION(StencilOp, void, (GLenum, GLenum, GLenum))                                             \
  GL_FUNCTION(StencilFunc, void, (GLenum, GLint, GLuint))                                            \
  GL_FUNCTION(StencilMask, void, (GLuint))                                                           \
  GL_FUNCTION(FrontFace, void, (GLenum))                                                             \
  GL_FUNCTION(GenTextures, void, (GLsizei, GLuint*))                                                 \
  GL_FUNCTION(DeleteTextures, void, (GLsizei, const GLuint*))                                        \
  GL_FUNCTION(BindTexture, void, (GLenum, GLuint))                                                   \
  GL_FUNCTION(ActiveTexture, void, (GLenum))                                                         \
  GL_FUNCTION(TexParameteri, void, (GLenum, GLenum, GLint))                                          \
  GL_FUNCTION(TexParameterf, void, (GLenum, GLenum, GLfloat))                                        \
  GL_FUNCTION(TexImage2D, void,                                                                      \
              (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))          \
  GL_FUNCTION(TexSubImage2D, void,                                                                   \
              (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*))          \
  GL_FUNCTION(CompressedTexImage2D, void,                                                            \
              (GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*))                \
  GL_FUNCTION(GenerateMipmap, void, (GLenum))                                                        \
  GL_FUNCTION(GenFramebuffers, void, (GLsizei, GLuint*))                                             \
  GL_FUNCTION(DeleteFramebuffers, void, (GLsizei, const GLuint*))                                    \
  GL_FUNCTION(BindFramebuffer, void, (GLenum, GLuint))                                               \
  GL_FUNCTION(FramebufferTexture2D, void, (GLenum, GLenum, GLenum, GLuint, GLint))                   \
  GL_FUNCTION(FramebufferRenderbuffer, void, (GLenum, GLenum, GLenum, GLuint))                       \
  GL_FUNCTION(CheckFramebufferStatus, GLenum, (GLenum))                                              \
  GL_FUNCTION(BlitFramebuffer, void,                                                                 \
              (GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum))          \
  GL_FUNCTION(GenRenderbuffers, void, (GLsizei, GLuint*))                                            \
  GL_FUNCTION(DeleteRenderbuffers, void, (GLsizei, const GLuint*))                                   \
  GL_FUNCTION(BindRenderbuffer, void, (GLenum, GLuint))                                              \
  GL_FUNCTION(RenderbufferStorage, void, (GLenum, GLenum, GLsizei, GLsizei))                         \
  GL_FUNCTION(DrawBuffer, void, (GLenum))                                                            \
  GL_FUNCTION(DrawBuffers, void, (GLsizei, const GLenum*))                                           \
  GL_FUNCTION(ReadPixels, void, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))             \
  GL_FUNCTION(DrawArrays, void, (GLenum, GLint, GLsizei))                                            \
  GL_FUNCTION(VertexAttribPointer, void, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))   \
  GL_FUNCTION(EnableVertexAttribArray, void, (GLuint))                                               \
  GL_FUNCTION(DisableVertexAttribArray, void, (GLuint))                                              \
  GL_FUNCTION(GenBuffers, void, (GLsizei, GLuint*))                                                  \
  GL_FUNCTION(DeleteBuffers, void, (GLsizei, const GLuint*))                                         \
  GL_FUNCTION(BindBuffer, void, (GLenum, GLuint))                                                    \
  GL_FUNCTION(BufferData, void, (GLenum, GLsizeiptr, const void*, GLenum))                           \
  GL_FUNCTION(CreateShader, GLuint, (GLenum))                                                        \
  GL_FUNCTION(ShaderSource, void, (GLuint, GLsizei, const GLchar* const*, const GLint*))             \
  GL_FUNCTION(CompileShader, void, (GLuint))                                                         \
  GL_FUNCTION(GetShaderiv, void, (GLuint, GLenum, GLint*))                                           \
  GL_FUNCTION(GetShaderInfoLog, void, (GLuint, GLsizei, GLsizei*, GLchar*))                          \
  GL_FUNCTION(DeleteShader, void, (GLuint))                                                          \
  GL_FUNCTION(CreateProgram, GLuint, ())                                                             \
  GL_FUNCTION(AttachShader, void, (GLuint, GLuint))                                                  \
  GL_FUNCTION(LinkProgram, void, (GLuint))                                                           \
  GL_FUNCTION(GetProgramiv, void, (GLuint, GLenum, GLint*))                                          \
  GL_FUNCTION(GetProgramInfoLog, void, (GLuint, GLsizei, GLsizei*, GLchar*))                         \
  GL_FUNCTION(DeleteProgram, void, (GLuint))                                                         \
  GL_FUNCTION(UseProgram, void, (GLuint))                                                            \
  GL_FUNCTION(GetAttribLocation, GLint, (GLuint, const GLchar*))                                     \
  GL_FUNCTION(GetUniformLocation, GLint, (GLuint, const GLchar*))                                    \
  GL_FUNCTION(GetActiveUniform, void, (GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*)) \
  GL_FUNCTION(Uniform1i, void, (GLint, GLint))                                                       \
  GL_FUNCTION(Uniform1iv, void, (GLint, GLsizei, const GLint*))                                      \
  GL_FUNCTION(Uniform2iv, void, (GLint, GLsizei, const GLint*))                                      \
  GL_FUNCTION(Uniform3iv, void, (GLint, GLsizei, const GLint*))                                      \
  GL_FUNCTION(Uniform4iv, void, (GLint, GLsizei, const GLint*))                                      \
  GL_FUNCTION(Uniform1fv, void, (GLint, GLsizei, const GLfloat*))                                    \
  GL_FUNCTION(Uniform2fv, void, (GLint, GLsizei, const GLfloat*))                                    \
  GL_FUNCTION(Uniform3fv, void, (GLint, GLsizei, const GLfloat*))                                    \
  GL_FUNCTION(Uniform4fv, void, (GLint, GLsizei, const GLfloat*))                                    \
  GL_FUNCTION(UniformMatrix2fv, void, (GLint, GLsizei, GLboolean, const GLfloat*))                   \
  GL_FUNCTION(UniformMatrix3fv, void, (GLint, GLsizei, GLboolean, const GLfloat*))                   \
  GL_FUNCTION(UniformMatrix4fv, void, (GLint, GLsizei, GLboolean, const GLfloat*))                   \
  GL_FUNCTION(GetUniformfv, void, (GLuint, GLint, GLfloat*))                                         \
  GL_FUNCTION(GetUniformiv, void, (GLuint, GLint, GLint*))
