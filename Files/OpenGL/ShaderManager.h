// The GLSL programs of the back end: compiling and linking, the samplers,
// uniforms and attributes each program has, one list addressed by index
// (indices never change while the list exists), and the user program that is
// active. Changing the user program is deferred: Shader_SetM only marks it
// pending and the next batch flush commits it, so vertices already batched
// draw with the program they were meant for. Main thread only.
#pragma once

#include <cstdint>

// Usages of vertex elements and declared attributes.
enum : int {
  kUsagePosition = 1,
  kUsageColour = 2,
  kUsageNormal = 3,
  kUsageTexCoord = 4,
};

struct GLSLSampler {
  char* name;
  int location;
  int stage;
};

struct GLSLUniform {
  char* name;
  int location;
  unsigned type;
  int columns;
  int rows;
  int size;  // columns x rows
  int arraySize;
};

struct GLSLAttribute {
  int location;
  int usage;
  int usageIndex;
};

// Built-in uniforms every program is searched for, in this order.
enum eBuiltinUniform : int {
  kU_Matrices,
  kU_BaseTexture,
  kU_LightingEnabled,
  kU_VSFogEnabled,
  kU_FogStart,
  kU_RcpFogRange,
  kU_PSFogEnabled,
  kU_FogColour,
  kU_AlphaTestEnabled,
  kU_AlphaRefValue,
  kU_LightAmbient,
  kU_DirLightsDir,
  kU_DirLightsColour,
  kU_PointLightsPosRange,
  kU_PointLightsColour,
  kU_BuiltinCount,
};

// Built-in attributes.
enum eBuiltinAttribute : int { kA_Position, kA_Normal, kA_TextureCoord, kA_Colour, kA_BuiltinCount };

struct GLSLShader {
  // OpenGL objects: -1 once deleted, 0 when creation failed.
  int vertexShader = -1;
  int pixelShader = -1;
  int program = -1;
  char* vertexText = nullptr;  // kept to rebuild after the context was lost
  char* pixelText = nullptr;
  GLSLSampler* samplers = nullptr;
  int samplerCount = 0;
  int attributes[kA_BuiltinCount] = {-1, -1, -1, -1};
  GLSLAttribute* declared = nullptr;  // only for programs given attribute names
  int declaredCount = 0;
  int uniforms[kU_BuiltinCount];
  GLSLUniform* table = nullptr;  // a uniform handle is an index into it
  int tableCount = 0;
  int matrixStamp = -1;  // g_MatrixSetID last uploaded
  // Built by the first Shader_Get that reaches it rather than when added
  // (the built-in variations: most runs draw with a few of them). Pending
  // until then; a failed build leaves the entry unusable (Shader_Get answers
  // null) until the next context, which tries again.
  bool buildOnUse = false;
  bool buildPending = false;

  GLSLShader();
  ~GLSLShader();
  GLSLShader(const GLSLShader&) = delete;
  GLSLShader& operator=(const GLSLShader&) = delete;
};

// Compiles and links a pair of texts into a new list entry: its index, or -1.
// On failure `errorText` (optional) receives a copy of the compiler or linker
// log (memory manager; the caller frees it) and `stageFlag` (optional) is
// false for a vertex-stage or link failure and true for a pixel-stage one.
int Shader_Add(const char* vertexText, const char* pixelText, char** errorText, bool* stageFlag,
               int attribCount, const char* const* attribNames);
// Adds an entry built by the first Shader_Get that reaches it: its index, or
// -1 for an empty text. Compile and link errors are logged at that build, as
// Shader_Add logs them, and the entry then reads as missing.
int Shader_AddOnUse(const char* vertexText, const char* pixelText);
// A built program that is not in the list (null on failure).
GLSLShader* Shader_Setup(const char* vertexText, const char* pixelText, char** errorText, bool* stageFlag,
                         int attribCount, const char* const* attribNames);
bool Shader_Build(GLSLShader* shader, char** errorText, bool* stageFlag, int attribCount,
                  const char* const* attribNames);
// A compiled shader object, or 0.
unsigned LoadShader(unsigned stage, const char* text, char** errorText);
// Loads a vertex and a pixel body from files (save area first, then the
// bundle) behind the built-in preludes: the new index or -1.
int Shader_Load(const char* vertexPath, const char* pixelPath);
// Null for an index outside the list or an entry whose build failed; builds
// an entry added by Shader_AddOnUse the first time.
GLSLShader* Shader_Get(int index);
int Shader_Count();
bool Shader_Reload(int index);
void Shader_Reload_All();

// Context life cycle.
void InitShaderManagerResources();
void FreeShaderManagerResources();
void Shader_Flush_All();
void DeleteShaderManagerResources();

// The active user program.
void Shader_SetM(int index);  // -1: the built-in programs
void Shader_Commit();
void BindShader(int program);  // skips the program already bound
int Shader_ActiveIndex();
int Shader_NextIndex();
bool Shader_Dirty();
// The active user program, or null while the built-in ones draw.
GLSLShader* Shader_Active();
// Stage the batch's texture goes to: 0, or the active program's
// kz_BaseTexture stage (-1 when it has none).
int Shader_DefaultTextureStage();

// Setters by location (-1 or null values: nothing). The float setter leaves
// the flush to its caller; the others flush the batch first.
void Shader_Set_Uniform_F(int location, int components, int count, const float* values);
void Shader_Set_Uniform_I(int location, int components, int count, const int* values);
void Shader_Set_Uniform_Matrix(int location, int dimension, int count, const float* values);
void Shader_Set_Texture(int stage, void* texture);

// Script shaders address uniforms by handle (an index into the active
// program's uniform table). Lookups work on the given program and answer -1
// when it or the name is missing; setters work on the active user program
// and answer false without one or with a handle out of range.
int Shader_Get_Uniform_Handle(int programIndex, const char* name);
int Shader_Get_Sampler_Index(int programIndex, const char* name);
bool Shader_Set_Uniform_I(int handle, int n, double x, double y, double z, double w);
bool Shader_Set_Uniform_B(int handle, int n, double x, double y, double z, double w);
bool Shader_Set_Uniform_F(int handle, int n, double x, double y, double z, double w);
// A whole array (or matrix array). A partial last element is completed with
// zeros; values past `count` are never read, values past what the uniform
// holds are left out.
bool Shader_Set_Uniform_IA(int handle, int count, const int* values);
bool Shader_Set_Uniform_FA(int handle, int count, const float* values);
// `count` 4x4 matrices (at most as many as the uniform holds), for a uniform
// of 4 columns only.
bool Shader_Set_Uniform_Matrix_N(int handle, int count, const float* values);

// Columns and rows of an OpenGL uniform type.
int GetColumnsFromType(unsigned type);
int GetRowsFromType(unsigned type);

// The list destroyed, nothing active (tests).
void ShaderManager_Reset();
