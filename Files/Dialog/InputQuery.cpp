/*
 * Queues dialogs and turns their answers into event maps. An Add call creates a record and puts it
 * at the head of the queue, and Kick hands the tail to the panels. The panels' return calls copy
 * the answer into the record and mark it finished; its callback later reads the answer back,
 * builds the map and calls RemoveDialogAndKick, which brings up the next dialog. The two login
 * functions share a buffer layout, name and password each with a terminator, and must change
 * together.
 */
#include "Files/Dialog/InputQuery.h"

#include <charconv>
#include <cstring>
#include <string>

#include "Files/Base/TextUtils.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Dialog/DialogPanels.h"

int g_idDialog = -1;
bool g_QuestionReturn = false;

namespace {

constexpr int32_t kDialogStatusOK = 200;

// Newest first; the oldest (the last) is the one on screen.
DIALOG_REQ_CONTEXT* s_firstDialog = nullptr;
std::string s_windowCaption;

// Walks the links rather than the records, so the head needs no case of its own. A dialog that is
// not queued changes nothing, which lets the destructor call this after RemoveDialogAndKick
// already has. The record is unlinked, not freed.
void TakeOffQueue(const DIALOG_REQ_CONTEXT* dialog) {
  for (DIALOG_REQ_CONTEXT** link = &s_firstDialog; *link != nullptr; link = &(*link)->m_pNextDialog) {
    if (*link == dialog) {
      *link = dialog->m_pNextDialog;
      return;
    }
  }
}

// The texts must be set before this call, because an empty queue shows the dialog at once.
int Queue(DIALOG_REQ_CONTEXT* dialog, DialogKind kind) {
  dialog->m_Kind = kind;
  const bool wasEmpty = s_firstDialog == nullptr;
  dialog->m_pNextDialog = s_firstDialog;
  s_firstDialog = dialog;
  const int id = dialog->m_ID;  // a headless answer may deliver it before we return
  // With older dialogs waiting, the new one gets its turn later through RemoveDialogAndKick.
  if (wasEmpty) DIALOG_REQ_CONTEXT::Kick();
  return id;
}

// The pending dialog of that id, under "HttpMutex".
HTTP_REQ_CONTEXT* FindPending(int id) {
  // Finished records are passed over, so a second answer to the same id finds nothing and cannot
  // replace the first.
  for (HTTP_REQ_CONTEXT* record = g_pHttpHead; record != nullptr; record = record->m_pNext)
    if (record->m_ID == id && record->m_State != HTTP_STATE_FINISHED) return record;
  return nullptr;
}

// The record's data now holds `length` bytes of text plus a terminator.
void StoreAnswer(HTTP_REQ_CONTEXT* record, const char* text, size_t length) {
  delete[] record->m_pData;
  record->m_pData = new uint8_t[length + 1];
  // A null text comes with length 0 and must not reach memcpy.
  if (length > 0) std::memcpy(record->m_pData, text, length);
  record->m_pData[length] = 0;
  record->m_Capacity = static_cast<int32_t>(length + 1);
  // The callers still set the status and the received count after this, so they hold the mutex
  // until both are written.
  record->m_State = HTTP_STATE_FINISHED;
}

// As atof reads it, whatever the process locale: blanks skipped, the longest
// decimal prefix, 0 when there is none.
double LeadingNumber(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  // std::from_chars does not accept a leading plus sign, while atof does.
  if (*text == '+') ++text;
  double value = 0;
  const char* end = text + std::strlen(text);
  const std::from_chars_result parsed = std::from_chars(text, end, value);
  // "12.5 m" gives 12.5, and "m" gives 0 because nothing could be parsed.
  return parsed.ec == std::errc() ? value : 0;
}

// The first `length` bytes of the record's data as text.
std::string ReceivedText(const HTTP_REQ_CONTEXT* record, int32_t length) {
  if (record->m_pData == nullptr || length <= 0) return std::string();
  // The count may include the terminator and is held to the buffer's size; strnlen then stops at
  // the first zero byte. A stored "OK" has a count of 3 and comes back as 2 characters.
  const int32_t bounded = length < record->m_Capacity ? length : record->m_Capacity;
  const char* data = reinterpret_cast<const char*>(record->m_pData);
  return std::string(data, strnlen(data, size_t(bounded)));
}

int TextAnswerMap(HTTP_REQ_CONTEXT* record, int* mapIndex) {
  // The answer goes out both as text and as a number: a typed "12" gives result "12" and value 12.
  // Each map entry is a key, a number and a text, with a null text for numeric ones, and the
  // leading count must match the entries.
  const std::string result = ReceivedText(record, record->m_Received);
  *mapIndex =
      CreateDsMap(4, "id", double(record->m_ID), nullptr, "result", 0.0, result.c_str(), "value",
                  LeadingNumber(result.c_str()), nullptr, "status", double(record->m_HttpStatus), nullptr);
  RemoveDialogAndKick(record);
  return kDialogEventSubtype;
}

}  // namespace

