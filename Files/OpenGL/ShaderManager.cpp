/*
 * Compiles pairs of GLSL texts into linked programs, records where each program keeps its
 * uniforms, samplers and attributes, and routes uniform values to the program in use. Texts enter
 * through Shader_Add, Shader_Load or Shader_AddOnUse and become entries of one list; the first two
 * build at once, the last when Shader_Get first reaches the entry. Shader_SetM requests a program
 * and Shader_Commit makes it active, and only then do uniform handles refer to it. When a context
 * goes, Shader_Flush_All drops the OpenGL objects but keeps the texts, from which
 * InitShaderManagerResources restores the list.
 */
#include "Files/OpenGL/ShaderManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/GraphicsLog.h"
#include "Files/Graphics/QuadLane.h"
#include "Files/IO/LoadSave.h"
#include "Files/OpenGL/BuiltinShaderSources.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/Support/NumberCasts.h"

namespace {

// Owns its entries: DeleteShaderManagerResources deletes them and frees the array. The array holds
// pointers, so a GLSLShader* from Shader_Get stays valid when AppendShader moves the array to grow
// it.
struct ShaderList {
  GLSLShader** entries = nullptr;
  int count = 0;
};

ShaderList g_Shaders;
// List index that handles and Shader_Active refer to; -1 while no user program is active.
int g_ActiveUserShaderM = -1;
// List index last asked for through Shader_SetM; it runs ahead of the active one until
// Shader_Commit.
int g_NextActiveUserShaderM = -1;
// True while a request that differs from the active index waits for Shader_Commit.
bool g_ShaderDirtyM = false;
// An OpenGL program number, not a list index. 0 means no program is bound; -1 means the binding is
// unknown, so the next BindShader of a real program always reaches OpenGL.
int g_currentNativeShaderID = -1;

// Size passed to GetActiveUniform: at most 127 characters of a name plus the terminator.
constexpr int kNameBuffer = 128;
constexpr int kDefaultLogLength = 1024;

// Shader_Build indexes this with eBuiltinUniform, so the order here and in the enum must change
// together. The dotted names address members of a GLSL struct uniform.
const char* const kBuiltinUniformNames[kU_BuiltinCount] = {"kz_Matrices",
                                                           "kz_BaseTexture",
                                                           "kz_LightingEnabled",
                                                           "kz_VS_FogEnabled",
                                                           "kz_FogStart",
                                                           "kz_RcpFogRange",
                                                           "kz_PS_FogEnabled",
                                                           "kz_FogColour",
                                                           "kz_AlphaTestEnabled",
                                                           "kz_AlphaRefValue",
                                                           "u_LightEnv.ambientcol",
                                                           "u_LightEnv.m_dirLights_dir",
                                                           "u_LightEnv.m_dirLights_diffusecol",
                                                           "u_LightEnv.m_pointLights_posrange",
                                                           "u_LightEnv.m_pointLights_diffusecol"};
// Same order as eBuiltinAttribute, which indexes it.
const char* const kBuiltinAttributeNames[kA_BuiltinCount] = {"in_Position", "in_Normal", "in_TextureCoord",
                                                             "in_Colour"};

// The copy belongs to the caller, who frees it with QJ_MEM_FREE. `text` must not be null.
char* CopyText(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(QJ_MEM_ALLOC(length + 1));
  std::memcpy(copy, text, length + 1);
  return copy;
}

// Hands the caller a copy because LoadShader and Shader_Build free their log right after the call.
// Nothing is written on success, so a caller should set its pointer to null beforehand.
void SetupErrorString(char** out, const char* text) {
  if (out == nullptr || text == nullptr) return;
  GraphicsLog("Copying error %s\n", text);
  *out = CopyText(text);
}

// The usage a declared attribute name stands for.
int UsageOfAttribute(const char* name) {
  if (std::strcmp(name, "in_Position") == 0) return kUsagePosition;
  if (std::strcmp(name, "in_Normal") == 0) return kUsageNormal;
  for (const char* prefix : {"in_Colour", "in_Color"}) {
    const size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0) continue;
    const char* rest = name + length;
    if (*rest == '\0') return kUsageColour;
    char* end = nullptr;
    // A numbered colour counts only with a whole number from 0 to 16 after the prefix:
    // "in_Colour3" is a colour, while "in_Colour17" and "in_ColourMap" fall through to texture
    // coordinates, as does any other unknown name.
    const long number = std::strtol(rest, &end, 10);
    if (*end == '\0' && end != rest && number >= 0 && number <= 16) return kUsageColour;
  }
  return kUsageTexCoord;
}

