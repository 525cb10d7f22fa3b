/*
 * Keeps a linked list of views, each owning a list of sections that own their controls. New items
 * go to the tail, so the last view and its last section are the current ones, made under the name
 * "Default" when missing. Scripts hold handles derived from item ids, and lookups and deletions
 * walk the lists to find the item. Drawing runs from the first view down through sections to
 * controls; Copy and Paste work on one section, as a JSON object its controls fill or read.
 */
#include "Files/DebugOverlay/DebugViews.h"

#include <imgui.h>
#include <json-c/json.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Files/DebugOverlay/DebugOverlay.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/IO/Clipboard.h"

// Shared by views, sections and controls, so one id never names two kinds. Nothing here sets it
// back, not even DebugViews_Reset, which keeps a handle from before a reset from matching a later
// item.
int32_t DBGControl::ms_globalID = 0;

namespace {

DBGView* s_firstView = nullptr;
DBGView* s_lastView = nullptr;

char* CopyLabel(const char* label) {
  const char* text = label != nullptr ? label : "";
  const size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

template <typename List, typename Item>
void Append(List*& first, List*& last, Item* item) {
  item->m_pPrev = last;
  item->m_pNext = nullptr;
  if (last != nullptr)
    last->m_pNext = item;
  else
    first = item;
  last = item;
}

// Takes item out without deleting it. At either end the list's own pointer moves instead of a
// neighbour's link, so removing the last view or section makes the one before it current, and
// removing a sole item leaves both ends null.
template <typename List, typename Item>
void Unlink(List*& first, List*& last, Item* item) {
  if (item->m_pPrev != nullptr)
    item->m_pPrev->m_pNext = item->m_pNext;
  else
    first = static_cast<List*>(item->m_pNext);
  if (item->m_pNext != nullptr)
    item->m_pNext->m_pPrev = item->m_pPrev;
  else
    last = static_cast<List*>(item->m_pPrev);
}

void ShowDebugView() { GraphicsPerf::ms_DisplayFlags |= kPerfOverlayOpen | kPerfWindowDebugView; }

DBGView* CurrentView() {
  if (s_lastView == nullptr) Append(s_firstView, s_lastView, new DBGView("Default", true, -1, -1, 500, 400));
  return s_lastView;
}

DBGView* FindView(uintptr_t handle) {
  for (DBGView* view = s_firstView; view != nullptr; view = static_cast<DBGView*>(view->m_pNext))
    if (DebugView_Handle(view) == handle) return view;
  return nullptr;
}

// Writes owner only on a match. Deletion needs it because a section has no link to its view.
DBGSection* FindSection(uintptr_t handle, DBGView** owner) {
  for (DBGView* view = s_firstView; view != nullptr; view = static_cast<DBGView*>(view->m_pNext)) {
    for (DBGSection* section = view->m_pFirst; section != nullptr;
         section = static_cast<DBGSection*>(section->m_pNext)) {
      if (DebugView_Handle(section) == handle) {
        if (owner != nullptr) *owner = view;
        return section;
      }
    }
  }
  return nullptr;
}

// The name tests find an item's rectangle under.
std::string ItemName(const char* prefix, int id) {
  char name[48];
  std::snprintf(name, sizeof name, "%s%d", prefix, id);
  return name;
}

// Dear ImGui's "Copy"/"Paste" button pair at the header's right edge.
bool HeaderButton(const char* label, float fromRight) {
  // The buttons are 60 wide, so an offset of 122 puts Copy from 122 to 62 before the right edge
  // and 60 puts Paste from 60 to 0, with a gap of 2.
  ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - fromRight);
  return ImGui::Button(label, ImVec2(60, 20));
}

}  // namespace

DBGControl::DBGControl(const char* label, int layout)
    : m_layout(layout), m_id(ms_globalID++), m_pLabel(CopyLabel(label)) {}

DBGControl::~DBGControl() { delete[] m_pLabel; }

