// Exceptions of interpreted code: the try records, throw, the error objects
// thrown by the property model and the handler for uncaught exceptions.
#pragma once

#include "Files/Code/QJObjectBase.h"

class CInstance;

// Set while the interpreter unwinds to a handler.
extern bool g_fDoExceptionUnwind;

// Throws a ReferenceError with message.
void JSThrowReferenceError(const char* message);

void F_JSTryHook(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSTryUnHook(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSThrow(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSFinishCatch(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSFinishFinally(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                       RValue* arguments);
void F_JSPrint(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSError(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_ExceptionUnhandledHandler(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                                 RValue* arguments);

// Test seam while the stub stands: the message of the last ReferenceError
// asked for ("" when none) and a way to forget it. Goes away with the stub.
const char* JSThrowReferenceError_StubLastMessage();
void JSThrowReferenceError_StubClear();