// Testing for above 0 skips both -1 (already deleted) and 0 (creation failed), so a half-built
// entry can be passed in and a second call does nothing. The -1 left in `program` is what
// RebuildDeletedPrograms looks for.
void DeleteObjects(GLSLShader* shader) {
  if (shader->program > 0) g_GL.DeleteProgram(shader->program);
  if (shader->vertexShader > 0) g_GL.DeleteShader(shader->vertexShader);
  if (shader->pixelShader > 0) g_GL.DeleteShader(shader->pixelShader);
  shader->program = shader->vertexShader = shader->pixelShader = -1;
}

void FreeSamplers(GLSLShader* shader) {
  for (int i = 0; i < shader->samplerCount; ++i) QJ_MEM_FREE(shader->samplers[i].name);
  QJ_MEM_FREE(shader->samplers);
  shader->samplers = nullptr;
  shader->samplerCount = 0;
}

void FreeUniformTable(GLSLShader* shader) {
  for (int i = 0; i < shader->tableCount; ++i) QJ_MEM_FREE(shader->table[i].name);
  QJ_MEM_FREE(shader->table);
  shader->table = nullptr;
  shader->tableCount = 0;
}

// Walks the active uniforms three times: once to count, once to fill the samplers and once to fill
// the table. The program must be linked. Earlier lists are freed first, so a rebuild does not leak
// them.
void InitialiseUniforms(GLSLShader* shader) {
  // Uniform1i below writes to the bound program, so this one has to be bound before its sampler
  // stages are set.
  BindShader(shader->program);
  GLint active = 0;
  g_GL.GetProgramiv(shader->program, GL_ACTIVE_UNIFORMS, &active);
  char name[kNameBuffer];
  GLint arraySize = 0;
  GLenum type = 0;
  int samplerCount = 0, otherCount = 0;
  bool hasBaseTexture = false;
  for (GLint i = 0; i < active; ++i) {
    g_GL.GetActiveUniform(shader->program, i, kNameBuffer, nullptr, &arraySize, &type, name);
    // Cube samplers are counted in neither group, and the later passes skip them as well; the
    // counts and the fills must agree or the arrays would be overrun.
    if (type == GL_SAMPLER_CUBE) continue;
    if (type == GL_SAMPLER_2D) {
      ++samplerCount;
      if (std::strcmp(name, "kz_BaseTexture") == 0) hasBaseTexture = true;
    } else {
      ++otherCount;
    }
  }

  FreeSamplers(shader);
  // The extra element keeps the request above zero bytes for a program without 2D samplers;
  // samplerCount bounds every walk over the array.
  shader->samplers = static_cast<GLSLSampler*>(QJ_MEM_ALLOC_ZERO(sizeof(GLSLSampler) * (samplerCount + 1)));
  // kz_BaseTexture always samples stage 0; the others follow in OpenGL's order.
  int nextStage = hasBaseTexture ? 1 : 0;
  for (GLint i = 0; i < active; ++i) {
    g_GL.GetActiveUniform(shader->program, i, kNameBuffer, nullptr, &arraySize, &type, name);
    if (type != GL_SAMPLER_2D) continue;
    GLSLSampler& sampler = shader->samplers[shader->samplerCount++];
    sampler.name = CopyText(name);
    sampler.location = g_GL.GetUniformLocation(shader->program, name);
    // With active samplers A, kz_BaseTexture, B the stages are 1, 0, 2; with only A and B they are
    // 0 and 1.
    sampler.stage = std::strcmp(name, "kz_BaseTexture") == 0 ? 0 : nextStage++;
    g_GL.Uniform1i(sampler.location, sampler.stage);
  }

  FreeUniformTable(shader);
  shader->table = static_cast<GLSLUniform*>(QJ_MEM_ALLOC_ZERO(sizeof(GLSLUniform) * (otherCount + 1)));
  for (int i = 0; i < otherCount; ++i) {
    shader->table[i] = GLSLUniform{nullptr, -1, GL_FLOAT_VEC4, 4, 1, 4, 1};
  }
  for (GLint i = 0; i < active; ++i) {
    g_GL.GetActiveUniform(shader->program, i, kNameBuffer, nullptr, &arraySize, &type, name);
    if (type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE) continue;
    GLSLUniform& uniform = shader->table[shader->tableCount++];
    uniform.name = CopyText(name);
    uniform.location = g_GL.GetUniformLocation(shader->program, name);
    uniform.type = type;
    uniform.columns = GetColumnsFromType(type);
    uniform.rows = GetRowsFromType(type);
    // Values in one element, by which the array setters divide: a mat3 has 3 x 3 = 9, a vec3 has 3
    // x 1 = 3.
    uniform.size = uniform.columns * uniform.rows;
    uniform.arraySize = arraySize;
  }
  // A build ends with no program bound, so code that needs one must call BindShader after
  // building, as Shader_Commit and RebuildDeletedPrograms do.
  if (g_currentNativeShaderID > 0) {
    g_GL.UseProgram(0);
    g_currentNativeShaderID = 0;
  }
}

