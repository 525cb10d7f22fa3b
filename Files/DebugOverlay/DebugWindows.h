// The overlay's windows: each has a name, an open flag and a display bit
// shared with GraphicsPerf's flags, so that scripts, the command line and
// the "Debug" menu open and close the same window. A window whose bit is
// set in the minimised flags starts collapsed. Main thread only.
#pragma once

#include <cstdint>

class KZDebugWindowBase {
 public:
  KZDebugWindowBase(const char* name, uint32_t bit);
  virtual ~KZDebugWindowBase();
  KZDebugWindowBase(const KZDebugWindowBase&) = delete;
  KZDebugWindowBase& operator=(const KZDebugWindowBase&) = delete;

  // Open while the window's bit is set in the display flags.
  virtual void BeginRender();
  // Collapsed exactly when its bit is set in the minimised flags; the
  // background alpha of every overlay window.
  virtual void PreRender();
  virtual void Render() = 0;
  virtual void PostRender() {}
  // While the window's ImGui window is current: its collapsed state into
  // the minimised flags.
  virtual void UpdateWindowState();
  // The open flag back into the display flags.
  virtual void EndRender();

  KZDebugWindowBase* m_pNext = nullptr;
  char* m_pName;
  bool m_open = false;
  uint32_t m_bit;
};

// The seven windows in menu order, created on the overlay's first frame.
extern KZDebugWindowBase* g_pDebugWindows;
extern KZDebugWindowBase* g_pFPS;
extern KZDebugWindowBase* g_pLog;
extern KZDebugWindowBase* g_pAudio;
extern KZDebugWindowBase* g_pGCView;
extern KZDebugWindowBase* g_pTextureView;
extern KZDebugWindowBase* g_pFlexPanelView;
extern KZDebugWindowBase* g_pDebugView;

// Creates the seven (once).
void DebugWindows_Create();
void DebugWindows_Destroy();  // tests
