/*
 * Keeps the panels and the modal bracket in use, and supplies the default panels, which answer
 * instead of showing. Their answers go back through the InputQuery return calls before the show
 * call ends, so the dialog's record is already finished when Kick gets control again.
 */
#include "Files/Dialog/HeadlessDialogPanels.h"

#include "Files/Base/Console.h"
#include "Files/Base/MessageWindow.h"
#include "Files/Dialog/InputQuery.h"

namespace {
// Dialog texts may be null, which "%s" must not be given.
const char* TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

HeadlessDialogPanels s_headlessPanels;
IDialogPanels* s_panels = &s_headlessPanels;
}  // namespace

IDialogPanels* DialogPanels_Get() { return s_panels; }

// Only the pointer is kept, so the caller's panels must live as long as they are installed.
void DialogPanels_Set(IDialogPanels* panels) { s_panels = panels != nullptr ? panels : &s_headlessPanels; }

namespace {
ModalMessageBracket s_bracket;
}

void DialogPanels_SetModalBracket(const ModalMessageBracket* bracket) {
  s_bracket = bracket != nullptr ? *bracket : ModalMessageBracket{};
}

void DialogPanels_ShowModalMessage(const char* text) {
  // A copy, so that before and after belong to the same bracket even if another one is set while
  // the message is up.
  const ModalMessageBracket bracket = s_bracket;
  if (bracket.before != nullptr) bracket.before();
  s_panels->ShowModalMessage(text);
  if (bracket.after != nullptr) bracket.after();
}

void HeadlessDialogPanels::ShowInput(const char* caption, const char* prompt, const char*, int) {
  dbg_csol->Output("Input dialog \"%s\" (%s) cannot be shown here: cancelled\n", TextOrEmpty(caption),
                   TextOrEmpty(prompt));
  // Needs no id: the call answers the dialog in g_idDialog, which Kick sets before showing.
  InputQueryHandleReturn(nullptr);
}

void HeadlessDialogPanels::ShowQuestion(const char* caption, const char* text, int) {
  dbg_csol->Output("Question \"%s\": %s\nAnswered No\n", TextOrEmpty(caption), TextOrEmpty(text));
  InputQueryQuestionHandleReturn(false);
}

void HeadlessDialogPanels::ShowMessage(const char* caption, const char* text, int id) {
  dbg_csol->Output("Message \"%s\": %s\n", TextOrEmpty(caption), TextOrEmpty(text));
  InputQueryMessageHandleReturn(id);
}

void HeadlessDialogPanels::ShowLogin(const char*, const char*, int id) {
  dbg_csol->Output("Login dialog cannot be shown here: cancelled\n");
  InputQueryLoginHandleReturn(id, nullptr, nullptr);
}

void HeadlessDialogPanels::ShowModalMessage(const char* text) { MessageWindow_Show(TextOrEmpty(text)); }

std::string HeadlessDialogPanels::PickFile(bool save, const char*, const char*, const char*, const char*) {
  dbg_csol->Output("%s file dialog cannot be shown here: cancelled\n", save ? "Save" : "Open");
  return std::string();
}
