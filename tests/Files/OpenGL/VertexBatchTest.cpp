#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "Files/Graphics/QuadLane.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/OpenGL/VertexFormats.h"
#include "OpenGLFixtures.h"

namespace {

using VertexBatchTest = RecordedGLTest;

// Records with nothing to create: they bind as the blank texture.
Texture g_textureA, g_textureB;

std::vector<double> DrawCounts() {
  std::vector<double> counts;
  for (const GLCall& call : RecordingGL_Calls("DrawArrays")) counts.push_back(call.args[2]);
  return counts;
}

TEST_F(VertexBatchTest, RequestsMergeOnlyWhileTypeTextureFormatAndStatesAgree) {
  struct Case {
    const char* name;
    void (*between)();  // what happens between two 6-vertex triangle-list requests
    std::vector<double> draws;
  };
  const Case cases[] = {
      {"nothing", [] {}, {12}},
      {"other texture", [] { Request(kPrimTriangleList, &g_textureB, 6); }, {6, 6, 6}},
      {"other format", [] { VertexBatch_AllocVerts(kPrimTriangleList, &g_textureA, 16, 6); }, {6, 6, 6}},
      {"pending render state", [] { g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0); }, {6, 6}},
      {"pending shader", [] { Shader_SetM(0); }, {6, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingGL_ClearCalls();
    Request(kPrimTriangleList, &g_textureA, 6);
    c.between();
    Request(kPrimTriangleList, &g_textureA, 6);
    VertexBatch_Flush();
    EXPECT_EQ(DrawCounts(), c.draws);
    Shader_SetM(-1);
    ApplyAllStates();
  }
}

// A request through the back end, x from `first` on; and a quad through the
// lane (false when it is closed).
void BackEndRequest(int type, void* texture, int format, int count, float first = 0) {
  auto* v = static_cast<uint8_t*>(Graphics::AllocVerts(type, texture, format, count));
  for (int i = 0; i < count; ++i) {
    const float x = first + float(i);
    std::memcpy(v + size_t(i) * size_t(format), &x, sizeof x);
  }
}
bool LaneQuad(void* texture, float first) {
  auto* v = static_cast<TexturedVertex*>(QuadLane_Take(texture));
  if (v == nullptr) return false;
  for (int i = 0; i < 6; ++i) v[i] = TexturedVertex{first + float(i), 0, 0, 0xFFFFFFFF, 0, 0};
  return true;
}

// The lane takes a quad exactly when a request of it would join the open
// batch: it closes with everything that makes the batch flush first, and
// what goes through it is drawn with the batch, in order.
TEST_F(VertexBatchTest, TheQuadLaneTakesAQuadOnlyWhereTheBatchWouldTakeItWithoutFlushing) {
  struct Case {
    const char* name;
    void (*between)();  // after a back-end request of six vertices of texture A
    bool open;
  };
  const Case cases[] = {
      {"nothing", [] {}, true},
      {"a second request of the same kind", [] { BackEndRequest(kPrimTriangleList, &g_textureA, 24, 6, 6); },
       true},
      {"other texture", [] { BackEndRequest(kPrimTriangleList, &g_textureB, 24, 6); }, false},
      {"other format", [] { BackEndRequest(kPrimTriangleList, &g_textureA, 36, 6); }, false},
      {"other primitive", [] { BackEndRequest(kPrimTriangleStrip, &g_textureA, 24, 4); }, false},
      {"a request made past the back end", [] { Request(kPrimTriangleList, &g_textureA, 6); }, false},
      {"pending render state", [] { g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0); }, false},
      {"pending sampler state",
       [] {
         const uint32_t aniso = g_States.GetSamplerState(0, eSamplerState_MaxAniso);
         g_States.SetSamplerState(0, eSamplerState_MaxAniso, aniso + 1);
       },
       false},
      {"every state reset", [] { g_States.Reset(); }, false},
      // The request flushes the batch for the state; the state is then applied
      // and the lane opens onto the new batch.
      {"a state change a later request drew behind",
       [] {
         g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
         BackEndRequest(kPrimTriangleList, &g_textureA, 24, 6, 6);
       },
       true},
      {"pending shader", [] { Shader_SetM(0); }, false},
      {"flush", [] { VertexBatch_Flush(); }, false},
      {"texture forgotten", [] { VertexBatch_ForgetTexture(&g_textureA); }, false},
      {"reset", [] { VertexBatch_Reset(); }, false},
      {"window content owed", [] { Graphics_OweWindowContent([] {}); }, false},
      {"another back end",
       [] {
         IGraphicsBackEnd* mine = Graphics_BackEnd();
         Graphics_SetBackEnd(nullptr);
         Graphics_SetBackEnd(mine);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingGL_ClearCalls();
    BackEndRequest(kPrimTriangleList, &g_textureA, 24, 6);
    c.between();
    const bool taken = LaneQuad(&g_textureA, 100);
    EXPECT_EQ(taken, c.open);
    Graphics_OweWindowContent(nullptr);
    VertexBatch_Flush();
    if (taken) {
      const std::vector<GLCall> draws = RecordingGL_Calls("DrawArrays");
      ASSERT_FALSE(draws.empty());
      const std::vector<double>& x = draws.back().values;
      ASSERT_GE(x.size(), 6u);
      EXPECT_EQ(std::vector<double>(x.end() - 6, x.end()),
                (std::vector<double>{100, 101, 102, 103, 104, 105}));
    }
    Shader_SetM(-1);
    ApplyAllStates();
  }
}

// Filled through the lane to its end, the batch holds what requests would
// have put in it before one flushed for space.
TEST_F(VertexBatchTest, TheQuadLaneStopsWhereTheBatchWouldFlushForSpace) {
  BackEndRequest(kPrimTriangleList, &g_textureA, 24, 6);
  int quads = 0;
  while (LaneQuad(&g_textureA, float(quads)) && quads < 100000) ++quads;
  const int held = VertexBatch_CurrentVertexCount();
  EXPECT_EQ(held, 6 + 6 * quads);
  EXPECT_GT(held + 6, VertexBatch_Capacity() / 24 - 3);  // one more quad would not fit
  BackEndRequest(kPrimTriangleList, &g_textureA, 24, 6);
  VertexBatch_Flush();
  EXPECT_EQ(DrawCounts(), (std::vector<double>{double(held), 6}));
}

TEST_F(VertexBatchTest, VerticesRequestedBeforeAStateChangeDrawWithTheOldStates) {
  Request(kPrimTriangleList, &g_textureA, 3);
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
  Request(kPrimTriangleList, &g_textureA, 3);
  VertexBatch_Flush();
  std::vector<std::string> order;
  for (const GLCall& call : RecordingGL().calls) {
    if (call.name == "DrawArrays" || (call.name == "Disable" && call.args[0] == GL_BLEND))
      order.push_back(call.name);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"DrawArrays", "Disable", "DrawArrays"}));
}

TEST_F(VertexBatchTest, LineStripsAndFansNeverMerge) {
  for (int type : {kPrimLineStrip, kPrimTriangleFan}) {
    SCOPED_TRACE(type);
    RecordingGL_ClearCalls();
    Request(type, &g_textureA, 4);
    Request(type, &g_textureA, 4);
    VertexBatch_Flush();
    EXPECT_EQ(DrawCounts(), (std::vector<double>{4, 4}));
  }
}

TEST_F(VertexBatchTest, StripsJoinThroughDegenerateVertices) {
  struct Case {
    int first, second;
    std::vector<double> xs;  // the x of every vertex drawn
  };
  // The first strip's x are 0.., the second's 10..; the gap repeats the last
  // vertex before it and the first after it, and the second strip starts even.
  const Case cases[] = {
      {4, 4, {0, 1, 2, 3, 3, 10, 10, 11, 12, 13}},
      {3, 4, {0, 1, 2, 2, 10, 10, 10, 11, 12, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    RecordingGL_ClearCalls();
    Request(kPrimTriangleStrip, &g_textureA, c.first, 0);
    Request(kPrimTriangleStrip, &g_textureA, c.second, 10);
    VertexBatch_Flush();  // fills the last gap
    const std::vector<GLCall> draws = RecordingGL_Calls("DrawArrays");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], GL_TRIANGLE_STRIP);
    EXPECT_EQ(draws[0].values, c.xs);
  }
}

TEST_F(VertexBatchTest, ALargeRequestIsServedWhole) {
  Request(kPrimTriangleList, &g_textureA, 20000);
  EXPECT_GE(VertexBatch_Capacity(), 20000 * 24);
  VertexBatch_Flush();
  EXPECT_EQ(DrawCounts(), (std::vector<double>{20000}));
}

TEST_F(VertexBatchTest, FreeVertsGivesBackTheLastReserved) {
  Request(kPrimTriangleList, &g_textureA, 9);
  VertexBatch_FreeVerts(3);
  EXPECT_EQ(VertexBatch_CurrentVertexCount(), 6);
  VertexBatch_Flush();
  EXPECT_EQ(DrawCounts(), (std::vector<double>{6}));
}

TEST_F(VertexBatchTest, FreeVertsPastTheReservedStopsCheckedBuildsAndOtherwiseEmptiesTheBatch) {
  Request(kPrimTriangleList, &g_textureA, 3);
  EXPECT_DEBUG_DEATH(VertexBatch_FreeVerts(5), "_FreeCount");
#ifdef NDEBUG
  // A count below empty would place the next request before the buffer.
  EXPECT_EQ(VertexBatch_CurrentVertexCount(), 0);
  Request(kPrimTriangleList, &g_textureA, 3, 10);
  VertexBatch_Flush();
  const std::vector<GLCall> draws = RecordingGL_Calls("DrawArrays");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].values, (std::vector<double>{10, 11, 12}));
