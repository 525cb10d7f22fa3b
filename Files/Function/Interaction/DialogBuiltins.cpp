/*
 * Turns script calls into dialogs and hands the outcome back through the result value. The
 * asynchronous forms give the script the number InputQuery returns for the request, while the file
 * pickers wait for the user, since the chosen path is their result. Message, question and default
 * texts pass through DialogValueText, so a script may give any kind of value there. Message boxes,
 * questions and pickers clear the input state after the dialog call returns; the text prompts and
 * the login leave it alone.
 */
#include "Files/Function/Interaction/DialogBuiltins.h"

#include <cstdio>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/DebugCollectors.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/TextForm.h"
#include "Files/Dialog/DialogPanels.h"
#include "Files/Dialog/InputQuery.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/IO/InputState.h"
#include "Files/IO/WhiteList.h"

namespace {

constexpr int kShowModalDialogTag = 1;

// Any value as the text printing gives it.
std::string DialogValueText(const RValue& value) {
  // STRING_RValue allocates the buffer through these three: start is the allocation and position
  // the end of the written text, so the length is position - start. If no buffer comes back, the
  // result is an empty string.
  char* start = nullptr;
  char* position = nullptr;
  int capacity = 0;
  STRING_RValue(&position, &start, &capacity, &value);
  std::string text = start != nullptr ? std::string(start, size_t(position - start)) : std::string();
  // The text is already copied into the std::string, so the buffer is released here and callers
  // have nothing to free.
  QJFree(start);
  return text;
}

// Shared by the retired blocking forms. They ask nothing and write no result, so the script goes
// on at once with the result as the caller had set it.
void QueueRetirementNotice(const char* retired, const char* replacement) {
  char notice[256];
  std::snprintf(notice, sizeof notice, "'%s' has been deprecated on this platform.\nPlease use '%s' instead.",
                retired, replacement);
  InputQuery::ShowMessageASync(Dialog_WindowCaption(), notice);
}

// A chosen path may be opened outside the sandbox from now on.
void PickFileResult(RValue& result, bool save, RValue* arguments, bool extended) {
  // Slots 2 and 3 are read only when extended is true. The plain pickers pad to two slots, so
  // passing true from them would read past their arguments.
  const char* filter = QJGetString(arguments, 0);
  const char* defaultName = QJGetString(arguments, 1);
  const char* directory = extended ? QJGetString(arguments, 2) : nullptr;
  const char* title = extended ? QJGetString(arguments, 3) : nullptr;
  const std::string path = DialogPanels_Get()->PickFile(save, filter, defaultName, directory, title);
  // An empty path means no file was chosen: nothing is added to a list, but the script still
  // receives the empty string. The save flag selects the list as well as the dialog, so a path
  // picked for loading is not added to the save list.
  if (!path.empty()) AddToWhiteList(save ? g_pSaveWhitelist : g_pLoadWhitelist, path.c_str(), false);
  SetStringResult(result, path);
  IO_Clear();
}

}  // namespace

void F_ShowMessage(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const std::string text = DialogValueText(arguments[0]);
  DialogPanels_ShowModalMessage(text.c_str());
  IO_Clear();
}

void F_ShowMessageAsync(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const std::string text = DialogValueText(arguments[0]);
  SetRealResult(result, InputQuery::ShowMessageASync(Dialog_WindowCaption(), text.c_str()));
  IO_Clear();
}

void F_ShowQuestion(RValue&, CInstance*, CInstance*, int, RValue*) {
  QueueRetirementNotice("show_question", "show_question_async");
}

void F_ShowQuestionAsync(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const std::string text = DialogValueText(arguments[0]);
  SetRealResult(result, InputQuery::QuestionAsync(Dialog_WindowCaption(), text.c_str()));
  IO_Clear();
}

void F_GetString(RValue&, CInstance*, CInstance*, int, RValue*) {
  QueueRetirementNotice("get_string", "get_string_async");
}

void F_GetInteger(RValue&, CInstance*, CInstance*, int, RValue*) {
  QueueRetirementNotice("get_integer", "get_integer_async");
}

// The text and integer prompts are one dialog: the answer carries both forms.
void F_GetStringAsync(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const char* prompt = QJGetString(arguments, 0);
  // The default goes through the text form, so a number works as well as a string: 10 is offered
  // as "10".
  const std::string defaultText = DialogValueText(arguments[1]);
  SetRealResult(result, InputQuery::InputAsync(Dialog_WindowCaption(), prompt, defaultText.c_str()));
}

void F_GetIntegerAsync(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  F_GetStringAsync(result, self, other, count, given);
}

void F_GetLoginAsync(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  SetRealResult(result, InputQuery::LoginASync(QJGetString(arguments, 0), QJGetString(arguments, 1)));
}

void F_GetOpenFileName(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  PickFileResult(result, false, arguments, false);
}

void F_GetSaveFileName(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  PickFileResult(result, true, arguments, false);
}

void F_GetOpenFileNameExt(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> arguments(count, given);
  PickFileResult(result, false, arguments, true);
}

void F_GetSaveFileNameExt(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> arguments(count, given);
  PickFileResult(result, true, arguments, true);
}

// The abort flag is read but changes nothing: the error is fatal either way.
void F_ShowError(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const std::string message = QJGetString(arguments, 0);
  (void)QJGetBool(arguments, 1);
  // The message is passed as an argument and not as the format, so a percent sign in the script's
  // text is printed as it stands.
  QJError("%s", message.c_str());
  if (!g_DebugBuild) Debug_AddTag(kShowModalDialogTag, "Show error");
}

void F_ShowInfo(RValue&, CInstance*, CInstance*, int, RValue*) {
  dbg_csol->Output("show_info(str) not supported\n");
  IO_Clear();
}

void F_LoadInfo(RValue& result, CInstance*, CInstance*, int, RValue*) {
  dbg_csol->Output("load_info(str) not supported\n");
  // An explicit 0 is written here, whereas show_info leaves its result untouched.
  SetRealResult(result, 0);
}
