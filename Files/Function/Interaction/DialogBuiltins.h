// The dialog built-ins: message boxes, questions, text and number prompts and
// the login prompt, all answered asynchronously (Other event 63), the retired
// blocking forms (which queue a notice naming their replacement), the file
// pickers, and the error box. Registered by the interaction group.
#pragma once

struct RValue;
class CInstance;

#define DIALOG_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)
DIALOG_BUILTIN(F_ShowMessage);
DIALOG_BUILTIN(F_ShowMessageAsync);
DIALOG_BUILTIN(F_ShowQuestion);
DIALOG_BUILTIN(F_ShowQuestionAsync);
DIALOG_BUILTIN(F_GetString);
DIALOG_BUILTIN(F_GetInteger);
DIALOG_BUILTIN(F_GetStringAsync);
DIALOG_BUILTIN(F_GetIntegerAsync);
DIALOG_BUILTIN(F_GetLoginAsync);
DIALOG_BUILTIN(F_GetOpenFileName);
DIALOG_BUILTIN(F_GetSaveFileName);
DIALOG_BUILTIN(F_GetOpenFileNameExt);
DIALOG_BUILTIN(F_GetSaveFileNameExt);
DIALOG_BUILTIN(F_ShowError);
DIALOG_BUILTIN(F_ShowInfo);
DIALOG_BUILTIN(F_LoadInfo);
#undef DIALOG_BUILTIN
