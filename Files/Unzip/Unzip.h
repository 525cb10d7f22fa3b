// Writing every entry of a zip archive into a folder at once. Entries whose
// names would lead out of the folder are skipped with a message; folders an
// entry needs are made; Unix permission bits recorded in the archive are
// given to the written files.
#pragma once

#include <cstdint>
#include <string>

struct zip;

// Extracts the archive into `destination`; answers the number of entries in
// the archive, 0 when it cannot be opened. The path of each written entry
// whose index is below `maxNames` is also put into `namesOut` at index times
// `nameStride`, cut to `nameStride` - 2 characters.
int Command_Unzip(const char* zipPath, const char* destination, int maxNames, int nameStride, char* namesOut);

// Writes entry `index` to `path` (inside the destination: the caller checks)
// in pieces, never holding the whole entry: a name ending in "/" makes the
// folder, any other a file replaced only when its copy is whole; missing
// folders are made and recorded permission bits applied. False when nothing
// could be written. Prints nothing but a short read's line on standard
// output, so a worker thread may call it.
bool Unzip_ExtractEntry(zip* archive, uint64_t index, const std::string& path);

// The entry's external attributes (their upper half holds the Unix mode):
// 0 with them in `out`, -1 when there is no such entry or `out` is null.
int zipEntryGetExternalAttr(zip* archive, int index, int flags, unsigned int* out);

// The permission bits of external attributes; 0 when none were recorded.
inline unsigned int Unzip_EntryMode(unsigned int externalAttributes) {
  return (externalAttributes >> 16) & 0x1FF;
}
