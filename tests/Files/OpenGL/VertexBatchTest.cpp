#include <vector>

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
