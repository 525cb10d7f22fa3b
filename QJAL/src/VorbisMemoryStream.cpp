/*
 * Decodes Ogg Vorbis from a block of memory by giving libvorbisfile the stream object as its file.
 * The callbacks share one cursor, which they keep between 0 and the size. PeekMetadata and
 * DecodeStream each open a temporary stream, and both depend on Open settling the state before it
 * returns.
 */
#include "QJAL/src/VorbisMemoryStream.h"

#include <algorithm>
#include <cstring>

#include "QJAL/src/DecodingBuffer.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/Memory.h"
#include "QJAL/src/QJAL.h"

namespace {

constexpr int kSeekSet = 0;
constexpr int kSeekCur = 1;
constexpr int kSeekEnd = 2;

}  // namespace

const ov_callbacks VorbisMemoryStream::CALLBACKS = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

void VorbisMemoryStream::Open() {
  SetState(OPENING);
  const int result = ov_open_callbacks(this, &m_file, nullptr, 0, CALLBACKS);
  if (result != 0) {
    CloseWithFailure(TranslateCode(result));
    return;
  }
  Opened();
}

size_t VorbisMemoryStream::ReadCallback(void* destination, size_t size, size_t count, void* stream) {
  auto* s = static_cast<VorbisMemoryStream*>(stream);
  const int64_t left = std::max<int64_t>(s->m_size - s->m_cursor, 0);
  // size × count may overflow for absurd requests; the data left bounds it anyway.
  const size_t wanted = count != 0 && size > SIZE_MAX / count ? SIZE_MAX : size * count;
  // At the end of the data this is 0, which the decoder takes as end of file.
  const size_t n = std::min(wanted, static_cast<size_t>(left));
  if (n > 0) std::memcpy(destination, static_cast<const char*>(s->m_data) + s->m_cursor, n);
  s->m_cursor += static_cast<int64_t>(n);
  return n;
}

int VorbisMemoryStream::SeekCallback(void* stream, ogg_int64_t offset, int whence) {
  auto* s = static_cast<VorbisMemoryStream*>(stream);
  int64_t cursor;
  switch (whence) {
    case kSeekSet:
      cursor = offset;
      break;
    case kSeekCur:
      cursor = s->m_cursor + offset;
      break;
    case kSeekEnd:
      cursor = s->m_size + offset;
      break;
    default:
      return -1;
  }
  // With size 100 and cursor 90, a relative seek of 20 gives 110: the cursor goes to 100 and the
  // result is -1. Seeking to exactly 100 succeeds.
  if (cursor > s->m_size) {
    s->m_cursor = s->m_size;
    return -1;
  }
  if (cursor < 0) {
    s->m_cursor = 0;
    return -1;
  }
  s->m_cursor = cursor;
  return 0;
}

// The stream does not own the bytes, so there is nothing to release.
int VorbisMemoryStream::CloseCallback(void*) { return 0; }

long VorbisMemoryStream::TellCallback(void* stream) {
  return static_cast<long>(static_cast<VorbisMemoryStream*>(stream)->m_cursor);
}

bool VorbisMemoryStream::PeekMetadata(const void* data, unsigned size, AssetMetadata* metadata) {
  VorbisMemoryStream stream(data, size);
  stream.Open();
  if (stream.GetState() != OPEN) {
    qjal::log::print(QJAL_LOG_ERROR, "%s", stream.GetError().c_str());
    return false;
  }
  *metadata = stream.GetMetadata();
  // The metadata has been copied out by now; the stream itself ends with this function.
  stream.CloseWithSuccess();
  return true;
}

DecodingBuffer* VorbisMemoryStream::DecodeStream(const void* data, unsigned size) {
  VorbisMemoryStream stream(data, size);
  stream.Open();
  if (stream.GetState() != OPEN) {
    qjal::log::print(QJAL_LOG_ERROR, "%s", stream.GetError().c_str());
    return nullptr;
  }
  const int64_t frameBytes = int64_t{stream.GetMetadata().channels} * BYTES_PER_SAMPLE;
  // Divides instead of multiplying, so a huge claimed length cannot overflow. With 4-byte frames
  // the limit is 268435456 / 4 = 67108864 frames, and exactly that many still pass.
  if (stream.GetLength() > MAX_DECODED_BYTES / frameBytes) {
    qjal::log::print(QJAL_LOG_ERROR,
                     "Error: Decoded stream of %lld frames of %d channels exceeds %lld bytes\n",
                     static_cast<long long>(stream.GetLength()), stream.GetMetadata().channels,
                     static_cast<long long>(MAX_DECODED_BYTES));
    return nullptr;
  }
  const int64_t bytes = stream.GetLength() * frameBytes;
  void* memory = qjal::malloc(static_cast<size_t>(bytes));
  if (!memory) {
    qjal::log::print(QJAL_LOG_ERROR, "Error: Could not allocate %lld bytes for a decoded stream\n",
                     static_cast<long long>(bytes));
    return nullptr;
  }
  auto* block = new DecodingBuffer(memory, bytes, 0xFFFFFFFFu);
  stream.Read(block);
  if (stream.GetState() == FAILED) {
    qjal::log::print(QJAL_LOG_ERROR, "%s", stream.GetError().c_str());
    // The block and its memory are separate allocations, so each is released on its own.
    delete block;
    qjal::free(memory);
    return nullptr;
  }
  // A short or uneven decode only warns; the block is still returned with what was decoded.
  if (block->GetUnusedSize() != 0 || stream.GetPosition() != stream.GetLength())
    qjal::log::print(QJAL_LOG_WARNING, "Warning: Memory stream did not finish where expected\n");
  stream.CloseWithSuccess();
  return block;
}
