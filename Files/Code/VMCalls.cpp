// The call, return and exit instructions. A script call does not start a new
// run: it writes a frame record above the arguments on the run's own stack
// and switches the run to the callee's words, so deep script recursion costs
// stack, not native stack. Built-ins, compiled scripts and extension
// functions are called in place; their result takes the slot of the last
// argument, which is also where a script's return puts its value.
#include "Files/Code/VMCalls.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/Setting.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/ExtensionCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/InterpretedExceptions.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMNextInstruction.h"
#include "Files/Code/VMOperands.h"
#include "Files/Code/VMWith.h"
#include "Files/Script/Script.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/ScriptArguments.h"
#include "Files/Variable/VariableAccess.h"

namespace {

constexpr uint32_t kCodeFlagNoLocals = 4;
constexpr uint32_t kCodeFlagConstructor = 0x80000000u;
constexpr int kScriptNumberCall = 499999;

uint8_t* StackEnd(const VMExec* exec) { return exec->pStack + exec->stackSize; }
int32_t PositionOf(const VMExec* exec, const void* at) {
  return at == nullptr ? -1 : int32_t(StackEnd(exec) - static_cast<const uint8_t*>(at));
}
uint8_t* AtPosition(const VMExec* exec, int32_t position) {
  return position < 0 ? nullptr : StackEnd(exec) - position;
}

RValue* Values(uint8_t* at) { return reinterpret_cast<RValue*>(at); }

// Releases count 16-byte entries at at and leaves them undefined, so a second
// release (an error unwinding past them) finds nothing.
void ReleaseValues(uint8_t* at, int count) {
  for (int i = 0; i < count; ++i) VM_ReleaseEntry(at + 16 * i, VM_TYPE_VARIABLE);
}

void SetUndefinedAt(uint8_t* at) {
  RValue nothing;
  RValue_SetUndefined(&nothing);
  VM_Write(at, nothing);
}

// The gap a script call being entered leaves below its arguments.
int32_t g_callGap = 0;

// 4-byte entries on the stack can leave a call's values 4 bytes off the
// 8-byte alignment the callee reads them with: they move 4 bytes toward the
// top for the call, and a result left in place moves back.
template <typename Call>
uint8_t* AlignedCall(uint8_t* sp, int consumed, VMExec* exec, Call call) {
  if ((reinterpret_cast<uintptr_t>(sp) & 7u) == 0) return call(sp);
  std::memmove(sp - 4, sp, size_t(consumed) * 16);
  const int32_t depth = exec->retCount;
  uint8_t* top = nullptr;
  g_callGap = 4;
  try {
    top = call(sp - 4);
  } catch (...) {
    g_callGap = 0;
    if (exec->raisedAt != nullptr) {
      std::memmove(exec->raisedAt + 4, exec->raisedAt, 16);
      exec->raisedAt += 4;
    } else {
      std::memmove(sp, sp - 4, size_t(consumed) * 16);
    }
    throw;
  }
  g_callGap = 0;
  if (exec->retCount != depth) return top;  // a script frame: its return puts the result in place
  std::memmove(top + 4, top, 16);
  return top + 4;
}

int ConsumedBy(uint32_t word) { return int(word & 0xFFFFu) + (VM_Type1(word) == VM_TYPE_VARIABLE ? 2 : 0); }

// The consumed entries give way to the result in the slot of the deepest.
uint8_t* PlaceResult(uint8_t* sp, int consumed, RValue& result) {
  if (consumed == 0) {
    sp -= 16;
    SetUndefinedAt(sp);
    consumed = 1;
  }
  ReleaseValues(sp, consumed);
  uint8_t* slot = sp + 16 * (consumed - 1);
  VM_Write(slot, result);
  if (g_fVMDebug) {
    RValue shown = result;
    dbg_csol->Output("result == ");
    OutputValue(dbg_csol, &shown);
    dbg_csol->Output("\n");
  }
  RValue_SetUndefined(&result);
  return slot;
}

// A call that cannot be made leaves undefined where its result would be (so
// the stack keeps the shape the words expect) and then raises the error.
__attribute__((format(printf, 4, 5))) uint8_t* FailCall(VMExec* exec, uint8_t* sp, int consumed,
                                                        const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  RValue nothing;
  RValue_SetUndefined(&nothing);
  uint8_t* top = PlaceResult(sp, consumed, nothing);
  exec->raisedAt = top;
  VM_Error(exec, "%s", text);
  return top;
}

// Runs a native routine with the run's self and other; the run is made
// current again afterwards (the routine may have started runs of its own).
template <typename Call>
void CallNative(VMExec* exec, const char* name, Call call) {
  SQJStackTrace frame{SQJStackTrace::s_pStart, name, -1};
  Setting<SQJStackTrace*> trace(SQJStackTrace::s_pStart, &frame);
  ContextStackScope context(nullptr);
  call();
  g_pCurrentExec = exec;
}

uint8_t* CallBuiltin(int number, int argc, uint8_t* sp, VMExec* exec) {
  if (number < 0 || number >= the_numb)
    return FailCall(exec, sp, argc, "attempting to call invalid function with script index %d", number);
  RFunction* function = &the_functions[number];
  RValue result;
  RValue_SetUndefined(&result);
  {
    CProfiler::ScopeBlock profile(g_Profiler, PRF_FUNCTION, number);
    Setting<RFunction*> current(g_pFunction, function);
    CallNative(exec, function->f_name,
               [&] { function->f_routine(result, exec->pSelf, exec->pOther, argc, Values(sp)); });
  }
  return PlaceResult(sp, argc, result);
}

// A script that is compiled code runs in place like a built-in.
uint8_t* CallCompiledScript(PFUNC_QJC function, const char* name, int argc, uint8_t* sp, VMExec* exec,
                            CInstance* self, CInstance* other, int consumed) {
  RValue result;
  RValue_SetUndefined(&result);
  RValue* pointers[64];
  RValue** arguments = argc <= 64 ? pointers : new RValue*[size_t(argc)];
  for (int i = 0; i < argc; ++i) arguments[i] = Values(sp + 16 * (consumed - argc)) + i;
  try {
    CallNative(exec, name, [&] { function(self, other, result, argc, arguments); });
  } catch (...) {
    if (arguments != pointers) delete[] arguments;
    FREE_RValue(&result);
    throw;
  }
  if (arguments != pointers) delete[] arguments;
  return PlaceResult(sp, consumed, result);
}

// Calls script index with the argc arguments at args; consumed entries
// (args and anything above them) end at the same place as the arguments.
uint8_t* CallScriptIndex(int index, int argc, uint8_t* sp, int consumed, VMExec* exec) {
  CScript* script = index >= 0 && index < Script_Number() ? Script_Data(index) : nullptr;
  if (script == nullptr)
    return FailCall(exec, sp, consumed, "attempting to call invalid function with script index %d",
                    index + FUNCTION_ID_SCRIPT_BASE);
  CCode* code = VM_ScriptBytecode(script);
  if (code == nullptr && script->m_pCompiledEntry != nullptr) {
    return CallCompiledScript(script->m_pCompiledEntry->function, script->m_name, argc, sp, exec, exec->pSelf,
                              exec->pOther, consumed);
  }
  ReleaseValues(sp, consumed - argc);
  return EnterScript(script, code, argc, sp + 16 * (consumed - argc), exec, nullptr);
}

uint8_t* CallExtension(int id, int argc, uint8_t* sp, VMExec* exec) {
  RValue result;
  RValue_SetUndefined(&result);
  CallNative(exec, "extension",
             [&] { Extension_Function_Call(exec->pSelf, exec->pOther, id, argc, Values(sp), &result); });
  return PlaceResult(sp, argc, result);
}

uint8_t* CallByNumber(int number, int argc, uint8_t* sp, VMExec* exec) {
  if (number < FUNCTION_ID_SCRIPT_BASE) return CallBuiltin(number, argc, sp, exec);
  if (number == kScriptNumberCall) {
    if (argc < 1) return FailCall(exec, sp, 0, "call to non-existent script\n");
    const int target = INT32_RValue(Values(sp));
    return CallScriptIndex(target - FUNCTION_ID_SCRIPT_BASE, argc - 1, sp, argc, exec);
  }
  if (number <= FUNCTION_ID_EXTENSION_BASE) {
    return CallScriptIndex(number - FUNCTION_ID_SCRIPT_BASE, argc, sp, argc, exec);
  }
  if (!Extension_Function_Callable(number - FUNCTION_ID_EXTENSION_BASE))
    return FailCall(exec, sp, argc, "attempting to call invalid function with script index %d", number);
  return CallExtension(number - FUNCTION_ID_EXTENSION_BASE, argc, sp, exec);
}

bool IsNumeric(uint32_t kind) { return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64; }

// The receiver groups of a method call: numeric, pointer or object, typed
// reference, anything else.
enum class Receiver { kNumber, kObject, kReference, kOther };

Receiver GroupOf(const RValue& receiver) {
  const uint32_t kind = receiver.Kind();
  if (IsNumeric(kind)) return Receiver::kNumber;
  if (kind == VALUE_PTR || kind == VALUE_OBJECT) return Receiver::kObject;
  return kind == VALUE_REF ? Receiver::kReference : Receiver::kOther;
}

bool IsBound(const CScriptRef* method) {
  return method->m_boundThis.Kind() == VALUE_OBJECT && method->m_boundThis.pObj != nullptr;
}

// Self and other of a call of a bytecode method. An unbound method called on
// a receiver of no group runs without a self.
void ChooseScriptSelf(const CScriptRef* method, const RValue& receiver, VMExec* exec, CInstance*& self,
                      CInstance*& other) {
  CInstance* byReceiver = nullptr;
  const Receiver group = GroupOf(receiver);
  if (group == Receiver::kNumber) byReceiver = exec->pSelf;
  if (group == Receiver::kObject) byReceiver = reinterpret_cast<CInstance*>(receiver.pObj);
  if (group == Receiver::kReference) {
    byReceiver = reinterpret_cast<CInstance*>(Instance_FindByNumber(receiver.v32));
    if (byReceiver == nullptr) byReceiver = exec->pSelf;
  }
  if (IsBound(method)) {
    self = reinterpret_cast<CInstance*>(method->m_boundThis.pObj);
    other = g_strictMethodOther && group != Receiver::kOther ? byReceiver : exec->pOther;
    return;
  }
  self = byReceiver;
  other = g_strictMethodOther ? exec->pSelf : exec->pOther;
}

// Self and other of a call of a native method; false after an error.
bool ChooseNativeSelf(const CScriptRef* method, const RValue& receiver, VMExec* exec, CInstance*& self,
                      CInstance*& other) {
  self = exec->pSelf;
  other = exec->pOther;
  if (IsBound(method)) {
    self = reinterpret_cast<CInstance*>(method->m_boundThis.pObj);
    other = exec->pSelf;
    return true;
  }
  switch (GroupOf(receiver)) {
    case Receiver::kNumber:
      other = exec->pSelf;
      return true;
    case Receiver::kObject:
      self = reinterpret_cast<CInstance*>(receiver.pObj);
      other = exec->pSelf;
      return true;
    case Receiver::kReference:
      self = reinterpret_cast<CInstance*>(Instance_FindByNumber(receiver.v32));
      other = exec->pSelf;
      if (self == nullptr) {
        VM_Error(exec, "Unable to get object for index %d\n", receiver.v32);
        return false;
      }
      return true;
    default:
      return true;
  }
}

// The callee of a value call as a method object, null after an error.
CScriptRef* CalleeMethod(RValue& callee, VMExec* exec, RValue& made) {
  const uint32_t kind = callee.Kind();
  if (callee.kind == VALUE_UNSET) {
    JSThrowReferenceError("Invalid callv target");
    return nullptr;
  }
  const bool number =
      IsNumeric(kind) || kind == VALUE_BOOL || (kind == VALUE_REF && callee.v64 >> 32 == 0x1000005);
  if (number) {
    const int id = INT32_RValue(&callee);
    const bool valid = id >= 0 && (id < the_numb || (id >= FUNCTION_ID_SCRIPT_BASE && Script_Exists(id)));
    if (!valid) {
      VM_Error(exec, "attempting to call invalid function with script index %d", id);
      return nullptr;
    }
    RValue arguments[2];
    RValue_SetUndefined(&arguments[0]);
    RValue_SetReal(&arguments[1], double(id));
    F_Method(made, exec->pSelf, exec->pOther, 2, arguments);
    return made.Kind() == VALUE_OBJECT ? static_cast<CScriptRef*>(made.pObj) : nullptr;
  }
  if (kind == VALUE_OBJECT && callee.pObj != nullptr && IsMethodObject(callee.pObj))
    return static_cast<CScriptRef*>(callee.pObj);
  if (!g_fJSIgnoreBadRefs) VM_Error(exec, "Invalid callv target #2");
  return nullptr;
}

uint8_t* CallValue(int argc, uint8_t* sp, VMExec* exec) {
  const int consumed = argc + 2;
  RValue made;
  RValue_SetUndefined(&made);
  CScriptRef* method = CalleeMethod(*Values(sp), exec, made);
  if (method == nullptr) {
    FREE_RValue(&made);
    RValue nothing;
    RValue_SetUndefined(&nothing);
    return PlaceResult(sp, consumed, nothing);
  }
  CInstance* self = exec->pSelf;
  CInstance* other = exec->pOther;
  uint8_t* result = nullptr;
  if (method->m_callScript != nullptr && VM_ScriptBytecode(method->m_callScript) != nullptr) {
    CCode* code = VM_ScriptBytecode(method->m_callScript);
    QJObjectBase* locals = nullptr;
    if ((code->m_flags & kCodeFlagNoLocals) == 0 && code->m_localsCount > 0) {
      locals = QJAllocLocalStackNew(code->m_localsCount);
      if (method->m_tag.Kind() == VALUE_OBJECT) locals->m_pPrototype = method->m_tag.pObj;
    }
    ChooseScriptSelf(method, *Values(sp + 16), exec, self, other);
    FREE_RValue(&made);
    ReleaseValues(sp, 2);
    result = DoCallScript(method->m_callScript, argc, sp + 32, exec, locals);
    if (locals != nullptr && (code->m_flags & CODE_FLAG_KEEPS_LOCALS) == 0) exec->localsFlag = 0;
    exec->pSelf = self;
    exec->pOther = other;
    return result;
  }
  if (!ChooseNativeSelf(method, *Values(sp + 16), exec, self, other)) {
    FREE_RValue(&made);
    RValue nothing;
    RValue_SetUndefined(&nothing);
    return PlaceResult(sp, consumed, nothing);
  }
  if (method->m_callQJC != nullptr) {
    result = CallCompiledScript(method->m_callQJC, method->m_pName, argc, sp, exec, self, other, consumed);
  } else if (method->m_callCpp != nullptr) {
    RValue value;
    RValue_SetUndefined(&value);
    CallNative(exec, method->m_pName, [&] { method->m_callCpp(value, self, other, argc, Values(sp + 32)); });
    result = PlaceResult(sp, consumed, value);
  } else {
    FREE_RValue(&made);
    RValue nothing;
    RValue_SetUndefined(&nothing);
    return FailCall(exec, sp, consumed, "Invalid callv target #1");
  }
  FREE_RValue(&made);
  return result;
}

// The value a returning script leaves to its caller, always a variable: the
// caller's words expect one in the call's slot.
RValue ReturnedValue(uint32_t type, uint8_t* sp, VMExec* exec) {
  RValue value;
  RValue_SetUndefined(&value);
  if (type == VM_TYPE_VARIABLE) return VM_ReadValue(sp);
  if (type <= VM_TYPE_STRING) {
    VM_StoreEntry(reinterpret_cast<uint8_t*>(&value), VM_TYPE_VARIABLE,
                  VM_LoadOperand(sp, type, exec, "Ret", 1));
  }
  return value;
}

int32_t ShapeAt(const VMExec* exec, int32_t offset, bool after) {
  const VMStackShapes* shapes = exec->pBuffer->m_pShapes;
  const int32_t number = VM_InstructionAt(*exec, offset);
  return after ? shapes->exit[number] : shapes->entry[number];
}

// Switches the run to the words of code (buffer, its bytecode). A call of
// the running function itself (recursion) finds them in place already.
inline void SwitchToCode(VMExec* exec, CCode* code, VMBuffer* buffer) {
  if (code == exec->pCCode && buffer == exec->pBuffer) return;
  exec->pCCode = code;
  exec->pBuffer = buffer;
  exec->pCode = buffer->m_pBuffer;
  exec->bufferSize = buffer->m_size;
  exec->pDebugInfo = code->m_pVMDebugInfo;
  exec->pScript = code->m_text;
  exec->pName = code->m_pName;
  exec->pConvertedBuffer = buffer->m_pConvertedBuffer;
  exec->pJumpBuffer = buffer->m_pJumpBuffer;
}

// Writes the frame record of a call below its argc arguments at sp and
// switches the run to code's words; returns the frame.
inline uint8_t* PushFrame(CCode* code, int argc, uint8_t* sp, VMExec* exec, QJObjectBase* locals) {
  auto* frame = reinterpret_cast<VMFrame*>(sp - sizeof(VMFrame));
  frame->marker = kVMFrameMarker;
  frame->savedSelf = exec->pSelf;
  frame->savedOther = exec->pOther;
  frame->savedCode = exec->pCCode;
  frame->returnOffset = exec->offs;
  frame->callOffset = exec->curOffs;
  frame->argumentsGap = g_callGap;
  g_callGap = 0;
  frame->savedBuffer = exec->pBuffer;
  frame->callerFramePosition = PositionOf(exec, exec->pBP);
  frame->tryRecord = nullptr;
  frame->savedLocals = exec->pLocals;
  frame->savedLocalsFlag = exec->localsFlag;
  frame->savedArgumentCount = exec->argumentCount;
  frame->callerArgumentsPosition = PositionOf(exec, exec->pArgs);

  SwitchToCode(exec, code, code->m_pVM);
  exec->offs = 0;
  exec->pBP = reinterpret_cast<uint8_t*>(frame);
  exec->pArgs = Values(sp);
  exec->argumentCount = argc;
  g_ArgumentCount = argc;
  g_pVMArguments = exec->pArgs;
  g_CurrentArrayOwner = reinterpret_cast<int64_t>(exec->pSelf);
  if ((code->m_flags & kCodeFlagNoLocals) != 0) {
    exec->pLocals = nullptr;
    exec->localsFlag = 1;
  } else if (locals != nullptr) {
    exec->pLocals = locals;
    exec->localsFlag = 1;
  } else {
    exec->pLocals = code->m_localsCount > 0 ? QJAllocLocalStackNew(code->m_localsCount) : nullptr;
    exec->localsFlag = 0;
  }
  ++exec->retCount;
  return reinterpret_cast<uint8_t*>(frame);
}

// Pops frame, a frame a call pushed (not the base frame), back to the
// caller; returns the address just past the callee's deepest argument.
inline uint8_t* PopFrame(VMFrame* frame, VMExec* exec) {
  RValue* arguments = exec->pArgs;
  const int argc = exec->argumentCount;
  --exec->retCount;
  if (frame->tryRecord != nullptr) VM_DropTryRecords(frame);
  exec->pSelf = frame->savedSelf;
  exec->pOther = frame->savedOther;
  exec->offs = frame->returnOffset;
  exec->curOffs = frame->callOffset;
  SwitchToCode(exec, frame->savedCode, frame->savedBuffer);
  exec->pBP = AtPosition(exec, frame->callerFramePosition);
  // The collector frees a locals object once nothing refers to it.
  exec->pLocals = frame->savedLocals;
  exec->localsFlag = frame->savedLocalsFlag;
  ReleaseValues(reinterpret_cast<uint8_t*>(arguments), argc);
  exec->pArgs = reinterpret_cast<RValue*>(AtPosition(exec, frame->callerArgumentsPosition));
  exec->argumentCount = frame->savedArgumentCount;
  g_ArgumentCount = exec->argumentCount;
  g_pVMArguments = exec->pArgs;
  g_CurrentArrayOwner = reinterpret_cast<int64_t>(exec->pSelf);
  return reinterpret_cast<uint8_t*>(arguments) + 16 * argc + frame->argumentsGap;
}

// A call of a bytecode script that needs nothing of the general path: its
// arguments aligned, none missing, its words converted, no trace, no
// constructor check and room on the stack. It enters the script as the
// general path would; null when the call needs the general path.
uint8_t* EnterScriptDirectly(int index, int argc, uint8_t* sp, VMExec* exec) {
  if ((reinterpret_cast<uintptr_t>(sp) & 7u) != 0 || g_fVMTrace || g_fVMDebug) return nullptr;
  CScript* script = Script_Data(index);  // null out of range
  if (script == nullptr || script->IsConstructor()) return nullptr;
  // VM_ScriptBytecode's test, without a call.
  CCode* code = script->GetCode();
  if (code == nullptr || code->m_pVM == nullptr || code->m_pCompiledEntry != nullptr ||
      (code->m_flags & kCodeFlagConstructor) != 0)
    return nullptr;
  if (!code->m_pVM->Converted() || code->m_pVM->Refused() || code->m_argumentCount > argc) return nullptr;
  if (sp - exec->pStack < kVMStackLowWater + int64_t(sizeof(VMFrame))) return nullptr;
  return PushFrame(code, argc, sp, exec, nullptr);
}
}  // namespace

