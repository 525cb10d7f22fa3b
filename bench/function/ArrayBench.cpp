// array_sort against std::sort (the same comparison, and plain < on the bare
// numbers or texts), and the direct element entries and array_push against
// std::vector doing the same work.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Files/Code/Compare.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Function/Math/ArrayBuiltins.h"
#include "Files/Function/Math/MathFunctions.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

constexpr int kReals = 1000000;
constexpr int kTexts = 100000;

std::vector<double> RandomReals() {
  std::mt19937 engine(5);
  std::uniform_real_distribution<double> unit(-1e6, 1e6);
  std::vector<double> reals(kReals);
  for (double& r : reals) r = unit(engine);
  return reals;
}

std::vector<std::string> RandomTexts() {
  std::mt19937 engine(6);
  std::vector<std::string> texts(kTexts);
  for (std::string& t : texts) {
    const int length = 4 + static_cast<int>(engine() % 12);
    for (int i = 0; i < length; ++i) t.push_back(static_cast<char>('a' + engine() % 26));
  }
  return texts;
}

// A script array holding the reals or texts.
QJRValue ArrayOfValues(const std::vector<QJRValue>& values) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(static_cast<int32_t>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) RValue_Assign(&array->m_Array[i], &values[i]);
  QJRValue value;
  value.kind = VALUE_ARRAY;
  value.pRefArray = array;
  return value;
}

std::vector<QJRValue> ValuesOf(const std::vector<double>& reals) { return {reals.begin(), reals.end()}; }
std::vector<QJRValue> ValuesOf(const std::vector<std::string>& texts) {
  std::vector<QJRValue> values;
  for (const std::string& t : texts) values.emplace_back(t.c_str());
  return values;
}

bool LessUnderEpsilon(const RValue& a, const RValue& b) {
  return QJCompareVal(a, b, g_KZLMathEpsilon, false) < 0;
}

// std::sort of the 16-byte values with the comparison array_sort makes.
template <typename Source>
void SortValuesBaseline(benchmark::State& state, const Source& source) {
  const std::vector<QJRValue> values = ValuesOf(source);
  std::vector<RValue> work(values.begin(), values.end());
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(values.begin(), values.end(), work.begin());
    state.ResumeTiming();
    std::sort(work.begin(), work.end(), LessUnderEpsilon);
    benchmark::DoNotOptimize(work.data());
  }
}

// std::sort of the bare numbers or texts with <.
template <typename Source>
void SortPlain(benchmark::State& state, const Source& source) {
  Source work = source;
  for (auto _ : state) {
    state.PauseTiming();
    work = source;
    state.ResumeTiming();
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
  }
}

// array_sort(a, true) through its registered handler.
template <typename Source>
void SortBuiltin(benchmark::State& state, const Source& source) {
  EnsureTestObjectContainer();
  if (Function_FindBuiltin("array_sort") < 0) InitMathFunctions();
  RFunction& sort = the_functions[Function_FindBuiltin("array_sort")];
  const std::vector<QJRValue> values = ValuesOf(source);
  QJRValue array = ArrayOfValues(values);
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < values.size(); ++i) RValue_Assign(&array.pRefArray->m_Array[i], &values[i]);
    RValue arguments[2] = {array, QJRValue(true)};
    RValue result;
    RValue_SetUndefined(&result);
    state.ResumeTiming();
    sort.f_routine(result, nullptr, nullptr, 2, arguments);
    benchmark::DoNotOptimize(array.pRefArray->m_Array);
  }
}

void SortRealsBaseline(benchmark::State& state) { SortValuesBaseline(state, RandomReals()); }
void SortRealsPlain(benchmark::State& state) { SortPlain(state, RandomReals()); }
void SortRealsBuiltin(benchmark::State& state) { SortBuiltin(state, RandomReals()); }
BENCHMARK(SortRealsBaseline)
    ->Name("array_sort_1e6_reals/baseline")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SortRealsPlain)
    ->Name("array_sort_1e6_reals/std_sort_plain_less")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SortRealsBuiltin)
    ->Name("array_sort_1e6_reals/array_sort")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void SortTextsBaseline(benchmark::State& state) { SortValuesBaseline(state, RandomTexts()); }
void SortTextsPlain(benchmark::State& state) { SortPlain(state, RandomTexts()); }
void SortTextsBuiltin(benchmark::State& state) { SortBuiltin(state, RandomTexts()); }
BENCHMARK(SortTextsBaseline)
    ->Name("array_sort_1e5_strings/baseline")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SortTextsPlain)
    ->Name("array_sort_1e5_strings/std_sort_plain_less")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SortTextsBuiltin)
    ->Name("array_sort_1e5_strings/array_sort")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

constexpr int kAccesses = 10000000;
constexpr int kElements = 1000;

