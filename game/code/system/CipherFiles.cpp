/*
 * Turns a text into a compressed, enciphered file and back, with the runner's own buffers doing
 * the storage. Writing compresses, enciphers in place, saves to a neighbouring file and renames
 * it; reading loads, deciphers in place, inflates and takes the string out. Buffers are plain
 * handles that nothing frees by itself, so each step either deletes its buffer or passes it to its
 * caller. An empty text needs its own path both ways, because the buffer layer keeps no buffer for
 * it.
 */
#include "game/code/system/CipherFiles.h"

#include <cstdint>
#include <vector>

#include "game/code/system/CodeValues.h"
#include "game/code/system/cipher/CipherFile.h"
#include "game/code/system/cipher/ContentCipher.h"

namespace game_code {

namespace {

// The buffer layer's numbers, as the game's scripts name them.
constexpr double kBufferGrow = 1;
constexpr double kBufferU8 = 1;
constexpr double kBufferString = 11;
// Writes the characters without a closing zero, unlike kBufferString, so no extra byte enters the
// compressed text.
constexpr double kBufferText = 13;
constexpr double kBufferSeekStart = 0;

QJBuiltin s_cipherBufferCreate("buffer_create");
QJBuiltin s_cipherBufferDelete("buffer_delete");
QJBuiltin s_cipherBufferSeek("buffer_seek");
QJBuiltin s_cipherBufferTell("buffer_tell");
QJBuiltin s_cipherBufferWrite("buffer_write");
QJBuiltin s_cipherBufferRead("buffer_read");
QJBuiltin s_cipherBufferCompress("buffer_compress");
QJBuiltin s_cipherBufferDecompress("buffer_decompress");
QJBuiltin s_cipherBufferGetSize("buffer_get_size");
QJBuiltin s_cipherBufferGetAddress("buffer_get_address");
QJBuiltin s_cipherBufferSave("buffer_save");
QJBuiltin s_cipherBufferLoad("buffer_load");
QJBuiltin s_cipherFileExists("file_exists");
QJBuiltin s_cipherFileDelete("file_delete");
QJBuiltin s_cipherFileRename("file_rename");

// A buffer handle from a call; below 0 when the call gave none.
bool IsBuffer(const QJRValue& handle) { return handle.Kind() != VALUE_UNDEFINED && handle.asReal() >= 0; }

// The value keeps its old handle number afterwards, so neither it nor an address taken from the
// buffer may be used again.
void Delete(CInstance* self, CInstance* other, QJRValue& buffer) {
  Call(s_cipherBufferDelete, self, other, {&buffer});
}

void SeekStart(CInstance* self, CInstance* other, QJRValue& buffer) {
  QJRValue start(kBufferSeekStart);
  QJRValue zero(0.0);
  Call(s_cipherBufferSeek, self, other, {&buffer, &start, &zero});
}

// Runs the cipher over the buffer's bytes where they lie.
void Encipher(CInstance* self, CInstance* other, QJRValue& buffer, game_cipher::ByteCipher& cipher,
              uint8_t*& bytes, size_t& size) {
  // The address and size are handed back to the caller as well. They point into the buffer's own
  // memory and hold only until that buffer is deleted.
  const QJRValue address = Call(s_cipherBufferGetAddress, self, other, {&buffer});
  const QJRValue length = Call(s_cipherBufferGetSize, self, other, {&buffer});
  bytes = address.Kind() == VALUE_PTR ? static_cast<uint8_t*>(address.ptr) : nullptr;
  // Without an address or with a length of 0 the size is 0, and the cipher is not run.
  size = bytes != nullptr && length.asReal() > 0 ? static_cast<size_t>(length.asReal()) : 0;
  if (size > 0) cipher.Apply(bytes, size);
}

// A growable buffer holding the zlib stream of no bytes: buffer_compress
// gives no buffer for an empty text.
QJRValue EmptyStream(CInstance* self, CInstance* other) {
  // One byte is enough to start with: the grow kind enlarges the buffer as the stream's bytes are
  // written.
  QJRValue one(1.0), grow(kBufferGrow), alignment(1.0), u8(kBufferU8);
  QJRValue buffer = Call(s_cipherBufferCreate, self, other, {&one, &grow, &alignment});
  for (const uint8_t byte : game_cipher::Compress("")) {
    QJRValue value(static_cast<double>(byte));
    Call(s_cipherBufferWrite, self, other, {&buffer, &u8, &value});
  }
  return buffer;
}

// The answer is a new buffer that the caller must delete; the plain one is freed here.
QJRValue Compressed(CInstance* self, CInstance* other, const RValue& text) {
  QJRValue one(1.0), grow(kBufferGrow), alignment(1.0), textType(kBufferText);
  QJRValue plain = Call(s_cipherBufferCreate, self, other, {&one, &grow, &alignment});
  SeekStart(self, other, plain);
  QJRValue given(text);
  Call(s_cipherBufferWrite, self, other, {&plain, &textType, &given});
  // The position after writing is the text's length in bytes, which keeps unused room in the
  // buffer out of the stream: "abc" gives 3, so bytes 0 to 2 are compressed.
  QJRValue written = Call(s_cipherBufferTell, self, other, {&plain});
  QJRValue zero(0.0);
  QJRValue compressed = Call(s_cipherBufferCompress, self, other, {&plain, &zero, &written});
  Delete(self, other, plain);
  return IsBuffer(compressed) ? compressed : EmptyStream(self, other);
}

}  // namespace

bool WriteCipherFile(CInstance* self, CInstance* other, const RValue& text, const std::string& key,
                     const RValue& file) {
  QJRValue compressed = Compressed(self, other, text);
  game_cipher::ByteCipher cipher(key, game_cipher::Direction::kWrite);
  uint8_t* bytes = nullptr;
  size_t size = 0;
  Encipher(self, other, compressed, cipher, bytes, size);
  QJRValue target(file);
  // Built from the target's full name, so it lies in the same folder: "a.dat" is first written as
  // "a.dat.tmp".
  QJRValue beside = StringValue(Text(self, other, file) + ".tmp");
  // A leftover from an earlier write has to go first, or the existence test after saving would
  // take it for the new file.
  if (Call(s_cipherFileExists, self, other, {&beside}).asBool())
    Call(s_cipherFileDelete, self, other, {&beside});
  Call(s_cipherBufferSave, self, other, {&compressed, &beside});
  // Freed before the outcome is looked at, so none of the returns below has a buffer left to
  // release.
  Delete(self, other, compressed);
  // buffer_save answers the same whether or not it wrote; the file tells.
  if (!Call(s_cipherFileExists, self, other, {&beside}).asBool()) return false;
  if (Call(s_cipherFileRename, self, other, {&beside, &target}).asBool()) return true;
  // The rename failed, so the new file is removed again and the write is reported as failed.
  Call(s_cipherFileDelete, self, other, {&beside});
  return false;
}

// text is written only when the answer is kRead; for the other two it keeps what the caller had in
// it.
CipherRead ReadCipherFile(CInstance* self, CInstance* other, const std::string& key, const RValue& file,
                          QJRValue& text) {
  QJRValue name(file);
  if (!Call(s_cipherFileExists, self, other, {&name}).asBool()) return CipherRead::kMissing;
  QJRValue loaded = Call(s_cipherBufferLoad, self, other, {&name});
  if (!IsBuffer(loaded)) return CipherRead::kUndecipherable;
  game_cipher::ByteCipher cipher(key, game_cipher::Direction::kRead);
  uint8_t* bytes = nullptr;
  size_t size = 0;
  // Has to come before inflating, as the zlib stream appears only once the bytes are deciphered.
  // bytes and size are kept for the empty test below.
  Encipher(self, other, loaded, cipher, bytes, size);
  QJRValue inflated = Call(s_cipherBufferDecompress, self, other, {&loaded});
  // The stream of no bytes inflates to nothing, for which the buffer layer
  // keeps no buffer: that is an empty text, not a damaged file.
  const bool empty = !IsBuffer(inflated) && game_cipher::IsEmptyStream(bytes, size);
  // Not earlier: bytes points into this buffer, and IsEmptyStream has just read through it.
  Delete(self, other, loaded);
  if (empty) {
    text = QJRValue("");
    return CipherRead::kRead;
  }
  if (!IsBuffer(inflated)) return CipherRead::kUndecipherable;
  // A read starts at the buffer's current position, so it is put on the first byte.
  SeekStart(self, other, inflated);
  QJRValue stringType(kBufferString);
  text = Call(s_cipherBufferRead, self, other, {&inflated, &stringType});
  Delete(self, other, inflated);
  return CipherRead::kRead;
}

}  // namespace game_code
