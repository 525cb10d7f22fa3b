// Bulk typed writes and reads against a memcpy loop over the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Files/Buffer/IBuffer.h"

namespace {

// One pass moves 4096 values: 4096 * 4 = 16384 bytes for the 32-bit cases and 4096 * 8 = 32768 for
// the doubles. The buffer sizes and the byte counts given to SetBytesProcessed both follow from
// it.
constexpr int kValues = 4096;

void WriteBaseline(benchmark::State& state) {
  std::vector<unsigned char> out(kValues * sizeof(int32_t));
  for (auto _ : state) {
    for (int i = 0; i < kValues; ++i) {
      const int32_t value = i;
      // The copy has a constant size and sits in the loop itself, so the compiler may turn it into
      // plain stores and vectorise them.
      std::memcpy(out.data() + i * sizeof value, &value, sizeof value);
    }
    benchmark::DoNotOptimize(out.data());
    // Together with the escaped pointer this makes the stores count as observed; otherwise the
    // compiler could drop them or keep only the last pass.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kValues * 4);
}

void WriteTyped(benchmark::State& state) {
  Buffer_Standard buffer(kValues * 4, eBuffer_Format_Fixed, 4);
  for (auto _ : state) {
    // Each pass fills the 16384 bytes exactly, so the next must start again from 0 or it would
    // begin at the buffer's end.
    buffer.Seek(eBuffer_Start, 0);
    for (int i = 0; i < kValues; ++i) buffer.WriteScalar(eBuffer_S32, BufferScalar::Integer(i));
    benchmark::DoNotOptimize(buffer.Data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kValues * 4);
}

void ReadBaseline(benchmark::State& state) {
  std::vector<unsigned char> in(kValues * sizeof(int32_t), 1);
  for (auto _ : state) {
    // The sum is 64-bit because the bytes are all 1: each value reads as 0x01010101 = 16843009,
    // and 4096 of them make 68988964864, past the 32-bit range.
    int64_t sum = 0;
    for (int i = 0; i < kValues; ++i) {
      int32_t value;
      std::memcpy(&value, in.data() + i * sizeof value, sizeof value);
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kValues * 4);
}

void ReadTyped(benchmark::State& state) {
  Buffer_Standard buffer(kValues * 4, eBuffer_Format_Fixed, 4);
  // Same bytes as the baseline's vector, so both sides add up the same values.
  std::memset(buffer.Data(), 1, kValues * 4);
  BufferScalar value;
  for (auto _ : state) {
    buffer.Seek(eBuffer_Start, 0);
    int64_t sum = 0;
    for (int i = 0; i < kValues; ++i) {
      buffer.ReadScalar(eBuffer_S32, value);
      sum += value.integer;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kValues * 4);
}

void WriteTypedGrow(benchmark::State& state) {
  for (auto _ : state) {
    // Built anew from size 0 inside the timed loop, so each pass pays for the growth and the
    // release. A buffer kept between passes would have grown already.
    Buffer_Standard buffer(0, eBuffer_Format_Grow, 1);
    for (int i = 0; i < kValues; ++i) buffer.WriteScalar(eBuffer_F64, BufferScalar::Real(i));
    benchmark::DoNotOptimize(buffer.Data());
  }
  state.SetBytesProcessed(state.iterations() * kValues * 8);
}

void WriteGrowBaseline(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<unsigned char> out;
    for (int i = 0; i < kValues; ++i) {
      const double value = i;
      const size_t at = out.size();
      // Grows by 8 bytes a value, as the typed writes do; resize zeroes the new bytes before the
      // copy overwrites them.
      out.resize(at + sizeof value);
      std::memcpy(out.data() + at, &value, sizeof value);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kValues * 8);
}

// The fair floor for one value per call: a position and a size checked and a
// value copied by a function the loop cannot inline or vectorise.
struct Cursor {
  // Borrowed from the caller's vector, which must outlive the cursor and not be resized while it
  // is in use.
  unsigned char* data;
  int position;
  int size;
};

__attribute__((noinline)) bool WriteOneS32(Cursor& cursor, int32_t value) {
  // With a size of 16384, position 16380 still passes (16384 is not greater) and 16384 fails,
  // leaving the cursor and the data as they were.
  if (cursor.position + 4 > cursor.size) return false;
  std::memcpy(cursor.data + cursor.position, &value, 4);
  cursor.position += 4;
  return true;
}

__attribute__((noinline)) bool ReadOneS32(Cursor& cursor, int32_t& value) {
  // On failure the value is left untouched, hence the zero its caller gives it first.
  if (cursor.position + 4 > cursor.size) return false;
  std::memcpy(&value, cursor.data + cursor.position, 4);
  cursor.position += 4;
  return true;
}

void WriteCallBaseline(benchmark::State& state) {
  std::vector<unsigned char> out(kValues * sizeof(int32_t));
  Cursor cursor{out.data(), 0, static_cast<int>(out.size())};
  for (auto _ : state) {
    // Without this, passes after the first would time only the failed bounds check.
    cursor.position = 0;
    for (int i = 0; i < kValues; ++i) WriteOneS32(cursor, i);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kValues * 4);
}

void ReadCallBaseline(benchmark::State& state) {
  std::vector<unsigned char> in(kValues * sizeof(int32_t), 1);
  Cursor cursor{in.data(), 0, static_cast<int>(in.size())};
  for (auto _ : state) {
    cursor.position = 0;
    int64_t sum = 0;
    for (int i = 0; i < kValues; ++i) {
      int32_t value = 0;
      ReadOneS32(cursor, value);
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kValues * 4);
}

}  // namespace

BENCHMARK(WriteCallBaseline)->Name("write_s32_per_call/baseline");
// WriteTyped and ReadTyped are registered twice under different names, to stand beside both the
// per-call baseline and the inlined one.
BENCHMARK(WriteTyped)->Name("write_s32_per_call/ibuffer_fixed");
BENCHMARK(ReadCallBaseline)->Name("read_s32_per_call/baseline");
BENCHMARK(ReadTyped)->Name("read_s32_per_call/ibuffer_fixed");
BENCHMARK(WriteBaseline)->Name("write_s32/baseline");
BENCHMARK(WriteTyped)->Name("write_s32/ibuffer_fixed");
BENCHMARK(ReadBaseline)->Name("read_s32/baseline");
BENCHMARK(ReadTyped)->Name("read_s32/ibuffer_fixed");
BENCHMARK(WriteGrowBaseline)->Name("write_f64_grow/baseline");
BENCHMARK(WriteTypedGrow)->Name("write_f64_grow/ibuffer_grow");