// 1e7 reads over 1000 elements.
void GetBaseline(benchmark::State& state) {
  std::vector<RValue> elements(kElements);
  for (int i = 0; i < kElements; ++i) RValue_SetReal(&elements[static_cast<size_t>(i)], i);
  double sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kAccesses; ++i) {
      RValue element = elements[static_cast<size_t>(i % kElements)];
      sum += element.val;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(GetBaseline)->Name("array_get_1e7/baseline")->Iterations(3)->Unit(benchmark::kMillisecond);

void GetDirect(benchmark::State& state) {
  std::vector<double> reals(kElements);
  for (int i = 0; i < kElements; ++i) reals[static_cast<size_t>(i)] = i;
  QJRValue array = ArrayOfValues(ValuesOf(reals));
  double sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kAccesses; ++i) {
      QJRValue element;
      QJKZL_array_get(element, array, i % kElements, false);
      sum += element.val;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(GetDirect)->Name("array_get_1e7/QJKZL_array_get")->Iterations(3)->Unit(benchmark::kMillisecond);

// 1e7 writes over 1000 elements.
void SetBaseline(benchmark::State& state) {
  std::vector<RValue> elements(kElements);
  for (auto _ : state) {
    for (int i = 0; i < kAccesses; ++i) RValue_SetReal(&elements[static_cast<size_t>(i % kElements)], i);
    benchmark::DoNotOptimize(elements.data());
  }
}
BENCHMARK(SetBaseline)->Name("array_set_1e7/baseline")->Iterations(3)->Unit(benchmark::kMillisecond);

void SetDirect(benchmark::State& state) {
  QJRValue array = ArrayOfValues(ValuesOf(std::vector<double>(kElements, 0.0)));
  for (auto _ : state) {
    for (int i = 0; i < kAccesses; ++i) {
      RValue value;
      RValue_SetReal(&value, i);
      QJKZL_array_set(array, i % kElements, value);
    }
    benchmark::DoNotOptimize(array.pRefArray->m_Array);
  }
}
BENCHMARK(SetDirect)->Name("array_set_1e7/QJKZL_array_set")->Iterations(3)->Unit(benchmark::kMillisecond);

// 1e7 pushes in batches of 1e4 onto an empty array.
constexpr int kPushBatch = 10000;

void PushBaseline(benchmark::State& state) {
  for (auto _ : state) {
    for (int batch = 0; batch < kAccesses / kPushBatch; ++batch) {
      std::vector<RValue> elements;
      for (int i = 0; i < kPushBatch; ++i) {
        RValue value;
        RValue_SetReal(&value, i);
        elements.push_back(value);
      }
      benchmark::DoNotOptimize(elements.data());
    }
  }
}
BENCHMARK(PushBaseline)->Name("array_push_1e7/baseline")->Iterations(3)->Unit(benchmark::kMillisecond);

RFunction& ArrayPushBuiltin() {
  EnsureTestObjectContainer();
  if (Function_FindBuiltin("array_push") < 0) InitMathFunctions();
  return the_functions[Function_FindBuiltin("array_push")];
}

// array_push called `count` times on the array with 0, 1, 2 ...
void PushNumbers(RFunction& push, const QJRValue& array, int count) {
  for (int i = 0; i < count; ++i) {
    RValue arguments[2] = {array, QJRValue(static_cast<double>(i))};
    RValue result;
    RValue_SetUndefined(&result);
    push.f_routine(result, nullptr, nullptr, 2, arguments);
  }
}

void PushBuiltin(benchmark::State& state) {
  RFunction& push = ArrayPushBuiltin();
  for (auto _ : state) {
    for (int batch = 0; batch < kAccesses / kPushBatch; ++batch) {
      QJRValue array = ArrayOfValues({});
      PushNumbers(push, array, kPushBatch);
      benchmark::DoNotOptimize(array.pRefArray->m_Array);
    }
  }
}
BENCHMARK(PushBuiltin)->Name("array_push_1e7/array_push")->Iterations(3)->Unit(benchmark::kMillisecond);

// 1e5 pushes onto one array: storage grown to exactly each new length would
// copy the whole array on every push (quadratic time).
constexpr int kLongPush = 100000;

// A long push's storage grows past glibc's mapping threshold. Until malloc
// has raised that threshold, and whenever it trims the heap after a free,
// each growth maps fresh pages and pays their faults, so a row's figure
// flipped between two levels from run to run. This program therefore keeps
// freed memory in the heap (set when the first push row registers), and the
// long push rows warm up first: both sides then measure pushing.
void SteadyHeap(benchmark::internal::Benchmark* b) {
  static const bool set = [] {
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return true;
  }();
  (void)set;
  b->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(1.0);
}

void LongPushBaseline(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<RValue> elements;
    for (int i = 0; i < kLongPush; ++i) {
      RValue value;
      RValue_SetReal(&value, i);
      elements.push_back(value);
    }
    benchmark::DoNotOptimize(elements.data());
  }
}
BENCHMARK(LongPushBaseline)->Name("array_push_1e5/baseline")->Apply(SteadyHeap);

void LongPushBuiltin(benchmark::State& state) {
  RFunction& push = ArrayPushBuiltin();
  for (auto _ : state) {
    {
      QJRValue array = ArrayOfValues({});
      PushNumbers(push, array, kLongPush);
      benchmark::DoNotOptimize(array.pRefArray->m_Array);
    }
    // An array is freed by the collector, not when its last value goes: the
    // baseline's vector gives its storage back every round, so the array's
    // goes back too (untimed), or each round would fault in fresh pages.
    state.PauseTiming();
    SweepUnreachableForTest();
    state.ResumeTiming();
  }
}
BENCHMARK(LongPushBuiltin)->Name("array_push_1e5/array_push")->Apply(SteadyHeap);

}  // namespace