DIALOG_REQ_CONTEXT::DIALOG_REQ_CONTEXT(HttpProcessCallback process)
    : HTTP_REQ_CONTEXT(nullptr, 0, process, nullptr, nullptr, false) {
  // Stands only until an answer is stored, which writes its own status.
  m_HttpStatus = kDialogStatusOK;
}

DIALOG_REQ_CONTEXT::~DIALOG_REQ_CONTEXT() {
  // Comes before the texts are freed, so that the queue keeps no link to a dying record.
  TakeOffQueue(this);
  delete[] m_pCaption;
  m_pCaption = nullptr;
  delete[] m_pMessage;
  m_pMessage = nullptr;
  delete[] m_pDefault;
  m_pDefault = nullptr;
}

int DIALOG_REQ_CONTEXT::AddInputDialog(const char* caption, const char* prompt, const char* defaultText) {
  auto* dialog = new DIALOG_REQ_CONTEXT(InputDialogASync);
  // Copies, because the dialog may wait behind others long after the caller's strings are gone.
  dialog->m_pCaption = NewTextCopy(caption);
  dialog->m_pMessage = NewTextCopy(prompt);
  dialog->m_pDefault = NewTextCopy(defaultText);
  return Queue(dialog, DIALOG_INPUT);
}

int DIALOG_REQ_CONTEXT::AddQuestionDialog(const char* caption, const char* text) {
  auto* dialog = new DIALOG_REQ_CONTEXT(QuestionDialogASync);
  dialog->m_pCaption = NewTextCopy(caption);
  dialog->m_pMessage = NewTextCopy(text);
  return Queue(dialog, DIALOG_QUESTION);
}

int DIALOG_REQ_CONTEXT::AddMessageDialog(const char* caption, const char* text) {
  auto* dialog = new DIALOG_REQ_CONTEXT(MessageDialogASync);
  dialog->m_pCaption = NewTextCopy(caption);
  dialog->m_pMessage = NewTextCopy(text);
  return Queue(dialog, DIALOG_MESSAGE);
}

int DIALOG_REQ_CONTEXT::AddLoginDialog(const char* userName, const char* password) {
  auto* dialog = new DIALOG_REQ_CONTEXT(LoginDialogASync);
  dialog->m_pCaption = NewTextCopy(userName);
  dialog->m_pMessage = NewTextCopy(password);
  return Queue(dialog, DIALOG_LOGIN);
}

void DIALOG_REQ_CONTEXT::Kick() {
  DIALOG_REQ_CONTEXT* oldest = s_firstDialog;
  if (oldest == nullptr) return;
  while (oldest->m_pNextDialog != nullptr) oldest = oldest->m_pNextDialog;
  IDialogPanels* panels = DialogPanels_Get();
  const int id = oldest->m_ID;
  // Must be set before the show call: panels may answer inside it, and the input and question
  // returns find their dialog only through this id.
  g_idDialog = id;
  switch (oldest->m_Kind) {
    case DIALOG_INPUT:
      panels->ShowInput(oldest->m_pCaption, oldest->m_pMessage, oldest->m_pDefault, id);
      break;
    case DIALOG_QUESTION:
      panels->ShowQuestion(oldest->m_pCaption, oldest->m_pMessage, id);
      break;
    case DIALOG_MESSAGE:
      panels->ShowMessage(oldest->m_pCaption, oldest->m_pMessage, id);
      break;
    case DIALOG_LOGIN:
      panels->ShowLogin(oldest->m_pCaption, oldest->m_pMessage, id);
      break;
    default:
      break;
  }
}

namespace InputQuery {

int InputAsync(const char* caption, const char* prompt, const char* defaultText) {
  return DIALOG_REQ_CONTEXT::AddInputDialog(caption, prompt, defaultText);
}

int QuestionAsync(const char* caption, const char* text) {
  return DIALOG_REQ_CONTEXT::AddQuestionDialog(caption, text);
}

int ShowMessageASync(const char* caption, const char* text) {
  return DIALOG_REQ_CONTEXT::AddMessageDialog(caption, text);
}

int LoginASync(const char* userName, const char* password) {
  return DIALOG_REQ_CONTEXT::AddLoginDialog(userName, password);
}

bool SetResult(int id, int status, const char* text) {
  HTTP_AutoMutex lock;
  HTTP_REQ_CONTEXT* record = FindPending(id);
  if (record == nullptr) return false;
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  StoreAnswer(record, text, length);
  record->m_HttpStatus = status;
  // Counts the terminator as well, unlike the login answer, whose count is the length of the user
  // name.
  record->m_Received = record->m_Capacity;
  return true;
}

bool SetUserNamePassword(int id, int userNameLength, const char* text) {
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  // Past the text the terminator would land outside the answer.
  if (userNameLength < 0 || size_t(userNameLength) > length) return false;
  HTTP_AutoMutex lock;
  HTTP_REQ_CONTEXT* record = FindPending(id);
  if (record == nullptr) return false;
  StoreAnswer(record, text, length);
  record->m_HttpStatus = userNameLength;
  record->m_Received = userNameLength;
  if (userNameLength != 0) {
    // Overwrites the separator, so the buffer holds two texts. "ann#pw" with length 3 becomes
    // "ann" and "pw", with a received count of 3 and status 4. With length 0 the status stays 0.
    record->m_pData[userNameLength] = 0;
    record->m_HttpStatus = userNameLength + 1;
  }
  return true;
}

}  // namespace InputQuery

