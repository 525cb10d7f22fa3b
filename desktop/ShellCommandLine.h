// The runner's command line as the shell builds it before the first
// start-up phase: the process arguments, then, for a game found by the shell,
// "-game" with its path and the console file names, each word followed by
// one blank. Values go between double quotes in the form the tokeniser reads
// back whole (Launch_QuoteArgument), and the line grows as far as it needs.
#pragma once

#include <string>
#include <vector>

struct ShellCommandLineParts {
  std::vector<std::string> arguments;  // the process arguments after the program
  bool packaged = false;               // the shell found the game file itself
  std::string game;                    // its path
  const char* debugOutput = nullptr;   // "-debugoutput" file, when one is set
  const char* output = nullptr;        // "-output" file, when one is set
};

std::string Shell_RunnerCommandLine(const ShellCommandLineParts& parts);

// Appends a blank and the value of "KAZMER_INITIAL_LAUNCH_PARAMETERS" when it
// is set, and removes the variable so that a process started from this one
// does not inherit it. Answers whether it was set.
bool Shell_AppendLaunchParameters(std::string& line);
