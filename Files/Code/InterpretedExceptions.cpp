// Try, catch, finally and throw of interpreted code without the host's
// exceptions: a try hook records the block's targets in the running frame,
// a throw keeps the value and searches the frames of the runs in progress,
// newest first, for a record that still has a catch or finally target; the
// interpreter loop then unwinds to it. With no interpreted handler the value
// leaves as a script error.
#include "Files/Code/InterpretedExceptions.h"

#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/ObjectConversions.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMExec.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Script/Script.h"
#include "Files/Variable/ScriptArguments.h"
#include "Files/Variable/VariableAccess.h"

// Keeps one pending exception in globals and turns each throw into a set of unwinding
// instructions, without jumping itself. A hook pushes a record on the running frame and an unhook
// pops it; QJThrow stores the value and UnwindExceptionStack copies the chosen record into the
// g_caught variables. The finish-catch built-in ends the pending state, while finish-finally
// searches again if a value is still pending. Error constructors and the throwing helpers share
// NativeErrorCall, which captures the call stack when the error is made.
RValue g_exceptionVar = {{0}, 0, VALUE_UNDEFINED};
// True from a throw until its catch finishes or the value leaves unhandled. A finally block reads
// it at its end to tell a pending exception from normal completion.
bool g_fThrownExceptionUnwinding = false;
bool g_fDoExceptionUnwind = false;
uint8_t* g_pExceptionSP = nullptr;
VMExec* g_caughtExec = nullptr;
RValue* g_caughtArg = nullptr;
int g_caughtArgCount = 0;
int g_caughtContextStackTop = 0;
int32_t g_caughtDepth = 0;
// Not owned: the record belongs to its frame's list, so whoever deletes a record clears this
// pointer when it matches.
VMTryRecord* g_caughtRecord = nullptr;

QJObjectBase* JS_Standard_Builtin_ReferenceError_Prototype = nullptr;
QJObjectBase* JS_Standard_Builtin_SyntaxError_Prototype = nullptr;
QJObjectBase* JS_Standard_Builtin_RangeError_Prototype = nullptr;
QJObjectBase* JS_Standard_Builtin_TypeError_Prototype = nullptr;
QJObjectBase* JS_Standard_Builtin_URIError_Prototype = nullptr;