void InitialisePreParsedAttribs(GLSLShader* shader, int count, const char* const* names) {
  // Rebuilds pass no names and leave here, which keeps the list from the first build.
  if (count <= 0 || names == nullptr) return;
  QJ_MEM_FREE(shader->declared);
  shader->declared = static_cast<GLSLAttribute*>(QJ_MEM_ALLOC_ZERO(sizeof(GLSLAttribute) * count));
  shader->declaredCount = count;
  // Indexed by usage value, 1 to 4, so slot 0 stays unused.
  int usageCounts[kUsageTexCoord + 1] = {};
  for (int i = 0; i < count; ++i) {
    GLSLAttribute& attribute = shader->declared[i];
    attribute.location = g_GL.GetAttribLocation(shader->program, names[i]);
    attribute.usage = UsageOfAttribute(names[i]);
    // Numbers the attributes that share a usage in order of declaration: in_Position,
    // in_TextureCoord, in_Colour0, in_Colour1 get the indices 0, 0, 0, 1.
    attribute.usageIndex = usageCounts[attribute.usage]++;
  }
}

// Returns the log in a buffer the caller frees. `program` selects the query, since OpenGL reads
// program and shader logs through different calls.
char* FetchLog(GLuint object, bool program) {
  GLint length = 0;
  if (program) {
    g_GL.GetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    g_GL.GetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  // A length of 0 or 1 means an empty or unreported log; the log is still requested, with room for
  // 1024 bytes.
  if (length <= 1) length = kDefaultLogLength;
  // Zeroed and one byte longer than the length OpenGL is given, so the text is terminated even if
  // nothing is written.
  char* log = static_cast<char*>(QJ_MEM_ALLOC_ZERO(length + 1));
  if (program) {
    g_GL.GetProgramInfoLog(object, length, nullptr, log);
  } else {
    g_GL.GetShaderInfoLog(object, length, nullptr, log);
  }
  return log;
}

void SetStageFlag(bool* stageFlag, bool value) {
  if (stageFlag != nullptr) *stageFlag = value;
}

// Entries are only ever appended, so the returned index stays good until the list is destroyed.
int AppendShader(GLSLShader* shader) {
  g_Shaders.entries = static_cast<GLSLShader**>(
      QJ_MEM_REALLOC(g_Shaders.entries, sizeof(GLSLShader*) * (g_Shaders.count + 1)));
  g_Shaders.entries[g_Shaders.count] = shader;
  return g_Shaders.count++;
}

// Rebuilds every program whose objects were deleted, keeping its index and
// the attribute list of its first build; then re-binds the active program.
// Entries built on use wait for their next use instead.
void RebuildDeletedPrograms() {
  for (int i = 0; i < g_Shaders.count; ++i) {
    GLSLShader* shader = g_Shaders.entries[i];
    // Only -1 marks deleted objects. Entries whose program still exists are left alone, so calling
    // this with nothing deleted builds nothing.
    if (shader == nullptr || shader->program != -1) continue;
    if (shader->buildOnUse) {
      shader->buildPending = true;
    } else {
      Shader_Build(shader, nullptr, nullptr, 0, nullptr);
    }
  }
  // Shader_Get builds the active entry at once if the loop has just marked it pending. If it
  // cannot be had, the built-in programs take over.
  if (Shader_Get(g_ActiveUserShaderM) == nullptr) {
    g_ActiveUserShaderM = -1;
  } else {
    BindShader(Shader_Get(g_ActiveUserShaderM)->program);
  }
}

// A missing file and an empty one both give an empty string, which Shader_Load treats as failure.
std::string ReadShaderFile(const char* path) {
  int length = 0;
  char* bytes = LoadSave::SaveFileExists(path) ? LoadSave::ReadSaveFile(path, &length)
                                               : LoadSave::ReadBundleFile(path, &length);
  if (bytes == nullptr) return std::string();
  std::string text(bytes, length);
  QJ_MEM_FREE(bytes);
  return text;
}

// Resolves a handle against the active program, not one that Shader_SetM has requested but
// Shader_Commit has not yet taken up. Handles are table positions, so one looked up on another
// program may name a different uniform here.
GLSLUniform* ActiveUniform(int handle) {
  GLSLShader* shader = Shader_Active();
  if (shader == nullptr || shader->program <= 0 || shader->table == nullptr) return nullptr;
  if (handle < 0 || handle >= shader->tableCount) return nullptr;
  return &shader->table[handle];
}

// Element count of an array set with `count` values of `components` each:
// a partial last element counts while the values do not fill the array.
// Never more than the uniform holds: OpenGL refuses a count above 1 for a
// uniform that is not an array, and would set nothing at all.
int ElementsFor(int count, int components, int arraySize) {
  const int holds = std::max(1, arraySize);
  // With 3 components and room for 4 elements, 7 values give (7 + 2) / 3 = 3 elements, the last
  // one partial. 14 values exceed the 12 that fit, so min(14 / 3, 4) = 4 elements go up and two
  // values are left out.
  if (count < components * holds) return (count + components - 1) / components;
  return std::min(count / components, holds);
}

}  // namespace

