// The text and binary file readers over arbitrary file contents. The first
// byte splits the input into the file's bytes and a list of operations.
//
// Text: while no number has been read, the strings and lines read so far
// join into a prefix of the text, and once at the end every read is empty.
// Binary: the size is the file's, a byte read inside it is the file's byte at
// the position, and reading at the end raises an error and gives 0.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Nursery.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/Function/File/FileFunctions.h"
#include "Files/IO/LoadSave.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/function/CallBuiltinByName.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

void Expect(bool truth) {
  if (!truth) __builtin_trap();
}

QJRValue Call(const char* name, std::vector<QJRValue> arguments, bool* raised = nullptr) {
  return CallBuiltinByName(name, std::move(arguments), raised);
}

std::string Text(const QJRValue& value) {
  const char* text = value.Kind() == VALUE_STRING ? RValue_StringText(&value) : nullptr;
  return text != nullptr ? text : "";
}

double Number(const QJRValue& value) { return value.Kind() == VALUE_REAL ? value.val : -1e300; }

// A game folder and save area of their own for the binary file, made once;
// gives the save area's prefix.
const std::string& SavePrefix() {
  static const std::string prefix = [] {
    const std::string root = std::filesystem::canonical(MakeFuzzScratchFolder("file_readers")).string();
    std::filesystem::create_directories(root + "/game");
    std::ofstream(root + "/game/game.ios") << "FORM";
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    LoadSave::Reset();
    LoadSave::SetGamePath((root + "/game/game.ios").c_str());
    LoadSave::SetGameName("Kazmer");
    return LoadSave::SavePrePend();
  }();
  return prefix;
}

void ReadText(const std::string& content, const uint8_t* operations, size_t count) {
  // Script strings end at a zero byte, so the file is the text before one.
  const std::string text = content.substr(0, content.find('\0'));
  const QJRValue handle = Call("file_text_open_from_string", {QJRValue(text.c_str())});
  Expect(Number(handle) >= 1);
  std::string taken;
  bool exact = true;  // no number read yet
  bool atEnd = false;
  for (size_t i = 0; i < count; ++i) {
    switch (operations[i] % 5) {
      case 0:
      case 1: {
        const std::string read =
            Text(Call(operations[i] % 5 == 0 ? "file_text_read_string" : "file_text_readln", {handle}));
        if (atEnd) Expect(read.empty());
        taken += read;
        break;
      }
      case 2:
        Call("file_text_read_real", {handle});
        exact = false;
        break;
      case 3:
        atEnd = Number(Call("file_text_eof", {handle})) == 1;
        break;
      case 4:
        Expect(Number(Call("file_text_eoln", {handle})) >= 0);
        break;
    }
    if (exact) Expect(text.compare(0, taken.size(), taken) == 0);
  }
  Expect(Number(Call("file_text_close", {handle})) == 0);
}

void ReadBinary(const std::string& content, const uint8_t* operations, size_t count) {
  const std::string path = SavePrefix() + "fuzz.bin";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(content.data(), content.size());
  const QJRValue handle = Call("file_bin_open", {QJRValue("fuzz.bin"), QJRValue(0.0)});
  Expect(Number(handle) >= 1);
  const int size = static_cast<int>(content.size());
  Expect(Number(Call("file_bin_size", {handle})) == size);
  int position = 0;
  for (size_t i = 0; i < count; ++i) {
    if (operations[i] % 3 == 0) {
      position = size > 0 ? operations[i] / 3 % (size + 1) : 0;
      Call("file_bin_seek", {handle, QJRValue(static_cast<double>(position))});
    }
    Expect(Number(Call("file_bin_position", {handle})) == position);
    bool raised = false;
    const double byte = Number(Call("file_bin_read_byte", {handle}, &raised));
    if (position < size) {
      Expect(!raised && byte == static_cast<uint8_t>(content[position]));
      ++position;
    } else {
      Expect(raised && byte == 0);
    }
  }
  Expect(Number(Call("file_bin_close", {handle})) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    EnsureTestObjectContainer();
    InitFileFunctions();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const size_t split = 1 + data[0] % size;
  const std::string content(reinterpret_cast<const char*>(data) + 1, split - 1);
  const uint8_t* operations = data + split;
  const size_t count = std::min<size_t>(size - split, 400);
  ReadText(content, operations, count);
  ReadBinary(content, operations, count);
  FINALIZE_Function_File();
  NurseryReset();
  SweepUnreachableForTest();
  return 0;
}
