// Message and question dialogs in SDL's message box over the game window.
// SDL's box is modal, and the dialog queue asks for the next box while the
// asynchronous phase holds "HttpMutex"; so showing only records the box, and
// the shell's tick hook (outside every lock) opens it and answers the dialog.
// A box that cannot open (no display) is answered as dismissed: OK, No.
// Input, login and file panels have no SDL form and answer at once as
// cancelled, as the headless panels do.
#pragma once

#include <SDL2/SDL_messagebox.h>

#include <string>
#include <vector>

#include "Files/Dialog/HeadlessDialogPanels.h"

class SDLDialogPanels : public HeadlessDialogPanels {
 public:
  // SDL_ShowMessageBox's shape: 0 when shown (buttonId: the button pressed,
  // -1 when the box was closed), negative when it could not be shown.
  using BoxFunction = int (*)(const SDL_MessageBoxData* data, int* buttonId);

  explicit SDLDialogPanels(SDL_Window* parent, BoxFunction box = nullptr);

  void ShowQuestion(const char* caption, const char* text, int id) override;
  void ShowMessage(const char* caption, const char* text, int id) override;
  // The shell's message box (standard error without a window).
  void ShowModalMessage(const char* text) override;

  // Opens every recorded box in turn and answers its dialog. Never call it
  // with "HttpMutex" held.
  void ShowPending();
  size_t PendingCount() const { return m_pending.size(); }

 private:
  struct PendingBox {
    int id;
    bool question;
    std::string caption;
    std::string text;
  };
  void Record(int id, bool question, const char* caption, const char* text);
  void Answer(const PendingBox& box);

  SDL_Window* m_parent;
  BoxFunction m_box;
  std::vector<PendingBox> m_pending;  // oldest first
};

// Installs SDL panels over the window and the tick hook that shows their boxes.
void SDLDialogPanels_Install(SDL_Window* parent);