uint8_t* CheckForStackResize(uint8_t* sp, VMExec* exec, int64_t need) {
  const int64_t missing = kVMStackLowWater + need - (sp - exec->pStack);
  if (missing <= 0) return sp;
  // One move for the whole need: a call with many arguments would otherwise
  // copy the stack once per step.
  return VM_GrowStack(*exec, sp, int32_t((missing + kVMStackStep - 1) / kVMStackStep));
}

uint8_t* DoCallScript(CScript* script, int argc, uint8_t* sp, VMExec* exec, QJObjectBase* locals) {
  return EnterScript(script, VM_ScriptBytecode(script), argc, sp, exec, locals);
}

uint8_t* EnterScript(CScript* script, CCode* code, int argc, uint8_t* sp, VMExec* exec,
                     QJObjectBase* locals) {
  if (script == nullptr) return FailCall(exec, sp, argc, "call to non-existent script\n");
  if (code == nullptr) {
    // Nothing to enter: the call gives undefined.
    RValue nothing;
    RValue_SetUndefined(&nothing);
    return PlaceResult(sp, argc, nothing);
  }
  if (g_fVMTrace) dbg_csol->Output("script call = %s\n", script->m_name != nullptr ? script->m_name : "");
  if ((code->m_flags & kCodeFlagConstructor) != 0 || script->IsConstructor()) {
    const int counter = --g_QJCConstructorCalledFromNew;
    ++g_QJCConstructorCalledFromNew;
    if (counter < 0)
      return FailCall(exec, sp, argc,
                      "calling a constructor directly - constructors should only be called using new");
  }
  code->m_pVM->convertBuffer();
  if (code->m_pVM->Refused())
    return FailCall(exec, sp, argc, "VM::Exec :: malformed bytecode in %s",
                    code->m_pName != nullptr ? code->m_pName : "<unknown>");
  const int missing = code->m_argumentCount > argc ? code->m_argumentCount - argc : 0;
  sp = CheckForStackResize(sp, exec, 16 * int64_t(missing) + int64_t(sizeof(VMFrame)));
  if (exec->errorEnded) {
    // The stack ran out while errors are suppressed: the run ends after
    // this call, which gives undefined instead of entering the script (the
    // script would run on and grow the stack again at its next call).
    RValue nothing;
    RValue_SetUndefined(&nothing);
    return PlaceResult(sp, argc, nothing);
  }
  if (missing > 0) {
    std::memmove(sp - 16 * missing, sp, size_t(argc) * 16);
    sp -= 16 * missing;
    for (int i = argc; i < argc + missing; ++i) SetUndefinedAt(sp + 16 * i);
    argc += missing;
  }
  if (g_fVMDebug && code->m_text != nullptr && code->m_text[0] != 0) dbg_csol->Output("%s", code->m_text);
  return PushFrame(code, argc, sp, exec, locals);
}

