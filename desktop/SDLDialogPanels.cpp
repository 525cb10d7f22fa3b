/*
 * Answers the runner's dialog requests with SDL message boxes and zenity panels. Input, question,
 * message and login requests are only recorded; a tick hook later shows them in order and hands
 * each result back under its id. File picking and modal messages skip that list and run within the
 * call. The box and panel functions are held as pointers, so a caller can supply its own in place
 * of SDL and zenity.
 */
#include "desktop/SDLDialogPanels.h"

#include <SDL2/SDL.h>

#include "Files/Base/Console.h"
#include "Files/Dialog/InputQuery.h"
#include "desktop/ShellMessages.h"
#include "desktop/ShellTickHooks.h"
#include "desktop/ZenityOutput.h"

namespace {

// OK and Yes share the value 1, which is harmless since a message's pressed button is not
// examined.
enum : int { kButtonNo = 0, kButtonYes = 1, kButtonOK = 1 };

SDLDialogPanels* s_installedPanels = nullptr;

void ShowInstalledPanels() {
  if (s_installedPanels != nullptr) s_installedPanels->ShowPending();
}

const char* TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Runs a panel; a panel that could not run or failed is a cancel, with the
// reason on the console (never the answer: it may hold a password).
ZenityReply RunPanel(SDLDialogPanels::PanelFunction panel, const std::vector<std::string>& arguments,
                     ZenityReply (*parse)(int, std::string_view), const char* what) {
  const ZenityRun run = panel(arguments);
  if (!run.started) {
    dbg_csol->Output("%s cannot be shown without zenity: cancelled\n", what);
    ZenityReply cancelled;
    cancelled.answer = ZenityAnswer::Cancelled;
    return cancelled;
  }
  ZenityReply reply = parse(run.exitStatus, run.output);
  if (reply.answer == ZenityAnswer::Failed)
    dbg_csol->Output("%s failed (%s): cancelled\n", what, reply.error.c_str());
  return reply;
}

}  // namespace

SDLDialogPanels::SDLDialogPanels(SDL_Window* parent, BoxFunction box, PanelFunction panel)
    : m_parent(parent),
      m_box(box != nullptr ? box : SDL_ShowMessageBox),
      m_panel(panel != nullptr ? panel : Zenity_Run) {}

void SDLDialogPanels::ShowInput(const char* caption, const char* prompt, const char* defaultText, int id) {
  Record(id, Kind::Input, caption, prompt, defaultText);
}

void SDLDialogPanels::ShowQuestion(const char* caption, const char* text, int id) {
  Record(id, Kind::Question, caption, text);
}

void SDLDialogPanels::ShowMessage(const char* caption, const char* text, int id) {
  Record(id, Kind::Message, caption, text);
}

// The login panel is titled with the window's caption; neither text passed in is used.
void SDLDialogPanels::ShowLogin(const char*, const char*, int id) {
  Record(id, Kind::Login, Dialog_WindowCaption(), nullptr);
}

// Returns once the panel has closed, with an empty string for a cancel or a failure.
std::string SDLDialogPanels::PickFile(bool save, const char* filter, const char* defaultName,
                                      const char* directory, const char* title) {
  const ZenityReply reply =
      RunPanel(m_panel, Zenity_FileArguments(save, filter, defaultName, directory, title), Zenity_ParsePath,
               save ? "The save file panel" : "The open file panel");
  const std::string path = reply.answer == ZenityAnswer::Confirmed ? reply.text : std::string();
  dbg_csol->Output("%s return = %s\n", save ? "QJGetSaveFileName" : "QJGetOpenFileName",
                   path.empty() ? "(null)" : path.c_str());
  return path;
}

void SDLDialogPanels::ShowModalMessage(const char* text) { Shell_ShowMessage(text != nullptr ? text : ""); }