#endif
}

TEST_F(VertexBatchTest, AFrozenBufferDrawsFromTheVertexAtItsByteOffset) {
  VertexBuffer buffer;
  ASSERT_TRUE(buffer.Init(24, 10, 0));
  VertexBatch_DrawArrayFromVB(kPrimTriangleList, 3, 5 * 24, 24, &g_textureA, &buffer);
  const std::vector<GLCall> draws = RecordingGL_Calls("DrawArrays");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args[1], 5);  // first vertex
  EXPECT_EQ(draws[0].args[2], 3);
  const std::vector<GLCall> binds = RecordingGL_Calls("BindBuffer");
  ASSERT_EQ(binds.size(), 2u);
  EXPECT_EQ(binds[0].args[1], buffer.Name());
  EXPECT_EQ(binds[1].args[1], 0);  // unbound afterwards
}

TEST_F(VertexBatchTest, FlushWithNoBatchStillAppliesStatesAndCommitsTheShader) {
  const int program = Shader_Add("v", "p", nullptr, nullptr, 0, nullptr);
  ASSERT_GE(program, 0);
  RecordingGL_ClearCalls();
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
  Shader_SetM(program);
  VertexBatch_Flush();
  EXPECT_EQ(RecordingGL_Count("DrawArrays"), 0);
  EXPECT_EQ(RecordingGL_Count("Disable"), 1);
  EXPECT_EQ(Shader_ActiveIndex(), program);
  EXPECT_FALSE(Shader_Dirty());
}