uint8_t* PerformReturn(uint8_t*, VMExec* exec) {
  auto* frame = reinterpret_cast<VMFrame*>(exec->pBP);
  if (frame->savedBuffer == nullptr) return exec->pBP + sizeof(VMFrame);
  if (frame->marker != kVMFrameMarker) {
    g_pAssertFunc("pVMExec->pBP marker", __FILE__, __LINE__);
    return exec->pBP;
  }
  return PopFrame(frame, exec);
}

uint8_t* VM_LeaveFrame(uint8_t* sp, VMExec* exec, int32_t node) {
  VM_ReleaseStack(sp, exec->pBuffer->m_pShapes, node);
  uint8_t* top = PerformReturn(sp, exec) - 16;
  SetUndefinedAt(top);
  return top;
}

uint8_t* VM_UnwindFrames(uint8_t* sp, VMExec* exec, int32_t& node, int32_t depth) {
  while (exec->retCount > depth) {
    sp = VM_LeaveFrame(sp, exec, node) + 16;
    // The caller's stack below the call's consumed entries.
    uint32_t word;
    std::memcpy(&word, exec->pCode + exec->curOffs, 4);
    int consumed = ConsumedBy(word);
    node = ShapeAt(exec, exec->curOffs, false);
    const VMStackShapes* shapes = exec->pBuffer->m_pShapes;
    for (; consumed > 0 && node > 0; --consumed) node = shapes->nodes[node].parent;
  }
  return sp;
}

