// Reads arbitrary bytes through every typed read, peek, raw read, seek and the
// Base64 and zlib decoders. The buffer wraps an exactly sized copy of the input
// so any read past its end is caught by AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/Base64.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/RValue.h"

namespace {

const eBuffer_Format kFormats[] = {eBuffer_Format_Fixed, eBuffer_Format_Grow, eBuffer_Format_Wrap,
                                   eBuffer_Format_Fast, eBuffer_Format_VBuffer};

void ReadEverything(IBuffer& buffer, const uint8_t* control, size_t controlSize) {
  BufferScalar value;
  for (int type = 0; type <= 14; ++type) {
    buffer.Seek(eBuffer_Start, 0);
    // Bounded: wrap buffers read forever otherwise.
    for (int i = 0; i < 64; ++i) {
      if (buffer.ReadScalar(static_cast<eBuffer_Type>(type), value) != kBufferOk) break;
    }
    for (int offset = -2; offset < buffer.Size() + 10; offset += 3) {
      buffer.PeekScalar(offset, static_cast<eBuffer_Type>(type), value);
    }
    // The same through script values (texts become strings).
    RValue result;
    RValue_SetUndefined(&result);
    buffer.Seek(eBuffer_Start, 1);
    for (int i = 0; i < 16; ++i) {
      if (buffer.Read(static_cast<eBuffer_Type>(type), &result) != kBufferOk) break;
    }
    buffer.Peek(buffer.Size() / 2, static_cast<eBuffer_Type>(type), &result);
    FREE_RValue(&result);
  }
  // Seeks and reads driven by the input itself.
  for (size_t i = 0; i + 5 <= controlSize && i < 200; i += 5) {
    int offset;
    std::memcpy(&offset, control + i + 1, sizeof offset);
    // Origins and types outside the known ones must be refused, not trusted.
    buffer.Seek(static_cast<eBuffer_Seek>(control[i] % 6 - 1), offset);
    buffer.ReadScalar(static_cast<eBuffer_Type>(control[i] % 20 - 2), value);
    unsigned char sink[16];
    buffer.Read(sink, 1, control[i] % 17);
  }
  std::string text;
  buffer.Base64encode(text, 0, -1);
  std::string hex;
  buffer.MD5(hex, control[0], -1);
  uint32_t crc;
  buffer.CRC32(crc, -static_cast<int>(control[0]), 3 * buffer.Size() + 1);
  unsigned int length = 0;
  if (unsigned char* inflated = buffer.Decompress(length)) MemoryManager::Free(inflated);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const eBuffer_Format format = kFormats[data[0] % 5];
  const int alignment = 1 << (data[1] % 10);
  std::vector<unsigned char> bytes(data + 2, data + size);
  {
    IBuffer* buffer = nullptr;
    if (format == eBuffer_Format_Fast) {
      buffer = new Buffer_Fast(bytes.data(), static_cast<int>(bytes.size()), format, alignment, false);
    } else {
      buffer = new Buffer_Standard(bytes.data(), static_cast<int>(bytes.size()), format, alignment, false);
    }
    buffer->SetUsedSize(buffer->Size());
    ReadEverything(*buffer, data, size);
    delete buffer;
  }

  // The input as Base64 text: decoded into an area of exactly the announced size.
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const int decodedLength = base64_decoded_length(text.c_str());
  std::vector<unsigned char> decoded(static_cast<size_t>(decodedLength > 0 ? decodedLength : 0));
  base64_decode(text.c_str(), decoded.size(), decoded.data(), (data[0] & 1) != 0);
  BufferFileHeader header;
  IBuffer::GetBufferFileHeaderFromBase64(text.c_str(), header);
  Buffer_Standard target(data[0] % 8, kFormats[data[0] % 3], 1);
  target.Base64decode(text.c_str(), data[0] % 5 - 2, -1);
  return 0;
}