TEST_F(VertexBatchTest, DirectDrawsComeAfterTheBatchAndOnlyWithSomethingToDraw) {
  const TexturedVertex direct[3] = {
      {20, 0, 0, 0xFFFFFFFF, 0, 0}, {21, 0, 0, 0xFFFFFFFF, 0, 0}, {22, 0, 0, 0xFFFFFFFF, 0, 0}};
  Request(kPrimTriangleList, &g_textureA, 3);
  VertexBatch_DrawArrayEx(kPrimTriangleList, 0, direct, 24);
  EXPECT_EQ(RecordingGL_Count("DrawArrays"), 0);
  EXPECT_EQ(VertexBatch_CurrentVertexCount(), 3);  // still open
  VertexBatch_DrawArrayEx(kPrimTriangleList, 3, direct, 24);
  const std::vector<GLCall> draws = RecordingGL_Calls("DrawArrays");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].values, (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(draws[1].values, (std::vector<double>{20, 21, 22}));

  // Frozen buffers: nothing without a count, a buffer or its OpenGL name.
  VertexBuffer unmade;
  VertexBuffer made;
  ASSERT_TRUE(made.Init(24, 3, 0));
  RecordingGL_ClearCalls();
  VertexBatch_DrawArrayFromVB(kPrimTriangleList, 0, 0, 24, nullptr, &made);
  VertexBatch_DrawArrayFromVB(kPrimTriangleList, 3, 0, 24, nullptr, nullptr);
  VertexBatch_DrawArrayFromVB(kPrimTriangleList, 3, 0, 24, nullptr, &unmade);
  EXPECT_EQ(RecordingGL_Count("DrawArrays"), 0);
  EXPECT_FALSE(unmade.IsValid());
  EXPECT_TRUE(made.IsValid());
}