void InputQueryHandleReturn(const char* text) {
  if (g_idDialog < 0) return;
  const bool answered = text != nullptr && text[0] != '\0';
  InputQuery::SetResult(g_idDialog, answered ? 1 : 0, text);
  // A second return for the same dialog now stops at the check above.
  g_idDialog = -1;
}

void InputQueryQuestionHandleReturn(bool answer) {
  if (g_idDialog >= 0) {
    InputQuery::SetResult(g_idDialog, answer ? 1 : 0, answer ? "1" : "0");
    g_idDialog = -1;
  }
  // Stored even when no dialog is on screen.
  g_QuestionReturn = answer;
}

void InputQueryMessageHandleReturn(int id) {
  InputQuery::SetResult(id, 1, "OK");
  // The id comes from the panel, so the screen's id is cleared only if it still names this
  // message.
  if (g_idDialog == id) g_idDialog = -1;
}

void InputQueryLoginHandleReturn(int id, const char* userName, const char* password) {
  if (userName == nullptr) {
    InputQuery::SetUserNamePassword(id, 0, "");
  } else {
    // The split later goes by the length of the name, not by searching for '#', so a name such as
    // "a#b" stays whole.
    const std::string text = std::string(userName) + '#' + (password != nullptr ? password : "");
    InputQuery::SetUserNamePassword(id, int(std::strlen(userName)), text.c_str());
  }
  if (g_idDialog == id) g_idDialog = -1;
}

int InputDialogASync(HTTP_REQ_CONTEXT* record, void*, int* mapIndex) {
  return TextAnswerMap(record, mapIndex);
}

int QuestionDialogASync(HTTP_REQ_CONTEXT* record, void*, int* mapIndex) {
  return TextAnswerMap(record, mapIndex);
}

int LoginDialogASync(HTTP_REQ_CONTEXT* record, void*, int* mapIndex) {
  const std::string userName = ReceivedText(record, record->m_Received);
  std::string password;
  // The password starts one byte past the name's terminator. For "ann#pw" the capacity is 7 and
  // the start is 4; a cancelled login has capacity 1, so the test fails and the password stays
  // empty.
  if (record->m_pData != nullptr && record->m_Received + 1 < record->m_Capacity)
    password =
        reinterpret_cast<const char*>(record->m_pData + record->m_Received + 1);  // terminated at the end
  *mapIndex = CreateDsMap(4, "id", double(record->m_ID), nullptr, "username", 0.0, userName.c_str(),
                          "password", 0.0, password.c_str(), "status", double(record->m_HttpStatus), nullptr);
  RemoveDialogAndKick(record);
  return kDialogEventSubtype;
}

// A message has just one answer, so the status is always 1 and the stored "OK" is not passed on.
int MessageDialogASync(HTTP_REQ_CONTEXT* record, void*, int* mapIndex) {
  *mapIndex = CreateDsMap(2, "id", double(record->m_ID), nullptr, "status", 1.0, nullptr);
  RemoveDialogAndKick(record);
  return kDialogEventSubtype;
}

void RemoveDialogAndKick(HTTP_REQ_CONTEXT* record) {
  for (DIALOG_REQ_CONTEXT* dialog = s_firstDialog; dialog != nullptr; dialog = dialog->m_pNextDialog) {
    // Compared by id because the callbacks hold the record as its base type.
    if (dialog->m_ID == record->m_ID) {
      TakeOffQueue(dialog);
      break;
    }
  }
  // Panels that answer inside the show call take the mutex again on the thread that holds it
  // during delivery, so HTTP_AutoMutex must allow that.
  DIALOG_REQ_CONTEXT::Kick();
}

void Dialog_SetWindowCaption(const char* caption) { s_windowCaption = caption != nullptr ? caption : ""; }

// The pointer may become invalid when the caption is next set or cleared.
const char* Dialog_WindowCaption() { return s_windowCaption.c_str(); }

void InputQuery_Reset() {
  // Records destroyed after this no longer find themselves in the queue, which TakeOffQueue
  // accepts.
  s_firstDialog = nullptr;
  g_idDialog = -1;
  g_QuestionReturn = false;
  s_windowCaption.clear();
}

DIALOG_REQ_CONTEXT* InputQuery_FirstDialog() { return s_firstDialog; }
