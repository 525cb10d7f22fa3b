/*
 * Draws the log text, the input line and its buttons, then the completion list as a window of its
 * own. Enter submits the line as a command or, while the list is open, chooses a candidate. The
 * chosen index waits in m_applyIndex for the input line's next callback, because ImGui works on
 * its own copy of the text while the line is active and edits have to go through the callback.
 * Focus requests from Submit and the lookup wait in m_reclaimFocus for the next drawing.
 */
#include "Files/DebugOverlay/LogWindow.h"

#include <imgui.h>

#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/DebugOverlay/ConsoleCompletion.h"
#include "Files/DebugOverlay/OverlayLog.h"
#include "Files/Graphics/GraphicsPerf.h"

namespace {

// Steps back from the cursor (the character at it first) to a blank or the
// line start; the blank found belongs to the word's range.
int WordStart(const char* buffer, int cursor) {
  int at = cursor;
  while (at > 0 && !Console_IsBlank(buffer[at])) --at;
  return at;
}

// Both calls keep ImGui's copy and cursor in step; the cursor ends up after the inserted text.
void ReplaceLine(ImGuiInputTextCallbackData* data, const char* line) {
  data->DeleteChars(0, data->BufTextLen);
  data->InsertChars(0, line);
}

void DrawLogText(const char* begin, const char* end, void*) { ImGui::TextUnformatted(begin, end); }

}  // namespace

KZLogWindow::KZLogWindow() : KZDebugWindowBase("Log", kPerfWindowLog) {}

KZLogWindow::~KZLogWindow() {
  for (LogText* entry = m_pFirst; entry != nullptr;) {
    LogText* next = static_cast<LogText*>(entry->m_pNext);
    delete entry;
    entry = next;
  }
}

// Appends at the tail, so the list runs from oldest to newest; the window owns the entries until
// its destructor.
void KZLogWindow::AddHistory(const char* line) {
  auto* entry = new LogText(line);
  entry->m_pPrev = m_pLast;
  if (m_pLast != nullptr)
    m_pLast->m_pNext = entry;
  else
    m_pFirst = entry;
  m_pLast = entry;
}

void KZLogWindow::Submit() {
  m_scrollToBottom = true;
  // Copied before the split, which gets the input buffer writable; the history and the echo use
  // this copy.
  std::string line(m_input, strnlen(m_input, sizeof m_input - 1));
  std::vector<char*> words = Console_SplitWords(m_input, int(sizeof m_input));
  if (!words.empty()) {
    AddHistory(line.c_str());
    dbg_csol->Output(">%s\n", line.c_str());
    // A command may open or close overlay windows through the display
    // flags; the windows take that over so that their end of frame does not
    // write the old state back.
    const uint32_t before = GraphicsPerf::ms_DisplayFlags;
    Console_Execute(words, false);
    // The exclusive or leaves only the bits the command flipped: 0101 before and 0011 after give
    // 0110, so the window with bit 0010 opens, the one with 0100 closes and the others keep their
    // state.
    const uint32_t changed = before ^ GraphicsPerf::ms_DisplayFlags;
    auto follow = [changed](KZDebugWindowBase* window) {
      if ((window->m_bit & changed) != 0)
        window->m_open = (window->m_bit & GraphicsPerf::ms_DisplayFlags) != 0;
    };
    follow(this);
    for (KZDebugWindowBase* window = g_pDebugWindows; window != nullptr; window = window->m_pNext)
      follow(window);
  }
  m_input[0] = '\0';
  m_reclaimFocus = true;
  m_pHistoryPos = nullptr;
  m_popupOpen = false;
  m_selectedIndex = -1;
}

