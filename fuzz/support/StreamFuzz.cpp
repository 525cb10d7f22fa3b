// Arbitrary text into a byte stream through the hex form, and the input's raw
// bytes as a stream, then every reader on it from the start and in sequence:
// typed values, strings, sub-streams, compressed and scrambled sub-streams.
// No read may leave the stream's block, and no length the data claims may
// size an allocation beyond what the data holds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Support/Support_Stream.h"

namespace {

struct QuietConsole : tagIConsole {
  bool Create(const wchar_t*, bool) override { return true; }
  void Output(const char*, ...) override {}
};

void FreeText(char* text) { MemoryManager::Free(text); }

// One reader picked by selector, at the stream's position.
void ReadOnce(CStream& stream, int selector) {
  switch (selector % 10) {
    case 0:
      stream.ReadInteger();
      break;
    case 1:
      stream.ReadInteger64();
      break;
    case 2:
      stream.ReadReal();
      break;
    case 3:
      stream.ReadBoolean();
      break;
    case 4:
      FreeText(stream.ReadString());
      break;
    case 5:
      CStream::Free(stream.ReadStream());
      break;
    case 6:
      CStream::Free(stream.ReadCompressedStream());
      break;
    case 7:
      stream.SkipCompressedStream();
      break;
    case 8:
      CStream::Free(stream.ReadEncryptedStream());
      break;
    default: {
      uint8_t target[64];
      stream.Read(target, static_cast<int64_t>(selector % 64));
      break;
    }
  }
}

void Exercise(CStream& stream, const uint8_t* selectors, size_t count) {
  for (int reader = 0; reader < 10; ++reader) {
    stream.SetPosition(0);
    ReadOnce(stream, reader);
  }
  stream.SetPosition(0);
  for (size_t i = 0; i < count && i < 64; ++i) ReadOnce(stream, selectors[i]);
  char* hex = nullptr;
  stream.Seek(0, 2);
  stream.ConvertToString(hex);
  FreeText(hex);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QuietConsole quiet;
  rel_csol = &quiet;
  dbg_csol = &quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CStream fromHex;
  fromHex.ConvertFromString(text.c_str());
  Exercise(fromHex, data, size);

  auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
  if (block != nullptr) std::memcpy(block, data, size);
  CStream raw;
  raw.LoadFromMemory(block, static_cast<int64_t>(size));
  Exercise(raw, data + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
  return 0;
}