uint8_t* VM_ResumeAtHandler(uint8_t* sp, VMExec* exec, int32_t node) {
  sp = VM_UnwindFrames(sp, exec, node, g_caughtDepth);
  VMTryRecord* record = g_caughtRecord;
  auto* frame = reinterpret_cast<VMFrame*>(exec->pBP);
  // Records newer than the handler's have no target left: they go.
  while (frame->tryRecord != nullptr && frame->tryRecord != record) {
    auto* newer = static_cast<VMTryRecord*>(frame->tryRecord);
    frame->tryRecord = newer->next;
    delete newer;
  }
  const VMStackShapes* shapes = exec->pBuffer->m_pShapes;
  uint8_t* target = StackEnd(exec) - record->stackPosition;
  while (node > 0 && node != record->shape && sp < target) {
    const uint32_t type = shapes->nodes[node].type;
    VM_ReleaseEntry(sp, type);
    sp += VM_ShapeSize(type);
    node = shapes->nodes[node].parent;
  }
  if (sp != target) g_pAssertFunc("pSP == g_pExceptionSP", __FILE__, __LINE__);
  sp = target - 16;
  RValue thrown;
  COPY_RValue(&thrown, &g_exceptionVar);
  VM_Write(sp, thrown);
  // A throw inside the catch block goes to the finally block, one inside the
  // finally block to the callers.
  const bool viaCatch = record->catchTarget != -1;
  exec->offs = viaCatch ? record->catchTarget : record->finallyTarget;
  record->catchTarget = -1;
  if (!viaCatch) record->finallyTarget = -1;
  exec->pSelf = record->self;
  exec->pOther = record->other;
  PopContextStack(GetContextStackDepth() - record->contextDepth);
  g_ArgumentCount = exec->argumentCount;
  g_pVMArguments = exec->pArgs;
  g_fDoExceptionUnwind = false;
  g_caughtRecord = nullptr;
  return sp;
}

