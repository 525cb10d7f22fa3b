/*
 * Runs one ImGui frame across two hooks: the begin hook starts it with the graphics frame, and the
 * draw hook fills it with the menu bar and the open debug windows, then renders it. The flag
 * s_pending ties the two together. The menus write straight into the GraphicsPerf settings and the
 * windows' open flags, and the rectangles of drawn items are kept by label for later lookup.
 * DebugOverlay_Install must run first, since it hands these functions to the graphics, input,
 * virtual key and step code.
 */
#include "Files/DebugOverlay/DebugOverlay.h"

#include <imgui.h>

#include <map>

#include "Files/DebugOverlay/DebugWindows.h"
#include "Files/DebugOverlay/ImGuiPlatform.h"
#include "Files/DebugOverlay/ImGuiRenderer.h"
#include "Files/DebugOverlay/ImGuiSetup.h"
#include "Files/DebugOverlay/TextureGroupDisplay.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/PerfDebugDraw.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/IO/InputSource.h"
#include "Files/Input/InputDispatch.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/VertexBatch.h"
#include "Files/Step/StepHooks.h"

namespace {

constexpr int kRunnerMajor = 2024, kRunnerMinor = 0, kRunnerRevision = 0, kRunnerBuild = 32908;
constexpr float kVersionFromRight = 400.0f;

bool s_pending = false;
OverlayGameInfoSource s_gameInfo = nullptr;
void (*s_viewsMenu)() = nullptr;
// Corners by label, as left, top, right and bottom; a second item with the same label replaces the
// first.
std::map<std::string, ImVec4> s_itemRects;

void NoteItem(const char* label) {
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  s_itemRects[label] = ImVec4(min.x, min.y, max.x, max.y);
}

// MenuItem returns true only in the frame the item is activated, so the setting is written once
// per choice; checked merely draws the tick.
void ScaleItem(const char* label, bool checked, float scale) {
  if (ImGui::MenuItem(label, nullptr, checked)) GraphicsPerf::ms_frameScale = scale;
  NoteItem(label);
}

void AlphaItem(const char* label, bool checked, float alpha) {
  if (ImGui::MenuItem(label, nullptr, checked)) GraphicsPerf::ms_debugAlpha = alpha;
  NoteItem(label);
}

void SystemMenu() {
  // Both settings are copied before the items are drawn, so the old tick stays for the rest of the
  // frame in which another entry is picked.
  const float scale = GraphicsPerf::ms_frameScale, alpha = GraphicsPerf::ms_debugAlpha;
  const bool scaleOpen = ImGui::BeginMenu("Scale");
  // The rectangle is taken before the entries are submitted, because ImGui reports only the last
  // item. EndMenu is owed only when BeginMenu returned true.
  NoteItem("Scale");
  if (scaleOpen) {
    ScaleItem("x0.5", scale <= 0.5f, 0.5f);
    ScaleItem("x1", scale == 1.0f, 1.0f);
    ScaleItem("x2", scale == 2.0f, 2.0f);
    ScaleItem("x3", scale == 3.0f, 3.0f);
    ScaleItem("x4", scale == 4.0f, 4.0f);
    ImGui::EndMenu();
  }
  const bool alphaOpen = ImGui::BeginMenu("Alpha");
  NoteItem("Alpha");
  if (alphaOpen) {
    AlphaItem("0.5", alpha <= 0.5f, 0.5f);
    AlphaItem("0.8", alpha == 0.8f, 0.8f);
    AlphaItem("1.0", alpha == 1.0f, 1.0f);
    ImGui::EndMenu();
  }
}

void MenuBar() {
  if (!ImGui::BeginMainMenuBar()) return;
  const bool debugOpen = ImGui::BeginMenu("Debug");
  NoteItem("Debug");
  if (debugOpen) {
    for (KZDebugWindowBase* window = g_pDebugWindows; window != nullptr; window = window->m_pNext) {
      // MenuItem flips m_open itself, and the draw hook tests it after the menu bar, so a window
      // opens in the same frame.
      ImGui::MenuItem(window->m_pName, nullptr, &window->m_open);
      NoteItem(window->m_pName);
    }
    ImGui::EndMenu();
  }
  const bool viewsOpen = ImGui::BeginMenu("Views");
  NoteItem("Views");
  if (viewsOpen) {
    // Runs between BeginMenu and EndMenu, so the items the callback submits land in this menu.
    if (s_viewsMenu != nullptr) s_viewsMenu();
    ImGui::EndMenu();
  }
  const bool systemOpen = ImGui::BeginMenu("System");
  NoteItem("System");
  if (systemOpen) {
    SystemMenu();
    ImGui::EndMenu();
  }
  // The offset counts from the left: in a bar 1280 wide the version goes to 880.
  ImGui::SameLine(ImGui::GetWindowWidth() - kVersionFromRight);
  ImGui::Text("Kazmer v%d.%d.%d.%d", kRunnerMajor, kRunnerMinor, kRunnerRevision, kRunnerBuild);
  NoteItem("version");
  OverlayGameInfo game;
  if (DebugOverlay_GameInfo(&game)) {
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::Text(" - v%d.%d.%d.%d %s", game.major, game.minor, game.revision, game.build, game.name.c_str());
  }
  ImGui::EndMainMenuBar();
}

void ForceRenderStates() { g_States.Force(); }

void TypedCharacter(uint32_t codepoint) { ImGui_ImplKZ_AddChar(int(codepoint)); }

}  // namespace

