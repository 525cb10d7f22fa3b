// Extracting a zip archive without holding up the game: the archive is read
// by an asynchronous buffer load, unpacked on a job-manager worker, and its
// files written on the main thread; the outcome arrives as the asynchronous
// save/load event (72) with "id" and "status" (0, or -1 when anything failed).
#pragma once

// The request id (the load's), or -1 after a script error inside an open
// asynchronous buffer group.
int Command_Unzip_Async(const char* zipPath, const char* destination);
