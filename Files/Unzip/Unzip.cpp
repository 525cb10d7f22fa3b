#include "Files/Unzip/Unzip.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/IO/LoadSave.h"
#include "Files/Unzip/ZipPaths.h"

namespace {

// Entries are copied to their files in pieces of this size, so a large entry
// (or one whose recorded size lies) never needs one block of its whole size.
constexpr zip_uint64_t kUnzipPieceSize = 64 * 1024;

void RecordEntryName(const std::string& path, int index, int maxNames, int nameStride, char* namesOut) {
  if (namesOut == nullptr || index >= maxNames || nameStride < 2) return;
  char* slot = namesOut + static_cast<size_t>(index) * static_cast<size_t>(nameStride);
  const size_t length = std::min(path.size(), static_cast<size_t>(nameStride - 2));
  std::memcpy(slot, path.data(), length);
  slot[length] = '\0';
}

// Copies the open entry to the file in pieces, replacing the file only when
// the copy is whole: every byte the entry claims, read to the end of its data
// so the archive's checksum is checked. A read error, a checksum that does not
// match or an entry holding fewer bytes than it claims leaves the old file as
// it was; false then, and when the file could not be written.
bool CopyEntryToFile(zip_file_t* entry, zip_uint64_t size, const std::string& path) {
  LoadSave::EnsureDirectoryIsCreated(path);
  LoadSave::ReplacingFile file(path);
  if (!file.IsOpen()) return false;
  std::vector<char> piece(static_cast<size_t>(std::min(size, kUnzipPieceSize)) + 1);
  zip_uint64_t remaining = size;
  while (remaining > 0) {
    const zip_uint64_t ask = std::min(remaining, kUnzipPieceSize);
    const zip_int64_t got = zip_fread(entry, piece.data(), ask);
    if (got < 0) return false;  // the archive's own error: damaged data or checksum
    if (got == 0) {
      std::printf("read underflow detected\n");
      return false;
    }
    if (!file.Write(piece.data(), static_cast<size_t>(got))) return false;
    remaining -= static_cast<zip_uint64_t>(got);
  }
  // The read at the end is what checks the checksum of a stored entry.
  if (zip_fread(entry, piece.data(), 1) != 0) return false;
  return file.Commit();
}

}  // namespace

bool Unzip_ExtractEntry(zip* archive, uint64_t index, const std::string& path) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  // By index: two entries whose names differ only in letter case each get
  // their own bytes.
  if (zip_stat_index(archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) return false;
  bool written = true;
  if (!path.empty() && path.back() == '/') {
    // A folder entry: the folder is made even when no file lands in it.
    LoadSave::EnsureDirectoryIsCreated(path);
    written = LoadSave::DirectoryExists(path.c_str());
  } else {
    // Empty entries are real files too; the copy simply writes nothing.
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (entry == nullptr) return false;
    written = CopyEntryToFile(entry, stat.size, path);
    zip_fclose(entry);
  }
  if (!written) return false;
  unsigned int attributes = 0;
  if (zipEntryGetExternalAttr(archive, static_cast<int>(index), 0, &attributes) == 0) {
    const unsigned int mode = Unzip_EntryMode(attributes);
    if (mode != 0) chmod(path.c_str(), mode);
  }
  return true;
}

int zipEntryGetExternalAttr(zip* archive, int index, int flags, unsigned int* out) {
  if (archive == nullptr || out == nullptr || index < 0) return -1;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, static_cast<zip_uint64_t>(index),
                                       static_cast<zip_flags_t>(flags), &system, &attributes) != 0)
    return -1;
  *out = attributes;
  return 0;
}

int Command_Unzip(const char* zipPath, const char* destination, int maxNames, int nameStride,
                  char* namesOut) {
  int error = 0;
  zip_t* archive = zipPath != nullptr ? zip_open(zipPath, ZIP_RDONLY, &error) : nullptr;
  if (archive == nullptr) {
    dbg_csol->Output("Unable to open %s for decompression\n", zipPath != nullptr ? zipPath : "(null)");
    return 0;
  }
  const std::string folder = destination != nullptr ? destination : "";
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    const char* name =
        zip_get_name(archive, static_cast<zip_uint64_t>(index), ZIP_FL_UNCHANGED | ZIP_FL_ENC_RAW);
    const std::string path = folder + "/" + (name != nullptr ? name : "");
    if (!Unzip_EntryStaysInside(folder, path)) {
      dbg_csol->Output("UNZIP: Suspicious zip entry file will be ignored: %s\n", path.c_str());
      continue;
    }
    RecordEntryName(path, static_cast<int>(index), maxNames, nameStride, namesOut);
    if (!Unzip_ExtractEntry(archive, static_cast<zip_uint64_t>(index), path))
      dbg_csol->Output("UNZIP: Failed to write compressed file entry :o\n");
  }
  zip_discard(archive);
  return static_cast<int>(count);
}
