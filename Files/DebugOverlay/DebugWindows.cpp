/*
 * Carries window state between Dear ImGui and the shared flags in GraphicsPerf. BeginRender loads
 * the open flag from the display flags and EndRender stores it back, so a window closed during
 * Render stays closed. PreRender and UpdateWindowState make the same round trip for the collapsed
 * state, the first before the window's Begin and the second before its End. Creation links the
 * windows into one list, which DebugWindows_Destroy walks.
 */
#include "Files/DebugOverlay/DebugWindows.h"

#include <imgui.h>

#include <cstdio>
#include <cstring>

#include "Files/DebugOverlay/AudioWindow.h"
#include "Files/DebugOverlay/DebugOverlay.h"
#include "Files/DebugOverlay/DebugViews.h"
#include "Files/DebugOverlay/FlexPanelWindow.h"
#include "Files/DebugOverlay/FpsWindow.h"
#include "Files/DebugOverlay/LogWindow.h"
#include "Files/DebugOverlay/MemoryWindow.h"
#include "Files/DebugOverlay/TextureWindow.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/VertexBatch.h"

KZDebugWindowBase* g_pDebugWindows = nullptr;
KZDebugWindowBase* g_pFPS = nullptr;
KZDebugWindowBase* g_pLog = nullptr;
KZDebugWindowBase* g_pAudio = nullptr;
KZDebugWindowBase* g_pGCView = nullptr;
KZDebugWindowBase* g_pTextureView = nullptr;
KZDebugWindowBase* g_pFlexPanelView = nullptr;
KZDebugWindowBase* g_pDebugView = nullptr;

namespace {

// Leaves out the overlay's own open bit, so closing or expanding a single window cannot clear it.
constexpr uint32_t kWindowBits = ~kPerfOverlayOpen;

char* CopyName(const char* name) {
  const size_t length = std::strlen(name);
  char* copy = new char[length + 1];
  std::memcpy(copy, name, length + 1);
  return copy;
}

// With a null tail the window becomes the head of the list, which is why DebugWindows_Create
// stores the first result in g_pDebugWindows too.
KZDebugWindowBase* Chain(KZDebugWindowBase*& tail, KZDebugWindowBase* window) {
  if (tail != nullptr) tail->m_pNext = window;
  tail = window;
  return window;
}

}  // namespace

KZDebugWindowBase::KZDebugWindowBase(const char* name, uint32_t bit) : m_pName(CopyName(name)), m_bit(bit) {}

KZDebugWindowBase::~KZDebugWindowBase() { delete[] m_pName; }

void KZDebugWindowBase::BeginRender() {
  // A window with bit 0 has no flag to follow and keeps its own m_open.
  if (m_bit != 0) m_open = (m_bit & GraphicsPerf::ms_DisplayFlags & kWindowBits) != 0;
}

void KZDebugWindowBase::PreRender() {
  // These settings apply to the next Begin, so they have to be made before Render opens the
  // window.
  ImGui::SetNextWindowCollapsed((m_bit & GraphicsPerf::ms_MinimisedFlags & kWindowBits) != 0,
                                ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(GraphicsPerf::ms_debugAlpha);
}

void KZDebugWindowBase::UpdateWindowState() {
  if (ImGui::IsWindowCollapsed())
    GraphicsPerf::ms_MinimisedFlags |= m_bit;
  else
    GraphicsPerf::ms_MinimisedFlags &= ~(m_bit & kWindowBits);
}

void KZDebugWindowBase::EndRender() {
  if (m_bit == 0) return;
  if (m_open)
    GraphicsPerf::ms_DisplayFlags |= m_bit;
  else
    GraphicsPerf::ms_DisplayFlags &= ~(m_bit & kWindowBits);
}

void DebugWindows_Create() {
  if (g_pDebugWindows != nullptr) return;
  KZDebugWindowBase* tail = nullptr;
  g_pDebugWindows = g_pFPS = Chain(tail, new KZFPSWindow());
  g_pLog = Chain(tail, new KZLogWindow());
  g_pAudio = Chain(tail, new KZAudioWindow());
  g_pGCView = Chain(tail, new KZMemoryView());
  g_pTextureView = Chain(tail, new KZTextureView());
  g_pFlexPanelView = Chain(tail, new KZFlexPanelView());
  g_pDebugView = Chain(tail, new KZDebugViewControl());
  DebugOverlay_SetViewsMenu(DebugViews_FillMenu);
}

void DebugWindows_Destroy() {
  for (KZDebugWindowBase* window = g_pDebugWindows; window != nullptr;) {
    KZDebugWindowBase* next = window->m_pNext;
    delete window;
    window = next;
  }
  g_pDebugWindows = g_pFPS = g_pLog = g_pAudio = g_pGCView = g_pTextureView = g_pFlexPanelView =
      g_pDebugView = nullptr;
}
