// The shader built-ins on a real Mesa context: a shader compiled from GLSL
// texts as the data file gives them, uniforms read back from the driver.
#include <cmath>
#include <vector>

#include "Files/Buffer/BufferTable.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Shaders/ShaderBuiltins.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLStates.h"
#include "Files/OpenGL/OpenGLBackEnd.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/RoomDraw/RoomDrawHooks.h"
#include "Files/Shader/ShaderSelection.h"
#include "Files/Shader/ShaderTable.h"
#include "common/graphics/CapturedConsole.h"
#include "common/opengl/GLHarness.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Files/Function/Common/NameListSupport.h"

namespace {

// Drives the script-facing shader, uniform, light and texture built-ins against a live OpenGL
// context and checks uniforms by reading them back from the driver. The back end is installed once
// for the suite; each test then sets up two shader records from the same GLSL texts, sh_user at
// index 0 and sh_other at index 1, plus an empty slot 2. Tests go through Call with a built-in's
// name, while Read looks a uniform up in the first shader's program. Because both programs hold
// the same uniforms, a value that lands in the wrong one can be told apart.
constexpr const char* kVertex = R"(#version 120
attribute vec3 in_Position;
uniform mat4 kz_Matrices[5];
uniform vec4 kz_Lights_Direction[8];
uniform vec4 kz_Lights_PosRange[8];
uniform vec2 u_vec2;
uniform int u_int;
uniform mat4 u_mats[2];
uniform float u_floats[4];
varying vec4 v_tint;
void main() {
  v_tint = kz_Lights_Direction[2] + kz_Lights_PosRange[3] + vec4(u_vec2, float(u_int), u_floats[3]) +
           u_mats[0][0] + u_mats[1][0];
  gl_Position = kz_Matrices[4] * vec4(in_Position, 1.0);
}
)";
// The tint feeds the light and u_ uniforms of the vertex shader into the final colour. A GLSL
// compiler may drop uniforms that do not affect the output, and a dropped one has location -1 and
// could not be read back.
constexpr const char* kFragment = R"(#version 120
uniform sampler2D kz_BaseTexture;
varying vec4 v_tint;
void main() { gl_FragColor = texture2D(kz_BaseTexture, vec2(0.0)) * v_tint; }
)";

class ShaderBuiltins : public BuiltinTest {
 protected:
  static void SetUpTestSuite() {
    CapturedConsole quiet;  // the driver's capability lines
    // The outcome is kept rather than asserted here, so SetUp can fail each test with the reason
    // left in s_why.
    s_ready = GLHarness_InstallBackEnd(&s_why);
  }
  static void TearDownTestSuite() { GLHarness_RemoveBackEnd(); }
  void SetUp() override {
    BuiltinTest::SetUp();
    ASSERT_TRUE(s_ready) << "no headless OpenGL context: " << s_why;
    InitShaderFunctions();
    Shader_Init();
    // Only entries 2 and 3 of the eight texts are filled, vertex then fragment. Both records below
    // are built from this one array.
    const char* sources[8] = {nullptr, nullptr, kVertex, kFragment};
    const char* attributes[] = {"in_Position"};
    user = AddShader("sh_user", 1, sources, nullptr, nullptr, 1, attributes, 0);
    ASSERT_TRUE(Shader_Setup(user)) << (user->errorText != nullptr ? user->errorText : "");
    other = AddShader("sh_other", 1, sources, nullptr, nullptr, 1, attributes, 1);
    ASSERT_TRUE(Shader_Setup(other));
    g_ShaderArray.push_back(nullptr);  // slot 2: empty, as a record offset of 0 leaves it
    // The total counts the empty slot too, so index 2 is inside the table while 7 and 9, used by
    // the error cases, are outside it.
    g_ShaderTotal = 3;
    // One test enables a light, so each test begins with the slots switched off.
    for (int slot = 0; slot < kMaxLights; ++slot) GR_3D_Light_Enable(slot, false);
  }
  void TearDown() override {
    // The current shader is let go while the shader table still exists; Shader_Quit comes after
    // it.
    QJKZL_shader_reset();
    Shader_Quit();
    RoomDraw_ResetHooks();
    BuiltinTest::TearDown();
  }

