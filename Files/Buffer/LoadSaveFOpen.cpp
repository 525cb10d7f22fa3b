/*
 * Gives C-style stream calls over a byte buffer held in memory. fopen picks a source block, hands
 * it to a buffer and sets the starting position; the read, write and seek calls then work through
 * that buffer's own position, so reads and writes share one cursor. Nothing reaches the save area
 * until fclose, which stores the used part under the name kept at opening. Every successful fopen
 * therefore needs one fclose, after which the pointer is dead.
 */
#include "Files/Buffer/LoadSaveFOpen.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/IO/LoadSave.h"

// Defined here, where IBuffer is a complete type, because the unique_ptr member must be able to
// delete it.
_QJFILE::_QJFILE() = default;
_QJFILE::~_QJFILE() = default;

namespace LoadSave {
namespace {

constexpr unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};

bool ModeHas(const char* mode, char letter) { return std::strchr(mode, letter) != nullptr; }

// The existing file's bytes: the bundle copy when there is one, else the save
// area's; a writable file takes the save area's first, so appending or
// updating a file that is also in the bundle keeps what was written before.
char* ReadExisting(const char* name, bool writable, int* length) {
  *length = 0;
  if (writable && SaveFileExists(name)) return ReadSaveFile(name, length);
  if (BundleFileExists(name)) return ReadBundleFile(name, length);
  if (SaveFileExists(name)) return ReadSaveFile(name, length);
  return nullptr;
}

// Bytes that may belong to a number's text; the conversion decides which do.
bool MayBeNumberByte(unsigned char c) {
  // Letters admit exponents, hexadecimal, "inf" and "nan(...)" forms, so the span may run past the
  // number, as in "12abc".
  return std::isalnum(c) || c == '.' || c == '+' || c == '-' || c == '(' || c == ')' || c == '_';
}

int RemainingBytes(const _QJFILE* file) {
  const int size = file->buffer->Size();
  const int position = file->buffer->Position();
  // The position can lie past the end, since fgetc still advances there; the count then stays 0
  // instead of going negative.
  return position < size ? size - position : 0;
}

}  // namespace

_QJFILE* fopen(const char* name, const char* mode) {
  if (name == nullptr || mode == nullptr) return nullptr;
  const bool text = ModeHas(mode, 't');
  const bool append = ModeHas(mode, 'a');
  const bool writable = append || ModeHas(mode, 'w') || ModeHas(mode, '+');
  int length = 0;
  char* data = nullptr;
  // Mode "w" skips the read and so starts empty. With "r+" or "a" a missing file leaves data null,
  // and an empty writable buffer is made below.
  if (ModeHas(mode, 'r') || append) data = ReadExisting(name, writable, &length);
  if (data == nullptr && !writable) return nullptr;

  auto file = std::make_unique<_QJFILE>();
  if (data != nullptr) {
    // The buffer takes the block (with its spare zero byte) as its data.
    file->buffer = std::make_unique<Buffer_Standard>(data, length, eBuffer_Format_Grow, 1, true);
    // fclose saves only the used part, so the loaded bytes must count as used even if nothing is
    // written.
    file->buffer->SetUsedSize(length);
    // Only the position skips the mark; its three bytes stay in the buffer and are saved again
    // with the rest.
    if (text && length >= 3 && std::memcmp(data, kByteOrderMark, 3) == 0)
      file->buffer->Seek(eBuffer_Start, 3);
  } else {
    file->buffer = std::make_unique<Buffer_Standard>(0, eBuffer_Format_Grow, 1);
  }
  if (writable) {
    if (append) file->buffer->Seek(eBuffer_Start, length);
    file->buffer->RaiseUsedSize(file->buffer->Position());
    file->path = name;
    file->writable = true;
  }
  file->textMode = text;
  return file.release();
}