void DBGControl::SetLabel(const char* label) {
  delete[] m_pLabel;
  m_pLabel = CopyLabel(label);
}

DBGSection::~DBGSection() {
  for (DBGControl* control = m_pFirst; control != nullptr;) {
    DBGControl* next = control->m_pNext;
    delete control;
    control = next;
  }
}

void DBGSection::Add(DBGControl* control) { Append(m_pFirst, m_pLast, control); }

char* DBGSection::CopyText() const {
  json_object* object = json_object_new_object();
  for (DBGControl* control = m_pFirst; control != nullptr; control = control->m_pNext)
    control->CopyToClipboard(object);
  const char* text = json_object_to_json_string_ext(object, JSON_C_TO_STRING_PRETTY);
  // The text belongs to object and goes with json_object_put, so it is copied first; the caller
  // frees the copy with delete[].
  char* copy = CopyLabel(text);
  json_object_put(object);
  return copy;
}

// Offers each member to each control without stopping at a match, so several controls can take the
// same key. Text that is not JSON, or whose top level is not an object, changes nothing.
void DBGSection::PasteClipboard() {
  std::string text;
  if (!Clipboard_Get()->GetText(text)) return;
  json_object* root = json_tokener_parse(text.c_str());
  if (root == nullptr) return;
  if (json_object_is_type(root, json_type_object)) {
    json_object_object_foreach(root, key, value) {
      for (DBGControl* control = m_pFirst; control != nullptr; control = control->m_pNext)
        control->CopyFromClipboard(key, value);
    }
  }
  json_object_put(root);
}

void DBGSection::Render() {
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_AllowItemOverlap;
  if (m_open) flags |= ImGuiTreeNodeFlags_DefaultOpen;
  const bool open = ImGui::CollapsingHeader(m_pLabel, flags);
  if (HeaderButton("Copy##foo", 122.0f)) {
    char* text = CopyText();
    Clipboard_Get()->SetText(text);
    delete[] text;
  }
  DebugOverlay_NoteItem(ItemName("Copy#", m_id));
  if (HeaderButton("Paste##foo", 60.0f)) PasteClipboard();
  DebugOverlay_NoteItem(ItemName("Paste#", m_id));
  // The buttons come before this test, so a collapsed section can still be copied and pasted.
  if (!open) return;
  // Starts as 1, the whole-row layout in force before the first control. Columns are set only when
  // a control's layout differs from the running one: layouts 1, 0, 0, 1 give no call, Columns(2),
  // no call, Columns(1).
  int layout = m_columnMask;
  for (DBGControl* control = m_pFirst; control != nullptr; control = control->m_pNext) {
    ImGui::PushID(control->m_id);
    if (((layout ^ control->m_layout) & m_columnMask) != 0) {
      if (control->m_layout == 1)
        ImGui::Columns(1);
      else
        ImGui::Columns(2, nullptr, true);
      layout = control->m_layout;
    }
    control->Render();
    DebugOverlay_NoteItem(ItemName("#", control->m_id));
    ImGui::PopID();
  }
  // Ends a two-column run, which would otherwise carry on into the next section.
  ImGui::Columns(1);
}

DBGView::DBGView(const char* name, bool visible, int x, int y, int width, int height)
    : DBGControl(name), m_visible(visible), m_x(x), m_y(y), m_width(width), m_height(height) {}

DBGView::~DBGView() {
  for (DBGSection* section = m_pFirst; section != nullptr;) {
    auto* next = static_cast<DBGSection*>(section->m_pNext);
    delete section;
    section = next;
  }
}

void DBGView::Add(DBGSection* section) { Append(m_pFirst, m_pLast, section); }

void DBGView::Add(DBGControl* control) {
  if (m_pLast == nullptr) Add(new DBGSection("Default", true));
  m_pLast->Add(control);
}