  static RValue ShaderRef(int index) {
    RValue value;
    RValue_SetRef(&value, REFTYPE_SHADER, index);
    return value;
  }
  static RValue Array(std::initializer_list<double> numbers) { return ArrayOf(std::vector<double>(numbers)); }
  // Fills a newly allocated script array from the numbers. An empty list gives an array of length
  // 0, which the empty-array error case needs.
  static RValue ArrayOf(const std::vector<double>& numbers) {
    RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(int32_t(numbers.size()));
    for (size_t i = 0; i < numbers.size(); ++i) array->m_Array[i] = Number(numbers[i]);
    RValue value;
    RValue_SetArray(&value, array);
    return value;
  }
  // Looks the name up in shader 0 through the built-in itself, so an absent uniform comes back as
  // -1, as a script would see it.
  int Uniform(const char* name) { return int(Call("shader_get_uniform", {ShaderRef(0), String(name)}).val); }
  // Reads `count` floats of a uniform of the user shader's program.
  std::vector<float> Read(const char* name, int count = 4) {
    const GLSLShader* program = Shader_Get(user->programIndex);
    // The lookup is by name, so a single array element such as "u_floats[3]" can be read on its
    // own.
    const GLint location = g_GL.GetUniformLocation(program->program, name);
    // The driver writes the whole uniform whatever count says, up to 16 floats for a mat4, so
    // there is room for at least 16. For u_vec2 with count 2, sixteen are allocated, two are
    // written and the rest is cut off. The -99 filler makes a read that wrote nothing visible.
    std::vector<float> values(size_t(std::max(count, 16)), -99.0f);
    g_GL.GetUniformfv(program->program, location, values.data());
    values.resize(size_t(count));
    return values;
  }
  static RValue String(const char* text) {
    RValue value;
    RValue_SetUndefined(&value);  // QJCreateString releases what it overwrites
    QJCreateString(&value, text);
    return value;
  }

  CapturedConsole console;
  Shader* user = nullptr;
  Shader* other = nullptr;
  // Static because the suite is set up once while each test gets a fixture object of its own.
  static inline bool s_ready = false;
  static inline const char* s_why = "";
};

TEST_F(ShaderBuiltins, NamesAreRegisteredInTheirOrder) {
  // The registration is run afresh, so that the names compared are the ones InitShaderFunctions
  // puts in, in its order.
  FINALIZE_Code_Function();
  InitShaderFunctions();
  EXPECT_EQ(RegisteredNames(), ReadNameList("shader_names.txt"));
  EXPECT_NE(RoomDraw_Hooks().setShader, nullptr);
  EXPECT_NE(RoomDraw_Hooks().resetShader, nullptr);
}

TEST_F(ShaderBuiltins, QueriesAnswerForRecordsAndEmptySlots) {
  EXPECT_EQ(RValue_StringText(&Call("shader_get_name", {ShaderRef(1)})), std::string("sh_other"));
  // A plain number is accepted as an index as well as a reference, and the empty slot answers with
  // a text instead of an error.
  EXPECT_EQ(RValue_StringText(&Call("shader_get_name", {Number(2)})), std::string("<undefined>"));
  EXPECT_EQ(Call("shader_is_compiled", {ShaderRef(0)}).val, 1.0);
  EXPECT_EQ(Call("shader_is_compiled", {ShaderRef(2)}).val, 0.0);
  EXPECT_EQ(Call("shader_get_uniform", {ShaderRef(2), String("u_vec2")}).val, -1.0);
  EXPECT_EQ(Call("shader_get_sampler_index", {ShaderRef(2), String("kz_BaseTexture")}).val, -1.0);
  // kz_BaseTexture is the only sampler in the program, hence index 0.
  EXPECT_EQ(Call("shader_get_sampler_index", {ShaderRef(0), String("kz_BaseTexture")}).val, 0.0);
  EXPECT_GE(Uniform("u_vec2"), 0);
  EXPECT_EQ(Uniform("u_absent"), -1);
  EXPECT_EQ(Call("shaders_are_supported").val, 1.0);
  // With no shader set the answer is the number -1; once one is set it is a reference, as checked
  // below.
  EXPECT_EQ(Call("shader_current").val, -1.0);
  Call("shader_set", {ShaderRef(1)});
  const RValue& current = Call("shader_current");
  ASSERT_EQ(current.Kind(), VALUE_REF);
  // A reference keeps its type in the upper 32 bits and the index in the lower ones, so sh_other
  // gives the shader type shifted up, with 1 below it.
  EXPECT_EQ(current.v64, (int64_t(REFTYPE_SHADER) << 32) | 1);
  EXPECT_EQ(QJKZL_shader_current(), 1);
}

