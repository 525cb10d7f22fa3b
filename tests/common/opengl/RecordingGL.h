// A recording OpenGL: every entry point of the back end's table logs its
// call (name and arguments as numbers) and answers what the test injected:
// version, vendor and extension strings, limits, and the active uniforms and
// locations of programs. Shaders always compile and programs always link
// unless a test says otherwise. Uniform uploads also keep their values.
//
// Install with RecordingGL_Install(); the back end then runs without a driver.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Files/OpenGL/GLFunctions.h"

struct GLCall {
  std::string name;            // without the "gl" prefix
  std::vector<double> args;    // pointers as 0
  std::vector<double> values;  // uploaded uniform values, in order; for
                               // DrawArrays the x of every vertex drawn
};

struct FakeUniform {
  std::string name;
  unsigned type;
  int arraySize;
};

struct RecordingGLState {
  std::vector<GLCall> calls;
  std::string version = "2.1 Mesa";
  std::string vendor = "test";
  std::string renderer = "recording";
  std::string glsl = "1.20";
  std::string extensions;
  bool glslPresent = true;
  std::map<GLenum, int> integers = {{GL_MAX_TEXTURE_SIZE, 4096},
                                    {GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 16},
                                    {GL_MAX_COLOR_ATTACHMENTS, 8},
                                    {GL_DRAW_BUFFER, GL_BACK}};
  // What CheckFramebufferStatus answers.
  GLenum framebufferStatus = GL_FRAMEBUFFER_COMPLETE;
  // Active uniforms every linked program reports.
  std::vector<FakeUniform> uniforms;
  // Named attribute locations (others -1).
  std::map<std::string, int> attributes = {
      {"in_Position", 0}, {"in_Colour", 1}, {"in_TextureCoord", 2}, {"in_Normal", 3}};
  // The next shaders of these stages fail to compile; programs fail to link.
  bool failVertex = false;
  bool failPixel = false;
  bool failLink = false;
  GLenum pendingError = GL_NO_ERROR;
  unsigned nextName = 1;
};

RecordingGLState& RecordingGL();
// Installs the recording table into g_GL and clears the state.
void RecordingGL_Install();
// Calls of one name, in order.
std::vector<GLCall> RecordingGL_Calls(const std::string& name);
int RecordingGL_Count(const std::string& name);
void RecordingGL_ClearCalls();
// Location of a fake uniform name (its index + 100, -1 when not listed). The
// built-in names of the back end are listed by RecordingGL_WithBuiltins.
int RecordingGL_UniformLocation(const std::string& name);
// Adds the uniforms the built-in programs declare.
void RecordingGL_WithBuiltins();
