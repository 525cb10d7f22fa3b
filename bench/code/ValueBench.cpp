// Compiled-code value operations against the same loops on raw C++ types.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"

namespace {

// The runner starts its memory manager before any script runs; so do these.
const bool g_memoryReady = (MemoryManager::Init(), true);

void NumberAddBaseline(benchmark::State& state) {
  double sum = 0;
  double step = 1.5;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) sum = sum + step;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(NumberAddBaseline)->Name("number_add/baseline");

void NumberAddValue(benchmark::State& state) {
  QJRValue sum(0.0);
  QJRValue step(1.5);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) sum = sum + step;
    benchmark::DoNotOptimize(sum.val);
  }
}
BENCHMARK(NumberAddValue)->Name("number_add/qjrvalue");

void NumberAddInPlaceValue(benchmark::State& state) {
  QJRValue sum(0.0);
  QJRValue step(1.5);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) sum += step;
    benchmark::DoNotOptimize(sum.val);
  }
}
BENCHMARK(NumberAddInPlaceValue)->Name("number_add/qjrvalue_in_place");

void Int32AddValue(benchmark::State& state) {
  QJRValue sum(0);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) sum += 1;
    benchmark::DoNotOptimize(sum.v32);
  }
}
BENCHMARK(Int32AddValue)->Name("number_add/qjrvalue_int32_plus_int");

void ConcatBaseline(benchmark::State& state) {
  const std::string piece = "piece";
  for (auto _ : state) {
    std::string text = "start";
    for (int i = 0; i < 100; ++i) text = text + piece;
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(ConcatBaseline)->Name("string_concat/baseline");

void ConcatValue(benchmark::State& state) {
  const QJRValue piece = QJRValue::Constant("piece");
  for (auto _ : state) {
    QJRValue text = QJRValue::Constant("start");
    for (int i = 0; i < 100; ++i) text = text + piece;
    benchmark::DoNotOptimize(text.pRefString);
  }
}
BENCHMARK(ConcatValue)->Name("string_concat/qjrvalue");

void ConcatInPlaceValue(benchmark::State& state) {
  const QJRValue piece = QJRValue::Constant("piece");
  for (auto _ : state) {
    QJRValue text = QJRValue::Constant("start");
    for (int i = 0; i < 100; ++i) text += piece;
    benchmark::DoNotOptimize(text.pRefString);
  }
}
BENCHMARK(ConcatInPlaceValue)->Name("string_concat/qjrvalue_in_place");

void CopyStringBaseline(benchmark::State& state) {
  const std::string source(32, 'x');
  std::vector<std::string> slots(64);
  for (auto _ : state) {
    for (std::string& slot : slots) slot = source;
    benchmark::DoNotOptimize(slots.data());
  }
}
BENCHMARK(CopyStringBaseline)->Name("string_copy/baseline");

void CopyStringValue(benchmark::State& state) {
  const QJRValue source(std::string(32, 'x').c_str());
  std::vector<QJRValue> slots(64);
  for (auto _ : state) {
    for (QJRValue& slot : slots) slot = source;
    benchmark::DoNotOptimize(slots.data());
  }
}
BENCHMARK(CopyStringValue)->Name("string_copy/qjrvalue");

// A string value copy shares a counted record, as a shared pointer copy does:
// the fair floor for the same loop. Two sources take turns so that every copy
// moves two counts (a copy of the record a slot already holds moves none).
void ShareStringBaseline(benchmark::State& state) {
  const auto first = std::make_shared<std::string>(32, 'x');
  const auto second = std::make_shared<std::string>(32, 'y');
  std::vector<std::shared_ptr<std::string>> slots(64);
  for (auto _ : state) {
    for (auto& slot : slots) slot = first;
    for (auto& slot : slots) slot = second;
    benchmark::DoNotOptimize(slots.data());
  }
}
BENCHMARK(ShareStringBaseline)->Name("string_share/baseline");

void ShareStringValue(benchmark::State& state) {
  const QJRValue first(std::string(32, 'x').c_str());
  const QJRValue second(std::string(32, 'y').c_str());
  std::vector<QJRValue> slots(64);
  for (auto _ : state) {
    for (QJRValue& slot : slots) slot = first;
    for (QJRValue& slot : slots) slot = second;
    benchmark::DoNotOptimize(slots.data());
  }
}
BENCHMARK(ShareStringValue)->Name("string_share/qjrvalue");

void CopyNumberBaseline(benchmark::State& state) {
  const double source = 2.5;
  std::vector<double> slots(64);
  for (auto _ : state) {
    for (double& slot : slots) slot = source;
    benchmark::DoNotOptimize(slots.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CopyNumberBaseline)->Name("number_copy/baseline");

void CopyNumberValueAgainstDouble(benchmark::State& state) {
  const QJRValue source(2.5);
  std::vector<QJRValue> slots(64);
  for (auto _ : state) {
    for (QJRValue& slot : slots) slot = source;
    benchmark::DoNotOptimize(slots.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CopyNumberValueAgainstDouble)->Name("number_copy/qjrvalue");

// The same copy done by hand on a 16-byte tagged value: the old contents are
// checked for a counted kind (released out of line) before the store. A
// dynamic value cannot do less, so this is the fair floor beside the strict
// one above.
struct TaggedNumber {
  double value;
  uint32_t flags;
  uint32_t kind;
};

__attribute__((noinline)) void ReleaseTagged(TaggedNumber& slot) { benchmark::DoNotOptimize(slot); }

void CopyTaggedBaseline(benchmark::State& state) {
  const TaggedNumber source{2.5, 0, VALUE_REAL};
  std::vector<TaggedNumber> slots(64, TaggedNumber{0.0, 0, VALUE_REAL});
  for (auto _ : state) {
    for (TaggedNumber& slot : slots) {
      if (KindIsReference(slot.kind)) ReleaseTagged(slot);
      slot = source;
    }
    benchmark::DoNotOptimize(slots.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CopyTaggedBaseline)->Name("number_copy_tagged/baseline");
BENCHMARK(CopyNumberValueAgainstDouble)->Name("number_copy_tagged/qjrvalue");

}  // namespace