TEST_F(VertexBatchTest, FrozenBuffersUploadForStreamingOnlyWhenUpdatedOften) {
  struct Case {
    int flags;
    double usage;
  };
  const Case cases[] = {{0, GL_STATIC_DRAW}, {2, GL_STREAM_DRAW}, {1, GL_STATIC_DRAW}};
  const uint8_t bytes[48] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    RecordingGL_ClearCalls();
    VertexBuffer buffer;
    ASSERT_TRUE(buffer.Init(16, 3, c.flags));
    buffer.UpdateFromBuffer(bytes, sizeof bytes);
    const std::vector<GLCall> uploads = RecordingGL_Calls("BufferData");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[1], double(sizeof bytes));
    EXPECT_EQ(uploads[0].args[3], c.usage);
    EXPECT_EQ(RecordingGL_Calls("BindBuffer").back().args[1], 0);  // unbound afterwards
  }
  // Without buffer objects no buffer is made and nothing is uploaded.
  g_SupportVBOs = false;
  VertexBuffer none;
  EXPECT_FALSE(none.Init(16, 3, 0));
  RecordingGL_ClearCalls();
  none.UpdateFromBuffer(bytes, sizeof bytes);
  EXPECT_EQ(RecordingGL_Count("BufferData"), 0);
  EXPECT_FALSE(none.IsValid());
}