void KZLogWindow::CheckAndPopulateCandidates(ImGuiInputTextCallbackData* data) {
  const int start = WordStart(data->Buf, data->CursorPos);
  const int length = data->CursorPos - start;
  // Only the text up to the cursor counts. While the list is open this runs on each callback, and
  // the length check spares a new lookup until the pattern grows or shrinks.
  if (length < 2 || length == m_lastPatternLength) return;
  m_lastPatternLength = length;
  const std::string pattern(data->Buf + start, size_t(length));
  Console_PopulateCandidates(m_candidates, pattern.c_str());
  if (!m_candidates.empty()) {
    m_popupOpen = true;
    m_selectedIndex = 0;
    // The list window takes the focus when it appears; the next drawing hands it back to the input
    // line.
    m_reclaimFocus = true;
  }
}

void KZLogWindow::ApplyCandidate(ImGuiInputTextCallbackData* data) {
  if (m_applyIndex >= 0 && m_applyIndex < int(m_candidates.size())) {
    const char* candidate = m_candidates[size_t(m_applyIndex)];
    const int start = WordStart(data->Buf, data->CursorPos);
    const int removed = data->CursorPos - start;
    // A candidate that would not fit the line is not applied (nothing is
    // deleted for it either).
    if (data->BufTextLen - removed + int(std::strlen(candidate)) < data->BufSize) {
      // Replacing 5 typed characters that are the whole line with a candidate of 8 gives 5 - 5 + 8
      // = 8, which needs a buffer of at least 9: the strict comparison leaves a byte for the
      // terminator.
      data->DeleteChars(start, removed);
      data->InsertChars(start, candidate);
    }
  }
  m_popupOpen = false;
  m_applyIndex = -1;
  m_selectedIndex = -1;
}

void KZLogWindow::OnHistory(ImGuiInputTextCallbackData* data) {
  const bool up = data->EventKey == ImGuiKey_UpArrow;
  // With the list open the arrows move the selection and wrap: of 3 candidates, up from 0 goes to
  // 2 and down from 2 goes to 0.
  if (m_popupOpen) {
    const int count = int(m_candidates.size());
    if (count == 0) return;
    if (up)
      m_selectedIndex = m_selectedIndex <= 0 ? count - 1 : m_selectedIndex - 1;
    else
      m_selectedIndex = (m_selectedIndex + 1) % count;
    m_selectionMoved = true;
    return;
  }
  // The first press of either arrow loads the newest line. After that up walks to older lines and
  // wraps from the oldest to the newest, and down does the reverse.
  if (m_pLast == nullptr) return;
  if (m_pHistoryPos == nullptr)
    m_pHistoryPos = m_pLast;
  else if (up)
    m_pHistoryPos =
        m_pHistoryPos->m_pPrev != nullptr ? static_cast<LogText*>(m_pHistoryPos->m_pPrev) : m_pLast;
  else
    m_pHistoryPos =
        m_pHistoryPos->m_pNext != nullptr ? static_cast<LogText*>(m_pHistoryPos->m_pNext) : m_pFirst;
  ReplaceLine(data, m_pHistoryPos->m_pLabel);
}

int KZLogWindow::MyCallback(ImGuiInputTextCallbackData* data) {
  auto* window = static_cast<KZLogWindow*>(data->UserData);
  switch (data->EventFlag) {
    case ImGuiInputTextFlags_CallbackAlways:
      // Typing alone does not open the list; Tab does, through the completion event.
      if (!window->m_popupOpen) break;
      if (window->m_applyIndex == -1)
        window->CheckAndPopulateCandidates(data);
      else
        window->ApplyCandidate(data);
      break;
    case ImGuiInputTextFlags_CallbackCompletion:
      window->CheckAndPopulateCandidates(data);
      break;
    case ImGuiInputTextFlags_CallbackHistory:
      window->OnHistory(data);
      break;
    default:
      break;
  }
  return 0;
}

