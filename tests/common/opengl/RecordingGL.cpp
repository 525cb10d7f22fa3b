/*
 * Stands in for an OpenGL driver: RecordingGL_Install fills g_GL with functions that log their
 * calls in g_state or answer from it. The Recorder template supplies a stub for each listed
 * function, and hand-written ones replace those whose results or pointed-to data matter. A test
 * installs first, then adjusts the state, runs the drawing code and looks through the logged
 * calls; installing again discards all of it.
 */
#include "RecordingGL.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

RecordingGLState g_state;

// Lets one template log any argument list. Pointers become 0, so functions whose pointed-to data
// matters need a hand-written stub.
template <typename T>
double AsNumber(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return 0.0;
  } else {
    return static_cast<double>(value);
  }
}

template <typename Signature>
struct Recorder;

// Splits a function signature into result and parameters, so that Call has exactly the type of the
// table entry it is assigned to. Non-void stubs return a zero value.
template <typename R, typename... A>
struct Recorder<R(A...)> {
  template <const char* Name>
  static R Call(A... args) {
    g_state.calls.push_back(GLCall{Name, {AsNumber(args)...}, {}});
    if constexpr (!std::is_void_v<R>) return R();
  }
};

// A string literal cannot be a template argument, but a constant array at namespace scope can, so
// each function name gets one. Names are logged as in the list, for example "BindBuffer".
#define GL_SHIM_NAME(name, ret, params) constexpr char kName_##name[] = #name;
GL_FUNCTION_LIST(GL_SHIM_NAME)
#undef GL_SHIM_NAME

void Log(const char* name, std::vector<double> args, std::vector<double> values = {}) {
  g_state.calls.push_back(GLCall{name, std::move(args), std::move(values)});
}

// Hands out the pending error once and then reports none, so a caller that loops until GL_NO_ERROR
// comes to an end. The call itself is not logged.
GLenum GetError() {
  const GLenum error = g_state.pendingError;
  g_state.pendingError = GL_NO_ERROR;
  return error;
}

const GLubyte* GetString(GLenum name) {
  const std::string* text = nullptr;
  switch (name) {
    case GL_VERSION:
      text = &g_state.version;
      break;
    case GL_VENDOR:
      text = &g_state.vendor;
      break;
    case GL_RENDERER:
      text = &g_state.renderer;
      break;
    case GL_EXTENSIONS:
      text = &g_state.extensions;
      break;
    case GL_SHADING_LANGUAGE_VERSION:
      // A null result here plays a driver without shading language support.
      if (!g_state.glslPresent) return nullptr;
      text = &g_state.glsl;
      break;
    default:
      return nullptr;
  }
  // The pointer refers to the string inside g_state and is good only until that string is changed
  // or the recorder is installed again.
  return reinterpret_cast<const GLubyte*>(text->c_str());
}

void GetIntegerv(GLenum name, GLint* out) {
  auto found = g_state.integers.find(name);
  // A name the test has not set leaves `*out` untouched, so the caller keeps its own start value.
  if (found != g_state.integers.end()) *out = found->second;
}

GLuint NewName(const char* call) {
  Log(call, {});
  // One counter serves shaders, programs, buffers, textures, framebuffers and renderbuffers, so no
  // two objects share a name, whatever their kind.
  return g_state.nextName++;
}

std::map<GLuint, GLenum> g_shaderStages;

GLuint CreateShader(GLenum stage) {
  Log("CreateShader", {double(stage)});
  // Stores the stage under the name about to be returned, so that GetShaderiv can fail vertex and
  // pixel shaders separately.
  g_shaderStages[g_state.nextName] = stage;
  return g_state.nextName++;
}

GLuint CreateProgram() { return NewName("CreateProgram"); }

