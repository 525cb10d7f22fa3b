// Vertex byte swaps with any format, vertex count, offset, size and wrap: the
// data is exactly `size` bytes (or, without a size, the whole vertices the
// caller vouches for), so the sanitizers see every byte touched outside it.
// Swapping twice must give the bytes back.
//
// Input: a byte giving the element count, a type byte per element, the wrap
// flag, then count, offset and size as signed 16-bit numbers, then data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Vertex/VertexFormat.h"

namespace {

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  int Int16() { return int(int16_t(uint16_t(Byte()) << 8 | Byte())); }
  uint8_t Next(size_t i) const { return m_size > 0 ? m_data[i % m_size] : uint8_t(i); }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  VertexFormat format;
  const int elements = in.Byte() % 8;
  for (int i = 0; i < elements; ++i) format.Add(in.Byte() % 8, 1, 0);
  const bool wrap = in.Byte() % 2 == 1;
  const int count = in.Int16();
  const int offset = in.Int16();
  const int bufferSize = in.Int16();
  // Without a size the caller owns offset + count whole vertices.
  int64_t bytes = bufferSize;
  if (bufferSize < 0) {
    if (wrap)
      bytes = 0;
    else if (offset < 0 || count < 0)
      return 0;
    else
      bytes = int64_t(offset) + int64_t(count) * format.m_ByteSize;
  }
  std::vector<uint8_t> buffer(static_cast<size_t>(bytes));
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = in.Next(i);
  const std::vector<uint8_t> before = buffer;
  // An exact heap block, so a byte past the end is seen.
  uint8_t* block = buffer.empty() ? nullptr : static_cast<uint8_t*>(std::malloc(buffer.size()));
  if (block != nullptr) std::memcpy(block, buffer.data(), buffer.size());
  format.EndianSwapBuffer(block, count, offset, bufferSize, wrap);
  format.EndianSwapBuffer(block, count, offset, bufferSize, wrap);
  const bool same = block == nullptr || std::memcmp(block, before.data(), buffer.size()) == 0;
  std::free(block);
  if (!same) std::abort();
  return 0;
}
