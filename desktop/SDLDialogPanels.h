// Message and question dialogs in SDL's message box over the game window.
// SDL's box is modal, and the dialog queue asks for the next box while the
// asynchronous phase holds "HttpMutex"; so showing only records the box, and
// the shell's tick hook (outside every lock) opens it and answers the dialog.
// A box that cannot open (no display) is answered as dismissed: OK, No.
// Input and login panels wait in the same way and come from zenity
// (Zenity.h); so do the file panels, at once, as scripts wait for their path.
// Without zenity, or when it fails, they answer cancelled, as the headless
// panels do.
#pragma once

#include <SDL2/SDL_messagebox.h>

#include <string>
#include <vector>

#include "Files/Dialog/HeadlessDialogPanels.h"
#include "desktop/Zenity.h"

class SDLDialogPanels : public HeadlessDialogPanels {
 public:
  // SDL_ShowMessageBox's shape: 0 when shown (buttonId: the button pressed,
  // -1 when the box was closed), negative when it could not be shown.
  using BoxFunction = int (*)(const SDL_MessageBoxData* data, int* buttonId);

  // Zenity_Run's shape.
  using PanelFunction = ZenityRun (*)(const std::vector<std::string>& arguments);

  explicit SDLDialogPanels(SDL_Window* parent, BoxFunction box = nullptr, PanelFunction panel = nullptr);

  void ShowInput(const char* caption, const char* prompt, const char* defaultText, int id) override;
  void ShowQuestion(const char* caption, const char* text, int id) override;
  void ShowMessage(const char* caption, const char* text, int id) override;
  // The presets are not shown: zenity's form cannot fill its fields.
  void ShowLogin(const char* userName, const char* password, int id) override;
  std::string PickFile(bool save, const char* filter, const char* defaultName, const char* directory,
                       const char* title) override;
  // The shell's message box (standard error without a window).
  void ShowModalMessage(const char* text) override;

  // Opens every recorded box in turn and answers its dialog. Never call it
  // with "HttpMutex" held.
  void ShowPending();
  size_t PendingCount() const { return m_pending.size(); }

 private:
  enum class Kind { Message, Question, Input, Login };
  struct PendingBox {
    int id;
    Kind kind;
    std::string caption;
    std::string text;
    std::string defaultText;  // input only
  };
  void Record(int id, Kind kind, const char* caption, const char* text, const char* defaultText = nullptr);
  void Answer(const PendingBox& box);
  void AnswerInput(const PendingBox& box);
  void AnswerLogin(const PendingBox& box);

  SDL_Window* m_parent;
  BoxFunction m_box;
  PanelFunction m_panel;
  std::vector<PendingBox> m_pending;  // oldest first
};

// Installs SDL panels over the window and the tick hook that shows their boxes.
void SDLDialogPanels_Install(SDL_Window* parent);
