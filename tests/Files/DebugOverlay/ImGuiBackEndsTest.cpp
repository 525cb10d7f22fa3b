// Dear ImGui's two back ends on the runner: draw lists into the batch with
// scissor, states and matrices; the runner's input into ImGui.
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "Files/DebugOverlay/ImGuiPlatform.h"
#include "Files/DebugOverlay/ImGuiRenderer.h"
#include "Files/DebugOverlay/ImGuiSetup.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/PerfDebugDraw.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/PlatformInput.h"
#include "Files/OpenGL/VertexBatch.h"
#include "tests/Files/DebugOverlay/BatchCapture.h"

namespace {

// One draw list of `vertices` vertices (vertex i at (i, 2i)) and the given commands.
struct DrawListFixture {
  // The list takes ImGui's shared data, so the context must exist first; the test fixture's
  // constructor sees to that with ImGui_DoInit.
  ImDrawList list{ImGui::GetDrawListSharedData()};
  // Points into this same object, and data points at this array in turn, so a fixture must not be
  // copied or moved.
  ImDrawList* lists[1] = {&list};
  ImDrawData data;

  explicit DrawListFixture(int vertices) {
    list.VtxBuffer.resize(vertices);
    // A vertex's position encodes its number, so a test can tell from the captured x which vertex
    // an index reached.
    for (int i = 0; i < vertices; ++i)
      list.VtxBuffer[i] = ImDrawVert{ImVec2(float(i), float(2 * i)), ImVec2(0.25f, 0.5f), 0x80402010u};
    data.Valid = true;
    data.CmdLists = lists;
    data.CmdListsCount = 1;
    data.DisplayPos = ImVec2(0, 0);
    data.DisplaySize = ImVec2(640, 480);
    data.FramebufferScale = ImVec2(1, 1);
  }
  // A command drawing `count` indices starting at `first`, each index k -> k % vertices.
  void Command(ImVec4 clip, unsigned count, unsigned vtxOffset = 0) {
    ImDrawCmd command;
    command.ClipRect = clip;
    // A made-up handle that is only compared, not a real texture.
    command.TextureId = reinterpret_cast<ImTextureID>(uintptr_t(0x1234));
    command.VtxOffset = vtxOffset;
    // Taken before the indices are added, so each command starts at its own run in the shared
    // index buffer.
    command.IdxOffset = unsigned(list.IdxBuffer.Size);
    command.ElemCount = count;
    // Indices wrap at 1000 whatever the list's size, so the vertex offset plus the smaller of
    // count and 1000 must not exceed the vertex count. With 10 vertices and no offset, at most 10
    // indices are valid.
    for (unsigned k = 0; k < count; ++k) list.IdxBuffer.push_back(ImDrawIdx(k % 1000));
    list.CmdBuffer.push_back(command);
  }
  // ImGui's callback type is a plain function pointer, so the lambdas passed here cannot capture
  // and report through statics or globals.
  void Callback(ImDrawCallback callback) {
    ImDrawCmd command;
    command.UserCallback = callback;
    list.CmdBuffer.push_back(command);
  }
};

struct ImGuiBackEnds : ::testing::Test {
  ImGuiBackEnds() {
    ImGui_DoInit();
    GraphicsPerf_Reset();
    // The same size as DrawListFixture's display, so the scissor put back at the end equals a
    // full-screen clip.
    g_DeviceWidth = 640;
    g_DeviceHeight = 480;
  }
  ~ImGuiBackEnds() override {
    GraphicsPerf_Reset();
    // Keys held by a test live in global state and would still be down in the next one.
    InputState_Reset();
    InputSource_SetTypedHook(nullptr);
  }
  ScopedBatchCapture batch;
};

TEST_F(ImGuiBackEnds, ClipRectanglesBecomeScissorsAndEmptyOnesDrawNothing) {
  DrawListFixture f(30);
  // A clip holds left, top, right and bottom, a scissor a position and a size: 110 - 10 = 100 wide
  // and 70 - 20 = 50 high.
  f.Command(ImVec4(10, 20, 110, 70), 3);
  f.Command(ImVec4(50, 50, 50, 90), 3);   // empty
  f.Command(ImVec4(60, 90, 40, 100), 3);  // inverted
  f.Command(ImVec4(0, 0, 640, 480), 6, 4);
  ImGui_ImplKZGFX_RenderDrawData(&f.data);
  // Four commands give three scissors: one for each of the two drawn, and the full one put back at
  // the end.
  const std::vector<std::string> scissors = batch->Log(GraphicsOp::ScissorRect);
  EXPECT_EQ(scissors, (std::vector<std::string>{"ScissorRect(10, 20, 100, 50)", "ScissorRect(0, 0, 640, 480)",
                                                "ScissorRect(0, 0, 640, 480)"}));
  ASSERT_EQ(batch->reservations.size(), 2u);
  const Reservation& second = batch->reservations[1];
  EXPECT_EQ(second.type, kPrimTriangleList);
  EXPECT_EQ(second.format, 24);
  EXPECT_EQ(second.texture, reinterpret_cast<void*>(uintptr_t(0x1234)));
  // The vertex offset moves the indices: index k is vertex 4 + k.
  EXPECT_FLOAT_EQ(second.vertices[1].x, 5.0f);
  EXPECT_FLOAT_EQ(second.vertices[1].y, 10.0f);
  EXPECT_FLOAT_EQ(second.vertices[1].z, 0.0f);
  EXPECT_EQ(second.vertices[1].colour, 0x80402010u);
  EXPECT_FLOAT_EQ(second.vertices[1].u, 0.25f);
  // Each command's scissor is set after the batch before it was drawn.
  EXPECT_EQ(batch->calls[second.callIndex - 1].op, GraphicsOp::ScissorRect);
  // Vertices still queued would otherwise be drawn under the next command's scissor, so the flush
  // has to come first.
  EXPECT_EQ(batch->calls[second.callIndex - 2].op, GraphicsOp::Flush);
}

TEST_F(ImGuiBackEnds, TheFramebufferScaleScalesClipsAndVerticesButNotTheOrigin) {
  DrawListFixture f(10);
  f.data.DisplayPos = ImVec2(5, 5);
  f.data.FramebufferScale = ImVec2(2, 2);
  // 320 by 240 at scale 2 is the 640 by 480 framebuffer.
  f.data.DisplaySize = ImVec2(320, 240);
  f.Command(ImVec4(10, 20, 110, 70), 3);
  ImGui_ImplKZGFX_RenderDrawData(&f.data);
  // The clip is moved by the origin and then scaled: (10 - 5) * 2 = 10, (20 - 5) * 2 = 30, 100 * 2
  // = 200 and 50 * 2 = 100.
  EXPECT_EQ(batch->Log(GraphicsOp::ScissorRect)[0], "ScissorRect(10, 30, 200, 100)");
  ASSERT_EQ(batch->reservations.size(), 1u);
  // Vertex 2 at (2, 4) becomes (4, 8): scaled, with the display origin not subtracted.
  EXPECT_FLOAT_EQ(batch->reservations[0].vertices[2].x, 4.0f);
  EXPECT_FLOAT_EQ(batch->reservations[0].vertices[2].y, 8.0f);
}

TEST_F(ImGuiBackEnds, AZeroFramebufferTouchesNothing) {
  // The last size is above zero but comes to less than one pixel, so it counts as empty too.
  for (const ImVec2 size : {ImVec2(0, 480), ImVec2(640, 0), ImVec2(0.4f, 480)}) {
    DrawListFixture f(10);
    f.data.DisplaySize = size;
    f.Command(ImVec4(0, 0, 640, 480), 3);
    const int top = g_States.StackTop();
    ImGui_ImplKZGFX_RenderDrawData(&f.data);
    EXPECT_TRUE(batch->calls.empty());
    EXPECT_TRUE(batch->reservations.empty());
    // An early return must not leave a pushed state behind.
    EXPECT_EQ(g_States.StackTop(), top);
  }
}

TEST_F(ImGuiBackEnds, ALargeCommandIsDrawnInWholeTrianglesTheBatchCanTake) {
  DrawListFixture f(1000);
  f.Command(ImVec4(0, 0, 640, 480), 60000);
  ImGui_ImplKZGFX_RenderDrawData(&f.data);
  std::vector<int> counts;
  for (const Reservation& r : batch->reservations) counts.push_back(r.count);
  // 16383 is 3 * 5461; three such batches take 49149 indices and leave 60000 - 49149 = 10851.
  EXPECT_EQ(counts, (std::vector<int>{16383, 16383, 16383, 10851}));
  // The split keeps the index order: vertex 16383 of the command is index 16383 % 1000.
  EXPECT_FLOAT_EQ(batch->reservations[1].vertices[0].x, float(16383 % 1000));
  // A count that is not a multiple of 3 would cut a triangle in two and misalign those after it.
  for (int count : counts) EXPECT_EQ(count % 3, 0);
}

TEST_F(ImGuiBackEnds, StatesMatricesAndScissorArePutBack) {
  // These values differ from the overlay's own setup, so a state that is not restored would show.
  g_States.SetRenderState(eRenderState_CullMode, 2);
  g_States.SetRenderState(eRenderState_ZTestEnable, 1);
  g_States.SetRenderState(eRenderState_Lighting, 1);
  g_States.SetRenderState(eRenderState_FogEnable, 1);
  // The translation makes the view differ from the identity, so a restore that merely resets it
  // would fail.
  float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
  Graphics::SetMatrix(eMatrix_View, view);
  const std::array<float, 16> before = batch->Matrix(eMatrix_View);
  const std::array<float, 16> projection = batch->Matrix(eMatrix_Projection);
  const int top = g_States.StackTop();

  // Static, so the lambda can write to it without a capture; 99 remains if the callback never
  // runs, and the check for 0 then fails.
  static uint32_t s_cullDuring = 99;
  DrawListFixture f(10);
  f.Callback([](const ImDrawList*, const ImDrawCmd*) {
    s_cullDuring = g_States.GetRenderState(eRenderState_CullMode);
  });
  f.Command(ImVec4(0, 0, 100, 100), 3);
  ImGui_ImplKZGFX_RenderDrawData(&f.data);
  EXPECT_EQ(s_cullDuring, 0u);  // the overlay's setup while it draws

  EXPECT_EQ(g_States.GetRenderState(eRenderState_CullMode), 2u);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_ZTestEnable), 1u);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_Lighting), 1u);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_FogEnable), 1u);
  EXPECT_EQ(batch->Matrix(eMatrix_View), before);
  EXPECT_EQ(batch->Matrix(eMatrix_Projection), projection);
  // Every push of states was matched by a pop.
  EXPECT_EQ(g_States.StackTop(), top);
  EXPECT_EQ(batch->Log(GraphicsOp::ScissorRect).back(), "ScissorRect(0, 0, 640, 480)");
}