void GetShaderiv(GLuint shader, GLenum what, GLint* out) {
  if (what == GL_COMPILE_STATUS) {
    // Anything not created as a vertex shader follows failPixel.
    const bool vertex = g_shaderStages[shader] == GL_VERTEX_SHADER;
    *out = (vertex ? g_state.failVertex : g_state.failPixel) ? 0 : 1;
  } else if (what == GL_INFO_LOG_LENGTH) {
    *out = 16;
  }
}

void GetShaderInfoLog(GLuint, GLsizei size, GLsizei*, GLchar* log) {
  std::strncpy(log, "compile failed", size);
}
void GetProgramInfoLog(GLuint, GLsizei size, GLsizei*, GLchar* log) {
  std::strncpy(log, "link failed", size);
}

void GetProgramiv(GLuint, GLenum what, GLint* out) {
  if (what == GL_LINK_STATUS) *out = g_state.failLink ? 0 : 1;
  if (what == GL_ACTIVE_UNIFORMS) *out = static_cast<GLint>(g_state.uniforms.size());
  // Both log texts fit in 16 with their terminator: "compile failed" needs 15 characters, "link
  // failed" 12.
  if (what == GL_INFO_LOG_LENGTH) *out = 16;
}

void GetActiveUniform(GLuint, GLuint index, GLsizei size, GLsizei*, GLint* arraySize, GLenum* type,
                      GLchar* name) {
  // The index is the position in g_state.uniforms, not a location; at() throws when it is out of
  // range.
  const FakeUniform& uniform = g_state.uniforms.at(index);
  *arraySize = uniform.arraySize;
  *type = uniform.type;
  std::strncpy(name, uniform.name.c_str(), size);
}

GLint GetUniformLocation(GLuint, const GLchar* name) { return RecordingGL_UniformLocation(name); }

GLint GetAttribLocation(GLuint, const GLchar* name) {
  auto found = g_state.attributes.find(name);
  return found != g_state.attributes.end() ? found->second : -1;
}

template <int Components, typename T>
void UniformValues(const char* name, GLint location, GLsizei count, const T* values) {
  // The values are copied at the time of the call, so later changes to the caller's array do not
  // show. Uniform3fv with a count of 2 keeps 6 numbers.
  Log(name, {double(location), double(count)},
      std::vector<double>(values, values + size_t(count) * Components));
}

template <int Dimension>
void UniformMatrix(const char* name, GLint location, GLsizei count, GLboolean, const GLfloat* values) {
  // A matrix is logged as its elements in memory order, 16 for each 4x4 one; the transpose flag is
  // not kept.
  UniformValues<Dimension * Dimension>(name, location, count, values);
}

struct AttributePointer {
  const unsigned char* data = nullptr;
  GLsizei stride = 0;
};
std::map<GLuint, AttributePointer> g_pointers;
GLuint g_arrayBuffer = 0;

void VertexAttribPointer(GLuint location, GLint size, GLenum type, GLboolean normalised, GLsizei stride,
                         const void* data) {
  Log("VertexAttribPointer", {double(location), double(size), double(type), double(normalised),
                              double(stride), double(reinterpret_cast<uintptr_t>(data))});
  // Remembered per location because DrawArrays reads the vertices only when the draw happens.
  g_pointers[location] = AttributePointer{static_cast<const unsigned char*>(data), stride};
}

void BindBuffer(GLenum target, GLuint name) {
  Log("BindBuffer", {double(target), double(name)});
  // Only the array buffer matters to DrawArrays, which needs to know whether attribute pointers
  // are client memory.
  if (target == GL_ARRAY_BUFFER) g_arrayBuffer = name;
}

// Keeps the x of every vertex drawn from client memory through the position
// attribute (location 0), so tests see what a batch held when it was drawn.
void DrawArrays(GLenum mode, GLint first, GLsizei count) {
  std::vector<double> xs;
  const AttributePointer& position = g_pointers[0];
  // With a buffer bound the pointer would be an offset and must not be read. With no pointer set
  // for location 0 the list stays empty.
  if (g_arrayBuffer == 0 && position.data != nullptr) {
    for (GLsizei i = 0; i < count; ++i) {
      float x = 0;
      // Vertex 5 with a stride of 24 is read at byte 120. The first component has to be a float;
      // memcpy avoids any demand on alignment.
      std::memcpy(&x, position.data + size_t(first + i) * size_t(position.stride), sizeof x);
      xs.push_back(x);
    }
  }
  Log("DrawArrays", {double(mode), double(first), double(count)}, std::move(xs));
}

