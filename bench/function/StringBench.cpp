// String built-ins through the registry, on Portuguese text, against plain
// C++ doing the same work: counting characters, reading every character of a
// line by position, replacing, splitting (absl::StrReplaceAll and
// absl::StrSplit, libabsl-dev) and turning reals into text (std::to_chars
// with the same two-decimal rule).
#include <absl/strings/str_replace.h>
#include <absl/strings/str_split.h>
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Math/StringBuiltins.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

// Times each string operation twice over the same input, once in plain C++ or Abseil and once by
// registry index through Call. This initialiser runs before main, and its comma operators fix the
// order: memory first, then the test object container, then the string functions, which must be
// registered before a benchmark looks up an index. The texts, the numbers and the index are made
// ahead of the timed loops, which leaves the call, its argument list and its result to be
// measured.
const bool g_ready = (MemoryManager::Init(), EnsureTestObjectContainer(), AddStringConversionFunction(),
                      AddStringFunctions(), true);

const char kLine[] =
    "Ação, coração e emoção: o jogador escolhe as cartas, ganha bênçãos à noite e atravessa o "
    "acampamento até a próxima batalha; não há pressa, só a maré do dia.\n";

const std::string& PortugueseText() {
  static const std::string text = [] {
    // Whole lines are added until 1 MiB (1048576 bytes) is reached, so the text runs over by less
    // than a line and never ends inside a multi-byte character.
    std::string out;
    while (out.size() < (1u << 20)) out += kLine;
    return out;
  }();
  return text;
}

// The vector holds pointers, not values, so the caller's arguments must outlive the call. The
// result comes back by value: a pRefString or pRefArray read from the temporary is good until the
// end of that full expression.
QJRValue Call(int index, std::vector<RValue*> arguments) {
  QJRValue result;
  QJKZL_CallLegacyFunction(nullptr, nullptr, result, static_cast<int>(arguments.size()), index,
                           arguments.data());
  return result;
}

void LengthBaseline(benchmark::State& state) {
  const std::string& text = PortugueseText();
  for (auto _ : state) {
    int64_t count = 0;
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx). For ç, stored as C3 A7,
    // C3 counts and A7 does not, giving one character.
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(LengthBaseline)->Name("string_length/baseline");

void LengthBuiltin(benchmark::State& state) {
  QJRValue text(PortugueseText().c_str());
  const int index = Function_FindBuiltin("string_length");
  for (auto _ : state) benchmark::DoNotOptimize(Call(index, {&text}).val);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PortugueseText().size()));
}
BENCHMARK(LengthBuiltin)->Name("string_length/builtin");

