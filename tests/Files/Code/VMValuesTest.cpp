// The value instructions: arithmetic, comparison, conversion and the stack
// shuffles, each run as a small program.
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "Files/Code/RefString.h"
#include "tests/Files/Code/VMTestSupport.h"

using namespace vmtest;

namespace {

// Runs small stack programs through the interpreter and compares the kind and value, the text or
// the error message they end with. The helpers fill one table row per expectation, and one test
// builds each row afresh for the release loop and for the debug loop. Two further tests leave the
// table: one calls the duplicate handler directly on a hand-made stack to count string references,
// the other runs a failing program with errors suppressed.
struct Case {
  const char* name;
  // A std::function rather than a plain function pointer, because the NaN rows capture a local
  // value.
  std::function<void(Program&)> build;
  uint32_t kind;  // of the result; ignored when error is set
  // INT_MIN fits, and LLONG_MIN is -2^63, which a double holds exactly. Other longs beyond 2^53
  // could round and hide a small difference.
  double number;
  const char* text;
  const char* error;
};

// The kind is part of the expectation because the number alone can't tell results apart: 2 + 3 is
// 5 as an int32 for two ints, but 5 as an int64 when one side is a long.
Case Number(const char* name, std::function<void(Program&)> build, uint32_t kind, double number) {
  return {name, std::move(build), kind, number, nullptr, nullptr};
}
Case Textual(const char* name, std::function<void(Program&)> build, const char* text) {
  return {name, std::move(build), VALUE_STRING, 0, text, nullptr};
}
Case Failure(const char* name, std::function<void(Program&)> build, const char* error) {
  return {name, std::move(build), 0, 0, nullptr, error};
}

// Brings numeric results to a double so that one comparison serves them all. Bools take the
// default branch and are read from val as 0 or 1. The kind is lost here, so the caller checks it
// separately.
double NumberOf(const RValue& value) {
  switch (value.Kind()) {
    case VALUE_INT32:
      return value.v32;
    case VALUE_INT64:
      return double(value.v64);
    default:
      return value.val;
  }
}

class VMValues : public VMTest {};

// The left operand is pushed first and its type is named first: abc, then ab, adds to abcab.
// VM_OP_REM gives the whole quotient (7 and 2 give 3), VM_OP_MOD the remainder (-7 and 2 give -1).
// Comparison kind 1 is less, 3 equal and 4 not equal.
TEST_F(VMValues, OperationsFollowTheTypedRules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Some rows traced: 6.9 xor 3.2 works on 6 and 3, binary 110 and 011, giving 101, which is 5,
  // returned as a real. An int shifted by 33 moves by 33 mod 32 = 1, so 1 becomes 2. Equality has
  // a tolerance, so 1 equals 1.000001 and therefore is not less than it.
  const Case cases[] = {
      Number(
          "double plus numeric text counts the text as a whole number",
          [](Program& p) { p.PushD(2.5).PushS(0).Op(VM_OP_ADD, D, S); }, VALUE_REAL, 4.5),
      Failure(
          "text plus double", [](Program& p) { p.PushS(1).PushD(2.5).Op(VM_OP_ADD, S, D); },
          "DoAdd :: Execution Error"),
      Number(
          "int plus int stays int", [](Program& p) { p.PushI(2).PushI(3).Op(VM_OP_ADD, I, I); }, VALUE_INT32,
          5),
      Number(
          "int plus long is long", [](Program& p) { p.PushI(2).PushL(3).Op(VM_OP_ADD, I, L); }, VALUE_INT64,
          5),
      Textual(
          "text plus text", [](Program& p) { p.PushS(3).PushS(2).Op(VM_OP_ADD, S, S); }, "abcab"),
      Number(
          "variables add by what they hold",
          [](Program& p) { p.PushVarD(2.5).PushVarS(0).Op(VM_OP_ADD, V, V); }, VALUE_REAL, 4.5),
      Textual(
          "int times text repeats it", [](Program& p) { p.PushI(3).PushS(2).Op(VM_OP_MUL, I, S); }, "ababab"),
      Textual(
          "zero times text is empty", [](Program& p) { p.PushI(0).PushS(2).Op(VM_OP_MUL, I, S); }, ""),
      Failure(
          "text times int", [](Program& p) { p.PushS(2).PushI(3).Op(VM_OP_MUL, S, I); },
          "DoMul :: Execution Error"),
      Number(
          "text minus int reads the text", [](Program& p) { p.PushS(6).PushI(1).Op(VM_OP_SUB, S, I); },
          VALUE_REAL, 2),
      Number(
          "7 div 2", [](Program& p) { p.PushI(7).PushI(2).Op(VM_OP_REM, I, I); }, VALUE_INT32, 3),
      Number(
          "-7 div 2", [](Program& p) { p.PushI(-7).PushI(2).Op(VM_OP_REM, I, I); }, VALUE_INT32, -3),
      Failure(
          "7 div 0.5", [](Program& p) { p.PushI(7).PushD(0.5).Op(VM_OP_REM, I, D); },
          "DoRem :: Divide by zero"),
      Failure(
          "int 7 mod 0", [](Program& p) { p.PushI(7).PushI(0).Op(VM_OP_MOD, I, I); },
          "DoMod :: Divide by zero"),
      Failure(
          "int 7 / 0", [](Program& p) { p.PushI(7).PushI(0).Op(VM_OP_DIV, I, I); },
          "DoDiv :: Divide by zero"),
      Number(
          "7.5 mod 2", [](Program& p) { p.PushD(7.5).PushI(2).Op(VM_OP_MOD, D, I); }, VALUE_REAL, 1.5),
      Number(
          "-7 mod 2 keeps the dividend's sign", [](Program& p) { p.PushI(-7).PushI(2).Op(VM_OP_MOD, I, I); },
          VALUE_INT32, -1),
      Number(
          "double / 0 is no error", [](Program& p) { p.PushD(1).PushD(0).Op(VM_OP_DIV, D, D); }, VALUE_REAL,
          std::numeric_limits<double>::infinity()),
      Number(
          "smallest int / -1 wraps", [](Program& p) { p.PushI(INT_MIN).PushI(-1).Op(VM_OP_DIV, I, I); },
          VALUE_INT32, INT_MIN),
      Number(
          "smallest int div -1 wraps", [](Program& p) { p.PushI(INT_MIN).PushI(-1).Op(VM_OP_REM, I, I); },
          VALUE_INT32, INT_MIN),
      Number(
          "smallest int mod -1 is 0", [](Program& p) { p.PushI(INT_MIN).PushI(-1).Op(VM_OP_MOD, I, I); },
          VALUE_INT32, 0),
      Number(
          "smallest long / -1 wraps", [](Program& p) { p.PushL(LLONG_MIN).PushL(-1).Op(VM_OP_DIV, L, L); },
          VALUE_INT64, double(LLONG_MIN)),
      Number(
          "smallest long div -1 wraps", [](Program& p) { p.PushL(LLONG_MIN).PushL(-1).Op(VM_OP_REM, L, L); },
          VALUE_INT64, double(LLONG_MIN)),
      Number(
          "smallest long mod -1 is 0", [](Program& p) { p.PushL(LLONG_MIN).PushL(-1).Op(VM_OP_MOD, L, L); },
          VALUE_INT64, 0),
      Number(
          "and of bools", [](Program& p) { p.PushB(true).PushB(false).Op(VM_OP_AND, B, B); }, VALUE_BOOL, 0),
      Number(
          "xor of doubles truncates", [](Program& p) { p.PushD(6.9).PushD(3.2).Op(VM_OP_XOR, D, D); },
          VALUE_REAL, 5),
      Number(
          "int shift counts modulo 32", [](Program& p) { p.PushI(1).PushI(33).Op(VM_OP_SHL, I, I); },
          VALUE_INT32, 2),
      Number(
          "right shift keeps the sign", [](Program& p) { p.PushL(-8).PushI(1).Op(VM_OP_SHR, L, I); },
          VALUE_INT64, -4),
      Number(
          "1 == 1.000001", [](Program& p) { p.PushI(1).PushD(1.000001).Set(3, I, D); }, VALUE_BOOL, 1),
      Number(
          "1 < 1.000001", [](Program& p) { p.PushI(1).PushD(1.000001).Set(1, I, D); }, VALUE_BOOL, 0),
      Number(
          "NaN == NaN", [nan](Program& p) { p.PushD(nan).PushD(nan).Set(3, D, D); }, VALUE_BOOL, 0),
      Number(
          "NaN != NaN", [nan](Program& p) { p.PushD(nan).PushD(nan).Set(4, D, D); }, VALUE_BOOL, 1),
      Number(
          "NaN != 1", [nan](Program& p) { p.PushD(nan).PushD(1).Set(4, D, D); }, VALUE_BOOL, 0),
      Number(
          "abc < abd", [](Program& p) { p.PushS(3).PushS(4).Set(1, S, S); }, VALUE_BOOL, 1),
      Number(
          "abc == abd", [](Program& p) { p.PushS(3).PushS(4).Set(3, S, S); }, VALUE_BOOL, 0),
      Number(
          "number == unreadable text is false", [](Program& p) { p.PushD(1).PushS(2).Set(3, D, S); },
          VALUE_BOOL, 0),
      Number(
          "number != unreadable text is true", [](Program& p) { p.PushD(1).PushS(2).Set(4, D, S); },
          VALUE_BOOL, 1),
      Failure(
          "number < unreadable text", [](Program& p) { p.PushD(1).PushS(2).Set(1, D, S); },
          "unable to convert string \"ab\" to float"),
      Number(
          "a comparison kind outside 1 to 6 is false", [](Program& p) { p.PushI(1).PushI(1).Set(7, I, I); },
          VALUE_BOOL, 0),
      Number(
          "2.7 to int", [](Program& p) { p.PushD(2.7).Conv(D, I); }, VALUE_INT32, 2),
      Number(
          "2.7 to bool", [](Program& p) { p.PushD(2.7).Conv(D, B); }, VALUE_BOOL, 1),
      Number(
          "0.5 to bool", [](Program& p) { p.PushD(0.5).Conv(D, B); }, VALUE_BOOL, 0),
      Number(
          "int -1 to bool", [](Program& p) { p.PushI(-1).Conv(I, B); }, VALUE_BOOL, 0),
      Textual(
          "3.0 to text", [](Program& p) { p.PushD(3.0).Conv(D, S); }, "3"),
      Textual(
          "bool to text", [](Program& p) { p.PushB(true).Conv(B, S); }, "true"),
      Number(
          "text to long", [](Program& p) { p.PushS(6).Conv(S, L); }, VALUE_INT64, 3),
      Number(
          "int to variable is a real", [](Program& p) { p.PushI(7).Conv(I, V); }, VALUE_REAL, 7),
      Number(
          "negating text makes a real", [](Program& p) { p.PushS(6).W(Word(VM_OP_NEG, 0, S)); }, VALUE_REAL,
          -3),
      Number(
          "not of an int", [](Program& p) { p.PushI(0).W(Word(VM_OP_NOT, 0, I)); }, VALUE_INT32, -1),
      Number(
          "immediate push sign-extends", [](Program& p) { p.W(Word(VM_OP_PUSH_IMMEDIATE, 0, 0, 0xFFFE)); },
          VALUE_INT32, -2),
      Number(
          "check index accepts 31999", [](Program& p) { p.PushI(31999).Break(VM_BREAK_CHECK_INDEX); },
          VALUE_INT32, 31999),
      Failure(
          "check index rejects 32000", [](Program& p) { p.PushI(32000).Break(VM_BREAK_CHECK_INDEX); },
          "Array index must be < 32000"),
      Failure(
          "check index rejects -1", [](Program& p) { p.PushI(-1).Break(VM_BREAK_CHECK_INDEX); },
          "Array index must be positive"),
      Number(
          "swap moves the top beneath the next",
          [](Program& p) {
            // Pushes 1, then 2; the swap brings 1 to the top, so the subtraction is 2 - 1 = 1.
            // Without it the result would be 1 - 2 = -1. The plain operand 1 in the next test,
            // without the 0x8000 bit, copies entries instead.
            p.PushI(1).PushI(2).W(Word(VM_OP_DUP, 0, I, 0x8000 | 1 << 11 | 1)).Op(VM_OP_SUB, I, I);
          },
          VALUE_INT32, 1),
  };
  // The release loop runs the specialised handlers conversion picks, the
  // debug loop the general ones: both must agree.
  VMDebuggerLink server;
  server.serverActive = [] { return true; };
  for (const bool debugLoop : {false, true}) {
    // Null selects the release loop, an active link the debug loop. The link is passed by address,
    // so server is declared outside the loop and outlives the runs.
    VM_SetDebuggerLink(debugLoop ? &server : nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(debugLoop ? "debug loop" : "release loop");
      Program program;
      c.build(program);
      if (c.error != nullptr) {
        EXPECT_EQ(ErrorOfRun(program), c.error);
        continue;
      }
      RValue result = Run(program);
      EXPECT_EQ(result.Kind(), c.kind);
      if (c.text != nullptr) {
        EXPECT_EQ(Text(result), c.text);
      } else if (std::isnan(c.number)) {
        // NaN compares unequal to itself, so an expected NaN can't go through the equality below.
        EXPECT_TRUE(std::isnan(NumberOf(result)));
      } else {
        EXPECT_EQ(NumberOf(result), c.number);
      }
      // A string result owns a count on its text, which has to be given back on each pass.
      FREE_RValue(&result);
    }
  }
}

// Calls the handler without a program, so the counts can be read before anything is released. The
// stack grows downwards: the originals sit in stack[2] and stack[3], the copies land in stack[0]
// and stack[1].
TEST_F(VMValues, DuplicatingTwoVariablesCopiesTheirStringCounts) {
  RefString* record = RefString::CreateCopy("shared");
  record->inc();  // two variables hold it
  RValue stack[4];
  for (RValue* slot : {&stack[2], &stack[3]}) {
    slot->flags = 0;
    slot->kind = VALUE_STRING;
    slot->pRefString = record;
  }
  VMExec exec{};
  auto* sp = reinterpret_cast<uint8_t*>(&stack[2]);
  // An operand of 1 copies two entries, one more than the number says, so the returned top lies
  // two slots below sp.
  uint8_t* top = g_instructions[VM_OP_DUP](Word(VM_OP_DUP, 0, V, 1), sp, nullptr, &exec);
  EXPECT_EQ(top, reinterpret_cast<uint8_t*>(&stack[0]));
  // The originals hold two counts and each copy adds one: 2 + 2 = 4. Copying the bytes alone would
  // leave 2, too few for the four frees below.
  EXPECT_EQ(record->m_refCount, 4);
  EXPECT_EQ(stack[0].pRefString, record);
  EXPECT_EQ(stack[1].pRefString, record);
  // Each entry gives back one count, taking 4 to 0, so record must not be used after this.
  for (RValue& value : stack) FREE_RValue(&value);
}

// The pushed 99 is a marker: had the run carried on after 7 mod 0, the result would be 99 instead
// of 0.
TEST_F(VMValues, SuppressedErrorsEndTheRunAndReleaseWhatItHeld) {
  Program program;
  // A string is held below the failing division; the run ends there.
  program.PushS(2).PushI(7).PushI(0).Op(VM_OP_MOD, I, I).PushI(99);
  g_fSuppressErrors = true;
  RValue result = Run(program);
  // Put back before the checks, since the flag is global and would otherwise change how later
  // errors surface.
  g_fSuppressErrors = false;
  EXPECT_TRUE(Code_Error_Occured);
  EXPECT_EQ(result.Kind(), VALUE_INT32);  // the failed result, not the push after it
  EXPECT_EQ(result.v32, 0);
}

}  // namespace
