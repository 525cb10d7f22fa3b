// Bytecode from outside: conversion either refuses the words or the run
// stays inside the buffer, its stack and its tables. Byte 0 picks the loop:
// the release loop for words without backward branches (they always end),
// otherwise the debug loop single-stepping through a debugger double that
// ends the run after a step budget.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMConstants.h"
#include "Files/Code/VMDebuggerLink.h"
#include "Files/Code/VMInstructions.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

const bool g_memoryReady = (MemoryManager::Init(), true);
const char* const kStrings[] = {"2.5", "abc", "", "-7", "true"};

constexpr int kStepBudget = 4096;
int g_steps = 0;
bool g_stepping = false;

struct OutOfSteps {};

bool HasBackwardBranch(const uint8_t* words, size_t size) {
  for (size_t at = 0; at + 4 <= size;) {
    uint32_t word;
    std::memcpy(&word, words + at, 4);
    const uint32_t slot = VM_Slot(word);
    if (slot >= VM_OP_BRANCH && slot <= VM_OP_BRANCH_FALSE &&
        VM_BranchTarget(word, int64_t(at)) <= int64_t(at))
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

  CCode code(0, false);
  code.m_pName = "fuzz";
  code.m_argumentCount = data[0] >> 5;
  auto* copy = static_cast<uint8_t*>(MemoryManager::Alloc(bytes + 4, __FILE__, __LINE__, true));
  if (bytes > 0) std::memcpy(copy, words, bytes);
  code.m_pVM = new VMBuffer(copy, int32_t(bytes));

  const bool stepping = debugLoop || HasBackwardBranch(copy, bytes);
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
  VM_SetDebuggerLink(nullptr);
  g_DoSingleStep = false;
  g_DebugStepType = -1;
  g_pCurrentExec = nullptr;
  ScriptErrors_Reset();
  SweepUnreachableForTest();
  return 0;
}