TEST_F(ShaderBuiltins, SettersReachTheShaderSetJustBefore) {
  Call("shader_set", {ShaderRef(0)});
  const double handle = Uniform("u_vec2");
  // One value more than a vec2 holds: the first two are expected to arrive and the 3 to be
  // ignored.
  Call("shader_set_uniform_f", {Number(handle), Number(1), Number(2), Number(3)});
  EXPECT_EQ(Read("u_vec2", 2), (std::vector<float>{1, 2}));
  // The fraction is cut off rather than rounded, so 2.9 becomes 2.
  Call("shader_set_uniform_i", {Number(Uniform("u_int")), Number(2.9)});
  std::vector<GLint> integer(4, -1);
  const GLSLShader* program = Shader_Get(user->programIndex);
  g_GL.GetUniformiv(program->program, g_GL.GetUniformLocation(program->program, "u_int"), integer.data());
  EXPECT_EQ(integer[0], 2);

  // Engine code switches to the other shader without committing; the setter
  // commits first, so the value lands in the other program.
  Shader_Set(other);
  // Uniform locations belong to one program, so the handle is looked up in the other program and
  // not reused from the first.
  const int otherHandle = Shader_Get_Uniform_Handle(other->programIndex, "u_vec2");
  Call("shader_set_uniform_f", {Number(otherHandle), Number(5), Number(6)});
  EXPECT_EQ(g_ActiveUserShader, other);
  EXPECT_EQ(Read("u_vec2", 2), (std::vector<float>{1, 2}));
  const GLSLShader* second = Shader_Get(other->programIndex);
  std::vector<float> got(2);
  g_GL.GetUniformfv(second->program, g_GL.GetUniformLocation(second->program, "u_vec2"), got.data());
  EXPECT_EQ(got, (std::vector<float>{5, 6}));
}