void DBGView::Render() {
  // A hidden view sets nothing up: what it set would go to the next window.
  if (!m_visible) return;
  // Only -1 in both leaves the placement to Dear ImGui; -1 and 50 is used as a position.
  if (m_x != -1 || m_y != -1) ImGui::SetNextWindowPos(ImVec2(float(m_x), float(m_y)), ImGuiCond_Once);
  ImGui::SetNextWindowSize(ImVec2(float(m_width), float(m_height)), ImGuiCond_Once);
  // Forces the stored state on each drawn frame, so the read-back after Begin is essential:
  // without it a collapse or expansion by the user would be undone on the next frame.
  ImGui::SetNextWindowCollapsed(m_collapsed, ImGuiCond_Always);
  // The id part keeps views of the same name apart.
  char title[256];
  std::snprintf(title, sizeof title, "%.200s##%d", m_pLabel, m_id);
  // The close button clears m_visible, which hides the view without deleting it; its menu item
  // brings it back. End is called whatever Begin returns, as Dear ImGui requires.
  if (ImGui::Begin(title, &m_visible)) {
    ImGui::BeginChild("##Sections");
    for (DBGSection* section = m_pFirst; section != nullptr;
         section = static_cast<DBGSection*>(section->m_pNext)) {
      ImGui::PushID(section->m_id);
      section->Render();
      ImGui::PopID();
    }
    ImGui::EndChild();
  }
  m_collapsed = ImGui::IsWindowCollapsed();
  ImGui::End();
}

KZDebugViewControl::KZDebugViewControl() : KZDebugWindowBase("DebugView", kPerfWindowDebugView) {}

void KZDebugViewControl::Render() { DebugViews_Render(); }

uintptr_t DebugView_Handle(const DBGControl* item) { return uintptr_t(uint32_t(item->m_id)) + 1; }

DBGView* Debug_AddView(const char* name, bool visible, int x, int y, int width, int height) {
  auto* view = new DBGView(name, visible, x, y, width, height);
  Append(s_firstView, s_lastView, view);
  ShowDebugView();
  return view;
}

DBGSection* Debug_AddSection(const char* name, bool open) {
  auto* section = new DBGSection(name, open);
  CurrentView()->Add(section);
  ShowDebugView();
  return section;
}

void Debug_AddControl(DBGControl* control) {
  CurrentView()->Add(control);
  ShowDebugView();
}

bool Debug_ViewExists(uintptr_t handle) { return FindView(handle) != nullptr; }

bool Debug_SectionExists(uintptr_t handle) { return FindSection(handle, nullptr) != nullptr; }

bool Debug_DeleteView(uintptr_t handle) {
  DBGView* view = FindView(handle);
  if (view == nullptr) return false;
  // Unlinked first, since Unlink reads the view's own links; the destructor then deletes its
  // sections and, through them, their controls.
  Unlink(s_firstView, s_lastView, view);
  delete view;
  return true;
}

bool Debug_DeleteSection(uintptr_t handle) {
  DBGView* owner = nullptr;
  DBGSection* section = FindSection(handle, &owner);
  if (section == nullptr) return false;
  Unlink(owner->m_pFirst, owner->m_pLast, section);
  delete section;
  return true;
}

DBGView* DebugViews_First() { return s_firstView; }

void DebugViews_Render() {
  // The next link is read after the view has drawn, so nothing drawn may delete its own view.
  for (DBGView* view = s_firstView; view != nullptr; view = static_cast<DBGView*>(view->m_pNext))
    view->Render();
}

void DebugViews_FillMenu() {
  for (DBGView* view = s_firstView; view != nullptr; view = static_cast<DBGView*>(view->m_pNext)) {
    char label[256];
    std::snprintf(label, sizeof label, "%.200s##%d", view->m_pLabel, view->m_id);
    ImGui::MenuItem(label, nullptr, &view->m_visible);
    DebugOverlay_NoteItem(label);
  }
}

void DebugViews_Reset() {
  for (DBGView* view = s_firstView; view != nullptr;) {
    auto* next = static_cast<DBGView*>(view->m_pNext);
    delete view;
    view = next;
  }
  s_firstView = s_lastView = nullptr;
}