bool fclose(_QJFILE* file) {
  if (file == nullptr) return false;
  // Frees the file on every path below, including the false return for a read-only one.
  std::unique_ptr<_QJFILE> owned(file);
  if (!file->writable || file->path.empty()) return false;
  return file->buffer->Save(file->path.c_str(), 0, file->buffer->UsedSize());
}

int ftell(const _QJFILE* file) { return file != nullptr ? file->buffer->Position() : 0; }

int fseek(_QJFILE* file, int offset, int origin) {
  if (file == nullptr) return 0;
  if (origin >= eBuffer_Start && origin <= eBuffer_End)
    file->buffer->Seek(static_cast<eBuffer_Seek>(origin), offset);
  return file->buffer->Position();
}

bool qjfeof(const _QJFILE* file) { return file == nullptr || RemainingBytes(file) == 0; }

bool qjfeoln(const _QJFILE* file) {
  if (qjfeof(file)) return true;
  const unsigned char next = file->buffer->Data()[file->buffer->Position()];
  return next == '\r' || next == '\n';
}

int fgetc(_QJFILE* file) {
  if (file == nullptr) return -1;
  if (qjfeof(file)) {
    file->buffer->Seek(eBuffer_Relative, 1);
    return -1;
  }
  const int position = file->buffer->Position();
  file->buffer->Seek(eBuffer_Start, position + 1);
  // A 0xFF byte looks like the end here; qjfeof, asked before the call, tells them apart.
  return static_cast<signed char>(file->buffer->Data()[position]);
}

int freadreal(_QJFILE* file, double* out) {
  if (out != nullptr) *out = 0.0;
  if (file == nullptr) return 0;
  const unsigned char* data = file->buffer->Data();
  int position = file->buffer->Position();
  const int size = file->buffer->Size();
  while (position < size && std::isspace(data[position])) ++position;
  int end = position;
  while (end < size && MayBeNumberByte(data[end])) ++end;
  // The buffer holds no terminator of its own: convert a copy of the span.
  const std::string span(reinterpret_cast<const char*>(data) + position, static_cast<size_t>(end - position));
  char* stop = nullptr;
  const double value = std::strtod(span.c_str(), &stop);
  const int used = static_cast<int>(stop - span.c_str());
  // For "  1.5-2" the span is "1.5-2" and the conversion stops after 3 characters, leaving the
  // position on the minus sign. With no number, used is 0 but the white space stays skipped.
  file->buffer->Seek(eBuffer_Start, position + used);
  if (used > 0 && out != nullptr) *out = value;
  return used;
}

size_t fread(void* data, size_t size, size_t count, _QJFILE* file) {
  if (file == nullptr) return 0;
  return file->buffer->Read(data, size, count);
}

size_t fwrite(const void* data, size_t size, size_t count, _QJFILE* file) {
  if (file == nullptr) return 0;
  const size_t written = file->buffer->Write(data, size, count);
  // Keeps the written bytes inside the part fclose saves; overwriting earlier bytes does not
  // shrink it.
  file->buffer->RaiseUsedSize(file->buffer->Position());
  return written;
}

int fputs(_QJFILE* file, const char* text) {
  if (file == nullptr || text == nullptr || *text == '\0') return 0;
  std::string converted;
  for (const char* c = text; *c != '\0'; ++c) {
    // The first test keeps c[-1] from reading before the text. "a\nb\r\n" goes out as 6 bytes:
    // only the first line feed gains a carriage return.
    if (*c == '\n' && (c == text || c[-1] != '\r')) converted += '\r';
    converted += *c;
  }
  fwrite(converted.data(), 1, converted.size(), file);
  return static_cast<int>(converted.size());
}

bool ReadBundleFileAsync(const char* name, ReadCallback callback, void* user) {
  if (name == nullptr || callback == nullptr) return false;
  int length = 0;
  char* data = BundleFileExists(name) ? ReadBundleFile(name, &length) : nullptr;
  // The callback has finished before this returns, and a missing file still answers true.
  callback(data, data != nullptr ? length : 0, user);
  return true;
}

}  // namespace LoadSave
