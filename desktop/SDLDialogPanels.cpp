#include "desktop/SDLDialogPanels.h"

#include <SDL2/SDL.h>

#include "Files/Base/Console.h"
#include "Files/Dialog/InputQuery.h"
#include "desktop/ShellMessages.h"
#include "desktop/ShellTickHooks.h"

namespace {

enum : int { kButtonNo = 0, kButtonYes = 1, kButtonOK = 1 };

SDLDialogPanels* s_installedPanels = nullptr;

void ShowInstalledPanels() {
  if (s_installedPanels != nullptr) s_installedPanels->ShowPending();
}

}  // namespace

SDLDialogPanels::SDLDialogPanels(SDL_Window* parent, BoxFunction box)
    : m_parent(parent), m_box(box != nullptr ? box : SDL_ShowMessageBox) {}

void SDLDialogPanels::ShowQuestion(const char* caption, const char* text, int id) {
  Record(id, true, caption, text);
}

void SDLDialogPanels::ShowMessage(const char* caption, const char* text, int id) {
  Record(id, false, caption, text);
}

void SDLDialogPanels::ShowModalMessage(const char* text) { Shell_ShowMessage(text != nullptr ? text : ""); }

// The queue shows its oldest dialog again after every delivery; a box already
// waiting is not recorded twice.
void SDLDialogPanels::Record(int id, bool question, const char* caption, const char* text) {
  for (const PendingBox& box : m_pending)
    if (box.id == id) return;
  m_pending.push_back({id, question, caption != nullptr ? caption : "", text != nullptr ? text : ""});
}

void SDLDialogPanels::ShowPending() {
  std::vector<PendingBox> boxes;
  boxes.swap(m_pending);
  for (const PendingBox& box : boxes) Answer(box);
}

void SDLDialogPanels::Answer(const PendingBox& box) {
  SDL_MessageBoxButtonData buttons[2];
  int buttonCount = 1;
  if (box.question) {
    buttons[0] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kButtonNo, "No"};
    buttons[1] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kButtonYes, "Yes"};
    buttonCount = 2;
  } else {
    buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                  kButtonOK, "OK"};
  }
  const SDL_MessageBoxData data = {SDL_MESSAGEBOX_INFORMATION,
                                   m_parent,
                                   box.caption.c_str(),
                                   box.text.c_str(),
                                   buttonCount,
                                   buttons,
                                   nullptr};
  int pressed = -1;
  if (m_box(&data, &pressed) < 0) {
    dbg_csol->Output("%s \"%s\": %s\nNo message box could be shown: answered as dismissed\n",
                     box.question ? "Question" : "Message", box.caption.c_str(), box.text.c_str());
    pressed = -1;
  }
  if (!box.question) {
    InputQueryMessageHandleReturn(box.id);
    return;
  }
  const bool yes = pressed == kButtonYes;
  InputQuery::SetResult(box.id, yes ? 1 : 0, yes ? "1" : "0");
  g_QuestionReturn = yes;
  if (g_idDialog == box.id) g_idDialog = -1;
}

void SDLDialogPanels_Install(SDL_Window* parent) {
  static SDLDialogPanels* panels = new SDLDialogPanels(parent);
  s_installedPanels = panels;
  DialogPanels_Set(panels);
  Shell_AddTickHook(ShowInstalledPanels);
}