// The queue shows its oldest dialog again after every delivery; a box already
// waiting is not recorded twice.
void SDLDialogPanels::Record(int id, Kind kind, const char* caption, const char* text,
                             const char* defaultText) {
  // Ids identify boxes, so a repeated request keeps the first one's texts. Once ShowPending has
  // taken a box out, the same id can be recorded again.
  for (const PendingBox& box : m_pending)
    if (box.id == id) return;
  // The texts are copied into strings because the box is shown on a later tick, when the caller's
  // pointers may be gone; null becomes empty.
  m_pending.push_back({id, kind, TextOrEmpty(caption), TextOrEmpty(text), TextOrEmpty(defaultText)});
}

void SDLDialogPanels::ShowPending() {
  std::vector<PendingBox> boxes;
  // The list is emptied before any box is shown. A dialog recorded while these are being answered
  // goes into the fresh list, leaving the loop's vector untouched, and waits for the next call.
  boxes.swap(m_pending);
  for (const PendingBox& box : boxes) Answer(box);
}

void SDLDialogPanels::AnswerInput(const PendingBox& box) {
  const ZenityReply reply =
      RunPanel(m_panel, Zenity_EntryArguments(box.caption.c_str(), box.text.c_str(), box.defaultText.c_str()),
               Zenity_ParseEntry, "The input panel");
  // An empty answer is status 0, as the panel's close is.
  const bool answered = reply.answer == ZenityAnswer::Confirmed && !reply.text.empty();
  InputQuery::SetResult(box.id, answered ? 1 : 0, answered ? reply.text.c_str() : "");
  // Cleared only if it still names this box, so that a dialog made current in the meantime keeps
  // its id.
  if (g_idDialog == box.id) g_idDialog = -1;
}

void SDLDialogPanels::AnswerLogin(const PendingBox& box) {
  const ZenityReply reply =
      RunPanel(m_panel, Zenity_LoginArguments(box.caption.c_str()), Zenity_ParseLogin, "The login panel");
  if (reply.answer == ZenityAnswer::Confirmed)
    InputQueryLoginHandleReturn(box.id, reply.text.c_str(), reply.password.c_str());
  else
    InputQueryLoginHandleReturn(box.id, nullptr, nullptr);
}

// Input and login boxes go to their zenity panels; questions and messages share the SDL box below
// and differ in buttons and in how the result is delivered.
void SDLDialogPanels::Answer(const PendingBox& box) {
  if (box.kind == Kind::Input) return AnswerInput(box);
  if (box.kind == Kind::Login) return AnswerLogin(box);
  const bool question = box.kind == Kind::Question;
  SDL_MessageBoxButtonData buttons[2];
  int buttonCount = 1;
  if (question) {
    // Escape chooses No and Return chooses Yes; a message's single button takes both keys.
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
  // SDL also reports -1 when a box is closed without a button, so closing, failing and pressing No
  // all end as a "no".
  int pressed = -1;
  if (m_box(&data, &pressed) < 0) {
    dbg_csol->Output("%s \"%s\": %s\nNo message box could be shown: answered as dismissed\n",
                     question ? "Question" : "Message", box.caption.c_str(), box.text.c_str());
    pressed = -1;
  }
  if (!question) {
    // A message has no answer to pass on; its id is reported as handled even when the box could
    // not be shown, so the game is not left waiting for it.
    InputQueryMessageHandleReturn(box.id);
    return;
  }
  const bool yes = pressed == kButtonYes;
  // The answer is given twice, as status 1 or 0 and as the text "1" or "0".
  InputQuery::SetResult(box.id, yes ? 1 : 0, yes ? "1" : "0");
  g_QuestionReturn = yes;
  if (g_idDialog == box.id) g_idDialog = -1;
}

void SDLDialogPanels_Install(SDL_Window* parent) {
  // Created on the first call and never deleted, so the pointers kept here and by DialogPanels_Set
  // stay valid until the process ends. The first call's parent window stays in use.
  static SDLDialogPanels* panels = new SDLDialogPanels(parent);
  // Set before the hook is added, so the first tick already finds the panels.
  s_installedPanels = panels;
  DialogPanels_Set(panels);
  Shell_AddTickHook(ShowInstalledPanels);
}
