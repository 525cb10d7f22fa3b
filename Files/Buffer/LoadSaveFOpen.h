// File streams of the file built-ins, secure map loads, game-state loads and
// the PNG writer. A file is never streamed from disk: opening reads it whole
// into a buffer, reads and writes work on that buffer, and closing a writable
// file writes the buffer back to the save area in one piece.
//
// Modes are searched for letters: "t" text (a UTF-8 byte-order mark at the
// start is skipped), "r" and "a" read the existing file (the bundle's copy,
// or the save area's; a writable file prefers the save area's so earlier
// writes are kept), "a", "w" and "+" make the file writable; "a" starts at
// the end, "w" starts empty.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class IBuffer;

struct _QJFILE {
  std::unique_ptr<IBuffer> buffer;
  bool textMode = false;
  std::string path;  // the write-back name; empty for a read-only file
  bool writable = false;

  _QJFILE();
  ~_QJFILE();
};

namespace LoadSave {

// A new file, or null when nothing could be read and the mode does not write.
_QJFILE* fopen(const char* name, const char* mode);
// True when a writable file was saved; frees the file (null is ignored).
bool fclose(_QJFILE* file);
int ftell(const _QJFILE* file);
// Origin 0 start, 1 current, 2 end; other origins move nothing. The new position.
int fseek(_QJFILE* file, int offset, int origin);
bool qjfeof(const _QJFILE* file);
// At the end, or the next byte is a carriage return or a line feed.
bool qjfeoln(const _QJFILE* file);
// The next byte as a signed 8-bit value (so 0xFF reads as -1), or -1 at the
// end (the position still moves one on).
int fgetc(_QJFILE* file);
// Skips white space, then converts the longest number the C conversion
// accepts; the characters converted (white space not counted), 0 and
// out = 0 when there is none.
int freadreal(_QJFILE* file, double* out);
size_t fread(void* data, size_t size, size_t count, _QJFILE* file);
size_t fwrite(const void* data, size_t size, size_t count, _QJFILE* file);
// Writes the text with every line feed not after a carriage return written
// as CR LF; the bytes written.
int fputs(_QJFILE* file, const char* text);

// Reads the whole bundle file and hands it to callback(data, size, user) at
// once (null and 0 when missing); the callback owns the data. False for a
// null name or callback.
using ReadCallback = void (*)(char* data, int size, void* user);
bool ReadBundleFileAsync(const char* name, ReadCallback callback, void* user);

}  // namespace LoadSave
