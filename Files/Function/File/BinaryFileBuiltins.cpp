/*
 * Runs the binary file built-ins over a fixed table of slots, where the slot number is the handle
 * a script holds. F_FileBinOpen fills the lowest free slot, and the other handlers find it again
 * through OpenSlot, each with its own error text. Reading, writing, seeking and measuring share
 * the one stream in the slot, and so one position. The slot is emptied for reuse when the script
 * closes the file or BinaryFiles_CloseAll runs.
 */
#include <cstdio>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Buffer/LoadSaveFOpen.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/File/FileHandlers.h"
#include "Files/Function/File/FileHandles.h"

namespace {

struct BinaryFile {
  // What F_FileBinRewrite opens again: the resolved path for a file opened in mode 0, else the
  // name the script gave.
  std::string path;
  // Decides whether bytes may be read or written, whatever the stream itself would allow.
  int mode = 0;
  _QJFILE* file = nullptr;
  bool inUse = false;
};

BinaryFile g_binaryFiles[kFileHandleSlots];

// Closes through the file layer (a writable file is saved); true when saved.
bool CloseSlot(BinaryFile& slot) {
  // The outcome is kept before the slot is reset. The handle becomes free even when the close
  // reports failure.
  const bool saved = LoadSave::fclose(slot.file);
  slot = BinaryFile{};
  return saved;
}

// The open slot of the handle argument, or null after raising `error`.
BinaryFile* OpenSlot(RValue* arguments, const char* error) {
  const int handle = FileHandleArgument(arguments);
  // The sign test comes first because -1 stands for a bad handle and must not be used as an index.
  if (handle < 0 || !g_binaryFiles[handle].inUse) {
    QJError("%s", error);
    return nullptr;
  }
  return &g_binaryFiles[handle];
}

// Modes 0 read, 1 write from empty, others read and write. A name found only
// in the bundle is written back to the save area: the file layer saves by the
// script's name, which always lands there.
const char* ModeText(int mode) { return mode == 0 ? "rb" : mode == 1 ? "wb" : "rb+"; }

}  // namespace

void BinaryFiles_CloseAll() {
  for (BinaryFile& slot : g_binaryFiles)
    if (slot.inUse) CloseSlot(slot);
}

void F_FileBinOpen(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  // With handles 1 and 2 taken the search stops at 3; reaching 32 means that all 31 are in use.
  int handle = 1;
  while (handle < kFileHandleSlots && g_binaryFiles[handle].inUse) ++handle;
  if (handle == kFileHandleSlots) {
    QJError("Cannot open another file (maximum exceeded).");
    return;
  }
  const char* name = QJGetString(arguments, 0);
  const int mode = QJGetInt32(arguments, 1);
  // Writes go to the save area by name; reads take its copy before the bundle's.
  const std::string path = mode == 1 ? std::string(name) : ReadableFilePath(name);
  // Only mode 0 opens the resolved path; the other modes pass the script's own name, so that
  // saving goes by that name.
  _QJFILE* file = LoadSave::fopen(mode == 0 ? path.c_str() : name, ModeText(mode));
  if (file == nullptr) {
    dbg_csol->Output("Error opening binary file %s\n", name);
    // A failed open is reported by -1 and a console line, not by a script error. The slot has not
    // been filled yet, so it stays free.
    SetRealResult(result, -1);
    return;
  }
  g_binaryFiles[handle] = BinaryFile{mode == 0 ? path : std::string(name), mode, file, true};
  SetRealResult(result, handle);
}

void F_FileBinRewrite(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  BinaryFile* slot = OpenSlot(arguments, "Trying to rewrite unopened file.");
  if (slot == nullptr) return;
  // The old stream is closed first, then the same path is opened empty under the same handle.
  LoadSave::fclose(slot->file);
  slot->file = LoadSave::fopen(slot->path.c_str(), "wb+");
  // From here on byte writes are accepted and byte reads raise the read error.
  slot->mode = 1;
}

void F_FileBinClose(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  BinaryFile* slot = OpenSlot(arguments, "Trying to close unopened file.");
  if (slot == nullptr) return;
  SetRealResult(result, CloseSlot(*slot) ? 1 : 0);
}

void F_FileBinPosition(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  BinaryFile* slot = OpenSlot(arguments, "File is not opened.");
  if (slot == nullptr) return;
  SetRealResult(result, LoadSave::ftell(slot->file));
}

void F_FileBinSize(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  BinaryFile* slot = OpenSlot(arguments, "File is not opened.");
  if (slot == nullptr) return;
  const int position = LoadSave::ftell(slot->file);
  // The position returned by seeking to the end is the size. For a 100-byte file standing at byte
  // 10 this gives 100, and the next call goes back to 10 so the script's next read or write is not
  // disturbed.
  const int size = LoadSave::fseek(slot->file, 0, 2);
  LoadSave::fseek(slot->file, position, 0);
  SetRealResult(result, size);
}

void F_FileBinSeek(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  BinaryFile* slot = OpenSlot(arguments, "File is not opened.");
  if (slot == nullptr) return;
  // The offset counts from the start of the file and is passed on without a range check here.
  LoadSave::fseek(slot->file, QJGetInt32(arguments, 1), 0);
}

void F_FileBinReadByte(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  BinaryFile* slot = OpenSlot(arguments, "File is not opened.");
  if (slot == nullptr) return;
  unsigned char byte = 0;
  // The mode is tested first, so a write-only slot never reaches fread. Reading at the end of the
  // file ends in the same error, with 0 already set as the result.
  if ((slot->mode != 0 && slot->mode != 2) || LoadSave::fread(&byte, 1, 1, slot->file) != 1) {
    SetRealResult(result, 0);
    QJError("Error reading byte.");
    return;
  }
  SetRealResult(result, byte);
}

void F_FileBinWriteByte(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  BinaryFile* slot = OpenSlot(arguments, "File is not opened.");
  if (slot == nullptr) return;
  // A file opened for reading ignores the write without an error, whereas a refused read raises
  // one.
  if (slot->mode != 1 && slot->mode != 2) return;
  // Keeps the low eight bits: 256 writes 0, 257 writes 1 and -1 writes 255.
  const unsigned char byte = static_cast<unsigned char>(QJGetInt32(arguments, 1));
  LoadSave::fwrite(&byte, 1, 1, slot->file);
}