// A script format with two texture-coordinate sets, read through a frozen
// buffer so the attribute pointers are the elements' byte offsets.
TEST_F(VertexBatchTest, ScriptFormatElementsGoToTheAttributeOfTheirUsageAndIndex) {
  static const GLVertexElement elements[] = {
      {0, 3, kUsagePosition}, {12, 5, kUsageColour}, {16, 2, kUsageTexCoord}, {24, 2, kUsageTexCoord}};
  static GLVertexFormat format;
  format.id = kScriptFormatBit | 2;
  format.elementCount = 4;
  format.elements = elements;
  format.byteSize = 32;
  CreateNativeVertexFormat(&format);
  VertexFormats_SetLookup([](int id) { return id == format.id ? &format : nullptr; });
  RecordingGL().attributes["in_Second"] = 5;
  const char* declared[] = {"in_Position", "in_Colour", "in_TextureCoord", "in_Second"};
  struct Case {
    const char* name;
    int attribCount;                // 0: the program lists no attributes
    std::map<int, double> offsets;  // location -> byte offset it is left pointing at
  };
  const Case cases[] = {
      {"built-in attributes", 0, {{0, 0}, {1, 12}, {2, 16}}},
      {"declared attributes", 4, {{0, 0}, {1, 12}, {2, 16}, {5, 24}}},
  };
  VertexBuffer buffer;
  ASSERT_TRUE(buffer.Init(format.id, 3, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int program = Shader_Add("v", "p", nullptr, nullptr, c.attribCount, declared);
    Shader_SetM(program);
    VertexBatch_Flush();
    RecordingGL_ClearCalls();
    VertexBatch_DrawArrayFromVB(kPrimTriangleList, 3, 0, format.id, nullptr, &buffer);
    ASSERT_EQ(RecordingGL_Count("DrawArrays"), 1);
    std::map<int, double> offsets;  // the last pointer of each location wins
    for (const GLCall& call : RecordingGL_Calls("VertexAttribPointer"))
      offsets[int(call.args[0])] = call.args[5];
    EXPECT_EQ(offsets, c.offsets);
    std::vector<double> enabled;
    for (const GLCall& call : RecordingGL_Calls("EnableVertexAttribArray")) enabled.push_back(call.args[0]);
    std::vector<double> disabled;
    for (const GLCall& call : RecordingGL_Calls("DisableVertexAttribArray")) disabled.push_back(call.args[0]);
    EXPECT_EQ(enabled, disabled);  // every array enabled for the draw is disabled after it
    EXPECT_EQ(enabled.size(), c.offsets.size());
  }
  Shader_SetM(-1);
  VertexBatch_Flush();
  VertexFormats_SetLookup(nullptr);
  FreeVertexFormat(&format);
}

TEST_F(VertexBatchTest, AnUnknownScriptFormatIsLoggedAndDrawsNothing) {
  VertexBatch_AllocVerts(kPrimTriangleList, nullptr, kScriptFormatBit | 7, 3);
  VertexBatch_Flush();
  EXPECT_EQ(RecordingGL_Count("DrawArrays"), 0);
  EXPECT_NE(std::find(console.lines.begin(), console.lines.end(), "Invalid vertex format: 0x1000007\n"),
            console.lines.end());
}

TEST_F(VertexBatchTest, AFormatWithoutAVertexSizeCountsSingleBytes) {
  // A script format with no elements, and an id that is no layout at all.
  static GLVertexFormat empty;
  empty.id = kScriptFormatBit | 2;
  CreateNativeVertexFormat(&empty);
  VertexFormats_SetLookup([](int id) { return id == empty.id ? &empty : nullptr; });
  VertexBuffer buffer;
  for (const int format : {empty.id, 0}) {
    SCOPED_TRACE(format);
    console.lines.clear();
    EXPECT_EQ(VertexFormats_Size(format), 1);
    EXPECT_NE(VertexBatch_AllocVerts(kPrimTriangleList, nullptr, format, 3), nullptr);
    EXPECT_EQ(VertexBatch_CurrentVertexCount(), 3);
    VertexBatch_Flush();
    ASSERT_TRUE(buffer.Init(format, 3, 0));
    VertexBatch_DrawArrayFromVB(kPrimTriangleList, 3, 5, format, &g_textureA, &buffer);
    char line[64];
    std::snprintf(line, sizeof line, "Invalid vertex format: 0x%x\n", format);
    EXPECT_NE(std::find(console.lines.begin(), console.lines.end(), line), console.lines.end());
  }
  VertexFormats_SetLookup(nullptr);
  FreeVertexFormat(&empty);
}

TEST_F(VertexBatchTest, ALayoutNoFamilyServesIsDroppedAtTheFlush) {
  // A script format with position and texture coordinates but no colour.
  static const GLVertexElement elements[] = {{0, 3, kUsagePosition}, {12, 2, kUsageTexCoord}};
  static GLVertexFormat format;
  format.id = kScriptFormatBit | 1;
  format.elementCount = 2;
  format.elements = elements;
  format.byteSize = 20;
  CreateNativeVertexFormat(&format);
  VertexFormats_SetLookup([](int id) { return id == format.id ? &format : nullptr; });
  VertexBatch_AllocVerts(kPrimTriangleList, nullptr, format.id, 3);
  VertexBatch_Flush();
  EXPECT_EQ(RecordingGL_Count("DrawArrays"), 0);
  EXPECT_EQ(VertexBatch_OpenType(), -1);  // closed all the same
  VertexFormats_SetLookup(nullptr);
  FreeVertexFormat(&format);
}

}  // namespace
