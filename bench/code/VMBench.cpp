// The interpreter's dispatch loop against Lua 5.4's on the same counting
// loop (10^7 additions, a compare and a branch each), and against C++.
// The bytecode keeps the counter on the stack: push 1, add, dup, push the
// limit, compare, branch back while less. Script calls: recursive fib(25)
// as a bytecode script against Lua and C++. Variable reads: 10^6 reads of an
// instance variable of self by bytecode (with the loop's own counting)
// against the entry compiled code reads it through.
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "Files/Base/MemoryManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/RValue.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMVariables.h"
#include "Files/Script/Script.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"

namespace {

// The comma expression calls Init for its effect and yields true, so the pools are set up during
// static initialization, before a benchmark body allocates.
const bool g_memoryReady = (MemoryManager::Init(), true);
constexpr double kCount = 1e7;

void LoopBaseline(benchmark::State& state) {
  for (auto _ : state) {
    double i = 0;
    while (i < kCount) {
      i = i + 1;
      // Makes each addition's result observable; otherwise the compiler could shorten the loop or
      // drop it.
      benchmark::DoNotOptimize(i);
    }
    benchmark::DoNotOptimize(i);
  }
}
BENCHMARK(LoopBaseline)->Name("vm_loop/baseline")->Unit(benchmark::kMillisecond);

void LoopLua(benchmark::State& state) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  // Leaves the compiled chunk on top of the stack. The literals are floats because Lua 5.4 has a
  // separate integer subtype, and integer additions would not match the doubles of the other rows.
  luaL_loadstring(lua, "local i = 0.0 while i < 1e7 do i = i + 1.0 end return i");
  for (auto _ : state) {
    // lua_call consumes the function it calls, so a copy is pushed. Popping the one result
    // afterwards leaves the chunk on top for the next iteration.
    lua_pushvalue(lua, -1);
    lua_call(lua, 0, 1);
    benchmark::DoNotOptimize(lua_tonumber(lua, -1));
    lua_pop(lua, 1);
  }
  lua_close(lua);
}
BENCHMARK(LoopLua)->Name("vm_loop/lua5.4")->Unit(benchmark::kMillisecond);

// Emits a push of a double: one instruction word and the 8-byte value, 12 bytes in all. The
// offsets noted beside the bytecode below count on that size.
void AddDouble(VMWriteBuffer& words, double value) {
  words.Add(1, 0x40000000u);
  words.AddVal(value);
}

void LoopBytecode(benchmark::State& state) {
  constexpr uint32_t D = VM_TYPE_DOUBLE;
  VMWriteBuffer words(64);
  // The numbers at the right are byte offsets. Each pass starts at 12 with only i on the stack:
  // from 0, the add leaves 1, the dup makes a second 1, and the compare and branch use up that
  // copy and the limit, leaving 1 for the next pass.
  AddDouble(words, 0);                                                 // 0: i
  AddDouble(words, 1);                                                 // 12: loop
  words.Add(1, VM_OP_ADD << 24 | D << 20 | D << 16);                   // 24: i + 1
  words.Add(1, VM_OP_DUP << 24 | D << 16);                             // 28
  AddDouble(words, kCount);                                            // 32
  words.Add(1, VM_OP_SET << 24 | D << 20 | D << 16 | 1 << 8);          // 44: less
  // The distance counts 4-byte words from the branch itself: 48 - 9 * 4 = 12. The mask cuts off
  // the high bits of the negative number, which would otherwise overwrite the opcode. Adding or
  // removing an instruction in the loop means recomputing it.
  words.Add(1, VM_OP_BRANCH_TRUE << 24 | (uint32_t(-9) & 0x7FFFFFu));  // 48: to 12
  CCode code(0, false);
  code.m_pName = "bench";
  code.m_pVM = words.Finish();
  for (auto _ : state) {
    RValue result;
    RValue_SetUndefined(&result);
    VM::Exec(&code, nullptr, nullptr, &result, nullptr, 0, nullptr);
    benchmark::DoNotOptimize(result.val);
  }
}
BENCHMARK(LoopBytecode)->Name("vm_loop/bytecode")->Unit(benchmark::kMillisecond);

