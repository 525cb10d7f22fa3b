// The interpreter's dispatch loop against Lua 5.4's on the same counting
// loop (10^7 additions, a compare and a branch each), and against C++.
// The bytecode keeps the counter on the stack: push 1, add, dup, push the
// limit, compare, branch back while less.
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

namespace {

const bool g_memoryReady = (MemoryManager::Init(), true);
constexpr double kCount = 1e7;

void LoopBaseline(benchmark::State& state) {
  for (auto _ : state) {
    double i = 0;
    while (i < kCount) {
      i = i + 1;
      benchmark::DoNotOptimize(i);
    }
    benchmark::DoNotOptimize(i);
  }
}
BENCHMARK(LoopBaseline)->Name("vm_loop/baseline")->Unit(benchmark::kMillisecond);

void LoopLua(benchmark::State& state) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  luaL_loadstring(lua, "local i = 0.0 while i < 1e7 do i = i + 1.0 end return i");
  for (auto _ : state) {
    lua_pushvalue(lua, -1);
    lua_call(lua, 0, 1);
    benchmark::DoNotOptimize(lua_tonumber(lua, -1));
    lua_pop(lua, 1);
  }
  lua_close(lua);
}
BENCHMARK(LoopLua)->Name("vm_loop/lua5.4")->Unit(benchmark::kMillisecond);

void AddDouble(VMWriteBuffer& words, double value) {
  words.Add(1, 0x40000000u);
  words.AddVal(value);
}

void LoopBytecode(benchmark::State& state) {
  constexpr uint32_t D = VM_TYPE_DOUBLE;
  VMWriteBuffer words(64);
  AddDouble(words, 0);                                                 // 0: i
  AddDouble(words, 1);                                                 // 12: loop
  words.Add(1, VM_OP_ADD << 24 | D << 20 | D << 16);                   // 24: i + 1
  words.Add(1, VM_OP_DUP << 24 | D << 16);                             // 28
  AddDouble(words, kCount);                                            // 32
  words.Add(1, VM_OP_SET << 24 | D << 20 | D << 16 | 1 << 8);          // 44: less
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

}  // namespace
