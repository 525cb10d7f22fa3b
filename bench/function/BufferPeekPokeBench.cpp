// The content-table unscrambling loop: every byte of 1 MiB read with
// "buffer_peek", changed, and written back with "buffer_poke", called through
// the registry as compiled code calls them (index found once). The floor is
// the same loop over a std::vector<uint8_t>. Two rows take the registry call
// apart: the handlers called directly, and the same 2M registry calls to a
// built-in that does nothing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJRValue.h"
#include "Files/Function/Buffers/BufferBuiltins.h"

namespace {

// Four benchmarks each time twenty sweeps over kBytes bytes. The three that make calls build their
// argument values once, put the sweep in a lambda, run it once untimed and then time it, so set-up
// stays out of the figures. In the two buffer cases a byte goes from peek through result into
// poke's fourth argument, and each case creates its own buffer and frees it after timing.
constexpr int kBytes = 1 << 20;
constexpr double kTypeU8 = 1;

// The largest product, 1048575 * 31, fits easily in an int, and the cast keeps the low eight bits.
// For position 1 the key is 0x5A ^ 0x1F = 0x45.
uint8_t Key(int position) { return static_cast<uint8_t>(0x5A ^ (position * 31)); }

void PeekPokeBaseline(benchmark::State& state) {
  std::vector<uint8_t> bytes(kBytes, 7);
  for (auto _ : state) {
    // XOR with the same key undoes itself, so bytes alternate between two values from sweep to
    // sweep: byte 0 goes 7, 0x5D, 7.
    for (int i = 0; i < kBytes; ++i) bytes[i] = static_cast<uint8_t>(bytes[i] ^ Key(i));
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(PeekPokeBaseline)->Name("peek_poke_1MiB/baseline")->Iterations(20);

void PeekPokeRegistry(benchmark::State& state) {
  // A negative index means the name is not registered yet; the test avoids registering the group
  // again on a repeated run.
  if (Function_FindBuiltin("buffer_peek") < 0) InitBufferFunctions();
  const int peek = Function_FindBuiltin("buffer_peek");
  const int poke = Function_FindBuiltin("buffer_poke");
  const int handle = CreateBuffer(kBytes, eBuffer_Format_Fixed, 1);
  QJRValue buffer(static_cast<double>(handle));
  QJRValue offset(0.0);
  QJRValue type(kTypeU8);
  QJRValue value(0.0);
  // Both arrays point at the same locals, so one store to offset.val moves the peek and the poke
  // together.
  RValue* peekArguments[] = {&buffer, &offset, &type};
  RValue* pokeArguments[] = {&buffer, &offset, &type, &value};
  QJRValue result;
  auto pass = [&] {
    for (int i = 0; i < kBytes; ++i) {
      offset.val = i;
      QJKZL_CallLegacyFunction(nullptr, nullptr, result, 3, peek, peekArguments);
      // Relies on peek leaving an integer in v32. The value has to be taken before the poke, which
      // is handed the same result object.
      value.val = static_cast<double>(result.v32 ^ Key(i));
      QJKZL_CallLegacyFunction(nullptr, nullptr, result, 4, poke, pokeArguments);
    }
  };
  pass();  // warm-up, untimed
  for (auto _ : state) {
    pass();
    benchmark::DoNotOptimize(GetIBuffer(handle)->Data());
  }
  FreeIBuffer(handle);
}
BENCHMARK(PeekPokeRegistry)->Name("peek_poke_1MiB/registry")->Iterations(20);

void PeekPokeDirect(benchmark::State& state) {
  const int handle = CreateBuffer(kBytes, eBuffer_Format_Fixed, 1);
  // The handlers take one contiguous array instead of pointers, so each call has its own copies
  // and the offset is stored twice per byte. Stepping through it as RValue needs QJRValue to be
  // the same size.
  QJRValue peekArguments[] = {QJRValue(static_cast<double>(handle)), QJRValue(0.0), QJRValue(kTypeU8)};
  QJRValue pokeArguments[] = {QJRValue(static_cast<double>(handle)), QJRValue(0.0), QJRValue(kTypeU8),
                              QJRValue(0.0)};
  QJRValue result;
  auto pass = [&] {
    for (int i = 0; i < kBytes; ++i) {
      peekArguments[1].val = i;
      F_BufferPeek(result, nullptr, nullptr, 3, peekArguments);
      pokeArguments[1].val = i;
      pokeArguments[3].val = static_cast<double>(result.v32 ^ Key(i));
      F_BufferPoke(result, nullptr, nullptr, 4, pokeArguments);
    }
  };
  pass();
  for (auto _ : state) {
    pass();
    benchmark::DoNotOptimize(GetIBuffer(handle)->Data());
  }
  FreeIBuffer(handle);
}
BENCHMARK(PeekPokeDirect)->Name("peek_poke_1MiB/handlers_direct")->Iterations(20);

void F_Nothing(RValue&, CInstance*, CInstance*, int, RValue*) {}

void RegistryCallAlone(benchmark::State& state) {
  if (Function_FindBuiltin("bench_nothing") < 0) Function_Add("bench_nothing", F_Nothing, -1, true);
  const int nothing = Function_FindBuiltin("bench_nothing");
  QJRValue a(0.0), b(0.0), c(kTypeU8), d(0.0);
  RValue* arguments[] = {&a, &b, &c, &d};
  QJRValue result;
  auto pass = [&] {
    for (int i = 0; i < kBytes; ++i) {
      b.val = i;
      QJKZL_CallLegacyFunction(nullptr, nullptr, result, 3, nothing, arguments);
      // F_Nothing leaves result untouched, so i stands where the peeked byte would be, keeping the
      // XOR and the conversion to double in the measured cost.
      d.val = static_cast<double>(i ^ Key(i));
      QJKZL_CallLegacyFunction(nullptr, nullptr, result, 4, nothing, arguments);
    }
  };
  pass();
  for (auto _ : state) {
    pass();
    benchmark::DoNotOptimize(result.val);
  }
}
BENCHMARK(RegistryCallAlone)->Name("peek_poke_1MiB/registry_call_alone")->Iterations(20);

}  // namespace
