// Dialogs with asynchronous answers. A dialog request is a record on the
// pending-request list (its id from the counter HTTP requests share, so the
// two never collide) and on the dialog queue, newest first; only the oldest
// queued dialog is on screen. When the player answers, the record completes;
// the asynchronous phase then runs its callback, which builds the event map
// (Other event 63), takes the dialog off the queue and shows the next one.
// Everything runs on the main thread; the answers take "HttpMutex" because
// the pending list is shared with HTTP work on other threads, and the
// delivery (and so the next show) runs with it held.
#pragma once

#include <cstdint>

#include "Files/AsyncEvent/HttpRequest.h"

enum DialogKind : int32_t {
  DIALOG_INPUT = 0,
  DIALOG_QUESTION = 1,
  DIALOG_MESSAGE = 2,
  DIALOG_LOGIN = 3,
};

// The subtype of the Other event a dialog's answer arrives as.
constexpr int kDialogEventSubtype = 63;

class DIALOG_REQ_CONTEXT : public HTTP_REQ_CONTEXT {
 public:
  // Linked at the head of the pending list, waiting, status 200.
  explicit DIALOG_REQ_CONTEXT(HttpProcessCallback process);
  // Frees the texts; a dialog still queued leaves the queue.
  ~DIALOG_REQ_CONTEXT() override;

  // Each queues a dialog (texts copied, null stays null), shows it when the
  // queue was empty, and answers its id. A login dialog keeps the default
  // user name as its caption and the default password as its message.
  static int AddInputDialog(const char* caption, const char* prompt, const char* defaultText);
  static int AddQuestionDialog(const char* caption, const char* text);
  static int AddMessageDialog(const char* caption, const char* text);
  static int AddLoginDialog(const char* userName, const char* password);
  // Shows the oldest queued dialog, if any (whether or not it is shown already).
  static void Kick();

  DIALOG_REQ_CONTEXT* m_pNextDialog = nullptr;
  char* m_pCaption = nullptr;
  char* m_pMessage = nullptr;
  char* m_pDefault = nullptr;  // input dialogs only
  int32_t m_Kind = DIALOG_INPUT;
};

// The id of the dialog on screen; -1 when none. Answers arriving through the
// panel calls below while it is -1 are ignored.
extern int g_idDialog;
// The last answer of a question panel.
extern bool g_QuestionReturn;

namespace InputQuery {
int InputAsync(const char* caption, const char* prompt, const char* defaultText);
int QuestionAsync(const char* caption, const char* text);
int ShowMessageASync(const char* caption, const char* text);
int LoginASync(const char* userName, const char* password);
// Completes the pending dialog of that id with a copy of the text (null:
// empty); false when no pending request has the id (nothing changes).
bool SetResult(int id, int status, const char* text);
// Completes a login: text is the user name, one separator and the password;
// userNameLength is the user name's length in bytes (0: cancelled). False,
// and nothing changes, when the id is not pending or the length is negative
// or beyond the text.
bool SetUserNamePassword(int id, int userNameLength, const char* text);
}  // namespace InputQuery

// What the panels call when the player answers the dialog on screen
// (g_idDialog). The input panel passes the typed text (null or empty: status
// 0, as the close button); the question panel true for OK and false for No.
void InputQueryHandleReturn(const char* text);
void InputQueryQuestionHandleReturn(bool answer);
// The message panel's OK.
void InputQueryMessageHandleReturn(int id);
// The login panel: a null user name is a cancel.
void InputQueryLoginHandleReturn(int id, const char* userName, const char* password);

// Completion callbacks (record, user data, out map index; answer subtype 63).
int InputDialogASync(HTTP_REQ_CONTEXT* record, void* userData, int* mapIndex);
int QuestionDialogASync(HTTP_REQ_CONTEXT* record, void* userData, int* mapIndex);
int LoginDialogASync(HTTP_REQ_CONTEXT* record, void* userData, int* mapIndex);
int MessageDialogASync(HTTP_REQ_CONTEXT* record, void* userData, int* mapIndex);
// Takes the dialog of the record's id off the queue (if queued) and shows the
// next one.
void RemoveDialogAndKick(HTTP_REQ_CONTEXT* record);

// The caption every dialog gets: the game's displayed name, copied.
void Dialog_SetWindowCaption(const char* caption);
const char* Dialog_WindowCaption();  // never null

// The dialog queue's state back to its start (tests): queued records stay on
// the pending list for HttpRequests_Clear, only the queue forgets them.
void InputQuery_Reset();
// The newest queued dialog (tests).
DIALOG_REQ_CONTEXT* InputQuery_FirstDialog();