// Kept out of line and fed an opaque argument, so the compiler cannot fold
// the recursion away.
volatile double g_fibInput = 25;
// fib(25) makes 242785 calls, so the time is almost wholly call overhead.
__attribute__((noipa)) double Fib(double n) { return n < 2 ? n : Fib(n - 1) + Fib(n - 2); }

void FibBaseline(benchmark::State& state) {
  for (auto _ : state) {
    double result = Fib(g_fibInput);
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
}

void FibLua(benchmark::State& state) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  // "local function" puts the name in scope inside its own body, which the recursion needs. The
  // closure is created anew on each run of the chunk, once against the many calls it makes.
  luaL_loadstring(lua,
                  "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end "
                  "return fib(25.0)");
  for (auto _ : state) {
    lua_pushvalue(lua, -1);
    lua_call(lua, 0, 1);
    benchmark::DoNotOptimize(lua_tonumber(lua, -1));
    lua_pop(lua, 1);
  }
  lua_close(lua);
}

QJCompiledFunction g_fibEntry{"fib", nullptr, nullptr};

// fib(n): if n < 2 return n; return fib(n - 1) + fib(n - 2), n being
// argument 0 read through the arguments scope.
void FibBytecode(benchmark::State& state) {
  constexpr uint32_t D = VM_TYPE_DOUBLE, V = VM_TYPE_VARIABLE;
  // The reference word that follows each pushArgument word. The two are always emitted as a pair,
  // 8 bytes together.
  const uint32_t argument = uint32_t(g_nStartGlobalVariables + 2) | VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD;
  const uint32_t pushArgument = 0x40000000u | V << 16 | 0xFFF1u;
  // The library may run this function several times with growing iteration counts, so the table is
  // emptied before fib is added again. The index must be known before the bytecode is built, as
  // the calls inside fib carry 100000 + index.
  Script_StubClear();
  const int index = Script_StubAdd(&g_fibEntry, false);
  const int fib = 100000 + index;
  CScript* script = Script_Data(index);
  // Without a compiled entry, the script has only the bytecode in m_pCode to run.
  script->m_pCompiledEntry = nullptr;
  script->m_pCode = new CCode(index, false);
  script->m_pCode->m_pName = "fib";
  script->m_pCode->m_argumentCount = 1;
  VMWriteBuffer body(128);
  body.Add(1, pushArgument), body.Add(1, argument);                             // 0
  AddDouble(body, 2);                                                           // 8
  body.Add(1, VM_OP_SET << 24 | V << 20 | D << 16 | 1 << 8);                    // 20: n < 2
  // Skips forward 4 words when n < 2 is false: 24 + 4 * 4 = 40, past the push and return of n.
  body.Add(1, VM_OP_BRANCH_FALSE << 24 | 4);                                    // 24: to 40
  body.Add(1, pushArgument), body.Add(1, argument);                             // 28
  body.Add(1, VM_OP_RET << 24 | V << 16);                                       // 36
  body.Add(1, pushArgument), body.Add(1, argument);                             // 40
  AddDouble(body, 1);                                                           // 48
  // The type at bit 16 is that of the top operand, the double just pushed; the type at bit 20 is
  // that of the variable beneath it.
  body.Add(1, VM_OP_SUB << 24 | V << 20 | D << 16);                             // 60
  // The call takes 8 bytes, as fib is an int and AddVal adds 4 bytes for it after the instruction
  // word. Its result stays on the stack while the second call is worked out, and the add at 104
  // takes both.
  body.Add(1, 0x40000000u | VM_OP_CALL << 24 | 2 << 16 | 1), body.AddVal(fib);  // 64
  body.Add(1, pushArgument), body.Add(1, argument);                             // 72
  AddDouble(body, 2);                                                           // 80
  body.Add(1, VM_OP_SUB << 24 | V << 20 | D << 16);                             // 92
  body.Add(1, 0x40000000u | VM_OP_CALL << 24 | 2 << 16 | 1), body.AddVal(fib);  // 96
  body.Add(1, VM_OP_ADD << 24 | V << 20 | V << 16);                             // 104
  body.Add(1, VM_OP_RET << 24 | V << 16);                                       // 108
  script->m_pCode->m_pVM = body.Finish();
  VMWriteBuffer caller(32);
  AddDouble(caller, 25);
  // The argument was pushed as a double and is converted to a variable before the call. The calls
  // inside fib need no such step, since their argument comes from a subtraction on a variable.
  caller.Add(1, VM_OP_CONV << 24 | V << 20 | D << 16);
  caller.Add(1, 0x40000000u | VM_OP_CALL << 24 | 2 << 16 | 1), caller.AddVal(fib);
  CCode code(0, false);
  code.m_pName = "bench";
  code.m_pVM = caller.Finish();
  for (auto _ : state) {
    RValue result;
    RValue_SetUndefined(&result);
    VM::Exec(&code, nullptr, nullptr, &result, nullptr, 0, nullptr);
    // Checks each run, so that bytecode which stops early or branches wrongly is reported as an
    // error and not as a fast time. Exact comparison works because doubles hold these whole
    // numbers exactly.
    if (result.val != 75025) state.SkipWithError("fib(25) is not 75025");
  }
  Script_StubClear();
}