GLSLShader::GLSLShader() {
  // 0 is a valid uniform location, so "not found" has to be -1.
  for (int& location : uniforms) location = -1;
}

GLSLShader::~GLSLShader() {
  // Without loaded entry points there is nothing to call for the OpenGL objects; the memory below
  // is freed either way.
  if (GLFunctions_Ready()) DeleteObjects(this);
  QJ_MEM_FREE(vertexText);
  QJ_MEM_FREE(pixelText);
  FreeSamplers(this);
  FreeUniformTable(this);
  QJ_MEM_FREE(declared);
}

// `stage` is GL_VERTEX_SHADER or GL_FRAGMENT_SHADER. On failure the log and the full source go to
// the graphics log, `errorText` gets its own copy of the log, and the object is deleted, so a
// result of 0 leaves nothing to release.
unsigned LoadShader(unsigned stage, const char* text, char** errorText) {
  GL_CheckError("LoadShader #1");
  const GLuint object = g_GL.CreateShader(stage);
  GL_CheckError("LoadShader #2");
  if (object == 0) {
    SetupErrorString(errorText, "Could not create GL shader object\n");
    return 0;
  }
  g_GL.ShaderSource(object, 1, &text, nullptr);
  GL_CheckError("LoadShader #3");
  g_GL.CompileShader(object);
  GL_CheckError("LoadShader #4");
  GLint compiled = 0;
  g_GL.GetShaderiv(object, GL_COMPILE_STATUS, &compiled);
  GL_CheckError("LoadShader #5");
  if (compiled != 0) return object;
  char* log = FetchLog(object, false);
  GL_CheckError("LoadShader #6");
  GraphicsLog("Error compiling shader:\n%s\n", log);
  GraphicsLog("\n%s\n", text);
  SetupErrorString(errorText, log);
  QJ_MEM_FREE(log);
  g_GL.DeleteShader(object);
  GL_CheckError("LoadShader #8");
  return 0;
}

