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
