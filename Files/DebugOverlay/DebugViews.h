// The script debug views: a view is an overlay window, a view holds
// collapsible sections, a section holds controls bound to script variables
// through debug references (Files/Code/DebugRef.h). The "DebugView" window
// draws every view; the "Views" menu shows or hides each. Views and sections
// are handed to scripts as ids never reused, so a deleted one never names a
// later one. Main thread only.
#pragma once

#include <cstdint>

#include "Files/DebugOverlay/DebugWindows.h"

struct json_object;

// The base of views, sections and controls.
class DBGControl {
 public:
  explicit DBGControl(const char* label, int layout = 0);
  virtual ~DBGControl();
  DBGControl(const DBGControl&) = delete;
  DBGControl& operator=(const DBGControl&) = delete;

  virtual void Render() = 0;
  // Adds this control's members to object (JSON of its variables' values).
  virtual void CopyToClipboard(json_object* /*object*/) {}
  // Writes value through the references named key.
  virtual void CopyFromClipboard(const char* /*key*/, json_object* /*value*/) {}

  // Replaces the label (a copy).
  void SetLabel(const char* label);

  DBGControl* m_pNext = nullptr;
  DBGControl* m_pPrev = nullptr;
  int32_t m_layout;  // 1: a whole row; 0: label and widget in two columns
  int32_t m_id;
  int32_t m_columnMask = 1;
  char* m_pLabel = nullptr;

  static int32_t ms_globalID;
};

class DBGSection final : public DBGControl {
 public:
  DBGSection(const char* name, bool open) : DBGControl(name), m_open(open) {}
  ~DBGSection() override;
  void Render() override;
  void Add(DBGControl* control);
  // The clipboard's JSON object, member by member, to every control.
  void PasteClipboard();
  // Every control's members as pretty-printed JSON (a new string).
  char* CopyText() const;

  DBGControl* m_pFirst = nullptr;
  DBGControl* m_pLast = nullptr;
  bool m_open;
};

class DBGView final : public DBGControl {
 public:
  DBGView(const char* name, bool visible, int x, int y, int width, int height);
  ~DBGView() override;
  void Render() override;
  void Add(DBGSection* section);
  // Appends control to the last section, made ("Default", open) when none.
  void Add(DBGControl* control);

  bool m_visible;
  bool m_collapsed = false;
  int32_t m_x, m_y, m_width, m_height;
  DBGSection* m_pFirst = nullptr;
  DBGSection* m_pLast = nullptr;
};

// The "DebugView" window: no ImGui window of its own, it draws every view.
class KZDebugViewControl final : public KZDebugWindowBase {
 public:
  KZDebugViewControl();
  void Render() override;
  void UpdateWindowState() override {}
};

// Views and sections by script handle: the item's id plus one (so no handle
// is the null pointer).
uintptr_t DebugView_Handle(const DBGControl* item);

DBGView* Debug_AddView(const char* name, bool visible, int x, int y, int width, int height);
DBGSection* Debug_AddSection(const char* name, bool open);
// Appends control to the current section of the current view (both made
// when missing) and shows the overlay with the "DebugView" window.
void Debug_AddControl(DBGControl* control);
bool Debug_ViewExists(uintptr_t handle);
bool Debug_SectionExists(uintptr_t handle);
bool Debug_DeleteView(uintptr_t handle);
bool Debug_DeleteSection(uintptr_t handle);

// The first view, in list order (tests, the menu).
DBGView* DebugViews_First();
// Draws every view (the "DebugView" window's contents).
void DebugViews_Render();
// The "Views" menu's items: one check item per view.
void DebugViews_FillMenu();
// Destroys every view (tests, exit).
void DebugViews_Reset();
