// Hand-assembled bytecode for the interpreter tests: a program is built
// word by word with VMWriteBuffer and run through VM::Exec as a code unit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VMConstants.h"
#include "Files/Code/VMDebuggerLink.h"
#include "Files/Code/VMInstructions.h"
#include "tests/Files/Code/ObjectTestSupport.h"

namespace vmtest {

constexpr uint32_t D = VM_TYPE_DOUBLE, F = VM_TYPE_FLOAT, I = VM_TYPE_INT, L = VM_TYPE_LONG, B = VM_TYPE_BOOL,
                   V = VM_TYPE_VARIABLE, S = VM_TYPE_STRING;

constexpr uint32_t Word(uint32_t slot, uint32_t left, uint32_t right, uint32_t low = 0) {
  return slot << 24 | left << 20 | right << 16 | low;
}

class Program {
 public:
  Program() : m_words(16) {}

  Program& W(uint32_t word) {
    m_words.Add(1, word);
    return *this;
  }
  Program& PushD(double value) {
    W(0x40000000u | D << 16);
    m_words.AddVal(value);
    return *this;
  }
  Program& PushF(float value) {
    W(0x40000000u | F << 16);
    m_words.AddVal(value);
    return *this;
  }
  Program& PushI(int32_t value) {
    W(0x40000000u | I << 16);
    m_words.AddVal(value);
    return *this;
  }
  Program& PushL(int64_t value) {
    W(0x40000000u | L << 16);
    m_words.AddVal(value);
    return *this;
  }
  Program& PushB(bool value) {
    W(0x40000000u | B << 16);
    m_words.AddVal(value);
    return *this;
  }
  // A string from the constant table (see Strings()).
  Program& PushS(int32_t number) {
    W(0x40000000u | S << 16);
    m_words.AddVal(number);
    return *this;
  }
  // A variable holding the number, by conversion.
  Program& PushVarD(double value) { return PushD(value).Conv(D, V); }
  Program& PushVarS(int32_t number) { return PushS(number).Conv(S, V); }
  Program& Op(uint32_t slot, uint32_t left, uint32_t right) { return W(Word(slot, left, right)); }
  Program& Conv(uint32_t from, uint32_t to) { return W(Word(VM_OP_CONV, to, from)); }
  Program& Set(uint32_t kind, uint32_t left, uint32_t right) {
    return W(Word(VM_OP_SET, left, right, kind << 8));
  }
  Program& Branch(uint32_t slot, int32_t words) { return W(slot << 24 | (uint32_t(words) & 0x7FFFFFu)); }
  Program& Break(int16_t kind, uint32_t type = 15) { return W(0xFF000000u | type << 16 | uint16_t(kind)); }
  // A call of function number with argc arguments (argument 0 pushed last).
  Program& Call(int32_t function, int argc) {
    W(0x40000000u | Word(VM_OP_CALL, 0, I, uint32_t(argc)));
    m_words.AddVal(function);
    return *this;
  }
  // A call of the value on top, with the receiver below it.
  Program& CallValue(int argc) { return W(Word(VM_OP_CALL, 0, V, uint32_t(argc))); }
  // A variable push and pop with the reference word (scope in the low bits).
  Program& PushVar(int16_t scope, uint32_t reference) {
    W(0x40000000u | Word(VM_OP_PUSH, 0, V, uint16_t(scope)));
    m_words.AddVal(int32_t(reference));
    return *this;
  }
  Program& PopVar(uint32_t layout, uint32_t type, int16_t scope, uint32_t reference) {
    W(0x40000000u | Word(VM_OP_POP, type, layout, uint16_t(scope)));
    m_words.AddVal(int32_t(reference));
    return *this;
  }
  Program& Ret(uint32_t type = V) { return W(VM_OP_RET << 24 | type << 16); }
  Program& Exit() { return W(VM_OP_EXIT << 24); }

  int32_t Size() const { return m_words.Used(); }
  // The unit that runs the words (it owns its copy of them).
  void Into(CCode* code) const {
    delete code->m_pVM;
    code->m_pVM = m_words.Finish();
  }

 private:
  VMWriteBuffer m_words;
};

// The strings PushS refers to.
inline const char* const kStrings[] = {"2.9", "2", "ab", "abc", "abd", "x", "3"};

class VMTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    VM_SetConstantStrings(kStrings, int32_t(sizeof kStrings / sizeof kStrings[0]));
    VM::Init();
  }
  void TearDown() override {
    VM::ResetBreakpoints();
    VM_SetDebuggerLink(nullptr);
    VM_SetConstantStrings(nullptr, 0);
    g_pCurrentExec = nullptr;
    ObjectTest::TearDown();
  }

  // Runs program as a unit; the result is undefined when nothing is left.
  RValue Run(const Program& program, int argc = 0, RValue* args = nullptr, int declared = 0) {
    CCode code(0, false);
    code.m_pName = "test";
    code.m_argumentCount = declared;
    program.Into(&code);
    RValue result;
    RValue_SetUndefined(&result);
    VM::Exec(&code, nullptr, nullptr, &result, nullptr, argc, args);
    return result;
  }
  // The message of the error a run raises, "" when none.
  std::string ErrorOfRun(const Program& program) {
    return ScriptErrorOf([&] {
      RValue result = Run(program);
      FREE_RValue(&result);
    });
  }
};

inline std::string Text(const RValue& value) {
  const char* text =
      value.Kind() == VALUE_STRING && value.pRefString != nullptr ? value.pRefString->get() : nullptr;
  return text != nullptr ? text : "<none>";
}

}  // namespace vmtest