// Builds from the texts held in the entry. It does not delete existing objects, so they must be
// gone before a rebuild, and on failure it leaves what it made in the entry: Shader_Setup then
// deletes the entry and Shader_Get calls DeleteObjects. `stageFlag` is written only on failure.
bool Shader_Build(GLSLShader* shader, char** errorText, bool* stageFlag, int attribCount,
                  const char* const* attribNames) {
  GL_CheckError("Shader_Build #1");
  shader->vertexShader = static_cast<int>(LoadShader(GL_VERTEX_SHADER, shader->vertexText, errorText));
  if (shader->vertexShader == 0) {
    SetStageFlag(stageFlag, false);
    return false;
  }
  GL_CheckError("Shader_Build #2");
  shader->pixelShader = static_cast<int>(LoadShader(GL_FRAGMENT_SHADER, shader->pixelText, errorText));
  if (shader->pixelShader == 0) {
    SetStageFlag(stageFlag, true);  // the vertex stage compiled
    return false;
  }
  GL_CheckError("Shader_Build #3");
  shader->program = static_cast<int>(g_GL.CreateProgram());
  if (shader->program == 0) {
    SetupErrorString(errorText, "Could not create GL program object\n");
    SetStageFlag(stageFlag, false);
    return false;
  }
  g_GL.AttachShader(shader->program, shader->vertexShader);
  g_GL.AttachShader(shader->program, shader->pixelShader);
  GL_CheckError("Shader_Build #4");
  g_GL.LinkProgram(shader->program);
  GL_CheckError("Shader_Build #5");
  GLint linked = 0;
  g_GL.GetProgramiv(shader->program, GL_LINK_STATUS, &linked);
  if (linked == 0) {
    char* log = FetchLog(shader->program, true);
    GraphicsLog("Error linking program:\n%s\n", log);
    SetupErrorString(errorText, log);
    QJ_MEM_FREE(log);
    SetStageFlag(stageFlag, false);
    return false;
  }
  GL_CheckError("Shader_Build #6");
  for (int i = 0; i < kA_BuiltinCount; ++i) {
    // Locations exist only once the program is linked, and a rebuild may assign others, so they
    // are read again at each build. Names the program does not use give -1.
    shader->attributes[i] = g_GL.GetAttribLocation(shader->program, kBuiltinAttributeNames[i]);
  }
  for (int i = 0; i < kU_BuiltinCount; ++i) {
    shader->uniforms[i] = g_GL.GetUniformLocation(shader->program, kBuiltinUniformNames[i]);
  }
  InitialiseUniforms(shader);
  InitialisePreParsedAttribs(shader, attribCount, attribNames);
  // The uniforms of a freshly linked program hold no earlier uploads, so the stamp must match no
  // matrix set already sent.
  shader->matrixStamp = -1;
  GL_CheckError("Shader_Build #7");
  return true;
}

GLSLShader* Shader_Setup(const char* vertexText, const char* pixelText, char** errorText, bool* stageFlag,
                         int attribCount, const char* const* attribNames) {
  // Missing or empty texts are refused before anything is created; `errorText` and `stageFlag`
  // stay untouched in that case.
  if (vertexText == nullptr || pixelText == nullptr || *vertexText == '\0' || *pixelText == '\0')
    return nullptr;
  GLSLShader* shader = new GLSLShader();
  shader->vertexText = CopyText(vertexText);
  shader->pixelText = CopyText(pixelText);
  if (!Shader_Build(shader, errorText, stageFlag, attribCount, attribNames)) {
    delete shader;
    return nullptr;
  }
  return shader;
}

int Shader_Add(const char* vertexText, const char* pixelText, char** errorText, bool* stageFlag,
               int attribCount, const char* const* attribNames) {
  GLSLShader* shader = Shader_Setup(vertexText, pixelText, errorText, stageFlag, attribCount, attribNames);
  return shader != nullptr ? AppendShader(shader) : -1;
}

// Makes no OpenGL call: it only copies the texts and appends the entry. A valid index therefore
// does not yet mean that the texts compile.
int Shader_AddOnUse(const char* vertexText, const char* pixelText) {
  if (vertexText == nullptr || pixelText == nullptr || *vertexText == '\0' || *pixelText == '\0') return -1;
  GLSLShader* shader = new GLSLShader();
  shader->vertexText = CopyText(vertexText);
  shader->pixelText = CopyText(pixelText);
  shader->buildOnUse = shader->buildPending = true;
  return AppendShader(shader);
}

