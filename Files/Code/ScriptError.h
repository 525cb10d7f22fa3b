// Raising script errors.
#pragma once

// While set, QJError only records that an error happened and returns.
extern bool g_fSuppressErrors;
// Set by every error raised while errors are suppressed.
extern bool Code_Error_Occured;

// Errors raised again, none recorded.
void ScriptErrors_Reset();

// Formats the message (cut to 1023 bytes) and raises it; throws
// QJKZLException unless errors are suppressed.
void QJError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void QJErrorC(const char* text);

// Composes the report of a message and throws or shows it.
void Error_Show_Action(const char* message, bool abort, bool doNotThrow);