uint8_t* DoCall(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  const int argc = int(word & 0xFFFFu);
  switch (VM_Type1(word)) {
    case 2:
      return AlignedCall(sp, argc, exec, [&](uint8_t* at) {
        return CallByNumber(VM_Read<int32_t>(operand), argc, at, exec);
      });
    case VM_TYPE_VARIABLE:
      return AlignedCall(sp, argc + 2, exec, [&](uint8_t* at) { return CallValue(argc, at, exec); });
    default:
      VM_Error(exec, "DoCall :: Execution Engine type error");
      return sp;
  }
}

uint8_t* DoCallLibrary(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  const int argc = ConsumedBy(word);
  return AlignedCall(sp, argc, exec,
                     [&](uint8_t* at) { return CallBuiltin(VM_Read<int32_t>(operand), argc, at, exec); });
}

uint8_t* DoCallKZL(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  const int argc = ConsumedBy(word);
  const int number = VM_Read<int32_t>(operand);
  if (uint8_t* frame = EnterScriptDirectly(number - FUNCTION_ID_SCRIPT_BASE, argc, sp, exec))
    return VM_StartNext(frame, exec);
  return AlignedCall(sp, argc, exec,
                     [&](uint8_t* at) { return CallByNumber(VM_Read<int32_t>(operand), argc, at, exec); });
}

