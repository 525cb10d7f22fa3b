/*
 * Turns a text into file bytes by compressing and then enciphering, and back by deciphering and
 * then inflating. The order matters, since Inflate can only read a plain zlib stream. ByteCipher
 * works in place on the buffer, and the direction given to it must match the path.
 */
#include "game/code/system/cipher/CipherFile.h"

#include <zlib.h>

#include <cstring>

#include "game/code/system/cipher/ContentCipher.h"

namespace game_cipher {

namespace {

// Inflates one whole stream into text; false on any zlib error (a truncated
// stream ends in one) or on output past maxText. Bytes after the stream's
// end are ignored, as the runner's inflate ignores them.
bool Inflate(const uint8_t* bytes, size_t size, std::string& text, size_t maxText) {
  text.clear();
  z_stream stream;
  // Zeroed allocator fields make zlib use its own defaults.
  std::memset(&stream, 0, sizeof stream);
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(bytes);
  stream.avail_in = static_cast<uInt>(size);
  unsigned char chunk[16384];
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    const size_t produced = sizeof chunk - stream.avail_out;
    // Tested before appending, so text never grows past maxText, even when this chunk completes
    // the stream.
    if (text.size() + produced > maxText) {
      result = Z_BUF_ERROR;
      break;
    }
    text.append(reinterpret_cast<const char*>(chunk), produced);
  }
  inflateEnd(&stream);
  return result == Z_STREAM_END;
}

}  // namespace

std::vector<uint8_t> Compress(std::string_view text) {
  uLongf capacity = compressBound(static_cast<uLong>(text.size()));
  std::vector<uint8_t> stream(capacity);
  if (compress(stream.data(), &capacity, reinterpret_cast<const Bytef*>(text.data()),
               static_cast<uLong>(text.size())) != Z_OK) {
    // An empty vector means failure, as even an empty text compresses to a few bytes.
    return {};
  }
  stream.resize(capacity);
  return stream;
}

bool IsEmptyStream(const uint8_t* bytes, size_t size) {
  std::string text;
  // With a limit of 0, a single byte of output already makes Inflate fail.
  return Inflate(bytes, size, text, 0) && text.empty();
}

std::vector<uint8_t> EncodeFile(std::string_view key, std::string_view text) {
  std::vector<uint8_t> bytes = Compress(text);
  ByteCipher(key, Direction::kWrite).Apply(bytes.data(), bytes.size());
  return bytes;
}

// The bytes come by value because they are deciphered in place. After a false result, text may
// hold a partial output.
bool DecodeFile(std::string_view key, std::vector<uint8_t> bytes, std::string& text, size_t maxText) {
  ByteCipher(key, Direction::kRead).Apply(bytes.data(), bytes.size());
  return Inflate(bytes.data(), bytes.size(), text, maxText);
}

}  // namespace game_cipher
