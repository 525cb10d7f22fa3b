// Panels for a runner without a display, and the part of every back end that
// has no panel to offer: each dialog is answered at once as the player
// dismissing it would (a message OK, a question No, an input or login
// cancelled, a file picker cancelled), and its text goes to the console, so
// no script waits for an answer that never comes.
#pragma once

#include "Files/Dialog/DialogPanels.h"

class HeadlessDialogPanels : public IDialogPanels {
 public:
  void ShowInput(const char* caption, const char* prompt, const char* defaultText, int id) override;
  void ShowQuestion(const char* caption, const char* text, int id) override;
  void ShowMessage(const char* caption, const char* text, int id) override;
  void ShowLogin(const char* userName, const char* password, int id) override;
  // Through the installed message window (standard error with none).
  void ShowModalMessage(const char* text) override;
  std::string PickFile(bool save, const char* filter, const char* defaultName, const char* directory,
                       const char* title) override;
};