namespace {

// Stack positions are distances back from this end, so they do not depend on the address of the
// storage.
uint8_t* StackEnd(const VMExec* exec) { return exec->pStack + exec->stackSize; }

// A negative position means the frame has no caller in this run, which ends a walk.
VMFrame* FrameAt(const VMExec* exec, int32_t position) {
  return position < 0 ? nullptr : reinterpret_cast<VMFrame*>(StackEnd(exec) - position);
}

// A record whose two targets are both -1 may still be linked to its frame; searches pass over it.
bool HasTarget(const VMTryRecord* record) { return record->catchTarget != -1 || record->finallyTarget != -1; }

// A null run means that no handler was found; the other fields then mean nothing.
struct Found {
  VMExec* run = nullptr;
  int32_t depth = 0;
  VMTryRecord* record = nullptr;
};

// The nearest record with a target: each run's frames from the newest, each
// frame's records from the newest.
Found FindHandler() {
  for (VMExec* run = g_pCurrentExec; run != nullptr; run = run->pPrev) {
    auto* frame = reinterpret_cast<VMFrame*>(run->pBP);
    // The newest frame has depth retCount and each caller one less, so a retCount of 2 visits
    // depths 2, 1 and 0. The depth also bounds the walk if the frame links do not end.
    for (int32_t depth = run->retCount; frame != nullptr && depth >= 0; --depth) {
      // A wrong marker means the links can't be followed further. The search gives up, older runs
      // included, and the throw is treated as having no handler.
      if (frame->marker != kVMFrameMarker) {
        g_pAssertFunc("frame marker 0xAABBCCDD", __FILE__, __LINE__);
        return {};
      }
      for (auto* record = static_cast<VMTryRecord*>(frame->tryRecord); record != nullptr;
           record = record->next)
        if (HasTarget(record)) return {run, depth, record};
      frame = FrameAt(run, frame->callerFramePosition);
    }
  }
  return {};
}

// The text of a value for messages, "" when it has none.
std::string TextOf(const RValue& value) {
  RValue text;
  RValue_SetUndefined(&text);
  F_JS_ToString(text, value);
  std::string out =
      text.Kind() == VALUE_STRING && text.pRefString != nullptr && text.pRefString->get() != nullptr
          ? text.pRefString->get()
          : "";
  FREE_RValue(&text);
  return out;
}

bool IsHostException(const RValue& value) {
  return value.Kind() == VALUE_OBJECT && value.pObj != nullptr && value.pObj->m_class != nullptr &&
         std::strcmp(value.pObj->m_class, "QJKZLException") == 0;
}

// No interpreted handler: the value leaves as a script error.
void RaiseUnhandled() {
  // The value moves to a local and the globals are reset before anything is raised, so no pending
  // exception is left behind for a later finish-finally to throw again. The local also keeps the
  // object alive while its members are read.
  RValue value;
  COPY_RValue(&value, &g_exceptionVar);
  FREE_RValue(&g_exceptionVar);
  RValue_SetUndefined(&g_exceptionVar);
  g_fThrownExceptionUnwinding = false;
  if (IsHostException(value)) {
    QJKZLException exception(value);
    // Freed before the throw, because no statement after it would run.
    FREE_RValue(&value);
    throw exception;
  }
  std::string text = TextOf(value);
  QJObjectBase* object = value.kind == VALUE_OBJECT ? value.pObj : nullptr;
  // This points into the object, so its text is taken before the value is freed. Afterwards the
  // pointer is only compared with null to choose the message format.
  RValue* callstack = object != nullptr ? object->FindValue("callstack") : nullptr;
  const std::string stack = callstack != nullptr ? TextOf(*callstack) : "";
  // An error object without a prototype has no text of its own: its message
  // stands for it, so that the throw is not lost without a word.
  RValue* message = object != nullptr && text.empty() ? object->FindValue("message") : nullptr;
  if (message != nullptr) text = TextOf(*message);
  FREE_RValue(&value);
  if (callstack != nullptr) {
    QJError("Unable to find a handler for exception %s\n%s\n", text.c_str(), stack.c_str());
  } else {
    QJError("Unable to find a handler for exception %s\n", text.c_str());
  }
}

// The names of the functions in progress, newest first.
std::string CallStackText() {
  std::string text;
  for (VMExec* run = g_pCurrentExec; run != nullptr; run = run->pPrev) {
    text += run->pName != nullptr ? run->pName : "<unknown>";
    text += "\n";
    auto* frame = reinterpret_cast<VMFrame*>(run->pBP);
    // Depth 0 is left out, since each frame names the code it saved and the run's own name is
    // already written. A retCount of 2 gives three names: the run's, then those of two saved
    // units.
    for (int32_t depth = run->retCount; frame != nullptr && depth > 0; --depth) {
      const char* name = frame->savedCode != nullptr ? frame->savedCode->m_pName : nullptr;
      text += name != nullptr ? name : "<unknown>";
      text += "\n";
      frame = FrameAt(run, frame->callerFramePosition);
    }
  }
  return text;
}

void ThrowError(const char* name, QJObjectBase* prototype, const char* message) {
  RValue text;
  RValue_SetString(&text, RefString::CreateCopy(message != nullptr ? message : ""));
  RValue error;
  RValue_SetUndefined(&error);
  NativeErrorCall(name, prototype, error, nullptr, nullptr, 1, &text);
  FREE_RValue(&text);
  // QJThrow keeps its own copy, so the reference held here is still released below.
  QJThrow(error);
  FREE_RValue(&error);
}

bool IsFunctionNumber(uint32_t kind) {
  return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL ||
         kind == VALUE_REF;
}

}  // namespace

void UnwindExceptionStack() {
  const Found found = FindHandler();
  // Clearing the unwind flag and the caught run matters when an earlier throw had set them: the
  // interpreter must not act on an old handler.
  if (found.run == nullptr) {
    g_fDoExceptionUnwind = false;
    g_caughtExec = nullptr;
    RaiseUnhandled();
    return;
  }
  VMTryRecord* record = found.record;
  g_fDoExceptionUnwind = true;
  g_caughtExec = found.run;
  g_caughtDepth = found.depth;
  g_caughtRecord = record;
  // Turns the recorded distance back into an address: with a stack of 4096 bytes and a position of
  // 64, the pointer is pStack + 4032. The thrown value is not pushed here.
  g_pExceptionSP = StackEnd(found.run) - record->stackPosition;
  g_caughtArgCount = record->argumentCount;
  g_caughtArg = reinterpret_cast<RValue*>(StackEnd(found.run) - record->argumentsPosition);
  g_caughtContextStackTop = record->contextDepth;
}

bool HasKZLExceptionHandler() { return FindHandler().run != nullptr; }

// The new value is copied before the old one is freed, so value may be g_exceptionVar itself or
// something only it keeps alive. The copy's reference then passes to the global, which is why copy
// is not freed.
void QJThrow(const RValue& value) {
  g_fIndexOutOfRange = false;
  g_fInstanceNotFound = false;
  RValue copy;
  COPY_RValue(&copy, &value);
  FREE_RValue(&g_exceptionVar);
  g_exceptionVar = copy;
  g_fThrownExceptionUnwinding = true;
  UnwindExceptionStack();
}