// Every character of one line read by its position: the walk from the start
// that each position costs, and the one-character text made.
void CharAtBaseline(benchmark::State& state) {
  const std::string line = kLine;
  for (auto _ : state) {
    size_t total = 0;
    // Positions count from 1 and the loop has no bound of its own: it ends when the walk reaches
    // the end of the line, so one walk past the last character is timed as well.
    for (size_t position = 1;; ++position) {
      size_t at = 0;
      // For position 3 in "Ação" the walk skips A (1 byte) and ç (2 bytes) and lands on offset 3,
      // the ã. Restarting for each position makes the work grow with the square of the line's
      // length.
      for (size_t skipped = 1; skipped < position && at < line.size(); ++skipped) {
        const unsigned char lead = static_cast<unsigned char>(line[at]);
        // The four-byte test must come before the three-byte one, since 0xF0 also has bit 0x20
        // set. 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3 and 0xF0 gives 4.
        at += lead < 0x80 ? 1 : (lead & 0xF8) == 0xF0 ? 4 : (lead & 0x20) ? 3 : 2;
      }
      if (at >= line.size()) break;
      const unsigned char lead = static_cast<unsigned char>(line[at]);
      std::string character = line.substr(at, lead < 0x80             ? 1
                                              : (lead & 0xF8) == 0xF0 ? 4
                                              : (lead & 0x20)         ? 3
                                                                      : 2);
      total += character.size();
      benchmark::DoNotOptimize(character);
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(CharAtBaseline)->Name("string_char_at/baseline");

void CharAtBuiltin(benchmark::State& state) {
  QJRValue line(kLine);
  const int index = Function_FindBuiltin("string_char_at");
  for (auto _ : state) {
    size_t total = 0;
    for (int position = 1;; ++position) {
      QJRValue at(static_cast<double>(position));
      const QJRValue character = Call(index, {&line, &at});
      const size_t size = character.pRefString->size();
      // An empty result stands for the position past the last character and is the only way out of
      // the loop.
      if (size == 0) break;
      total += size;
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(CharAtBuiltin)->Name("string_char_at/builtin");

void ReplaceAllBaseline(benchmark::State& state) {
  const std::string& text = PortugueseText();
  // Each line has four matches (in Ação, coração, emoção and bênçãos), and each shrinks from 5
  // bytes to 3.
  for (auto _ : state) benchmark::DoNotOptimize(absl::StrReplaceAll(text, {{"ção", "cao"}}));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReplaceAllBaseline)->Name("string_replace_all/baseline")->Unit(benchmark::kMillisecond);

void ReplaceAllBuiltin(benchmark::State& state) {
  QJRValue text(PortugueseText().c_str());
  QJRValue from("ção");
  QJRValue to("cao");
  const int index = Function_FindBuiltin("string_replace_all");
  for (auto _ : state) benchmark::DoNotOptimize(Call(index, {&text, &from, &to}).pRefString);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PortugueseText().size()));
}
BENCHMARK(ReplaceAllBuiltin)->Name("string_replace_all/builtin")->Unit(benchmark::kMillisecond);

// The pieces as owned strings, as the built-in's array elements are.
void SplitBaseline(benchmark::State& state) {
  const std::string& text = PortugueseText();
  for (auto _ : state) {
    // Only blanks split, so a newline stays inside its piece: the end of one line and the start of
    // the next come out together as "dia.\nAção,".
    std::vector<std::string> pieces = absl::StrSplit(text, ' ');
    benchmark::DoNotOptimize(pieces.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(SplitBaseline)->Name("string_split/baseline")->Unit(benchmark::kMillisecond);

void SplitBuiltin(benchmark::State& state) {
  QJRValue text(PortugueseText().c_str());
  QJRValue blank(" ");
  const int index = Function_FindBuiltin("string_split");
  for (auto _ : state) {
    benchmark::DoNotOptimize(Call(index, {&text, &blank}).pRefArray);
    // The temporary that held the array is gone by now, so nothing here keeps it from being swept;
    // without the sweep the arrays would pile up from round to round. Pausing keeps that cost out
    // of the time.
    state.PauseTiming();
    SweepUnreachableForTest();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PortugueseText().size()));
}
BENCHMARK(SplitBuiltin)->Name("string_split/builtin")->Unit(benchmark::kMillisecond);

std::vector<double> Reals() {
  std::vector<double> values(1000000);
  // At least every seventh value is whole (0, 7, 14); the others step by 0.37 from -1000, as in
  // -999.63 for i = 1, so both text formats turn up.
  for (size_t i = 0; i < values.size(); ++i) values[i] = (i % 7 == 0) ? double(i) : i * 0.37 - 1000.0;
  return values;
}

// Whole numbers as integers, the others with two decimals.
void RealToTextBaseline(benchmark::State& state) {
  const std::vector<double> values = Reals();
  for (auto _ : state) {
    size_t total = 0;
    char buffer[64];
    for (double value : values) {
      // 14 is written as "14" and -999.63 as "-999.63". The values stay below one million, so the
      // cast to int64_t is exact and 64 bytes are ample.
      const auto written =
          value == std::floor(value)
              ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value))
              : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
      // to_chars writes no terminator, so written.ptr marks the end of the text.
      std::string text(buffer, written.ptr);
      total += text.size();
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(RealToTextBaseline)->Name("string_of_real/baseline")->Unit(benchmark::kMillisecond);

void RealToTextBuiltin(benchmark::State& state) {
  const std::vector<double> values = Reals();
  const int index = Function_FindBuiltin("string");
  for (auto _ : state) {
    size_t total = 0;
    for (double value : values) {
      // Built inside the loop, so wrapping the number is part of the time measured.
      QJRValue argument(value);
      total += Call(index, {&argument}).pRefString->size();
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(RealToTextBuiltin)->Name("string_of_real/builtin")->Unit(benchmark::kMillisecond);

}  // namespace