TEST_F(ImGuiBackEnds, TheResetCallbackAppliesTheSetupAgain) {
  static std::vector<uint32_t> s_seen;
  // The static keeps its contents if the test is run again in the same process.
  s_seen.clear();
  DrawListFixture f(10);
  // A callback of the game's own changes the states; the reset puts the overlay's back.
  f.Callback([](const ImDrawList*, const ImDrawCmd*) {
    g_States.SetRenderState(eRenderState_CullMode, 2);
    g_States.SetRenderState(eRenderState_ZTestEnable, 1);
  });
  // This is ImGui's special marker value, not a function; the back end must recognise it before
  // calling any callback, since calling it would crash.
  f.Callback(ImDrawCallback_ResetRenderState);
  f.Callback([](const ImDrawList*, const ImDrawCmd*) {
    s_seen.push_back(g_States.GetRenderState(eRenderState_CullMode));
    s_seen.push_back(g_States.GetRenderState(eRenderState_ZTestEnable));
  });
  ImGui_ImplKZGFX_RenderDrawData(&f.data);
  // The first callback left 2 and 1, so two zeros are seen only if the marker applied the setup
  // again.
  EXPECT_EQ(s_seen, (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(g_States.GetRenderState(eRenderState_CullMode), 0u);  // as it was before the frame
}

// ---- platform back end ----

void HoldKey(int code) {
  PlatformInput_KeyDown(code, false);
  // Passes the platform's key event on to the input state, so a key counts as held when the next
  // NewFrame reads it.
  IO_UpdateM();
}

TEST_F(ImGuiBackEnds, ThePointerAndDisplayAreDividedByTheOverlayScale) {
  g_DeviceWidth = 1280;
  g_DeviceHeight = 720;
  GraphicsPerf::ms_frameScale = 2.0f;
  PlatformInput_MouseMove(200, 100);
  PlatformInput_ButtonDown(2);
  PlatformInput_Wheel(0.5f, -1.0f);
  IO_UpdateM();
  ImGui_ImplKZ_NewFrame();
  const ImGuiIO& io = ImGui::GetIO();
  EXPECT_EQ(io.MousePos.x, 100.0f);
  EXPECT_EQ(io.MousePos.y, 50.0f);
  // 1280 / 2 = 640 and 720 / 2 = 360, as the pointer's 200 and 100 become 100 and 50.
  EXPECT_EQ(io.DisplaySize.x, 640.0f);
  EXPECT_EQ(io.DisplaySize.y, 360.0f);
  EXPECT_FALSE(io.MouseDown[0]);
  EXPECT_TRUE(io.MouseDown[1]);  // engine button 2 is ImGui's right button
  // Wheel steps are not divided by the scale; the second argument is the vertical wheel and the
  // first the horizontal one.
  EXPECT_EQ(io.MouseWheel, -1.0f);
  EXPECT_EQ(io.MouseWheelH, 0.5f);
  // ImGui asserts on a time step of zero once its first frame is past.
  EXPECT_GT(io.DeltaTime, 0.0f);
}

TEST_F(ImGuiBackEnds, KeyCodesMapAsTheTableSays) {
  std::map<int, std::string> expected = {
      {8, "Backspace"},
      {9, "Tab"},
      {13, "Enter"},
      {19, "Pause"},
      {27, "Escape"},
      {32, "Space"},
      {33, "PageUp"},
      {34, "PageDown"},
      {35, "End"},
      {36, "Home"},
      {37, "LeftArrow"},
      {38, "UpArrow"},
      {39, "RightArrow"},
      {40, "DownArrow"},
      {44, "PrintScreen"},
      {45, "Insert"},
      {46, "Delete"},
      {91, "LeftSuper"},
      {92, "RightSuper"},
      {106, "KeypadMultiply"},
      {107, "KeypadAdd"},
      {109, "KeypadSubtract"},
      {110, "KeypadDecimal"},
      {111, "KeypadDivide"},
      {160, "LeftShift"},
      {161, "RightShift"},
      {162, "LeftCtrl"},
      {163, "RightCtrl"},
      {164, "LeftAlt"},
      {165, "RightAlt"},
      {186, "Semicolon"},
      {187, "Equal"},
      {188, "Comma"},
      {189, "Minus"},
      {190, "Period"},
      {191, "Slash"},
      {192, "GraveAccent"},
      {219, "LeftBracket"},
      {220, "Backslash"},
      {221, "RightBracket"},
      {222, "Apostrophe"},
  };
  // The regular runs are filled in here: digits 48 to 57, letters 65 to 90, keypad digits 96 to
  // 105 and F1 to F12 at 112 to 123.
  for (int i = 0; i <= 9; ++i) expected[48 + i] = std::to_string(i);
  for (int i = 0; i < 26; ++i) expected[65 + i] = std::string(1, char('A' + i));
  for (int i = 0; i <= 9; ++i) expected[96 + i] = "Keypad" + std::to_string(i);
  for (int i = 1; i <= 12; ++i) expected[111 + i] = "F" + std::to_string(i);
  // Goes one past each end of the byte range, and each code missing from the map, such as 16 for
  // Shift, must give null.
  for (int code = -1; code <= 256; ++code) {
    const char* name = ImGui_ImplKZ_KeyName(code);
    const auto found = expected.find(code);
    if (found == expected.end())
      EXPECT_EQ(name, nullptr) << code;
    else
      EXPECT_STREQ(name, found->second.c_str()) << code;
  }
}

TEST_F(ImGuiBackEnds, OnlyMappedKeysReachImGuiAndModifiersFollowEveryFrame) {
  HoldKey(65);
  HoldKey(10);  // no key of the table
  HoldKey(16);  // Shift
  ImGui_ImplKZ_NewFrame();
  // A reference to ImGui's own state, so the checks after later frames read fresh values through
  // it.
  ImGuiIO& io = ImGui::GetIO();
  EXPECT_TRUE(io.KeysDown[65]);
  EXPECT_FALSE(io.KeysDown[10]);
  EXPECT_TRUE(io.KeyShift);
  EXPECT_FALSE(io.KeyCtrl);
  // KeyMap translates ImGui's key numbers into engine codes, and KeysDown is indexed by those
  // codes.
  EXPECT_EQ(io.KeyMap[ImGuiKey_Tab], 9);
  EXPECT_EQ(io.KeyMap[ImGuiKey_A], 65);
  // Every key released: the modifier goes too, in the very next frame.
  PlatformInput_KeyUp(65);
  PlatformInput_KeyUp(10);
  PlatformInput_KeyUp(16);
  IO_UpdateM();
  ImGui_ImplKZ_NewFrame();
  EXPECT_FALSE(io.KeysDown[65]);
  EXPECT_FALSE(io.KeyShift);
  // RightSuper in the key table, which must also set the modifier.
  HoldKey(92);
  ImGui_ImplKZ_NewFrame();
  EXPECT_TRUE(io.KeySuper);
}

TEST_F(ImGuiBackEnds, ATypedCharacterArrivesOnce) {
  InputSource_SetTypedHook([](uint32_t c) { ImGui_ImplKZ_AddChar(int(c)); });
  ImGuiIO& io = ImGui::GetIO();
  // The queue belongs to the shared ImGui context, so leftovers would spoil the count below.
  io.InputQueueCharacters.resize(0);
  PlatformInputEvent key;
  key.kind = PlatformInputEvent::KeyDown;
  key.scancode = 8;  // SDL_SCANCODE_E
  key.symbol = 'e';
  // The key press itself must add no character; only the text event that follows may, or each
  // typed letter would arrive twice.
  Input_Translate(key);
  PlatformInputEvent text;
  text.kind = PlatformInputEvent::Text;
  text.codepoint = 0xE9;  // "é"
  Input_Translate(text);
  ASSERT_EQ(io.InputQueueCharacters.Size, 1);
  EXPECT_EQ(io.InputQueueCharacters[0], 0xE9);
  io.InputQueueCharacters.resize(0);
}

TEST_F(ImGuiBackEnds, FontsQueuedInDifferentFramesBothSurviveTheSecondRebuild) {
  // Static storage keeps the bytes valid after the test ends, so the pointer given to
  // Debug_AddFont does not dangle.
  static std::vector<unsigned char> s_font = [] {
    std::vector<unsigned char> bytes;
    FILE* file = std::fopen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb");
    // A missing font file gives an empty vector, which the ASSERT below reports.
    if (file == nullptr) return bytes;
    // An int, so that EOF stays distinct from the byte 0xFF.
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back((unsigned char)c);
    std::fclose(file);
    return bytes;
  }();
  ASSERT_FALSE(s_font.empty());
  Debug_AddFont(s_font.data(), int(s_font.size()), 13, 0);  // Greek
  ActionFontInfo();
  // The queue is empty after a rebuild, so the second one cannot find the Greek request there and
  // must still keep its glyphs.
  EXPECT_EQ(Debug_QueuedFontCount(), 0);
  Debug_AddFont(s_font.data(), int(s_font.size()), 13, 5);  // Cyrillic
  ActionFontInfo();
  ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  // Returns null for a missing glyph, where FindGlyph would hand back the fallback and hide the
  // loss.
  EXPECT_NE(font->FindGlyphNoFallback(0x03B1), nullptr);  // alpha
  EXPECT_NE(font->FindGlyphNoFallback(0x0436), nullptr);  // zhe
  // The basic Latin letters must survive both rebuilds as well.
  EXPECT_NE(font->FindGlyphNoFallback('A'), nullptr);
}

}  // namespace