void GenNames(const char* call, GLsizei count, GLuint* names) {
  Log(call, {double(count)});
  // The names are consecutive, but only the count is logged.
  for (GLsizei i = 0; i < count; ++i) names[i] = g_state.nextName++;
}

void Uniform1i(GLint location, GLint value) {
  // The value is logged both as an argument and in the values list, where the array forms put
  // theirs.
  Log("Uniform1i", {double(location), double(value)}, {double(value)});
}

}  // namespace

RecordingGLState& RecordingGL() { return g_state; }

void RecordingGL_Install() {
  // Wipes calls, scripted answers and the name counter, so a test has to make its settings after
  // installing.
  g_state = RecordingGLState();
  g_shaderStages.clear();
  g_pointers.clear();
  g_arrayBuffer = 0;
  GLFunctions table;
#define GL_SHIM_RECORD(name, ret, params) table.name = &Recorder<ret params>::Call<kName_##name>;
  // Fills every listed entry first; the assignments below then replace some of them and would be
  // lost if they came earlier.
  GL_FUNCTION_LIST(GL_SHIM_RECORD)
#undef GL_SHIM_RECORD
  table.GetError = GetError;
  table.GetString = GetString;
  table.GetIntegerv = GetIntegerv;
  table.CreateShader = CreateShader;
  table.CreateProgram = CreateProgram;
  table.GetShaderiv = GetShaderiv;
  table.GetShaderInfoLog = GetShaderInfoLog;
  table.GetProgramiv = GetProgramiv;
  table.GetProgramInfoLog = GetProgramInfoLog;
  table.GetActiveUniform = GetActiveUniform;
  table.GetUniformLocation = GetUniformLocation;
  table.GetAttribLocation = GetAttribLocation;
  table.Uniform1i = Uniform1i;
  table.VertexAttribPointer = VertexAttribPointer;
  table.BindBuffer = BindBuffer;
  table.DrawArrays = DrawArrays;
  table.GenBuffers = [](GLsizei n, GLuint* names) { GenNames("GenBuffers", n, names); };
  table.GenTextures = [](GLsizei n, GLuint* names) { GenNames("GenTextures", n, names); };
  table.GenFramebuffers = [](GLsizei n, GLuint* names) { GenNames("GenFramebuffers", n, names); };
  table.GenRenderbuffers = [](GLsizei n, GLuint* names) { GenNames("GenRenderbuffers", n, names); };
  table.CheckFramebufferStatus = [](GLenum target) {
    Log("CheckFramebufferStatus", {double(target)});
    return g_state.framebufferStatus;
  };
  // These lambdas capture nothing and so convert to plain function pointers. Each supplies the
  // name to log and the number of components per element, which the call's own arguments do not
  // carry.
  table.Uniform1iv = [](GLint l, GLsizei c, const GLint* v) { UniformValues<1>("Uniform1iv", l, c, v); };
  table.Uniform2iv = [](GLint l, GLsizei c, const GLint* v) { UniformValues<2>("Uniform2iv", l, c, v); };
  table.Uniform3iv = [](GLint l, GLsizei c, const GLint* v) { UniformValues<3>("Uniform3iv", l, c, v); };
  table.Uniform4iv = [](GLint l, GLsizei c, const GLint* v) { UniformValues<4>("Uniform4iv", l, c, v); };
  table.Uniform1fv = [](GLint l, GLsizei c, const GLfloat* v) { UniformValues<1>("Uniform1fv", l, c, v); };
  table.Uniform2fv = [](GLint l, GLsizei c, const GLfloat* v) { UniformValues<2>("Uniform2fv", l, c, v); };
  table.Uniform3fv = [](GLint l, GLsizei c, const GLfloat* v) { UniformValues<3>("Uniform3fv", l, c, v); };
  table.Uniform4fv = [](GLint l, GLsizei c, const GLfloat* v) { UniformValues<4>("Uniform4fv", l, c, v); };
  table.UniformMatrix2fv = [](GLint l, GLsizei c, GLboolean t, const GLfloat* v) {
    UniformMatrix<2>("UniformMatrix2fv", l, c, t, v);
  };
  table.UniformMatrix3fv = [](GLint l, GLsizei c, GLboolean t, const GLfloat* v) {
    UniformMatrix<3>("UniformMatrix3fv", l, c, t, v);
  };
  table.UniformMatrix4fv = [](GLint l, GLsizei c, GLboolean t, const GLfloat* v) {
    UniformMatrix<4>("UniformMatrix4fv", l, c, t, v);
  };
  g_GL = table;
}

