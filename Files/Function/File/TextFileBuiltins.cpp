/*
 * Gives scripts numbered handles to text files that are read or written piece by piece. An open
 * function finds a free slot, opens the file and lets Settle record it with a reading or writing
 * status; later calls pass the handle through Reading or Writing, which refuse a slot in another
 * state. Reads move the position kept in the _QJFILE, so their order matters: a string read stops
 * before the line end, and a readln call has to step over it. Closing, or TextFiles_DropAll,
 * returns the slot to the free state.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Buffer/LoadSaveFOpen.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/File/FileHandlers.h"
#include "Files/Function/File/FileHandles.h"

namespace {

// kFree is the default status, so the table starts out with every slot free. Files opened for
// append count as kWriting too.
enum TextStatus { kFree = 0, kReading = 1, kWriting = 2 };

struct TextFile {
  std::string name;
  _QJFILE* file = nullptr;
  int status = kFree;
};

// Indexed by the handle scripts hold. Slot 0 is not handed out, since FreeHandle starts its search
// at 1.
TextFile g_textFiles[kFileHandleSlots];

// Finds the lowest free slot but does not reserve it; Settle marks it once the open succeeds, so a
// failed open uses up no handle. When the table is full and errors are ignored, -1 comes back and
// the callers stop there.
int FreeHandle() {
  for (int handle = 1; handle < kFileHandleSlots; ++handle)
    if (g_textFiles[handle].status == kFree) return handle;
  QJError("Cannot open another file (maximum exceeded).");
  return -1;
}

// Takes the handle for an opened file; a failed open leaves -1 and a console line.
void Settle(RValue& result, int handle, _QJFILE* file, const std::string& name, int status) {
  // Callers put -1 in the result before coming here and the slot is still free, so there is
  // nothing to undo.
  if (file == nullptr) {
    dbg_csol->Output("ERROR!!! :: Failed to open file: %s\n", name.c_str());
    return;
  }
  // From here the slot holds the file until F_FileTextClose or TextFiles_DropAll passes it to
  // fclose.
  g_textFiles[handle] = TextFile{name, file, status};
  SetRealResult(result, handle);
}

TextFile* FileWith(RValue* arguments, int status, const char* error) {
  const int handle = FileHandleArgument(arguments);
  // One status test catches both a closed handle and the wrong mode, as kFree equals neither
  // status asked for. A handle opened for writing and passed to a read fails because kWriting is
  // not kReading. The sign test must come first, since it guards the index.
  if (handle < 0 || g_textFiles[handle].status != status) {
    QJError("%s", error);
    return nullptr;
  }
  return &g_textFiles[handle];
}

TextFile* Reading(RValue* arguments) {
  return FileWith(arguments, kReading, "File is not opened for reading.");
}
TextFile* Writing(RValue* arguments) { return FileWith(arguments, kWriting, "File not opened for writing."); }

// The next byte without taking it; -1 at the end.
int Peek(_QJFILE* file) {
  unsigned char byte = 0;
  // Steps back only after a byte was really read; at the end nothing was taken, so moving back
  // would expose the last byte again.
  if (LoadSave::fread(&byte, 1, 1, file) != 1) return -1;
  LoadSave::fseek(file, -1, 1);
  return byte;
}

// Bytes up to (not including) a carriage return or line feed, or with the line
// feed (and whatever came before it) when `throughLineFeed`.
std::string ReadLine(_QJFILE* file, bool throughLineFeed) {
  std::string text;
  unsigned char byte = 0;
  // With the bytes ab, carriage return, line feed, cd ahead, a plain read gives "ab", and so does
  // a second one give "" until a read through the line feed takes both end bytes. The next plain
  // read then gives "cd".
  while (LoadSave::fread(&byte, 1, 1, file) == 1) {
    if (!throughLineFeed && (byte == '\r' || byte == '\n')) {
      // The end byte is put back so that F_FileTextEoln can still see it and F_FileTextReadln can
      // consume it.
      LoadSave::fseek(file, -1, 1);
      break;
    }
    text.push_back(static_cast<char>(byte));
    if (byte == '\n') break;
  }
  return text;
}

}  // namespace

void TextFiles_DropAll() {
  // Text files still open are forgotten unwritten.
  for (TextFile& slot : g_textFiles) {
    // Must be cleared before the fclose below, as this is what keeps the close from saving the
    // contents.
    if (slot.file != nullptr) slot.file->writable = false;
    LoadSave::fclose(slot.file);
    slot = TextFile{};
  }
}

void F_FileTextOpenFromString(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // Set first, so that each early return below leaves -1 as the handle.
  SetRealResult(result, -1);
  if (arguments[0].Kind() != VALUE_STRING) {
    dbg_csol->Output("ERROR!!! :: wrong type for filename\n");
    return;
  }
  // The slot is found before the file is allocated, so a full table leaves nothing to release.
  const int handle = FreeHandle();
  if (handle < 0) return;
  const char* text = QJGetString(arguments, 0);
  const size_t length = std::strlen(text);
  auto* file = new _QJFILE();
  file->buffer = std::make_unique<Buffer_Standard>(static_cast<int>(length), eBuffer_Format_Grow, 1);
  LoadSave::fwrite(text, 1, length, file);
  // Writing left the position at the end; going back to the start lets the first read see the
  // text.
  LoadSave::fseek(file, 0, 0);
  file->textMode = true;
  Settle(result, handle, file, "FileFromString", kReading);
}

void F_FileTextOpenRead(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetRealResult(result, -1);
  const int handle = FreeHandle();
  if (handle < 0) return;
  const char* name = QJGetString(arguments, 0);
  // A name in neither the save area nor the bundle is reported here under the script's own name,
  // before it is resolved to a path.
  if (!LoadSave::SaveFileExists(name) && !LoadSave::BundleFileExists(name)) {
    dbg_csol->Output("ERROR!!! :: Failed to open file: %s\n", name);
    return;
  }
  const std::string path = ReadableFilePath(name);
  Settle(result, handle, LoadSave::fopen(path.c_str(), "rt"), path, kReading);
}

void F_FileTextOpenWrite(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetRealResult(result, -1);
  const int handle = FreeHandle();
  if (handle < 0) return;
  const char* name = QJGetString(arguments, 0);
  // The file layer gets the plain name; the save-area path is only what the slot and the failure
  // line carry.
  Settle(result, handle, LoadSave::fopen(name, "w"), LoadSave::GetSaveFileName(name), kWriting);
}

void F_FileTextOpenAppend(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetRealResult(result, -1);
  const int handle = FreeHandle();
  if (handle < 0) return;
  // The file layer reads the save area's copy first, else the bundle's, and
  // saves to the save area: a bundle file is carried over whole.
  const char* name = QJGetString(arguments, 0);
  Settle(result, handle, LoadSave::fopen(name, "a+"), LoadSave::GetSaveFileName(name), kWriting);
}

void F_FileTextClose(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const int handle = FileHandleArgument(arguments);
  if (handle < 0) {
    QJError("Trying to close text file that has not been opened.");
    return;
  }
  TextFile& slot = g_textFiles[handle];
  // A free slot skips fclose and gives 0 without an error; the error above is for handles that
  // FileHandleArgument rejects. The slot is cleared whatever fclose returns, so a failed save also
  // frees the handle.
  const bool saved = slot.status != kFree && LoadSave::fclose(slot.file);
  slot = TextFile{};
  SetRealResult(result, saved ? 1 : 0);
}

void F_FileTextReadString(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  TextFile* slot = Reading(arguments);
  // Stays before the line end, so repeating the call there gives an empty string until
  // file_text_readln moves on.
  if (slot != nullptr) SetStringResult(result, ReadLine(slot->file, false));
}

void F_FileTextReadln(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  TextFile* slot = Reading(arguments);
  if (slot != nullptr) SetStringResult(result, ReadLine(slot->file, true));
}

void F_FileTextReadReal(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  TextFile* slot = Reading(arguments);
  if (slot == nullptr) return;
  // Starts at 0, which is the answer if freadreal stores no number.
  double number = 0;
  LoadSave::freadreal(slot->file, &number);
  SetRealResult(result, number);
}

void F_FileTextEof(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  TextFile* slot = Reading(arguments);
  if (slot != nullptr) SetRealResult(result, LoadSave::qjfeof(slot->file) ? 1 : 0);
}

void F_FileTextEoln(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  TextFile* slot = Reading(arguments);
  if (slot == nullptr) return;
  const int next = Peek(slot->file);
  // The end of the file (-1 from Peek) counts as the end of a line, so a last line without a line
  // feed still ends a script's loop.
  SetRealResult(result, next < 0 || next == '\r' || next == '\n' ? 1 : 0);
}

void F_FileTextWriteString(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  TextFile* slot = Writing(arguments);
  if (slot != nullptr) LoadSave::fputs(slot->file, QJGetString(arguments, 1));
}

void F_FileTextWriteReal(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  TextFile* slot = Writing(arguments);
  if (slot == nullptr) return;
  char text[64];
  // Keeps six significant digits, and the trailing space separates neighbouring numbers:
  // 3.14159265 is written as "3.14159 " and 1234567 as "1.23457e+06 ".
  std::snprintf(text, sizeof text, "%g ", QJGetReal(arguments, 1));
  LoadSave::fputs(slot->file, text);
}

void F_FileTextWriteln(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  TextFile* slot = Writing(arguments);
  if (slot != nullptr) LoadSave::fputs(slot->file, "\n");
}
