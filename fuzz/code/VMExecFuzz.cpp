// Bytecode from outside: conversion either refuses the words or the run
// stays inside the buffer, its stack and its tables. Byte 0 picks the loop:
// the release loop for words without backward branches, with-blocks or
// calls other than of the script returning its first argument (they always
// end), otherwise the debug loop single-stepping
// through a debugger double that ends the run after a step budget. The words
// run over a small world: built-ins for try blocks and throws, a script that
// returns its first argument, the words themselves as script 1 (so calls may
// recurse), three instances of object 0, globals and locals. Strings and
// arrays are capped at 64 MiB: a legal index or repeat count far past that
// would only measure the machine's memory, not find a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/InterpretedExceptions.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMConstants.h"
#include "Files/Code/VMDebuggerLink.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/ValueSizeLimits.h"
#include "Files/Script/Script.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/InstanceAccess.h"
#include "Files/Variable/VariableNames.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

const bool g_memoryReady = (MemoryManager::Init(), true);
const char* const kStrings[] = {"2.5", "abc", "", "-7", "true"};

constexpr int kStepBudget = 4096;
constexpr int64_t kValueBytesCap = int64_t(64) << 20;
int g_steps = 0;
bool g_stepping = false;

struct OutOfSteps {};

// Instances of object 0 with ids from 100000, the second deactivated.
class FuzzWorld final : public InstanceWorld {
 public:
  FuzzWorld() {
    for (int i = 0; i < 3; ++i) {
      m_instances[i] = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_INSTANCE, false);
      AddGlobalObject(m_instances[i]);
    }
  }
  QJObjectBase* FindById(int id) override {
    return id >= 100000 && id < 100003 ? m_instances[id - 100000] : nullptr;
  }
  int Id(QJObjectBase* instance) override {
    for (int i = 0; i < 3; ++i)
      if (m_instances[i] == instance) return 100000 + i;
    return -1;
  }
  uint32_t Flags(QJObjectBase* instance) override {
    return Id(instance) == 100001 ? INSTANCE_FLAG_DEACTIVATED : 0;
  }
  int ObjectIndex(QJObjectBase* instance) override { return Id(instance) >= 0 ? 0 : -1; }
  const char* ObjectName(int index) override { return index == 0 ? "obj_fuzz" : nullptr; }
  bool ObjectExists(int index) override { return index == 0; }
  bool ObjectIsOrDescends(int object, int ancestor) override { return object == 0 && ancestor == 0; }
  bool ObjectManaged(int) override { return false; }
  void ForEachOfObject(int index, InstanceVisitor visit, void* context) override {
    if (index == 0) ForEachInRoom(visit, context);
  }
  void ForEachChanged(InstanceVisitor, void*) override {}
  void ForEachActivating(InstanceVisitor, void*) override {}
  bool HasRoom() override { return true; }
  void ForEachInRoom(InstanceVisitor visit, void* context) override {
    for (QJObjectBase* instance : m_instances)
      if (!visit(instance, context)) return;
  }

 private:
  QJObjectBase* m_instances[3] = {};
};

// Returns argument 0: push argument 0 (scope -15, the reference filled in
// once the built-in variables are counted), return it.
uint32_t kEcho[] = {0x4005FFF1u, 0, 0x1C050000u};

QJCompiledFunction g_bytecode{"fuzz_script", nullptr, nullptr};

