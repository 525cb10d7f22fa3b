// Matrices and sampler settings on the recording OpenGL.
#include <vector>

#include "OpenGLFixtures.h"

namespace {

using GLStatesTest = RecordedGLTest;

std::vector<float> Matrix(int slot) {
  std::vector<float> m(16);
  GL_GetMatrix(slot, m.data());
  return m;
}

std::vector<float> Product(const qjMatrix& a, const qjMatrix& b) {
  qjMatrix out;
  qjMatrix::Multiply(&out, &a, &b);
  return std::vector<float>(out.m, out.m + 16);
}

TEST_F(GLStatesTest, SetMatricesKeepsWhatIsNotGivenAndRecomputesTheProducts) {
  qjMatrix world, view, projection, identity;
  qjMatrix::SetZRotation(&world, 30.0f);
  world.m[12] = 5.0f;
  qjMatrix::SetXRotation(&view, 10.0f);
  qjMatrix::SetIdentity(&projection);
  projection.m[0] = 0.5f;
  projection.m[13] = -1.0f;
  qjMatrix::SetIdentity(&identity);
  GL_SetMatrices(identity.m, identity.m, projection.m);

  // The world alone: the camera is unchanged.
  Graphics::m_ViewFrustumDirty = false;
  const int stamp = g_MatrixSetID;
  Request(kPrimTriangleList, nullptr, 3);
  GL_SetMatrices(world.m, nullptr, nullptr);
  EXPECT_EQ(RecordingGL_Count("DrawArrays"), 1);  // the batch drew with the old matrices
  EXPECT_GT(g_MatrixSetID, stamp);
  EXPECT_FALSE(Graphics::m_ViewFrustumDirty);
  EXPECT_EQ(Matrix(eMatrix_WorldView), std::vector<float>(world.m, world.m + 16));
  EXPECT_EQ(Matrix(eMatrix_WorldViewProjection), Product(world, projection));

  // The view alone: the world stays, both products follow.
  GL_SetMatrices(nullptr, view.m, nullptr);
  EXPECT_TRUE(Graphics::m_ViewFrustumDirty);
  EXPECT_EQ(Matrix(eMatrix_World), std::vector<float>(world.m, world.m + 16));
  const std::vector<float> worldView = Product(world, view);
  EXPECT_EQ(Matrix(eMatrix_WorldView), worldView);
  qjMatrix wv;
  std::copy(worldView.begin(), worldView.end(), wv.m);
  EXPECT_EQ(Matrix(eMatrix_WorldViewProjection), Product(wv, projection));

  // The products cannot be set on their own.
  GL_SetMatrix(eMatrix_WorldViewProjection, identity.m);
  EXPECT_EQ(Matrix(eMatrix_WorldViewProjection), Product(wv, projection));
}

TEST_F(GLStatesTest, ANewProjectionAppliesTheCullModeForTheTarget) {
  qjMatrix identity;
  qjMatrix::SetIdentity(&identity);
  g_States.SetRenderState(eRenderState_CullMode, 1);
  VertexBatch_Flush();
  // A surface became the target without the cull state being requested again.
  g_RenderTargetActive = -1;
  RecordingGL_ClearCalls();
  GL_SetMatrix(eMatrix_Projection, identity.m);
  const std::vector<GLCall> fronts = RecordingGL_Calls("FrontFace");
  ASSERT_EQ(fronts.size(), 1u);
  EXPECT_EQ(fronts[0].args[0], GL_CW);
  g_RenderTargetActive = 1;
}

// A camera sets its view and projection together; the back end flushes and
// works out the products once, and must leave what two sets in a row leave.
TEST_F(GLStatesTest, ViewAndProjectionSetTogetherLeaveWhatTwoSetsLeave) {
  qjMatrix world, view, projection, oldView, oldProjection;
  qjMatrix::SetZRotation(&world, 30.0f);
  world.m[12] = 5.0f;
  qjMatrix::SetXRotation(&view, 10.0f);
  view.m[14] = -3.0f;
  qjMatrix::SetIdentity(&projection);
  projection.m[0] = 0.5f;
  projection.m[5] = -0.25f;
  projection.m[13] = -1.0f;
  qjMatrix::SetYRotation(&oldView, 20.0f);
  qjMatrix::SetIdentity(&oldProjection);
  oldProjection.m[10] = 2.0f;

  struct Outcome {
    std::vector<std::vector<float>> matrices;
    std::vector<GLCall> uploads, fronts;
    int draws = 0;
    bool frustumDirty = false, stampMoved = false;
  };
  const auto run = [&](bool together) {
    GL_SetMatrices(world.m, oldView.m, oldProjection.m);
    g_States.SetRenderState(eRenderState_CullMode, 1);
    VertexBatch_Flush();
    g_RenderTargetActive = -1;  // the front face differs from the window's
    Request(kPrimTriangleList, nullptr, 3);
    RecordingGL_ClearCalls();
    Graphics::m_ViewFrustumDirty = false;
    const uint32_t stamp = Graphics::m_MatrixStamp;
    if (together) {
      Graphics::SetMatrices(nullptr, view.m, projection.m);
    } else {
      Graphics::SetMatrix(eMatrix_View, view.m);
      Graphics::SetMatrix(eMatrix_Projection, projection.m);
    }
    Outcome out;
    out.draws = RecordingGL_Count("DrawArrays");
    out.frustumDirty = Graphics::m_ViewFrustumDirty;
    out.stampMoved = Graphics::m_MatrixStamp != stamp;
    out.fronts = RecordingGL_Calls("FrontFace");
    for (int slot = 0; slot < eMatrix_Count; ++slot) out.matrices.push_back(Matrix(slot));
    Request(kPrimTriangleList, nullptr, 3);
    VertexBatch_Flush();
    out.uploads = RecordingGL_Calls("UniformMatrix4fv");
    g_RenderTargetActive = 1;
    return out;
  };
  const Outcome apart = run(false);
  const Outcome together = run(true);
  EXPECT_EQ(together.draws, 1);  // the open batch drew with the old matrices
  EXPECT_EQ(together.draws, apart.draws);
  EXPECT_TRUE(together.frustumDirty);
  EXPECT_TRUE(together.stampMoved);
  EXPECT_EQ(together.matrices, apart.matrices);
  EXPECT_EQ(together.matrices[eMatrix_WorldView], Product(world, view));
  ASSERT_EQ(together.fronts.size(), 1u);
  ASSERT_EQ(apart.fronts.size(), 1u);
  EXPECT_EQ(together.fronts[0].args, apart.fronts[0].args);
  ASSERT_EQ(together.uploads.size(), 2u);  // the old matrices, then the new
  ASSERT_EQ(apart.uploads.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(together.uploads[i].values, apart.uploads[i].values) << i;

  // Nothing given: nothing flushed, nothing marked.
  Request(kPrimTriangleList, nullptr, 3);
  RecordingGL_ClearCalls();
  Graphics::m_ViewFrustumDirty = false;
  const uint32_t stamp = Graphics::m_MatrixStamp;
  Graphics::SetMatrices(nullptr, nullptr, nullptr);
  EXPECT_EQ(RecordingGL_Count("DrawArrays"), 0);
  EXPECT_FALSE(Graphics::m_ViewFrustumDirty);
  EXPECT_EQ(Graphics::m_MatrixStamp, stamp);
}

TEST_F(GLStatesTest, SamplerSettingsAreKeptPerStageForTheEightStagesOnly) {
  const int changes = g_TexParamUpdateID;
  const uint32_t otherStage = g_TextureMaxAniso[2];
  GL_SetSamplerState(3, eSamplerState_MinMip, RenderState_FloatBits(2.5f));
  GL_SetSamplerState(3, eSamplerState_MaxAniso, 7);
  GL_SetSamplerState(3, eSamplerState_MipEnable, 1);  // read from the manager, counted all the same
  EXPECT_FLOAT_EQ(g_TextureMinMip[3], 2.5f);
  EXPECT_EQ(g_TextureMaxAniso[3], 7u);
  EXPECT_EQ(g_TextureMaxAniso[2], otherStage);
  EXPECT_EQ(g_TexParamUpdateID, changes + 3);
  for (int stage : {-1, 8}) GL_SetSamplerState(stage, eSamplerState_MaxAniso, 5);
  EXPECT_EQ(g_TexParamUpdateID, changes + 3);
}

}  // namespace
