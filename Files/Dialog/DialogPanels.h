// The panels that show dialogs to the player. The dialog queue asks them to
// show its oldest dialog; they answer later (or at once) through the answer
// calls of InputQuery.h. Back ends: the headless panels (the default: every
// box answered as the player closing it, its text on the console), the
// shell's SDL panels, and the tests' recording panels. Main thread only.
#pragma once

#include <string>

class IDialogPanels {
 public:
  virtual ~IDialogPanels() = default;
  // g_idDialog already holds the id; each show is answered exactly once.
  virtual void ShowInput(const char* caption, const char* prompt, const char* defaultText, int id) = 0;
  virtual void ShowQuestion(const char* caption, const char* text, int id) = 0;
  virtual void ShowMessage(const char* caption, const char* text, int id) = 0;
  virtual void ShowLogin(const char* userName, const char* password, int id) = 0;
  // Returns once the message has been seen.
  virtual void ShowModalMessage(const char* text) = 0;
  // The chosen path, empty when the picker was cancelled. Directory and title
  // may be null.
  virtual std::string PickFile(bool save, const char* filter, const char* defaultName, const char* directory,
                               const char* title) = 0;
};

// Never null.
IDialogPanels* DialogPanels_Get();
// Null: back to the headless panels.
void DialogPanels_Set(IDialogPanels* panels);

// What brackets a modal message: the debugger link keeps answering on a
// thread of its own while the main thread waits in the box. Empty entries
// do nothing; null removes the bracket.
struct ModalMessageBracket {
  void (*before)() = nullptr;
  void (*after)() = nullptr;
};
void DialogPanels_SetModalBracket(const ModalMessageBracket* bracket);
// The panels' modal message inside the bracket.
void DialogPanels_ShowModalMessage(const char* text);
