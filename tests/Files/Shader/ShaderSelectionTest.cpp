#include <gtest/gtest.h>

#include "Files/Shader/ShaderSelection.h"
#include "Files/Shader/ShaderTable.h"
#include "common/graphics/RecordingGraphics.h"

namespace {

// Two records without programs (as when compiling failed): selection and
// commits work the same, uploads are skipped.
class ShaderSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Shader_Init();
    const char* sources[8] = {};
    a = AddShader("sh_a", 1, sources, nullptr, nullptr, 0, nullptr, 0);
    b = AddShader("sh_b", 1, sources, nullptr, nullptr, 0, nullptr, 1);
    a->baseTextureStage = 3;
    b->baseTextureStage = -1;
  }
  void TearDown() override {
    Shader_Quit();
    g_DefaultTextureStage = 0;
  }
  size_t Flushes() { return graphics->Count(GraphicsOp::Flush); }
  void Activate(Shader* shader) {
    Shader_SetAndCommit(shader);
    graphics->ClearLog();
  }

  ScopedRecordingGraphics graphics;
  Shader* a = nullptr;
  Shader* b = nullptr;
};

TEST_F(ShaderSelectionTest, SettingCommitsAtOnceUnlessItCancelsAPendingChange) {
  Shader_SetAndCommit(a);
  EXPECT_EQ(g_ActiveUserShader, a);
  EXPECT_EQ(g_DefaultTextureStage, 3);
  EXPECT_EQ(Flushes(), 1u);

  graphics->ClearLog();
  Shader_SetAndCommit(a);  // already active: nothing
  EXPECT_EQ(Flushes(), 0u);

  Shader_SetAndCommit(nullptr);  // back to the built-in shaders, at once
  EXPECT_EQ(Flushes(), 1u);
  EXPECT_EQ(g_ActiveUserShader, nullptr);
  EXPECT_EQ(g_DefaultTextureStage, 0);
  EXPECT_EQ(g_ShaderDirty, 0);
}

TEST_F(ShaderSelectionTest, ResetAlwaysFlushesAndCommitsOnlyAnActiveUserShader) {
  Shader_ResetAndCommit();
  EXPECT_EQ(Flushes(), 1u);

  Activate(a);
  Shader_ResetAndCommit();
  EXPECT_EQ(g_ActiveUserShader, nullptr);
  EXPECT_EQ(g_NextActiveUserShader, nullptr);
  EXPECT_EQ(g_DefaultTextureStage, 0);
  EXPECT_GE(Flushes(), 1u);

  // A pending shader that never became active is simply dropped.
  Shader_Set(b);
  graphics->ClearLog();
  Shader_ResetAndCommit();
  EXPECT_EQ(Flushes(), 1u);
  EXPECT_EQ(g_NextActiveUserShader, nullptr);
  EXPECT_EQ(g_ShaderDirty, 0);
}

TEST_F(ShaderSelectionTest, EngineSelectionStaysPendingUntilCommitted) {
  Activate(a);
  Shader_Set(b);
  EXPECT_EQ(g_ShaderDirty, 1);
  EXPECT_EQ(g_ActiveUserShader, a);
  EXPECT_EQ(Flushes(), 0u);

  // Choosing the active shader again while another is pending cancels it.
  Shader_Set(a);
  EXPECT_EQ(g_NextActiveUserShader, a);
  EXPECT_EQ(g_ShaderDirty, 0);

  Shader_Set(b);
  Shader_CommitForUniforms();
  EXPECT_EQ(g_ActiveUserShader, b);
  EXPECT_EQ(g_DefaultTextureStage, -1);
  EXPECT_EQ(g_ShaderDirty, 0);
  // A setter with nothing pending flushes the batch only.
  graphics->ClearLog();
  Shader_CommitForUniforms();
  EXPECT_EQ(Flushes(), 1u);
}

}  // namespace