constexpr int kReads = 1000000;
constexpr int kVariable = 100005;

// Makes a new instance whose kVariable is 7 and returns the bare pointer. Both variable-read rows
// use it, so they read the same kind of object.
QJObjectBase* ReadTarget() {
  RValue holder;
  holder.flags = 0;
  QJSetInstance(&holder);
  RValue value;
  RValue_SetReal(&value, 7);
  Variable_SetValue_Direct(holder.pObj, kVariable, ARRAY_INDEX_NO_INDEX, &value);
  return holder.pObj;
}

void ReadBaseline(benchmark::State& state) {
  RValue target;
  target.flags = 0;
  target.kind = VALUE_OBJECT;
  target.pObj = ReadTarget();
  for (auto _ : state) {
    for (int i = 0; i < kReads; ++i) {
      RValue result;
      // A fresh undefined result for each read, so no read finds the value of the one before.
      RValue_SetUndefined(&result);
      QJKZL_Variable_GetValue(target, kVariable, ARRAY_INDEX_NO_INDEX, &result);
      benchmark::DoNotOptimize(result.val);
    }
  }
}

// for (i = 0; i < 10^6; i += 1) self.x;
void ReadBytecode(benchmark::State& state) {
  constexpr uint32_t D = VM_TYPE_DOUBLE, V = VM_TYPE_VARIABLE;
  // Each pass starts at 12 with only i on the stack and runs eight instructions. Six of them are
  // the counting loop of LoopBytecode; the push of self.x and the pop after it are the read being
  // measured.
  VMWriteBuffer words(96);
  AddDouble(words, 0);                            // 0: i
  words.Add(1, 0x40000000u | V << 16 | 0xFFFFu);  // 12: self.x
  words.Add(1, uint32_t(kVariable) | VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD);
  // Discards the value read, so that i is on top again for the add. Without it the stack would
  // gain a value on each pass and the add would meet the wrong operand.
  words.Add(1, VM_OP_POP_NULL << 24 | V << 16);                         // 20
  AddDouble(words, 1);                                                  // 24
  words.Add(1, VM_OP_ADD << 24 | D << 20 | D << 16);                    // 36
  words.Add(1, VM_OP_DUP << 24 | D << 16);                              // 40
  AddDouble(words, kReads);                                             // 44
  words.Add(1, VM_OP_SET << 24 | D << 20 | D << 16 | 1 << 8);           // 56: less
  // 12 words back from 60 is 60 - 48 = 12, the push of self.x; the initial push of 0 is not
  // repeated.
  words.Add(1, VM_OP_BRANCH_TRUE << 24 | (uint32_t(-12) & 0x7FFFFFu));  // 60: to 12
  CCode code(0, false);
  code.m_pName = "bench";
  code.m_pVM = words.Finish();
  auto* self = reinterpret_cast<CInstance*>(ReadTarget());
  for (auto _ : state) {
    RValue result;
    RValue_SetUndefined(&result);
    // The target is passed as both instances, and the bytecode reads its variable through self.
    VM::Exec(&code, self, self, &result, nullptr, 0, nullptr);
    benchmark::DoNotOptimize(result.val);
  }
}

BENCHMARK(FibBaseline)->Name("vm_fib25/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(FibLua)->Name("vm_fib25/lua5.4")->Unit(benchmark::kMillisecond);
BENCHMARK(FibBytecode)->Name("vm_fib25/bytecode")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBaseline)->Name("vm_variable_read/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBytecode)->Name("vm_variable_read/bytecode")->Unit(benchmark::kMillisecond);

}  // namespace
