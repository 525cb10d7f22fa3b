// Exceptions of interpreted code: try records kept in the interpreter's
// frame records, throw and the search for the nearest catch or finally
// block, the error objects (ReferenceError and its siblings) the property
// model and the interpreter throw, the handler scripts install for uncaught
// exceptions, and the print and test-failure built-ins.
#pragma once

#include <cstdint>

#include "Files/Code/QJObjectBase.h"

class CInstance;
struct VMExec;
struct VMFrame;

// One try block entered by a frame; newest first from the frame record.
struct VMTryRecord {
  VMTryRecord* next;
  CInstance* self;
  CInstance* other;
  int32_t stackPosition;  // bytes from the end of the stack storage, below the hook's arguments
  int32_t catchTarget;    // code offset, -1 for none
  int32_t finallyTarget;  // code offset, -1 for none
  int32_t argumentCount;
  int32_t argumentsPosition;  // bytes from the end of the stack storage
  int32_t contextDepth;
  int32_t shape;  // the verifier's stack shape at the hook, below its arguments
};

// The value being thrown (counted) and the unwinding state the interpreter
// loop consumes.
extern RValue g_exceptionVar;
extern bool g_fThrownExceptionUnwinding;
extern bool g_fDoExceptionUnwind;
extern uint8_t* g_pExceptionSP;
extern VMExec* g_caughtExec;
extern RValue* g_caughtArg;
extern int g_caughtArgCount;
extern int g_caughtContextStackTop;
// The handler's frame depth (the run's return count there) and record.
extern int32_t g_caughtDepth;
extern VMTryRecord* g_caughtRecord;

// Never filled in this system: error objects have a null prototype.
extern QJObjectBase* JS_Standard_Builtin_ReferenceError_Prototype;
extern QJObjectBase* JS_Standard_Builtin_SyntaxError_Prototype;
extern QJObjectBase* JS_Standard_Builtin_RangeError_Prototype;
extern QJObjectBase* JS_Standard_Builtin_TypeError_Prototype;
extern QJObjectBase* JS_Standard_Builtin_URIError_Prototype;

// Throws a copy of value to the nearest interpreted handler; without one,
// raises it as a script error (a thrown host exception's struct as that
// exception again).
void QJThrow(const RValue& value);
void UnwindExceptionStack();
// Whether some frame of the runs in progress has a try record with a catch
// or finally target.
bool HasKZLExceptionHandler();
// Frees the try records a frame still holds.
void VM_DropTryRecords(VMFrame* frame);

void NativeErrorCall(const char* name, QJObjectBase* prototype, RValue& result, CInstance* self,
                     CInstance* other, int argumentCount, RValue* arguments);
void JSThrowReferenceError(const char* message);
void JSThrowSyntaxError(const char* message);
void JSThrowRangeError(const char* message);
// Raised as a script error; no error object is made.
void JSThrowTypeError(const char* message);
void JS_Global_unimplemented(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                             RValue* arguments);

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
void F_JSSyntaxErrorCall(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                         RValue* arguments);
void F_JSRangeErrorCall(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                        RValue* arguments);
void F_JSReferenceErrorCall(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                            RValue* arguments);
void F_JSTypeErrorCall(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                       RValue* arguments);
void F_JSURIErrorCall(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                      RValue* arguments);
