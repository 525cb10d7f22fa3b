// The zlib sub-streams of CStream: deflate and inflate through fixed 16 KiB
// buffers on the stack, with zlib's allocations in the runner's memory.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Support/Support_Stream.h"

namespace {

// Up to one chunk of in from its position; the count taken.
uInt TakeZlibChunk(CStream* in, uint8_t*& at) {
  // A position outside the data counts as nothing left, which gives a null pointer and a count of
  // 0 and leaves the position alone.
  const int64_t left = in->m_position >= 0 && in->m_position < in->m_size ? in->m_size - in->m_position : 0;
  const int64_t count = std::min<int64_t>(left, CStream::kZlibChunk);
  at = count > 0 ? in->m_data + in->m_position : nullptr;
  in->m_position += count;
  return static_cast<uInt>(count);
}

// Must run before inflateInit or deflateInit, which read the allocator fields and would otherwise
// find indeterminate values.
void PrepareZlibStream(z_stream& stream) {
  std::memset(&stream, 0, sizeof stream);
  stream.zalloc = CStream::MyZAlloc;
  stream.zfree = CStream::MyZFree;
}

}  // namespace

void* CStream::MyZAlloc(void*, unsigned items, unsigned size) {
  // Widened before multiplying, so where size_t has 64 bits the product of two 32-bit factors
  // cannot wrap.
  const size_t bytes = static_cast<size_t>(items) * size;
  return MemoryManager::Alloc(bytes, __FILE__, __LINE__, true);
}

void CStream::MyZFree(void*, void* block) { MemoryManager::Free(block); }

int CStream::ZDecompressStream(CStream* in, CStream* out, int64_t limit) {
  z_stream stream;
  PrepareZlibStream(stream);
  int result = inflateInit(&stream);
  if (result != Z_OK) return result;
  uint8_t chunk[kZlibChunk];
  int64_t produced = 0;
  do {
    uint8_t* input = nullptr;
    stream.avail_in = TakeZlibChunk(in, input);
    stream.next_in = input;
    // The input ran out before zlib saw the end of its stream, so the data is truncated. An empty
    // input ends here too.
    if (stream.avail_in == 0) {
      inflateEnd(&stream);
      return Z_DATA_ERROR;
    }
    do {
      stream.avail_out = kZlibChunk;
      stream.next_out = chunk;
      // Z_BUF_ERROR is let through: it only means no progress was possible, as when the last call
      // filled the chunk exactly and nothing more was pending. The outer loop then fetches more
      // input.
      result = inflate(&stream, Z_NO_FLUSH);
      if (result == Z_NEED_DICT) result = Z_DATA_ERROR;
      if (result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR) {
        inflateEnd(&stream);
        return result;
      }
      const int64_t have = kZlibChunk - stream.avail_out;
      // Counted before writing, so out receives no more than limit bytes. With a limit of 20000
      // and two full chunks, the first 16384 bytes are written and the second chunk is refused at
      // 32768.
      produced += have;
      // A block that inflates past the limit is damaged or hostile; it must
      // not take all memory on its way to failing.
      if (produced > limit) {
        inflateEnd(&stream);
        return Z_DATA_ERROR;
      }
      if (have > 0 && out->Write(chunk, have) != have) {
        inflateEnd(&stream);
        return -1;
      }
    } while (stream.avail_out == 0);
  } while (result != Z_STREAM_END);
  inflateEnd(&stream);
  return Z_OK;
}

int CStream::ZCompressStream(CStream* in, CStream* out, int level) {
  z_stream stream;
  PrepareZlibStream(stream);
  int result = deflateInit(&stream, level);
  if (result != Z_OK) return result;
  uint8_t chunk[kZlibChunk];
  int flush = Z_NO_FLUSH;
  do {
    uint8_t* input = nullptr;
    stream.avail_in = TakeZlibChunk(in, input);
    stream.next_in = input;
    // Looks ahead by taking a further chunk and putting the position back, because deflate must be
    // told to finish along with the last input. For 20000 bytes the first pass feeds 16384 without
    // flushing and the second feeds 3616 with Z_FINISH; an empty source finishes on its first
    // pass.
    uint8_t* unused = nullptr;
    const int64_t kept = in->m_position;
    const bool exhausted = TakeZlibChunk(in, unused) == 0;
    in->m_position = kept;
    flush = exhausted ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.avail_out = kZlibChunk;
      stream.next_out = chunk;
      result = deflate(&stream, flush);
      if (result == Z_STREAM_ERROR) {
        deflateEnd(&stream);
        return result;
      }
      const int64_t have = kZlibChunk - stream.avail_out;
      if (have > 0 && out->Write(chunk, have) != have) {
        deflateEnd(&stream);
        return -1;
      }
    } while (stream.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&stream);
  return result == Z_STREAM_END ? Z_OK : Z_STREAM_ERROR;
}

int64_t CStream::SkipCompressedStream() {
  if (Remaining() <= 0) return m_position;
  const int32_t length = ReadInteger();
  // A negative length moves nothing and one that is too large stops at the end of the data.
  m_position += std::clamp<int64_t>(length, 0, Remaining());
  return m_position;
}

CStream* CStream::ReadCompressedStream() {
  const int32_t length = Remaining() > 0 ? ReadInteger() : 0;
  if (length < 0) return nullptr;
  CStream compressed;
  if (length != 0) {
    // In place: a view of the bytes after the length word, cut to what remains.
    compressed.CopyFrom(this, length, true);
  } else {
    compressed.Write(m_data, m_size);
    m_position = m_size;
  }
  // Both ways of filling the stream leave its position at the end, where inflating would find no
  // input.
  compressed.m_position = 0;
  rel_csol->Output("ZDecompressStream %d\n", length);
  auto* inflated = new CStream();
  if (ZDecompressStream(&compressed, inflated) != Z_OK) {
    delete inflated;
    return nullptr;
  }
  rel_csol->Output("Done ZDecompressStream\n");
  inflated->m_position = 0;
  return inflated;
}

int64_t CStream::WriteCompressedStream(CStream* source) {
  const int64_t kept = source->m_position;
  source->m_position = 0;
  CStream packed;
  ZCompressStream(source, &packed, Z_DEFAULT_COMPRESSION);
  WriteInteger(static_cast<int32_t>(packed.m_size));
  // The packed bytes are copied from the start, spare zeros included, so that the length word
  // matches what follows it. Inflating stops at zlib's own end mark and does not reach the zeros.
  packed.m_position = 0;
  CopyFrom(&packed, packed.m_size);
  source->m_position = kept;
  return kept;
}