int Shader_Load(const char* vertexPath, const char* pixelPath) {
  const std::string vertexBody = ReadShaderFile(vertexPath);
  const std::string pixelBody = ReadShaderFile(pixelPath);
  // Tested before the preludes are joined on, because Shader_Setup sees only the combined text and
  // could not tell that a body was missing.
  if (vertexBody.empty() || pixelBody.empty()) return -1;
  const std::string vertex = std::string(VS_Preamble_GL) + VS_Common + vertexBody;
  const std::string pixel = std::string(PS_Preamble_GL) + PS_Common + pixelBody;
  return Shader_Add(vertex.c_str(), pixel.c_str(), nullptr, nullptr, 0, nullptr);
}

GLSLShader* Shader_Get(int index) {
  if (index < 0 || index >= g_Shaders.count) return nullptr;
  GLSLShader* shader = g_Shaders.entries[index];
  // Entries not built on use are returned as they stand, without a look at their program, which is
  // why ActiveUniform checks it again.
  if (shader == nullptr || !shader->buildOnUse) return shader;
  if (shader->buildPending) {
    // Cleared before the build so that a failing entry is tried once and not on every lookup;
    // Shader_Flush_All sets it again.
    shader->buildPending = false;
    // A failed build keeps no half-made objects; the entry stays missing.
    if (!Shader_Build(shader, nullptr, nullptr, 0, nullptr)) DeleteObjects(shader);
  }
  return shader->program > 0 ? shader : nullptr;
}

int Shader_Count() { return g_Shaders.count; }

bool Shader_Reload(int index) {
  GLSLShader* shader = Shader_Get(index);
  if (shader == nullptr) return false;
  DeleteObjects(shader);
  // Forgetting the bound id makes the rebuild call UseProgram instead of relying on a number noted
  // before the delete. 0 can stay, as no program was bound.
  if (g_currentNativeShaderID > 0) g_currentNativeShaderID = -1;
  return Shader_Build(shader, nullptr, nullptr, 0, nullptr);
}

void Shader_Reload_All() { RebuildDeletedPrograms(); }

void InitShaderManagerResources() {
  RebuildDeletedPrograms();
  // After the rebuild a request still waiting is dropped and the active index stands; this also
  // clears a request for a program that could not be restored.
  if (g_NextActiveUserShaderM != g_ActiveUserShaderM) {
    g_NextActiveUserShaderM = g_ActiveUserShaderM;
    g_ShaderDirtyM = false;
  }
}

void Shader_Flush_All() {
  // OpenGL puts off deleting a program while it is in use, so it is unbound before the loop.
  g_GL.UseProgram(0);
  g_currentNativeShaderID = 0;
  for (int i = 0; i < g_Shaders.count; ++i) {
    GLSLShader* shader = g_Shaders.entries[i];
    if (shader == nullptr) continue;
    DeleteObjects(shader);
    // Lets the next Shader_Get build the entry again, even if its last build failed.
    if (shader->buildOnUse) shader->buildPending = true;
  }
}

void FreeShaderManagerResources() {
  GL_CheckError("FreeShaderManagerResources 1");
  Shader_Flush_All();
  GL_CheckError("FreeShaderManagerResources 2");
}

void DeleteShaderManagerResources() {
  for (int i = 0; i < g_Shaders.count; ++i) delete g_Shaders.entries[i];
  QJ_MEM_FREE(g_Shaders.entries);
  g_Shaders = ShaderList();
}

// With 3 active, a request for 5 marks the switch pending; asking for 3 again before the commit
// clears the mark, and the program never changes. The lane is closed only when a switch is really
// due.
void Shader_SetM(int index) {
  if (index == g_NextActiveUserShaderM) return;
  g_ShaderDirtyM = index != g_ActiveUserShaderM;
  if (g_ShaderDirtyM) QuadLane_Close();  // the batch flushes before the next vertices
  g_NextActiveUserShaderM = index;
}

void Shader_Commit() {
  if (!g_ShaderDirtyM) return;
  // The lookup may build the program, which ends with nothing bound, so BindShader has to come
  // after it.
  GLSLShader* next = Shader_Get(g_NextActiveUserShaderM);
  if (next != nullptr) {
    g_ActiveUserShaderM = g_NextActiveUserShaderM;
    BindShader(next->program);
  } else {
    // Reached for -1 and for an entry that is missing. Nothing is bound here; the previous program
    // stays bound until another BindShader.
    g_ActiveUserShaderM = -1;
  }
  g_ShaderDirtyM = false;
}

