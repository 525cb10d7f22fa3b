// Replaced when the exceptions of interpreted code land: until then nothing
// is thrown, the try built-ins do nothing and a ReferenceError is only
// remembered for the tests.
#include "Files/Code/InterpretedExceptionsStub.h"

#include <string>

namespace {
std::string& LastReferenceError() {
  static std::string message;
  return message;
}
}  // namespace

bool g_fDoExceptionUnwind = false;

void JSThrowReferenceError(const char* message) { LastReferenceError() = message ? message : ""; }

const char* JSThrowReferenceError_StubLastMessage() { return LastReferenceError().c_str(); }
void JSThrowReferenceError_StubClear() { LastReferenceError().clear(); }

void F_JSTryHook(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_JSTryUnHook(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_JSThrow(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_JSFinishCatch(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_JSFinishFinally(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_JSPrint(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_JSError(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_ExceptionUnhandledHandler(RValue&, CInstance*, CInstance*, int, RValue*) {}