// Returns copies in call order, which stay valid after RecordingGL_ClearCalls. Queries such as
// GetError or GetShaderiv are never logged and so are not found.
std::vector<GLCall> RecordingGL_Calls(const std::string& name) {
  std::vector<GLCall> found;
  for (const GLCall& call : g_state.calls) {
    if (call.name == name) found.push_back(call);
  }
  return found;
}

int RecordingGL_Count(const std::string& name) { return static_cast<int>(RecordingGL_Calls(name).size()); }

// Drops only the log; uniforms, scripted failures and the name counter stay, so a test can look at
// one phase alone.
void RecordingGL_ClearCalls() { g_state.calls.clear(); }

int RecordingGL_UniformLocation(const std::string& name) {
  std::string base = name;
  // A trailing "[0]" is dropped on both sides, so "kz_Matrices" and "kz_Matrices[0]" give the same
  // location. Other elements, such as "kz_Matrices[1]", are not resolved and give -1.
  if (base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0) base.resize(base.size() - 3);
  for (size_t i = 0; i < g_state.uniforms.size(); ++i) {
    std::string listed = g_state.uniforms[i].name;
    if (listed.size() > 3 && listed.compare(listed.size() - 3, 3, "[0]") == 0)
      listed.resize(listed.size() - 3);
    // The location is the list position plus 100: the second uniform has 101. Reordering the list
    // therefore changes the locations.
    if (listed == base) return static_cast<int>(i) + 100;
  }
  return -1;
}

void RecordingGL_WithBuiltins() {
  const FakeUniform builtins[] = {
      {"kz_Matrices[0]", GL_FLOAT_MAT4, 5},
      {"kz_BaseTexture", GL_SAMPLER_2D, 1},
      {"kz_VS_FogEnabled", GL_BOOL, 1},
      {"kz_FogStart", GL_FLOAT, 1},
      {"kz_RcpFogRange", GL_FLOAT, 1},
      {"kz_PS_FogEnabled", GL_BOOL, 1},
      {"kz_FogColour", GL_FLOAT_VEC4, 1},
      {"kz_AlphaTestEnabled", GL_BOOL, 1},
      {"kz_AlphaRefValue", GL_FLOAT, 1},
      {"u_LightEnv.ambientcol", GL_FLOAT_VEC4, 1},
      {"u_LightEnv.m_dirLights_dir[0]", GL_FLOAT_VEC4, 8},
      {"u_LightEnv.m_dirLights_diffusecol[0]", GL_FLOAT_VEC4, 8},
      {"u_LightEnv.m_pointLights_posrange[0]", GL_FLOAT_VEC4, 8},
      {"u_LightEnv.m_pointLights_diffusecol[0]", GL_FLOAT_VEC4, 8},
  };
  // Appended after whatever is already listed, so earlier entries shift the locations of these.
  for (const FakeUniform& uniform : builtins) g_state.uniforms.push_back(uniform);
}
