// Extracting a zip archive without holding up the game: the archive is read
// by an asynchronous buffer load, unpacked on a job-manager worker, and its
// files written on the main thread; the outcome arrives as the asynchronous
// save/load event (72) with "id" and "status" (0, or -1 when anything failed).
#pragma once

#include <string>
#include <vector>

// The request id (the load's), or -1 after a script error inside an open
// asynchronous buffer group.
int Command_Unzip_Async(const char* zipPath, const char* destination);

// One entry to write: its full path, its bytes, whether it is a folder, and
// its external attributes (the upper half holds the Unix mode).
struct UnzipEntry {
  std::string path;
  std::vector<char> bytes;
  bool directory = false;
  unsigned int attributes = 0;
};

// The worker's half: the archive's bytes unpacked into the entries that stay
// inside `destination`. Console lines for refused or unreadable entries go to
// `messages`. False when the archive cannot be opened or an entry could not
// be read (the other entries are still given).
bool UnzipAsync_Unpack(const std::vector<char>& archiveBytes, const std::string& archivePath,
                       const std::string& destination, std::vector<UnzipEntry>& entries,
                       std::vector<std::string>& messages);
