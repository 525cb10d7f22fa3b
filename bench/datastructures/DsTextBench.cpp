// Writing and reading the text form of a 1e5-element list of numbers and
// short texts, against hex-encoding and decoding the same record bytes with
// a plain table loop (the baseline: the floor any text form of these bytes
// pays). Reading includes building the script values.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsList.h"
#include "Files/Support/Support_Stream.h"

namespace {

// Both directions of the text form run over one shared sample. It is built lazily in a chain,
// first the list, then its text, then the bytes that text spells, and each stage stays in a
// function-local static. Every benchmark fetches its stage before its timed loop starts, so the
// cost of building the sample stays out of the results.
constexpr int kElements = 100000;

void ConfigureListText(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(2.0);
}

CDS_List& SampleList() {
  // Held through a pointer that is not deleted, so the list's destructor does not run at program
  // exit.
  static CDS_List* list = [] {
    auto* made = new CDS_List();
    for (int i = 0; i < kElements; ++i) {
      // Every fourth element is a text and the rest are quarters: 4 gives "item4", 5 gives 1.25.
      // That makes 25,000 texts and 75,000 numbers.
      if (i % 4 == 0) {
        QJRValue text;
        QJCreateString(&text, ("item" + std::to_string(i)).c_str());
        made->Add(&text);
      } else {
        const QJRValue number(i * 0.25);
        made->Add(&number);
      }
    }
    return made;
  }();
  return *list;
}

const std::string& SampleText() {
  static const std::string text = [] {
    const char* written = nullptr;
    SampleList().WriteToString(written);
    std::string copy = written;
    // The written buffer belongs to the caller and goes back to MemoryManager, so the text is
    // copied out before this.
    MemoryManager::Free(const_cast<char*>(written));
    return copy;
  }();
  return text;
}

// The record's bytes, decoded once from the text.
const std::vector<uint8_t>& SampleBytes() {
  static const std::vector<uint8_t> bytes = [] {
    const std::string& text = SampleText();
    std::vector<uint8_t> out(text.size() / 2);
    // Two digits make one byte: i = 3 reads the digits at 6 and 7, and "1F" gives 31.
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<uint8_t>(std::stoi(text.substr(2 * i, 2), nullptr, 16));
    return out;
  }();
  return bytes;
}

void HexEncodeBytes(benchmark::State& state) {
  static const char digits[] = "0123456789ABCDEF";
  const std::vector<uint8_t>& bytes = SampleBytes();
  for (auto _ : state) {
    // Allocated and released in every pass, as the buffer in ListWrite is, so both rows pay for
    // their memory.
    std::string text(bytes.size() * 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
      // High half first: 0x3A gives '3', then 'A'.
      text[2 * i] = digits[bytes[i] >> 4];
      text[2 * i + 1] = digits[bytes[i] & 15];
    }
    benchmark::DoNotOptimize(text.data());
  }
}

void ListWrite(benchmark::State& state) {
  const CDS_List& list = SampleList();
  for (auto _ : state) {
    const char* text = nullptr;
    list.WriteToString(text);
    benchmark::DoNotOptimize(text);
    // Freed inside the timed loop, or each pass would leave another text allocated.
    MemoryManager::Free(const_cast<char*>(text));
  }
}

void HexDecodeBytes(benchmark::State& state) {
  static const auto table = [] {
    // One entry for each byte value. Characters that are not hex digits stay 0 and decode as zero
    // bits.
    std::vector<uint8_t> values(256, 0);
    for (int c = 0; c < 10; ++c) values['0' + c] = static_cast<uint8_t>(c);
    for (int c = 0; c < 6; ++c) values['A' + c] = values['a' + c] = static_cast<uint8_t>(10 + c);
    return values;
  }();
  const std::string& text = SampleText();
  for (auto _ : state) {
    std::vector<uint8_t> bytes(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
      // The inner casts keep a char above 127 from becoming a negative index where char is signed.
      // "3A" gives 3 << 4 | 10 = 58.
      bytes[i] = static_cast<uint8_t>(table[static_cast<uint8_t>(text[2 * i])] << 4 |
                                      table[static_cast<uint8_t>(text[2 * i + 1])]);
    }
    benchmark::DoNotOptimize(bytes.data());
  }
}

void ListRead(benchmark::State& state) {
  const std::string& text = SampleText();
  for (auto _ : state) {
    // A new list each pass, so its destruction is timed along with the reading.
    CDS_List list;
    benchmark::DoNotOptimize(list.ReadFromString(text.c_str(), false));
  }
}

}  // namespace

BENCHMARK(HexEncodeBytes)->Name("list_text_write/baseline")->Apply(ConfigureListText);
BENCHMARK(ListWrite)->Name("list_text_write/ds_list_write")->Apply(ConfigureListText);
BENCHMARK(HexDecodeBytes)->Name("list_text_read/baseline")->Apply(ConfigureListText);
BENCHMARK(ListRead)->Name("list_text_read/ds_list_read")->Apply(ConfigureListText);