void BindShader(int program) {
  if (program == g_currentNativeShaderID) return;
  g_GL.UseProgram(static_cast<GLuint>(program));
  g_currentNativeShaderID = program;
}

int Shader_ActiveIndex() { return g_ActiveUserShaderM; }
int Shader_NextIndex() { return g_NextActiveUserShaderM; }
bool Shader_Dirty() { return g_ShaderDirtyM; }
GLSLShader* Shader_Active() { return Shader_Get(g_ActiveUserShaderM); }

int Shader_DefaultTextureStage() {
  GLSLShader* shader = Shader_Active();
  if (shader == nullptr) return 0;
  for (int i = 0; i < shader->samplerCount; ++i) {
    if (std::strcmp(shader->samplers[i].name, "kz_BaseTexture") == 0) return shader->samplers[i].stage;
  }
  // The active program samples no base texture, so callers must not use the result as a stage
  // without checking it.
  return -1;
}

int GetColumnsFromType(unsigned type) {
  switch (type) {
    case GL_INT:
    case GL_FLOAT:
    case GL_BOOL:
      return 1;
    case GL_FLOAT_VEC2:
    case GL_INT_VEC2:
    case GL_BOOL_VEC2:
    case GL_FLOAT_MAT2:
      return 2;
    case GL_FLOAT_VEC3:
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
    case GL_FLOAT_MAT3:
      return 3;
    // Covers the four-component vectors and mat4, along with any type not listed.
    default:
      return 4;
  }
}

// More than one row is what sends a uniform down the matrix path in the array setters; vectors and
// scalars count as one row.
int GetRowsFromType(unsigned type) {
  switch (type) {
    case GL_FLOAT_MAT2:
      return 2;
    case GL_FLOAT_MAT3:
      return 3;
    case GL_FLOAT_MAT4:
      return 4;
    default:
      return 1;
  }
}

int Shader_Get_Uniform_Handle(int programIndex, const char* name) {
  GLSLShader* shader = Shader_Get(programIndex);
  if (shader == nullptr || shader->table == nullptr || name == nullptr) return -1;
  const GLint location = g_GL.GetUniformLocation(shader->program, name);
  if (location < 0) return -1;
  for (int i = 0; i < shader->tableCount; ++i) {
    // Compared by location because OpenGL lists an array as "name[0]" yet finds the same location
    // for plain "name", so both spellings give the same handle. A sampler has a location but no
    // table entry, and ends at -1.
    if (shader->table[i].location == location) return i;
  }
  return -1;
}

// Returns the texture stage, not the position in the sampler array. The name must match the listed
// one exactly.
int Shader_Get_Sampler_Index(int programIndex, const char* name) {
  GLSLShader* shader = Shader_Get(programIndex);
  if (shader == nullptr || shader->samplers == nullptr || name == nullptr) return -1;
  for (int i = 0; i < shader->samplerCount; ++i) {
    if (std::strcmp(shader->samplers[i].name, name) == 0) return shader->samplers[i].stage;
  }
  return -1;
}

bool Shader_Set_Uniform_I(int handle, int n, double x, double y, double z, double w) {
  GLSLUniform* uniform = ActiveUniform(handle);
  if (uniform == nullptr) return false;
  const int k = n < uniform->columns ? n : uniform->columns;
  const double given[4] = {x, y, z, w};
  int values[4] = {};
  // The first value is taken even when n is 0; those past k become 0. For an ivec3 with n = 2, the
  // values 5, 7, 9 go up as 5, 7, 0.
  for (int i = 0; i < 4; ++i) values[i] = (i == 0 || i < k) ? SaturatingTruncToInt32(given[i]) : 0;
  // Uploaded with the uniform's own width: OpenGL refuses a narrower call.
  Shader_Set_Uniform_I(uniform->location, uniform->columns, 1, values);
  return true;
}

bool Shader_Set_Uniform_B(int handle, int n, double x, double y, double z, double w) {
  return Shader_Set_Uniform_I(handle, n, x, y, z, w);
}

bool Shader_Set_Uniform_F(int handle, int n, double x, double y, double z, double w) {
  GLSLUniform* uniform = ActiveUniform(handle);
  if (uniform == nullptr) return false;
  const int k = n < uniform->columns ? n : uniform->columns;
  const double given[4] = {x, y, z, w};
  float values[4] = {};
  for (int i = 0; i < 4; ++i) values[i] = (i == 0 || i < k) ? static_cast<float>(given[i]) : 0.0f;
  // This picks the four-argument overload, which takes a location rather than a handle. All of the
  // uniform's columns are sent, whatever n was.
  Shader_Set_Uniform_F(uniform->location, uniform->columns, 1, values);
  return true;
}

