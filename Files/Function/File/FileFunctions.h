// The file group of built-ins: file search, binary and text files, whole
// files and directories, file names, the command line and environment, ini
// files, JSON, zip archives and the CSV loader, registered in that fixed order
// (the order gives each built-in its registry index).
#pragma once

#include <string>
#include <vector>

void InitFileFunctions();
// Closes the binary files still open (writable ones are saved) and the search;
// text files and an ini still open are dropped unwritten; HTTP transfers are
// aborted and their pending requests forgotten undelivered.
void FINALIZE_Function_File();

// The command-line arguments parameter_count and parameter_string answer
// (argument 0 is the program's own path); start-up keeps them here.
void File_SetArguments(int count, const char* const* arguments);
// The command-line parameters as given (the program's path first).
const std::vector<std::string>& File_Arguments();
