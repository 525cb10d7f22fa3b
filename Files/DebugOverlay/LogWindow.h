// The "Log" window (title "console"): every console line, and a command
// line with a history of the lines run and a completion pop-up for the
// first word. Commands run on the main thread inside the overlay's drawing.
#pragma once

#include <vector>

#include "Files/DebugOverlay/ConsoleCommand.h"
#include "Files/DebugOverlay/DebugViews.h"

struct ImGuiInputTextCallbackData;
struct ImVec2;

// A line run from the console, kept for the history (draws nothing).
class LogText final : public DBGControl {
 public:
  explicit LogText(const char* line) : DBGControl(line) {}
  void Render() override {}
};

class KZLogWindow final : public KZDebugWindowBase {
 public:
  KZLogWindow();
  ~KZLogWindow() override;

  void Render() override;
  // The input line's callback: completion, history and every-frame events.
  static int MyCallback(ImGuiInputTextCallbackData* data);
  // What Enter does without the pop-up: the line (when it has a word) joins
  // the history, is echoed and run; the input is emptied either way.
  void Submit();
  void CheckAndPopulateCandidates(ImGuiInputTextCallbackData* data);
  void DrawAutoComplete(const ImVec2& position, const ImVec2& size, bool& focused);

  bool m_scrollToBottom = true;
  bool m_reclaimFocus = true;
  char m_input[kConsoleLineSize] = {};
  bool m_selectionMoved = false;
  bool m_popupOpen = false;
  int m_applyIndex = -1;
  int m_selectedIndex = -1;
  int m_lastPatternLength = -1;
  std::vector<const char*> m_candidates;
  LogText* m_pFirst = nullptr;
  LogText* m_pLast = nullptr;
  LogText* m_pHistoryPos = nullptr;

 private:
  void OnHistory(ImGuiInputTextCallbackData* data);
  void ApplyCandidate(ImGuiInputTextCallbackData* data);
  void AddHistory(const char* line);
};