namespace GraphicsPerf {

bool IsMouseOverDebugOverlay() {
  // GetIO needs a live ImGui context, so that is tested first. The open flag is needed too: while
  // no new ImGui frame starts, WantCaptureMouse keeps its last value and could hold the mouse
  // after the overlay closes.
  if (!ImGui_IsInitialised() || (ms_DisplayFlags & kPerfOverlayOpen) == 0) return false;
  return ImGui::GetIO().WantCaptureMouse;
}

bool IsKeyboardDebugOverlay() {
  if (!ImGui_IsInitialised() || (ms_DisplayFlags & kPerfOverlayOpen) == 0) return false;
  return ImGui::GetIO().WantCaptureKeyboard;
}

void DisplayTexGroup() { TextureGroupInfo_DrawDebugDisplay(); }
void DisplayXBGameChat() {}
void DisplayAudioSync() {}
void DisplayConsole() {}
void DisplayAudio() {}

}  // namespace GraphicsPerf

void DebugOverlay_BeginFrame() {
  // An empty window list means that setup has not run yet; ImGui is started before the windows are
  // created.
  if (g_pDebugWindows == nullptr) {
    ImGui_DoInit();
    DebugWindows_Create();
  }
  // Reset ahead of the early return, so the counters restart with each graphics frame even while
  // the overlay is hidden.
  g_numTextureSwaps = 0;
  g_numVertexBatches = 0;
  // A frame the overlay did not show stays begun: while it is hidden no
  // further ImGui frame starts.
  if (!ImGui_IsInitialised() || s_pending) return;
  ActionFontInfo();
  ImGui_ImplKZ_NewFrame();
  ImGui_ImplKZGFX_NewFrame();
  ImGui::NewFrame();
  s_pending = true;
}

void DebugOverlay_DrawOverlay() {
  if (!ImGui_IsInitialised() || !s_pending) return;
  const float scale = GraphicsPerf::ms_frameScale;
  ImGui::GetIO().DisplayFramebufferScale = ImVec2(scale, scale);
  for (KZDebugWindowBase* window = g_pDebugWindows; window != nullptr; window = window->m_pNext)
    window->BeginRender();
  s_itemRects.clear();
  MenuBar();
  for (KZDebugWindowBase* window = g_pDebugWindows; window != nullptr; window = window->m_pNext) {
    // A closed window skips only these three calls; BeginRender and EndRender reach it all the
    // same.
    if (!window->m_open) continue;
    window->PreRender();
    window->Render();
    window->PostRender();
  }
  ImGui::Render();
  ImGui_ImplKZGFX_RenderDrawData(ImGui::GetDrawData());
  s_pending = false;
  for (KZDebugWindowBase* window = g_pDebugWindows; window != nullptr; window = window->m_pNext)
    window->EndRender();
}

bool DebugOverlay_FramePending() { return s_pending; }

bool DebugOverlay_GameInfo(OverlayGameInfo* info) { return s_gameInfo != nullptr && s_gameInfo(info); }

bool DebugOverlay_ItemRect(const std::string& label, float rect[4]) {
  const auto found = s_itemRects.find(label);
  if (found == s_itemRects.end()) return false;
  rect[0] = found->second.x;
  rect[1] = found->second.y;
  rect[2] = found->second.z;
  rect[3] = found->second.w;
  return true;
}

void DebugOverlay_SetViewsMenu(void (*fill)()) { s_viewsMenu = fill; }

void DebugOverlay_NoteItem(const std::string& label) { NoteItem(label.c_str()); }

// The source is asked again for each menu bar drawn, so the version shown follows the game data
// loaded at that moment.
void DebugOverlay_Install(OverlayGameInfoSource gameInfo) {
  s_gameInfo = gameInfo;
  GraphicsPerfHooks hooks;
  hooks.beginFrame = DebugOverlay_BeginFrame;
  hooks.drawOverlay = DebugOverlay_DrawOverlay;
  hooks.endDebugDraw = GraphicsPerf::DisplayTexGroup;
  GraphicsPerf_SetHooks(hooks);
  Input_OverlayFocus().keyboard = GraphicsPerf::IsKeyboardDebugOverlay;
  Input_OverlayFocus().mouse = GraphicsPerf::IsMouseOverDebugOverlay;
  VirtualKeys_DrawHooks().begin = GraphicsPerf::BeginDebugDraw;
  VirtualKeys_DrawHooks().end = GraphicsPerf::EndDebugDraw;
  Step_Hooks().forceRenderStates = ForceRenderStates;
  InputSource_SetTypedHook(TypedCharacter);
}
