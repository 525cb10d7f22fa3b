/*
 * Drives the shader manager and the built-in shader variations against a recording GL driver, then
 * checks return values, stored tables and recorded calls. A program is added, requested with
 * Shader_SetM and becomes active when VertexBatch_Flush runs, so tests flush before they read the
 * active index or set uniforms. The recorder's settings (reported uniforms, forced failures) have
 * to be in place before the build that should see them, and its call counts add up until they are
 * cleared. The built-in tests work through drawing instead: they set render states, queue three
 * vertices and flush, which picks, compiles and binds a variation.
 */
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/IO/LoadSave.h"
#include "Files/OpenGL/BuiltinShaderSources.h"
#include "Files/OpenGL/BuiltinShaders.h"
#include "OpenGLFixtures.h"

namespace {

// Tests of user programs share this fixture; its helper leaves one program active, with handles
// that follow the order of the uniforms passed in, starting at 0.
class ShaderManagerTest : public RecordedGLTest {
 protected:
  // A user program whose active uniforms are exactly `uniforms`, made active.
  int ActiveProgramWith(std::vector<FakeUniform> uniforms) {
    // The list is set before Shader_Add because the program's uniform table is filled while it is
    // being built; setting it afterwards would leave the table without these entries.
    RecordingGL().uniforms = std::move(uniforms);
    const int index = Shader_Add("vertex", "pixel", nullptr, nullptr, 0, nullptr);
    Shader_SetM(index);
    // Shader_SetM records a request and the flush carries it out. Without the flush the uniform
    // setters would still find no active program and answer false.
    VertexBatch_Flush();
    // Drops the calls made by building and binding, so a test counts just the uploads it causes
    // itself.
    RecordingGL_ClearCalls();
    return index;
  }
};

// Stages are numbered in listing order, except that kz_BaseTexture takes stage 0 wherever it is
// listed. With it in the middle, u_one gets 1, the base texture 0 and u_two 2.
TEST_F(ShaderManagerTest, SamplersGetStagesWithTheBaseTextureOnStageZero) {
  struct Case {
    const char* name;
    std::vector<FakeUniform> samplers;
    std::vector<int> stages;  // in listing order
  };
  // The second case also shows that the cube sampler gets neither a table entry nor a stage: of
  // three listed uniforms two remain, u_one on 0 and u_two on 1.
  const Case cases[] = {
      {"with kz_BaseTexture",
       {{"u_one", GL_SAMPLER_2D, 1}, {"kz_BaseTexture", GL_SAMPLER_2D, 1}, {"u_two", GL_SAMPLER_2D, 1}},
       {1, 0, 2}},
      {"without",
       {{"u_one", GL_SAMPLER_2D, 1}, {"u_cube", GL_SAMPLER_CUBE, 1}, {"u_two", GL_SAMPLER_2D, 1}},
       {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingGL().uniforms = c.samplers;
    const int index = Shader_Add("vertex", "pixel", nullptr, nullptr, 0, nullptr);
    const GLSLShader* shader = Shader_Get(index);
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->samplerCount, int(c.stages.size()));
    for (int i = 0; i < shader->samplerCount; ++i) EXPECT_EQ(shader->samplers[i].stage, c.stages[i]) << i;
    EXPECT_EQ(shader->tableCount, 0);  // samplers are not uniforms
    // u_two is listed last in both cases, so its stage is the last expected one.
    EXPECT_EQ(Shader_Get_Sampler_Index(index, "u_two"), c.stages.back());
    EXPECT_EQ(Shader_Get_Sampler_Index(index, "u_none"), -1);
  }
}

// The setters take four values whatever the uniform's type; the component count of the uniform
// decides how many are uploaded and which glUniform call is used.
TEST_F(ShaderManagerTest, OneElementSettersUseOnlyTheUniformsComponents) {
  ActiveProgramWith({{"u_vec2", GL_FLOAT_VEC2, 1}, {"u_ivec3", GL_INT_VEC3, 1}});
  ASSERT_TRUE(Shader_Set_Uniform_F(0, 4, 1.5, 2.5, 3.5, 4.5));
  // The count of 2 governs what is read, so the 9.0 passed for the third component is ignored and
  // 0 is uploaded in its place.
  ASSERT_TRUE(Shader_Set_Uniform_I(1, 2, 7.9, -8.9, 9.0, 10.0));
  const std::vector<GLCall> floats = RecordingGL_Calls("Uniform2fv");
  ASSERT_EQ(floats.size(), 1u);
  EXPECT_EQ(floats[0].values, (std::vector<double>{1.5, 2.5}));
  const std::vector<GLCall> ints = RecordingGL_Calls("Uniform3iv");
  ASSERT_EQ(ints.size(), 1u);
  EXPECT_EQ(ints[0].values, (std::vector<double>{7, -8, 0}));  // truncated; the third not given

  // Values no int holds take the nearest end; one that is not a number is 0.
  RecordingGL_ClearCalls();
  const double inf = std::numeric_limits<double>::infinity();
  ASSERT_TRUE(Shader_Set_Uniform_I(1, 3, 1e20, -inf, std::nan(""), 0));
  const std::vector<GLCall> clamped = RecordingGL_Calls("Uniform3iv");
  ASSERT_EQ(clamped.size(), 1u);
  // Every 32-bit integer fits a double exactly, so both limits can be compared for equality here.
  EXPECT_EQ(clamped[0].values, (std::vector<double>{INT32_MAX, INT32_MIN, 0}));
}

// The count passed to the array setters is in single values, not elements; the GL call gets it
// converted to elements, rounded up.
TEST_F(ShaderManagerTest, ArraySettersCountWholeElementsAndZeroFillAPartialLastOne) {
  ActiveProgramWith({{"u_pairs", GL_INT_VEC2, 4}, {"u_matrices", GL_FLOAT_MAT4, 2}});
  struct Case {
    int count;
    std::vector<double> uploaded;
  };
  // The array holds four pairs, so 8 values fill it and 6 set the first three pairs. With 5, the
  // third pair has just its first value, and a 0 completes it.
  const Case cases[] = {
      {8, {1, 2, 3, 4, 5, 6, 7, 8}},
      {6, {1, 2, 3, 4, 5, 6}},
      {5, {1, 2, 3, 4, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    RecordingGL_ClearCalls();
    // Exactly `count` values, so reading past them shows under the sanitizers.
    std::vector<int> values(size_t(c.count));
    for (int i = 0; i < c.count; ++i) values[size_t(i)] = i + 1;
    ASSERT_TRUE(Shader_Set_Uniform_IA(0, c.count, values.data()));
    const std::vector<GLCall> calls = RecordingGL_Calls("Uniform2iv");
    ASSERT_EQ(calls.size(), 1u);
    // The GL count is in pairs: 5 values become 6 uploaded ones, which gives 3.
    EXPECT_EQ(calls[0].args[1], double(c.uploaded.size() / 2));
    EXPECT_EQ(calls[0].values, c.uploaded);
  }
  // A 4x4 matrix takes 16 floats, so 32 of them make the two elements expected below.
  std::vector<float> matrices(32, 1.0f);
  ASSERT_TRUE(Shader_Set_Uniform_FA(1, 32, matrices.data()));
  const std::vector<GLCall> calls = RecordingGL_Calls("UniformMatrix4fv");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args[1], 2);
}

TEST_F(ShaderManagerTest, SettersNeedAnActiveProgramAndAHandleInRange) {
  float value = 1;
  // Has to come before ActiveProgramWith, while no user program is active; handle 0 is refused
  // here though it works further down.
  EXPECT_FALSE(Shader_Set_Uniform_F(0, 1, 1, 0, 0, 0));  // no user program
  ActiveProgramWith({{"u_value", GL_FLOAT, 1}});
  // The program has one uniform, so handle 1 is the first past the end; -1, the answer for an
  // unknown name, is refused as well.
  EXPECT_FALSE(Shader_Set_Uniform_F(1, 1, 1, 0, 0, 0));
  EXPECT_FALSE(Shader_Set_Uniform_FA(-1, 1, &value));
  EXPECT_FALSE(Shader_Set_Uniform_Matrix_N(0, 1, &value));  // not 4 columns
  EXPECT_TRUE(Shader_Set_Uniform_FA(0, 1, &value));
  EXPECT_EQ(Shader_Get_Uniform_Handle(Shader_ActiveIndex(), "u_value"), 0);
  EXPECT_EQ(Shader_Get_Uniform_Handle(Shader_ActiveIndex(), "u_missing"), -1);
}

// A request stays pending until the next flush, and asking for the already active program
// withdraws it, so Shader_Dirty goes from true back to false without a flush in between.
TEST_F(ShaderManagerTest, RequestingTheActiveProgramAgainCancelsAPendingChange) {
  const int first = Shader_Add("v", "p", nullptr, nullptr, 0, nullptr);
  const int second = Shader_Add("v", "p", nullptr, nullptr, 0, nullptr);
  Shader_SetM(first);
  VertexBatch_Flush();
  ASSERT_EQ(Shader_ActiveIndex(), first);
  Shader_SetM(second);
  EXPECT_TRUE(Shader_Dirty());
  Shader_SetM(first);
  EXPECT_FALSE(Shader_Dirty());
  VertexBatch_Flush();
  EXPECT_EQ(Shader_ActiveIndex(), first);
  Shader_SetM(99);  // names no program: the built-in ones draw
  VertexBatch_Flush();
  EXPECT_EQ(Shader_ActiveIndex(), -1);
}

// The stage flag comes back true for a pixel shader failure and false for a vertex one. A link
// failure also gives false, so the log text is what tells those two apart.
TEST_F(ShaderManagerTest, AFailedBuildNamesTheStageAndHandsBackTheLog) {
  struct Case {
    const char* name;
    bool failVertex, failPixel, failLink;
    bool stage;
    const char* log;
  };
  const Case cases[] = {
      {"vertex", true, false, false, false, "compile failed"},
      {"pixel", false, true, false, true, "compile failed"},
      {"link", false, false, true, false, "link failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three switches are written on every pass, so the failure forced by the previous case
    // does not carry over into this one.
    RecordingGL().failVertex = c.failVertex;
    RecordingGL().failPixel = c.failPixel;
    RecordingGL().failLink = c.failLink;
    char* error = nullptr;
    // Starts as the opposite of the expected answer, so the check below passes only if Shader_Add
    // really wrote the flag.
    bool stage = !c.stage;
    const int count = Shader_Count();
    EXPECT_EQ(Shader_Add("v", "p", &error, &stage, 0, nullptr), -1);
    EXPECT_EQ(stage, c.stage);
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error, c.log);
    // The log is handed over to the caller, who has to release it with QJ_MEM_FREE.
    QJ_MEM_FREE(error);
    EXPECT_EQ(Shader_Count(), count);
  }
}

// The attribute name alone decides usage and index. Both spellings of colour are accepted, and a
// trailing digit gives the index, as in_Color1 shows.
TEST_F(ShaderManagerTest, DeclaredAttributesGetUsagesAndIndicesByName) {
  const char* names[] = {"in_Position", "in_Colour", "in_Color1", "in_Colour17", "in_Normal", "in_Custom"};
  const int index = Shader_Add("v", "p", nullptr, nullptr, 6, names);
  const GLSLShader* shader = Shader_Get(index);
  ASSERT_EQ(shader->declaredCount, 6);
  const int usages[] = {kUsagePosition, kUsageColour, kUsageColour,
                        kUsageTexCoord, kUsageNormal, kUsageTexCoord};
  // Names that match no known usage become texture coordinates, numbered in the order they appear:
  // in_Colour17 is not taken as a colour and gets 0, then in_Custom gets 1.
  const int indices[] = {0, 0, 1, 0, 0, 1};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(shader->declared[i].usage, usages[i]) << names[i];
    EXPECT_EQ(shader->declared[i].usageIndex, indices[i]) << names[i];
  }
}

TEST_F(ShaderManagerTest, AStageTextureFlushesTheBatchOnlyWhenItChangesAndIsRemembered) {
  // Static because g_States keeps the pointers themselves, which would dangle after the test body
  // if these were locals.
  static Texture first, second;  // nothing to create: they bind as the blank texture
  Request(kPrimTriangleList, nullptr, 3);
  Shader_Set_Texture(1, &first);
  EXPECT_EQ(RecordingGL_Count("DrawArrays"), 1);  // the batched vertices drew first
  EXPECT_EQ(g_States.GetTexture(1), &first);

  Request(kPrimTriangleList, nullptr, 3);
  Shader_Set_Texture(1, &first);   // already there
  Shader_Set_Texture(1, nullptr);  // no texture
  Shader_Set_Texture(8, &second);  // no such stage
  // All three vertices are still queued, so none of the three calls above flushed the batch, and
  // the stage kept its texture.
  EXPECT_EQ(VertexBatch_CurrentVertexCount(), 3);
  EXPECT_EQ(g_States.GetTexture(1), &first);

  // The state stack brings back what the stage held when it was pushed.
  g_States.SaveStates();
  Shader_Set_Texture(1, &second);
  EXPECT_EQ(g_States.GetTexture(1), &second);
  g_States.RestoreStates(true);
  EXPECT_EQ(g_States.GetTexture(1), &first);
}

// The lookup is made for each file separately: a.vsh exists in both places and comes from the save
// area, while a.fsh exists only in the bundle and is found there.
TEST_F(ShaderManagerTest, ShaderFilesAreReadFromTheSaveAreaBeforeTheBundle) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("shader_files_" + std::to_string(::getpid()));
  // The process id in the directory name keeps test runs going on at the same time out of each
  // other's files.
  std::filesystem::create_directories(root / "bundle");
  std::filesystem::create_directories(root / "save");
  auto write = [](const std::filesystem::path& path, const char* text) { std::ofstream(path) << text; };
  write(root / "bundle" / "a.vsh", "bundle vertex");
  write(root / "bundle" / "a.fsh", "bundle pixel");
  write(root / "save" / "a.vsh", "saved vertex");
  LoadSave::SetBundleDirectory((root / "bundle").string());
  LoadSave::SetSaveDirectory((root / "save").string());

  const int index = Shader_Load("a.vsh", "a.fsh");
  ASSERT_GE(index, 0);
  const GLSLShader* shader = Shader_Get(index);
  // The stored text is the whole source handed to the compiler: preamble, common part, then the
  // file's content.
  EXPECT_EQ(std::string(shader->vertexText), std::string(VS_Preamble_GL) + VS_Common + "saved vertex");
  EXPECT_EQ(std::string(shader->pixelText), std::string(PS_Preamble_GL) + PS_Common + "bundle pixel");
  const int count = Shader_Count();
  // One missing file of the pair is enough to fail the load, and no program slot is used up by the
  // attempt.
  EXPECT_EQ(Shader_Load("a.vsh", "missing.fsh"), -1);
  EXPECT_EQ(Shader_Load("missing.vsh", "a.fsh"), -1);
  EXPECT_EQ(Shader_Count(), count);

  // The directories are settings that outlast this test, so they are changed before the tree they
  // point to is removed.
  LoadSave::SetBundleDirectory("");
  LoadSave::SetSaveDirectory("");
  std::filesystem::remove_all(root);
}

using BuiltinShaderTest = RecordedGLTest;

// Returns the values of the latest recorded `call` aimed at `uniform`, matched by location since
// that is what GL calls carry. Without such a call the result is empty, which fails a comparison
// with expected values.
std::vector<double> LastUpload(const std::string& call, const std::string& uniform) {
  const int location = RecordingGL_UniformLocation(uniform);
  std::vector<double> last;
  for (const GLCall& c : RecordingGL_Calls(call)) {
    if (c.args[0] == location) last = c.values;
  }
  return last;
}

// Three enabled directional lights need the four-light variation, so one slot has to be padded;
// the point light array has no enabled light and is padding throughout.
TEST_F(BuiltinShaderTest, UnusedLightSlotsArePaddedUpToTheArraySize) {
  g_States.SetRenderState(eRenderState_Lighting, 1);
  for (int slot = 0; slot < 3; ++slot) {
    GR_3D_Light_Define_Direction(slot, float(slot), 0, 0, 0xFFFFFF);
    GR_3D_Light_Enable(slot, true);
  }
  GR_3D_Light_Define_Point(5, 1, 2, 3, 0, 0xFFFFFF);
  // The light was defined with a range of 0, which is stored as 0.001.
  EXPECT_FLOAT_EQ(g_LightRange[5], 0.001f);  // not enabled: no point entry
  Request(kPrimTriangleList, nullptr, 3);
  VertexBatch_AllocVerts(kPrimTriangleList, nullptr, 36, 3);
  VertexBatch_Flush();
  // The bits from 2 upwards select the light array size; the value 2 there stands for four lights.
  const int program = Shader_Get(BuiltinShaders_Index(kFamilySVNLit, 2 << 2))->program;
  EXPECT_EQ(RecordingGL_Calls("UseProgram").back().args[0], program);  // MAX_VS_LIGHTS 4
  const std::vector<double> dirs = LastUpload("Uniform4fv", "u_LightEnv.m_dirLights_dir");
  // Four values per light: the slots' directions (0,0,0), (1,0,0) and (2,0,0), each with 1000000,
  // then the padding entry 0, 1, 0, 1.
  EXPECT_EQ(dirs, (std::vector<double>{0, 0, 0, 1000000, 1, 0, 0, 1000000, 2, 0, 0, 1000000, 0, 1, 0, 1}));
  const std::vector<double> dirColours = LastUpload("Uniform4fv", "u_LightEnv.m_dirLights_diffusecol");
  // Twelve values belong to the three enabled lights; the rest is the padded slot, whose black
  // colour makes it add no light.
  EXPECT_EQ(std::vector<double>(dirColours.begin() + 12, dirColours.end()),
            (std::vector<double>{0, 0, 0, 0}));
  const std::vector<double> points = LastUpload("Uniform4fv", "u_LightEnv.m_pointLights_posrange");
  EXPECT_EQ(points, (std::vector<double>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
  for (int slot = 0; slot < 3; ++slot) GR_3D_Light_Enable(slot, false);
}

// Start and end are both 5, so the range is 0 and its reciprocal would be a division by zero; 1 is
// uploaded instead.
TEST_F(BuiltinShaderTest, FogWithoutARangeUploadsAReciprocalOfOne) {
  g_States.SetRenderState(eRenderState_FogEnable, 1);
  // Render states hold integers, so a float is passed as its bit pattern; a plain cast would store
  // a different value.
  g_States.SetRenderState(eRenderState_FogStart, RenderState_FloatBits(5.0f));
  g_States.SetRenderState(eRenderState_FogEnd, RenderState_FloatBits(5.0f));
  Request(kPrimTriangleList, nullptr, 3);
  VertexBatch_Flush();
  EXPECT_EQ(LastUpload("Uniform1fv", "kz_RcpFogRange"), (std::vector<double>{1.0}));
  EXPECT_EQ(LastUpload("Uniform1fv", "kz_FogStart"), (std::vector<double>{5.0}));
}

// The recorder is not cleared in between, so the counts are running totals: still 1 after two
// draws, and 2 once the world matrix was set.
TEST_F(BuiltinShaderTest, MatricesAreUploadedOnlyWhenTheyChanged) {
  Request(kPrimTriangleList, nullptr, 3);
  VertexBatch_Flush();
  Request(kPrimTriangleList, nullptr, 3);
  VertexBatch_Flush();
  EXPECT_EQ(RecordingGL_Count("UniformMatrix4fv"), 1);
  qjMatrix world;
  qjMatrix::SetIdentity(&world);
  Graphics::SetMatrix(eMatrix_World, world.m);
  Request(kPrimTriangleList, nullptr, 3);
  VertexBatch_Flush();
  EXPECT_EQ(RecordingGL_Count("UniformMatrix4fv"), 2);
}

// Opening the window compiles no built-in variation: each one compiles the
// first time something draws with it, once, and again only after the
// context's resources were made anew.
TEST_F(BuiltinShaderTest, AVariationCompilesWhenItFirstDraws) {
  // Undoes the fixture's setup so that opening the window can be watched from the start. The
  // recorder goes in before OpenGL_Install and OpenWindow; otherwise compiles made on the way
  // would go uncounted.
  OpenGL_Reset();
  GraphicsBackEnd_Reset();
  RecordingGL_Install();
  RecordingGL_WithBuiltins();
  OpenGL_Install();
  ASSERT_TRUE(Graphics::OpenWindow(nullptr, 800, 600, 0));
  ApplyAllStates();
  EXPECT_EQ(RecordingGL_Count("CompileShader"), 0);
  EXPECT_EQ(RecordingGL_Count("LinkProgram"), 0);
  // The fixture's vertices are opaque white: without fog they take the
  // texture-only program, with fog the usual one's fog variation.
  const int plain = BuiltinShaders_Index(kFamilySVWhite, 0);
  const int fogged = BuiltinShaders_Index(kFamilySV, 1);
  ASSERT_GE(plain, 0);
  ASSERT_GE(fogged, 0);
  ASSERT_NE(plain, fogged);

  struct Step {
    const char* name;
    bool fog;
    bool remake;  // the context's resources are lost and made again first
    // A variation that is built costs two compiles, one for the vertex and one for the pixel
    // shader.
    int compiles;
    int program;  // index of the program drawing
  };
  int bound = -1;
  // The steps build on each other: a 0 is right only because an earlier step compiled that
  // variation, and the last step needs plain to have been compiled before the remake.
  const Step steps[] = {
      {"first draw", false, false, 2, plain},
      {"same variation again", false, false, 0, plain},
      {"fog: another variation", true, false, 2, fogged},
      {"fog again", true, false, 0, fogged},
      {"after the resources were remade", false, true, 2, plain},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.remake) {
      InvalidateOGLResources();
      InitOGLResources();
    }
    g_States.SetRenderState(eRenderState_FogEnable, step.fog ? 1 : 0);
    RecordingGL_ClearCalls();
    Request(kPrimTriangleList, nullptr, 3);
    VertexBatch_Flush();
    EXPECT_EQ(RecordingGL_Count("CompileShader"), step.compiles);
    EXPECT_EQ(RecordingGL_Count("DrawArrays"), 1);
    // The program stays bound while the same variation draws again.
    for (const GLCall& call : RecordingGL_Calls("UseProgram")) bound = int(call.args[0]);
    // Looked up after the draw, since the GL program behind an index is made by the first draw and
    // made anew after a remake.
    EXPECT_EQ(bound, Shader_Get(step.program)->program);
  }
  EXPECT_EQ(BuiltinShaders_Index(kFamilySVWhite, 0), plain);  // indices never move
}

// A variation that does not compile logs the compiler's complaint when it is
// first needed, draws nothing and is not compiled again for every batch; a
// new context tries once more.
TEST_F(BuiltinShaderTest, AVariationThatFailsToCompileLogsAndDrawsNothing) {
  RecordingGL().failPixel = true;
  // The fixture's vertices are opaque white: the texture-only program draws.
  const int index = BuiltinShaders_Index(kFamilySVWhite, 0);
  for (int batch = 0; batch < 2; ++batch) {
    SCOPED_TRACE(batch);
    console.lines.clear();
    RecordingGL_ClearCalls();
    Request(kPrimTriangleList, nullptr, 3);
    VertexBatch_Flush();
    EXPECT_EQ(RecordingGL_Count("DrawArrays"), 0);
    // The vertex shader compiles and the pixel shader fails, which makes two calls; the second
    // batch finds the failure remembered and makes none.
    EXPECT_EQ(RecordingGL_Count("CompileShader"), batch == 0 ? 2 : 0);
    bool logged = false;
    for (const std::string& line : console.lines)
      logged |= line.find("Error compiling shader") != std::string::npos;
    EXPECT_EQ(logged, batch == 0);
  }
  // A failed variation has no shader to hand out, yet keeps its index, so the same index works
  // once a later build succeeds.
  EXPECT_EQ(Shader_Get(index), nullptr);
  EXPECT_EQ(BuiltinShaders_Index(kFamilySVWhite, 0), index);

  // The failure is lifted before the resources are remade, since the draw that follows is the next
  // attempt to compile.
  RecordingGL().failPixel = false;
  InvalidateOGLResources();
  InitOGLResources();
  ApplyAllStates();
  RecordingGL_ClearCalls();
  Request(kPrimTriangleList, nullptr, 3);
  VertexBatch_Flush();
  EXPECT_EQ(RecordingGL_Count("DrawArrays"), 1);
  ASSERT_NE(Shader_Get(index), nullptr);
  EXPECT_GT(Shader_Get(index)->program, 0);
}

// Bit 0 adds fog, bit 1 the alpha test, and the bits above give the light array size, where 3
// means eight lights.
TEST_F(BuiltinShaderTest, VariationsDefineTheirFeaturesBetweenPreambleAndPrelude) {
  char* text = GenerateShaderVariation(1 | 2 | (3 << 2), "P\n", "C\n", "B\n", true);
  EXPECT_STREQ(text, "P\n#define USE_FOG\n#define USE_ALPHATEST\n#define MAX_VS_LIGHTS 8\nC\nB\n");
  QJ_MEM_FREE(text);
  // The value 4 sets neither the fog nor the alpha test bit, so the three parts are joined with
  // nothing between them.
  text = GenerateShaderVariation(4, "P\n", "C\n", "B\n", false);
  EXPECT_STREQ(text, "P\nC\nB\n");
  QJ_MEM_FREE(text);
}

}  // namespace
