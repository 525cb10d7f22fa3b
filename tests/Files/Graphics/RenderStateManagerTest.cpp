/*
 * Drives the global g_States against a recording back end and checks which calls reach it. Setters
 * only record a requested value and mark it dirty where it differs from the applied one; Flush
 * sends the dirty states, and Force sends all of them. SaveStates and RestoreStates move requests
 * and textures through a fixed stack, with misuse reported on the console. Each test first creates
 * a ScopedRecordingGraphics, and those that look at dirty masks flush before they start, because
 * otherwise earlier requests would show in them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Graphics/RenderStateManager.h"
#include "tests/common/graphics/CapturedConsole.h"
#include "tests/common/graphics/RecordingGraphics.h"

namespace {

// Blend enable is 1 by default, depth writes 1, magnification filter 1.
constexpr eRenderState kBlend = eRenderState_AlphaBlendEnable;

TEST(RenderStateManager, EqualRequestChangesNoMaskAndToggleBackLeavesClean) {
  ScopedRecordingGraphics graphics;
  g_States.Flush();  // everything applied once
  ASSERT_EQ(g_States.AnyDirty(), 0u);

  g_States.SetRenderState(kBlend, 1);  // equal to the request
  g_States.SetSamplerState(0, eSamplerState_MagFilter, 1);
  EXPECT_EQ(g_States.RenderDirtyMask(), 0u);
  EXPECT_EQ(g_States.SamplerDirtyMask(0), 0u);
  EXPECT_EQ(g_States.AnyDirty(), 0u);

  g_States.SetRenderState(kBlend, 0);
  // The bit number is the state number.
  EXPECT_EQ(g_States.RenderDirtyMask(), uint64_t(1) << kBlend);
  EXPECT_NE(g_States.AnyDirty(), 0u);
  g_States.SetRenderState(kBlend, 1);  // back to the applied value
  EXPECT_EQ(g_States.RenderDirtyMask(), 0u);
  EXPECT_EQ(g_States.AnyDirty(), 0u);
  EXPECT_EQ(g_States.GetRenderState(kBlend), 1u);

  // Sampler slot 79 (stage 7, state 9) lives in the second word; any-dirty is 1.
  g_States.SetSamplerState(7, eSamplerState_MipEnable, 0);
  // A sampler slot is stage x 10 + state, here 7 x 10 + 9 = 79. It falls past the 64 bits of word
  // 0 and lands on bit 15 of word 1.
  EXPECT_EQ(g_States.SamplerDirtyMask(0), 0u);
  EXPECT_EQ(g_States.SamplerDirtyMask(1), uint64_t(1) << (79 - 64));
  EXPECT_EQ(g_States.AnyDirty(), 1u);
  // 2 is the applied default, so the request cancels itself without a flush.
  g_States.SetSamplerState(7, eSamplerState_MipEnable, 2);
  EXPECT_EQ(g_States.AnyDirty(), 0u);
}

TEST(RenderStateManager, FlushAppliesOnlyDirtyStatesInAscendingOrderAndNothingWhenClean) {
  ScopedRecordingGraphics graphics;
  g_States.Flush();
  graphics->ClearLog();

  g_States.Flush();
  EXPECT_TRUE(graphics->calls.empty());

  // Requested out of order on purpose. The flush sends render states 4 and 8 first, then sampler
  // slots 1 and 12, whatever the order of the requests.
  g_States.SetSamplerState(1, eSamplerState_AddressU, 0);
  g_States.SetRenderState(eRenderState_ZWriteEnable, 0);
  g_States.SetRenderState(eRenderState_CullMode, 2);
  g_States.SetSamplerState(0, eSamplerState_MinFilter, 0);
  g_States.Flush();
  EXPECT_EQ(graphics->Log(),
            (std::vector<std::string>{"SetRenderState(4, 0)", "SetRenderState(8, 2)",
                                      "SetSamplerState(0, 1, 0)", "SetSamplerState(1, 2, 0)"}));
  EXPECT_EQ(g_States.AnyDirty(), 0u);
  // Reads the applied value, not the request, so it shows the 0 only because a flush took place.
  EXPECT_EQ(g_States.GetCurrentSamplerState(1, eSamplerState_AddressU), 0u);
}

TEST(RenderStateManager, ForceSendsEveryStateOnceInOrder) {
  ScopedRecordingGraphics graphics;
  g_States.Flush();
  graphics->ClearLog();
  // Nothing is dirty at this point, so all the calls that follow are due to Force alone.
  g_States.Force();
  const std::vector<GraphicsCall> renders = graphics->Calls(GraphicsOp::SetRenderState);
  const std::vector<GraphicsCall> samplers = graphics->Calls(GraphicsOp::SetSamplerState);
  ASSERT_EQ(renders.size(), 38u);
  ASSERT_EQ(samplers.size(), 80u);
  ASSERT_EQ(graphics->calls.size(), 118u);
  // With the first 38 calls all render states and 118 in total, the 80 sampler calls must come
  // after them.
  for (int n = 0; n < 38; ++n) {
    EXPECT_EQ(graphics->calls[n].op, GraphicsOp::SetRenderState);
    EXPECT_EQ(renders[n].a, n);
  }
  for (int k = 0; k < 80; ++k) {
    // Slot 37, for example, is stage 3, state 7.
    EXPECT_EQ(samplers[k].a, k / 10);
    EXPECT_EQ(samplers[k].b, k % 10);
  }
  // The defaults as the back end receives them, floats as their bit patterns.
  EXPECT_EQ(graphics->appliedRender[eRenderState_SrcBlend], 5u);
  EXPECT_EQ(graphics->appliedRender[eRenderState_StencilMask], 0xFFFFFFFFu);
  EXPECT_EQ(RenderState_BitsFloat(graphics->appliedRender[eRenderState_FogEnd]), 1.0f);
  EXPECT_EQ(RenderState_BitsFloat(graphics->appliedSampler[3 * 10 + eSamplerState_MaxMip]), 16.0f);
  EXPECT_EQ(graphics->appliedSampler[5 * 10 + eSamplerState_MipEnable], 2u);
}

TEST(RenderStateManager, OutOfRangeRequestsAreIgnoredAndAnswerZero) {
  ScopedRecordingGraphics graphics;
  g_States.Flush();
  struct Case {
    int stage;
    int state;
  } cases[] = {{8, 0}, {0, 10}, {-1, 0}, {0, -1}};
  // Stage and state must be checked separately. Stage 0 with state 10 would otherwise become slot
  // 10, which is state 0 of stage 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stage) + "/" + std::to_string(c.state));
    g_States.SetSamplerState(c.stage, eSamplerState(c.state), 7);
    EXPECT_EQ(g_States.AnyDirty(), 0u);
    EXPECT_EQ(g_States.GetSamplerState(c.stage, eSamplerState(c.state)), 0u);
    EXPECT_EQ(g_States.GetCurrentSamplerState(c.stage, eSamplerState(c.state)), 0u);
  }
  // The last render state is 37, so 38 is the first number out of range.
  g_States.SetRenderState(eRenderState(38), 1);
  EXPECT_EQ(g_States.AnyDirty(), 0u);
  EXPECT_EQ(g_States.GetRenderState(eRenderState(38)), 0u);
  EXPECT_EQ(g_States.GetTexture(8), nullptr);
}

TEST(RenderStateManager, StackHoldsThirtyOneSavesAndReportsOverflow) {
  ScopedRecordingGraphics graphics;
  CapturedConsole console;
  // Each save carries its own number in AlphaRef, so a later restore tells which entry it came
  // from.
  for (uint32_t save = 1; save <= 31; ++save) {
    g_States.SetRenderState(eRenderState_AlphaRef, save);
    g_States.SaveStates();
  }
  EXPECT_TRUE(console.lines.empty());
  g_States.SetRenderState(eRenderState_AlphaRef, 32);
  // The 32nd save is dropped: it prints the message and leaves the top at 31, so the entries
  // already saved are not overwritten.
  g_States.SaveStates();
  EXPECT_EQ(console.lines, std::vector<std::string>{"GPU state stack has run out of space\n"});
  EXPECT_EQ(g_States.StackTop(), 31);

  g_States.SetRenderState(eRenderState_AlphaRef, 99);
  g_States.RestoreStates(false);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_AlphaRef), 31u);  // the 31st, not the lost 32nd
  // The restore took the top down to 30, and a peek reads the entry below it without removing it.
  EXPECT_EQ(g_States.PeekPrevState(eRenderState_AlphaRef), 30u);
}

TEST(RenderStateManager, EmptyStackRestoreAndPeeksReportAndRequestTheBottomEntry) {
  ScopedRecordingGraphics graphics;
  CapturedConsole console;
  g_States.SetRenderState(eRenderState_AlphaRef, 40);
  g_States.SaveStates();
  g_States.RestoreStates(false);  // stack empty again; bottom entry still holds 40
  g_States.SetRenderState(eRenderState_AlphaRef, 7);
  // Drops earlier output so that the final comparison sees only the three calls made on the empty
  // stack.
  console.lines.clear();

  // On an empty stack the restore reports the misuse but still requests the bottom entry, which
  // brings AlphaRef from 7 back to 40. The peeks below answer 0 instead.
  g_States.RestoreStates(false);
  EXPECT_EQ(g_States.StackTop(), 0);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_AlphaRef), 40u);
  EXPECT_EQ(g_States.PeekPrevState(eRenderState_AlphaRef), 0u);
  EXPECT_EQ(g_States.PeekPrevSamplerState(0, eSamplerState_MagFilter), 0u);
  EXPECT_EQ(console.lines,
            (std::vector<std::string>{
                "Attempting to drop below bottom of GPU state stack\n",
                "RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n",
                "RenderStateManager::PeekPrevSamplerState() - state stack is empty so nothing to read\n"}));
}

TEST(RenderStateManager, RestoreRequestsOnlyDifferencesAndRebindsSavedTextures) {
  ScopedRecordingGraphics graphics;
  int pageA = 0, pageB = 0;
  Graphics::SetTexture(0, &pageA);
  Graphics::SetTexture(2, &pageB);
  g_States.Flush();
  g_States.SaveStates();
  g_States.SetRenderState(eRenderState_ZWriteEnable, 0);
  // Comes after the save, so the stack still holds pageA for stage 0 while the stage itself is
  // empty.
  Graphics::SetTexture(0, nullptr);
  graphics->ClearLog();

  g_States.RestoreStates(false);
  EXPECT_TRUE(graphics->calls.empty());  // requests only
  EXPECT_EQ(g_States.AnyDirty(), 0u);    // depth writes back at the applied value
  // With false the saved textures are ignored: pageA was saved for this stage but is not bound
  // again.
  EXPECT_EQ(g_States.GetTexture(0), nullptr);

  g_States.SaveStates();  // saves the nulled stage 0
  g_States.RestoreStates(true);
  std::vector<std::string> log = graphics->Log();
  // One Flush and one bind for each of the 8 stages. The bind of stage n is therefore call n + 1,
  // which puts stage 2 at index 3.
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(log[0], "Flush()");
  EXPECT_EQ(graphics->calls[1].pointer, nullptr);
  EXPECT_EQ(graphics->calls[3].pointer, &pageB);
  EXPECT_EQ(g_States.GetTexture(2), &pageB);
}

TEST(RenderStateManager, FreedTextureIsNeverBoundAgainByARestore) {
  ScopedRecordingGraphics graphics;
  int page = 0;
  Graphics::SetTexture(1, &page);
  g_States.SaveStates();
  // A second save puts the texture in two stack entries, and freeing it has to clear both as well
  // as the current binding.
  g_States.SaveStates();
  Graphics::FreeTexture(&page);
  EXPECT_EQ(g_States.GetTexture(1), nullptr);

  g_States.RestoreStates(true);
  EXPECT_EQ(graphics->boundTextures[1], nullptr);
  g_States.RestoreStates(true);
  EXPECT_EQ(graphics->boundTextures[1], nullptr);

  // Saved, restored (the stack is empty again), then freed: a restore on the
  // empty stack reads the bottom entry, which must not hand it back.
  int other = 0;
  Graphics::SetTexture(1, &other);
  g_States.SaveStates();
  g_States.RestoreStates(false);
  Graphics::FreeTexture(&other);
  // Catches the message printed by a restore on an empty stack.
  CapturedConsole quiet;
  g_States.RestoreStates(true);
  EXPECT_EQ(graphics->boundTextures[1], nullptr);
  const std::vector<GraphicsCall> binds = graphics->Calls(GraphicsOp::SetTexture);
  ASSERT_GE(binds.size(), 8u);
  // The last eight binds are stages 0 to 7, so stage 1 is the seventh from the end.
  EXPECT_EQ(binds[binds.size() - 7].a, 1);
  EXPECT_EQ(binds[binds.size() - 7].pointer, nullptr);  // stage 1 of the last restore

  g_States.ClearTexture(nullptr);  // does nothing
}

TEST(RenderStateManager, ResetKeepsTheEquationStatesAndTheStackTop) {
  ScopedRecordingGraphics graphics;
  g_States.SetRenderState(eRenderState_BlendOp, 3);
  g_States.SetRenderState(eRenderState_SrcBlend, 2);
  // Reset keeps the applied blend operation, so the 3 has to be flushed first; a mere request
  // would not count.
  g_States.Flush();
  g_States.SaveStates();
  g_States.Reset();
  EXPECT_EQ(g_States.GetRenderState(eRenderState_BlendOp), 3u);  // applied value kept
  EXPECT_EQ(g_States.GetRenderState(eRenderState_SrcBlend), 5u);
  EXPECT_EQ(g_States.StackTop(), 1);
  // All bits set: after a reset nothing counts as already applied.
  EXPECT_EQ(g_States.AnyDirty(), ~uint64_t(0));
}

TEST(RenderStateManager, WritesThirtySevenRequestedWordsInOneWrite) {
  ScopedRecordingGraphics graphics;
  g_States.SetRenderState(eRenderState_ZTestEnable, 1);
  // Four different bytes reveal the byte order in the buffer. There is no flush before the write,
  // so the words written are the requests, not the applied values.
  g_States.SetRenderState(eRenderState_BlendOpAlpha, 0x01020304);
  struct Sink {
    std::vector<uint8_t> bytes;
    int writes = 0;
  } sink;
  const int written =
      g_States.WriteStatesToBuffer(&sink, [](void* buffer, const void* data, int size, int count) {
        auto* target = static_cast<Sink*>(buffer);
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Appending size x count bytes keeps the sink independent of how the caller splits the
        // two.
        target->bytes.insert(target->bytes.end(), bytes, bytes + size * count);
        ++target->writes;
      });
  EXPECT_EQ(written, 37);
  EXPECT_EQ(sink.writes, 1);
  // 37 words of 4 bytes. State 0 is left out, so state n starts at byte 4 x (n - 1), which puts
  // state 6 at 20.
  ASSERT_EQ(sink.bytes.size(), 148u);
  EXPECT_EQ(sink.bytes[0], 1);      // state 1 first
  EXPECT_EQ(sink.bytes[4 * 5], 5);  // state 6, source alpha
  EXPECT_EQ((std::vector<uint8_t>(sink.bytes.end() - 4, sink.bytes.end())),
            (std::vector<uint8_t>{4, 3, 2, 1}));  // state 37, little-endian
}

}  // namespace