void VM_DropTryRecords(VMFrame* frame) {
  auto* record = static_cast<VMTryRecord*>(frame->tryRecord);
  while (record != nullptr) {
    VMTryRecord* next = record->next;
    // The unwinding state may still name this record, and would otherwise point to freed memory.
    if (g_caughtRecord == record) g_caughtRecord = nullptr;
    delete record;
    record = next;
  }
  frame->tryRecord = nullptr;
}

// Both targets are checked before a record is made, so a rejected hook leaves the frame's list as
// it was.
void F_JSTryHook(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  VMExec* run = g_pCurrentExec;
  if (run == nullptr || run->pBP == nullptr || argumentCount < 2) return;
  const int32_t catchTarget = INT32_RValue(&arguments[0]);
  const int32_t finallyTarget = INT32_RValue(&arguments[1]);
  // The shape below the hook's arguments; a target must start with it and the
  // thrown value on top, as the verifier checked.
  const VMStackShapes* shapes = run->pBuffer->m_pShapes;
  // The jump buffer maps a code offset, in 4-byte words, to an instruction number, which selects
  // the shape on entry. Going up two parents removes the hook's two arguments.
  int32_t shape = shapes->entry[run->pJumpBuffer[run->curOffs / 4]];
  shape = shapes->nodes[shapes->nodes[shape].parent].parent;
  for (int32_t target : {catchTarget, finallyTarget}) {
    if (target == -1) continue;
    // The range and alignment tests come before the lookup: 24 reads entry 6, while 26 or an
    // offset past the buffer gives -1 and is refused.
    const int32_t number =
        target >= 0 && target < run->bufferSize && (target & 3) == 0 ? run->pJumpBuffer[target / 4] : -1;
    const int32_t entry = number >= 0 ? shapes->entry[number] : -1;
    if (entry < 0 || shapes->nodes[entry].parent != shape || shapes->nodes[entry].type != VM_TYPE_VARIABLE) {
      QJError("@@try_hook@@ :: invalid handler offset %d", target);
      return;
    }
  }
  auto* frame = reinterpret_cast<VMFrame*>(run->pBP);
  auto* record = new VMTryRecord{};
  record->next = static_cast<VMTryRecord*>(frame->tryRecord);
  record->self = run->pSelf;
  record->other = run->pOther;
  // The 32 bytes step over the hook's two arguments. If they start 96 bytes before the end of the
  // stack, the position is 64, and unwinding drops everything pushed after that point.
  record->stackPosition = int32_t(StackEnd(run) - (reinterpret_cast<uint8_t*>(arguments) + 32));
  record->catchTarget = catchTarget;
  record->finallyTarget = finallyTarget;
  record->argumentCount = run->argumentCount;
  record->argumentsPosition = int32_t(StackEnd(run) - reinterpret_cast<uint8_t*>(run->pArgs));
  // Stored as the index of the top entry, not a count: a depth of 3 is kept as 2.
  record->contextDepth = GetContextStackDepth() - 1;
  record->shape = shape;
  frame->tryRecord = record;
}

// Removes the newest record, so hooks and unhooks must nest. Self and other return to what they
// were at the hook, whatever the block changed them to.
void F_JSTryUnHook(RValue&, CInstance*, CInstance*, int, RValue*) {
  VMExec* run = g_pCurrentExec;
  if (run == nullptr || run->pBP == nullptr) return;
  auto* frame = reinterpret_cast<VMFrame*>(run->pBP);
  auto* record = static_cast<VMTryRecord*>(frame->tryRecord);
  if (record == nullptr) return;
  run->pSelf = record->self;
  run->pOther = record->other;
  frame->tryRecord = record->next;
  if (g_caughtRecord == record) g_caughtRecord = nullptr;
  delete record;
}

void F_JSThrow(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  RValue undefined;
  RValue_SetUndefined(&undefined);
  QJThrow(argumentCount > 0 ? arguments[0] : undefined);
}

// Marks the exception as handled, so that a finally block ending later does not throw it again.
// The value itself stays in g_exceptionVar until the next throw replaces it.
void F_JSFinishCatch(RValue&, CInstance*, CInstance*, int, RValue*) {
  g_fThrownExceptionUnwinding = false;
  g_caughtExec = nullptr;
}

// Does nothing after normal completion. With a value pending, the search restarts at the newest
// record, so the target just used must be cleared or its record gone by now, or the same block
// would be chosen again.
void F_JSFinishFinally(RValue& result, CInstance*, CInstance*, int, RValue*) {
  if (!g_fThrownExceptionUnwinding) return;
  FREE_RValue(&result);
  COPY_RValue(&result, &g_exceptionVar);
  UnwindExceptionStack();
}