namespace {

// The array setters share their shape; T is int or float.
template <typename T, typename Setter>
void SetRowUniformArray(const GLSLUniform* uniform, int count, const T* values, Setter set) {
  // Callers have already ruled out null values and a count below 1.
  const int k = uniform->columns;
  const int elements = ElementsFor(count, k, uniform->arraySize);
  if (elements <= 0) return;
  if (elements * k <= count) {
    set(uniform->location, k, elements, values);
    return;
  }
  // The last element is partial: complete it from a zeroed copy rather than
  // read past the caller's values.
  T* padded = static_cast<T*>(QJ_MEM_ALLOC_ZERO(sizeof(T) * elements * k));
  // This branch runs only when count is below elements * k, so the copy fits. Seven values for a
  // vec3 array of 4 make 3 elements: 9 slots are allocated, 7 copied, and the last two stay 0.
  std::memcpy(padded, values, sizeof(T) * count);
  set(uniform->location, k, elements, padded);
  QJ_MEM_FREE(padded);
}

}  // namespace

bool Shader_Set_Uniform_IA(int handle, int count, const int* values) {
  GLSLUniform* uniform = ActiveUniform(handle);
  if (uniform == nullptr) return false;
  // True here says the handle is good, not that anything was uploaded.
  if (values == nullptr || count <= 0) return true;
  if (uniform->rows == 1) {
    SetRowUniformArray(uniform, count, values, [](int location, int k, int elements, const int* v) {
      Shader_Set_Uniform_I(location, k, elements, v);
    });
    return true;
  }
  // Only whole matrices are sent: 20 values for a mat4 array give 20 / 16 = 1 matrix, and the last
  // 4 values are unused.
  const int matrices =
      uniform->size > 0 ? std::min(count / uniform->size, std::max(1, uniform->arraySize)) : 0;
  if (matrices == 0) return true;
  // Matrix uploads take floats, so the integers are converted into a temporary buffer first.
  float* converted = static_cast<float*>(QJ_MEM_ALLOC(sizeof(float) * matrices * uniform->size));
  for (int i = 0; i < matrices * uniform->size; ++i) converted[i] = static_cast<float>(values[i]);
  Shader_Set_Uniform_Matrix(uniform->location, uniform->rows, matrices, converted);
  QJ_MEM_FREE(converted);
  return true;
}

bool Shader_Set_Uniform_FA(int handle, int count, const float* values) {
  GLSLUniform* uniform = ActiveUniform(handle);
  if (uniform == nullptr) return false;
  if (values == nullptr || count <= 0) return true;
  if (uniform->rows == 1) {
    SetRowUniformArray(uniform, count, values, [](int location, int k, int elements, const float* v) {
      Shader_Set_Uniform_F(location, k, elements, v);
    });
    return true;
  }
  const int matrices =
      uniform->size > 0 ? std::min(count / uniform->size, std::max(1, uniform->arraySize)) : 0;
  // Unlike the integer version, this passes the caller's floats straight on, since no conversion
  // is needed.
  if (matrices > 0) Shader_Set_Uniform_Matrix(uniform->location, uniform->rows, matrices, values);
  return true;
}

bool Shader_Set_Uniform_Matrix_N(int handle, int count, const float* values) {
  GLSLUniform* uniform = ActiveUniform(handle);
  if (uniform == nullptr || uniform->columns != 4) return false;
  // `count` is in matrices here, not in values as in the array setters: a count of 2 on an array
  // of 2 or more needs 32 floats.
  Shader_Set_Uniform_Matrix(uniform->location, 4, std::min(count, std::max(1, uniform->arraySize)), values);
  return true;
}

void ShaderManager_Reset() {
  DeleteShaderManagerResources();
  g_ActiveUserShaderM = g_NextActiveUserShaderM = -1;
  g_ShaderDirtyM = false;
  // The binding is marked unknown rather than changed in OpenGL, so the next BindShader does not
  // skip its call.
  g_currentNativeShaderID = -1;
}