uint8_t* DoRet(uint32_t word, uint8_t* sp, uint8_t*, VMExec* exec) {
  ++g_retCount;
  if (exec->retCount < 0) {
    g_pAssertFunc("(pVMExec->retCount >= 0) && \"unbalanced return count\"", __FILE__, __LINE__);
    return sp;
  }
  const uint32_t type = (word >> 16) & 0xFFu;
  if (type == VM_TYPE_IMMEDIATE) {
    sp -= 16;
    SetUndefinedAt(sp);  // the stack top may sit at any 4-byte boundary
  }
  if (exec->retCount == 0) {
    exec->offs = exec->bufferSize;
    exec->returned = true;
    return sp;
  }
  const uint32_t stackType = type == VM_TYPE_IMMEDIATE ? VM_TYPE_VARIABLE : type;
  RValue value = ReturnedValue(stackType, sp, exec);
  const int32_t size = ParamSizeOnStack(stackType);
  int32_t below = ShapeAt(exec, exec->curOffs, false);
  if (size > 0 && type != VM_TYPE_IMMEDIATE) below = exec->pBuffer->m_pShapes->nodes[below].parent;
  uint8_t* top = VM_LeaveFrame(sp + size, exec, below);
  VM_WriteValue(top, value);
  return top;
}

// The return of a variable from a called script in the release loop, whose
// run record has the instruction's number at hand: with nothing below the
// value on the callee's stack there is nothing to release but the frame.
uint8_t* DoRetVariable(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  if (exec->retCount <= 0) return DoRet(word, sp, operand, exec);
  const VMStackShapes* shapes = exec->pBuffer->m_pShapes;
  const int32_t below = shapes->nodes[shapes->entry[exec->instructionIndex - 1]].parent;
  auto* frame = reinterpret_cast<VMFrame*>(exec->pBP);
  if (below > 0 || sp + 16 != exec->pBP || frame->savedBuffer == nullptr || frame->marker != kVMFrameMarker)
    return DoRet(word, sp, operand, exec);
  ++g_retCount;
  const RValue value = VM_ReadValue(sp);
  uint8_t* top = PopFrame(frame, exec) - 16;
  VM_WriteValue(top, value);
  return VM_StartNext(top, exec);
}

uint8_t* DoExit(uint32_t, uint8_t* sp, uint8_t*, VMExec* exec) {
  if (exec->retCount <= 0) {
    exec->offs = exec->bufferSize;
    exec->returned = true;
    return sp;
  }
  return VM_LeaveFrame(sp, exec, ShapeAt(exec, exec->curOffs, false));
}

uint8_t* VM_FallOffEnd(uint8_t* sp, VMExec* exec) {
  uint8_t* top = VM_LeaveFrame(sp, exec, exec->pBuffer->m_pShapes->end);
  RValue zero;
  RValue_SetReal(&zero, 0.0);
  VM_Write(top, zero);
  return top;
}