void NativeErrorCall(const char* name, QJObjectBase* prototype, RValue& result, CInstance*, CInstance*,
                     int argumentCount, RValue* arguments) {
  FREE_RValue(&result);
  QJSetInstance(&result);
  QJObjectBase* error = result.pObj;
  error->m_pPrototype = prototype;
  error->m_class = "Error";
  error->m_flags |= OBJECT_FLAG_EXTENSIBLE;
  const std::string message = argumentCount > 0 ? TextOf(arguments[0]) : "";
  error->Add("message", message.c_str(), 0);
  error->Add("name", name, 0);
  // Taken at construction, so an error made in one function and thrown in another reports where it
  // was made.
  error->Add("callstack", CallStackText().c_str(), 0);
  // The error and this holder refer to each other: the holder has the error as its "constructor",
  // and the error has the holder in slot 0.
  RValue holderValue;
  holderValue.flags = 0;
  QJSetInstance(&holderValue);
  holderValue.pObj->Add("constructor", error, 6);
  error->Add(0, holderValue.pObj, 6);
}

void JSThrowReferenceError(const char* message) {
  ThrowError("ReferenceError", JS_Standard_Builtin_ReferenceError_Prototype, message);
}
void JSThrowSyntaxError(const char* message) {
  ThrowError("SyntaxError", JS_Standard_Builtin_SyntaxError_Prototype, message);
}
void JSThrowRangeError(const char* message) {
  ThrowError("RangeError", JS_Standard_Builtin_RangeError_Prototype, message);
}
void JSThrowTypeError(const char* message) { QJError("%s", message); }

void JS_Global_unimplemented(RValue&, CInstance*, CInstance*, int, RValue*) {
  JSThrowReferenceError("unimplemented function");
}

// The prototype argument is a global's name expanded into the body, so it is read at each call,
// not when the function is defined.
#define QJ_ERROR_CALL(function, name, prototype)                                                           \
  void function(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments) { \
    NativeErrorCall(name, prototype, result, self, other, argumentCount, arguments);                       \
  }
QJ_ERROR_CALL(F_JSSyntaxErrorCall, "SyntaxError", JS_Standard_Builtin_SyntaxError_Prototype)
QJ_ERROR_CALL(F_JSRangeErrorCall, "RangeError", JS_Standard_Builtin_RangeError_Prototype)
QJ_ERROR_CALL(F_JSReferenceErrorCall, "ReferenceError", JS_Standard_Builtin_ReferenceError_Prototype)
QJ_ERROR_CALL(F_JSTypeErrorCall, "TypeError", JS_Standard_Builtin_TypeError_Prototype)
QJ_ERROR_CALL(F_JSURIErrorCall, "URIError", JS_Standard_Builtin_URIError_Prototype)
#undef QJ_ERROR_CALL

void F_ExceptionUnhandledHandler(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                                 RValue* arguments) {
  // Accepts a function number, a method value or undefined. Numbers are wrapped into a method
  // first, so the setter receives either a method or undefined.
  RValue handler;
  RValue_SetUndefined(&handler);
  if (argumentCount > 0) COPY_RValue(&handler, &arguments[0]);
  const uint32_t kind = handler.Kind();
  if (IsFunctionNumber(kind)) {
    const int id = INT32_RValue(&handler);
    // Numbers below the_numb pass as they are; a higher one must be at least
    // FUNCTION_ID_SCRIPT_BASE and name an existing script.
    const bool script = id >= FUNCTION_ID_SCRIPT_BASE && Script_Exists(id);
    if (id < 0 || (id >= the_numb && !script)) {
      QJError("attempting to call invalid function with script index %d", id);
      return;
    }
    RValue methodArguments[2];
    // The method is bound to undefined, not to the caller's self.
    RValue_SetUndefined(&methodArguments[0]);
    RValue_SetReal(&methodArguments[1], double(id));
    RValue_SetUndefined(&handler);
    F_Method(handler, self, other, 2, methodArguments);
  } else if (kind == VALUE_OBJECT) {
    if (!IsMethodValue(handler)) {
      FREE_RValue(&handler);
      QJError("argument needs to be callable");
      return;
    }
  } else if (kind != VALUE_UNDEFINED) {
    FREE_RValue(&handler);
    if (kind != VALUE_STRING && kind != VALUE_NULL && handler.kind != VALUE_UNSET)
      QJError("unhandled type for JS_IsCallable %d", int(kind));
    QJError("argument needs to be callable");
    return;
  }
  FREE_RValue(&result);
  QJSetUnhandledExceptionHandler(handler, &result);
  FREE_RValue(&handler);
}

void F_JSPrint(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (argumentCount < 1) return;
  // The text goes through "%s", so percent signs in it are printed and not read as format codes.
  dbg_csol->Output("%s", TextOf(arguments[0]).c_str());
}

// Unlike F_JSPrint, a call without arguments still acts: it raises an error with empty text.
void F_JSError(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  const std::string text = argumentCount > 0 ? TextOf(arguments[0]) : "";
  QJError("%s", text.c_str());
}