TEST_F(ShaderBuiltins, ArraySettersTakeWholeElementsAndRefuseShortOnes) {
  Call("shader_set", {ShaderRef(0)});
  // Twenty numbers are one whole 4x4 matrix and four left over: 20 / 16 gives one element, filled
  // with 1 to 16, so the last float of u_mats[0] is 16.
  std::vector<double> twenty(20);
  for (int i = 0; i < 20; ++i) twenty[size_t(i)] = i + 1;
  Call("shader_set_uniform_matrix_array", {Number(Uniform("u_mats")), ArrayOf(twenty)});
  const std::vector<float> first = Read("u_mats[0]", 16);
  EXPECT_EQ(first[0], 1.0f);
  EXPECT_EQ(first[15], 16.0f);

  Call("shader_set_uniform_f_array", {Number(Uniform("u_floats")), Array({7, 8, 9, 10})});
  EXPECT_EQ(Read("u_floats[3]", 1), (std::vector<float>{10}));

  // Eight bytes hold two 4-byte floats, so a count of 4, needing 16 bytes, runs past the end.
  const int buffer = CreateBuffer(8, eBuffer_Format_Fixed, 1);
  RValue bufferRef;
  RValue_SetRef(&bufferRef, REFTYPE_BUFFER, buffer);
  struct Case {
    const char* name;
    const char* builtin;
    std::vector<RValue> args;
    const char* error;
  };
  // Fifteen numbers are one short of a matrix. In the wrapping case, 1073741824 floats of 4 bytes
  // make 4294967296 bytes, which is 0 in 32 bits, so a size check done in 32-bit arithmetic would
  // let the count through.
  const Case cases[] = {
      {"fifteen numbers",
       "shader_set_uniform_matrix_array",
       {Number(0), ArrayOf(std::vector<double>(15))},
       "Illegal array count"},
      {"not an array", "shader_set_uniform_f_array", {Number(0), Number(3)}, "Illegal argument type"},
      {"empty array", "shader_set_uniform_i_array", {Number(0), Array({})}, "Illegal array count"},
      {"past the buffer",
       "shader_set_uniform_f_buffer",
       {Number(Uniform("u_floats")), bufferRef, Number(0), Number(4)},
       "Illegal Buffer Count 4. Trying to read outside of the buffer."},
      {"count wrapping past the check",
       "shader_set_uniform_f_buffer",
       {Number(Uniform("u_floats")), bufferRef, Number(4), Number(1073741824)},
       "Illegal Buffer Count 1073741824. Trying to read outside of the buffer."},
      {"negative offset",
       "shader_set_uniform_f_buffer",
       {Number(0), bufferRef, Number(-1), Number(1)},
       "Illegal Buffer Offset -1"},
      {"no buffer",
       "shader_set_uniform_f_buffer",
       {Number(0), Number(999), Number(0), Number(1)},
       "Illegal Buffer Index 999"},
      {"outside the table", "shader_set", {Number(7)}, "Illegal shader handle"},
      {"reference as a texture",
       "texture_set_stage",
       {Number(0), ShaderRef(0)},
       "texture_set_stage argument 2 incorrect type (ref) expecting a Number or Pointer"},
      {"name outside the table", "shader_get_name", {Number(9)}, "invalid reference to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string raised = ScriptErrorOf([&] { Call(c.builtin, c.args); });
    // Only a part of the message has to match. A call that raises nothing fails too, since each
    // expected text is non-empty.
    EXPECT_NE(raised.find(c.error), std::string::npos) << raised;
  }
  EXPECT_EQ(Read("u_floats[3]", 1), (std::vector<float>{10}));  // the refused buffer set nothing
  FreeIBuffer(buffer);
}

TEST_F(ShaderBuiltins, LightsReachTheShaderOnCommit) {
  // The direction (3, 0, 4) has length 5. It reaches the shader normalised and negated, as (-0.6,
  // 0, -0.8) with w 0; a negative zero still compares equal to 0. Slot 2 is never enabled here,
  // yet its direction is expected in the uniform.
  GR_3D_Light_Define_Direction(2, 3, 0, 4, 0xFFFFFF);
  GR_3D_Light_Define_Point(3, 10, 20, 30, -5, 0xFFFFFF);
  GR_3D_Light_Enable(3, true);
  Call("shader_set", {ShaderRef(0)});
  EXPECT_EQ(Read("kz_Lights_Direction[2]"), (std::vector<float>{-0.6f, 0.0f, -0.8f, 0.0f}));
  // The range as the game gave it, not the renderer's smallest range.
  EXPECT_EQ(Read("kz_Lights_PosRange[3]"), (std::vector<float>{10, 20, 30, -5}));
}

TEST_F(ShaderBuiltins, TexturesResolveOnlyIdsAndHandedOutHandles) {
  // Texture -1 does not resolve, and the texel size then falls back to 1.
  EXPECT_EQ(Call("texture_get_texel_width", {Number(-1)}).val, 1.0);
  const int page = GR_Texture_Create_Empty(50, 20, false, false, eTextureFormat_RGBA8);
  ASSERT_GE(page, 0);
  const TextureTableEntry* entry = GR_Texture_Get(page, false, false, false, true);
  // Compared with the table entry's own inverse width and not with 1/50, so the test does not
  // depend on how the stored size was chosen.
  EXPECT_FLOAT_EQ(float(Call("texture_get_texel_width", {Number(page)}).val), entry->inverseTextureWidth);
  const QJTPageEntry tpe{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(page)};
  RValue handle;
  RValue_SetPtr(&handle, reinterpret_cast<void*>(GR_Texture_Handle(&tpe)));
  EXPECT_FLOAT_EQ(float(Call("texture_get_texel_height", {handle}).val), entry->inverseTextureHeight);
  // A number nobody handed out is not an address.
  const QJTPageEntry stray = tpe;
  // The stray entry has the same contents as tpe, page included, so only its address tells the two
  // apart. It was never passed to GR_Texture_Handle and must give the fallback of 1.
  RValue strayValue;
  RValue_SetPtr(&strayValue, const_cast<QJTPageEntry*>(&stray));
  EXPECT_EQ(Call("texture_get_texel_width", {strayValue}).val, 1.0);
  // tpe lives on this test's stack, so its handle has to be forgotten before the entry goes out of
  // scope.
  GR_Texture_ForgetHandle(&tpe);
  GR_Texture_Free(page);
}

}  // namespace