// The built-ins (0 to 5), the variable tables and the two scripts.
void PrepareWorld(CScript*& words) {
  static FuzzWorld* world = nullptr;
  if (world == nullptr) {
    Function_Add("@@try_hook@@", F_JSTryHook, 2, false);
    Function_Add("@@try_unhook@@", F_JSTryUnHook, 0, false);
    Function_Add("@@throw@@", F_JSThrow, 1, false);
    Function_Add("@@finish_catch@@", F_JSFinishCatch, 0, false);
    Function_Add("@@finish_finally@@", F_JSFinishFinally, 0, false);
    Function_Add("ERROR", F_JSError, 1, false);
    QJSetStringLengthLimit(kValueBytesCap);
    ARRAY_SetLengthLimit(kValueBytesCap / int64_t(sizeof(RValue)));
    INITIALIZE_Variable_BuiltIn();
    Code_Variable_Reset();
    g_nGlobalVariables = 4;
    Variable_CreateGlobalObject(nullptr);
    Variable_Global_Init();
    world = new FuzzWorld();
    Instance_SetWorld(world);
    for (int i = 0; i < 2; ++i) {
      CScript* script = Script_Data(Script_StubAdd(&g_bytecode, false));
      script->m_pCompiledEntry = nullptr;
      script->m_pCode = new CCode(i, false);
      script->m_pCode->m_pName = "fuzz_script";
      script->m_pCode->m_argumentCount = 1;
    }
    kEcho[1] = uint32_t(g_nStartGlobalVariables + 2) | 0xA0000000u;
    auto* echo = static_cast<uint8_t*>(MemoryManager::Alloc(sizeof kEcho, __FILE__, __LINE__, true));
    std::memcpy(echo, kEcho, sizeof kEcho);
    Script_Data(0)->m_pCode->m_pVM = new VMBuffer(echo, int32_t(sizeof kEcho));
    // Converted first, so that the table of converted buffers outlives the
    // scripts freed at exit.
    Script_Data(0)->m_pCode->m_pVM->convertBuffer();
    std::atexit([] { Script_StubClear(); });
  }
  words = Script_Data(1);
}

// Words that may run for ever or recurse: backward branches, calls and
// with-blocks.
// A call of script 0, which returns at once: the release loop runs it (and
// its direct entry and fused return).
bool CallsTheEcho(uint32_t word, const uint8_t* at, size_t left) {
  if ((word & 0x40000000u) == 0 || VM_Type1(word) != VM_TYPE_INT || left < 8) return false;
  int32_t function;
  std::memcpy(&function, at + 4, 4);
  return function == FUNCTION_ID_SCRIPT_BASE;
}

bool MayLoop(const uint8_t* words, size_t size) {
  for (size_t at = 0; at + 4 <= size;) {
    uint32_t word;
    std::memcpy(&word, words + at, 4);
    const uint32_t slot = VM_Slot(word);
    if (slot >= VM_OP_BRANCH && slot <= VM_OP_BRANCH_FALSE &&
        VM_BranchTarget(word, int64_t(at)) <= int64_t(at))
      return true;
    if ((slot == VM_OP_CALL && !CallsTheEcho(word, words + at, size - at)) || slot == VM_OP_POP_ENV)
      return true;
    at += 4 + VM_OperandSize(word);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  g_fSuppressErrors = true;
  VM_SetConstantStrings(kStrings, 5);
  const bool debugLoop = (data[0] & 1) != 0;
  const uint8_t* words = data + 1;
  const size_t bytes = (size - 1) & ~size_t(3);
  if (bytes > 1 << 16) return 0;

  CScript* script = nullptr;
  PrepareWorld(script);
  CCode& code = *script->m_pCode;
  code.m_argumentCount = data[0] >> 5;
  code.m_localsCount = (data[0] >> 1) & 3;
  auto* copy = static_cast<uint8_t*>(MemoryManager::Alloc(bytes + 4, __FILE__, __LINE__, true));
  if (bytes > 0) std::memcpy(copy, words, bytes);
  code.m_pVM = new VMBuffer(copy, int32_t(bytes));

  const bool stepping = debugLoop || MayLoop(copy, bytes);
  VMDebuggerLink link;
  if (stepping) {
    link.serverActive = [] { return true; };
    link.messageLoop = [] {
      if (++g_steps > kStepBudget) throw OutOfSteps{};
      g_DoSingleStep = true;  // stop again before the next instruction
    };
  }
  VM_SetDebuggerLink(&link);
  g_steps = 0;
  g_DoSingleStep = stepping;
  {
    QJRValue result;
    RValue argument;
    RValue_SetReal(&argument, 1.5);
    try {
      VM::Exec(&code, nullptr, nullptr, &result, nullptr, 1, &argument);
    } catch (const OutOfSteps&) {
    }
  }
  delete code.m_pVM;
  code.m_pVM = nullptr;
  VM_SetDebuggerLink(nullptr);
  FREE_RValue(&g_exceptionVar);
  RValue_SetUndefined(&g_exceptionVar);
  g_fThrownExceptionUnwinding = false;
  g_fDoExceptionUnwind = false;
  g_caughtExec = nullptr;
  g_DoSingleStep = false;
  g_DebugStepType = -1;
  g_pCurrentExec = nullptr;
  ScriptErrors_Reset();
  SweepUnreachableForTest();
  return 0;
}
