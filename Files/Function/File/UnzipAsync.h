// Extracting a zip archive without holding up the game: the archive is read
// by an asynchronous buffer load and unpacked into its files on a
// job-manager worker; the outcome arrives, from the main thread, as the
// asynchronous save/load event (72) with "id" and "status" (0, or -1 when
// anything failed or the destination was refused).
#pragma once

#include <string>
#include <vector>

// The request id (the load's), or -1 after a script error inside an open
// asynchronous buffer group.
int Command_Unzip_Async(const char* zipPath, const char* destination);

// The worker's half: each entry of the archive's bytes that stays inside
// `destination` is written as it is read, in pieces (folders made, recorded
// permission bits applied), so no entry is ever held whole. Console lines
// for refused or unwritable entries go to `messages`; the paths written, in
// order, to `written` when given. False when the destination is empty (a
// folder the sandbox refused: nothing is written), the archive cannot be
// opened or an entry could not be written (the others still are).
bool UnzipAsync_Extract(const std::vector<char>& archiveBytes, const std::string& archivePath,
                        const std::string& destination, std::vector<std::string>& messages,
                        std::vector<std::string>* written = nullptr);