void KZLogWindow::DrawAutoComplete(const ImVec2& position, const ImVec2& size, bool& focused) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::SetNextWindowPos(position);
  ImGui::SetNextWindowSize(size);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoNav;
  ImGui::Begin("input_popup", nullptr, flags);
  ImGui::PushAllowKeyboardFocus(false);
  for (int i = 0; i < int(m_candidates.size()); ++i) {
    ImGui::PushID(i);
    const bool selected = i == m_selectedIndex;
    if (selected) ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(1, 0, 0, 1));
    if (ImGui::Selectable(m_candidates[size_t(i)], selected)) m_applyIndex = i;
    if (selected) {
      ImGui::PopStyleColor();
      // Scrolls only after an arrow key moved the selection, so the list can otherwise be scrolled
      // by hand.
      if (m_selectionMoved) {
        ImGui::SetScrollHereY();
        m_selectionMoved = false;
      }
    }
    ImGui::PopID();
  }
  ImGui::PopAllowKeyboardFocus();
  focused = ImGui::IsWindowFocused();
  ImGui::End();
  ImGui::PopStyleVar();
}

void KZLogWindow::Render() {
  ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
  const bool drawn = ImGui::Begin("console", &m_open);
  ImVec2 popupPosition(0, 0);
  ImVec2 popupSize(0, 0);
  if (drawn) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float footer = style.ItemSpacing.y + ImGui::GetFrameHeightWithSpacing();
    ImGui::BeginChild("scrolling", ImVec2(0, -footer), false, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
    OverlayLog_Read(DrawLogText, nullptr);
    // Comes after the text so that the scroll reaches its end. Submit sets the flag after this
    // point, so the next drawing scrolls to the command's output.
    if (m_scrollToBottom) ImGui::SetScrollHereY(1.0f);
    m_scrollToBottom = false;
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::Separator();

    // Offset 0 aims at the item submitted next, so no other item may come between this and the
    // input line.
    if (ImGui::IsWindowAppearing() || m_reclaimFocus) {
      ImGui::SetKeyboardFocusHere(0);
      m_reclaimFocus = false;
    }
    ImGui::PushItemWidth(-12 * style.ItemSpacing.x - 80);
    ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue |
                                ImGuiInputTextFlags_CallbackCompletion | ImGuiInputTextFlags_CallbackHistory |
                                ImGuiInputTextFlags_CallbackAlways;
    if (m_popupOpen) flags |= ImGuiInputTextFlags_AlwaysOverwrite;
    const bool entered = ImGui::InputText("##Console", m_input, sizeof m_input, flags, &MyCallback, this);
    ImGui::PopItemWidth();
    const ImVec2 inputMin = ImGui::GetItemRectMin();
    const ImVec2 inputMax = ImGui::GetItemRectMax();
    // With the list open Enter only picks the selected candidate; applying it closes the list, and
    // another Enter then runs the line.
    if (entered) {
      if (m_popupOpen)
        m_applyIndex = m_selectedIndex;
      else
        Submit();
    }
    // Offset -1 aims at the item just submitted, the input line, which must be active for the
    // callback that applies the candidate to come.
    if (m_applyIndex != -1) ImGui::SetKeyboardFocusHere(-1);
    // Returns the focus to the input line when no item is active; the mouse test lets a click
    // reach the buttons or the log.
    if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && !ImGui::IsAnyItemActive() &&
        !ImGui::IsMouseClicked(0)) {
      if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), true)) {
        m_popupOpen = false;
        m_applyIndex = -1;
        m_selectedIndex = -1;
        m_input[0] = '\0';
      }
      ImGui::SetKeyboardFocusHere(-1);
    }
    popupPosition = ImVec2(inputMin.x, inputMax.y);
    popupSize = ImVec2(inputMax.x - inputMin.x - 60, 4 * ImGui::GetFrameHeightWithSpacing());
    ImGui::SameLine();
    if (ImGui::Button("Clear")) OverlayLog_Clear();
    ImGui::SameLine();
    if (ImGui::Button("Copy")) ImGui::LogToClipboard(-1);
  }
  UpdateWindowState();
  const bool windowFocused = ImGui::IsWindowFocused();
  ImGui::End();
  // Drawn after End so that the list is a separate window; its position and size are only worked
  // out when the console's contents were drawn.
  if (m_popupOpen && drawn) {
    bool popupFocused = false;
    DrawAutoComplete(popupPosition, popupSize, popupFocused);
    if (!windowFocused && !popupFocused) m_popupOpen = false;
  }
}
