/*
 * Joins the shell's options into one string for the tokeniser, with the environment's extra text
 * meant to go on last.
 */
#include "desktop/ShellCommandLine.h"

#include <cstdlib>

#include "Files/Base/Console.h"
#include "Files/Runner/LaunchCommandLine.h"

namespace {

void AppendOption(std::string& line, const char* option, const std::string& value) {
  line += option;
  line += ' ';
  line += Launch_QuoteArgument(value);
  line += ' ';
}

}  // namespace

std::string Shell_RunnerCommandLine(const ShellCommandLineParts& parts) {
  std::string line;
  for (const std::string& argument : parts.arguments) {
    line += Launch_QuoteArgument(argument);
    line += ' ';
  }
  // Without a packaged game the console file names stay off too, so no arguments give an empty
  // line.
  if (parts.packaged) {
    AppendOption(line, "-game", parts.game);
    if (parts.debugOutput != nullptr) AppendOption(line, "-debugoutput", parts.debugOutput);
    if (parts.output != nullptr) AppendOption(line, "-output", parts.output);
  }
  return line;
}

bool Shell_AppendLaunchParameters(std::string& line) {
  const char* value = std::getenv("KAZMER_INITIAL_LAUNCH_PARAMETERS");
  if (value == nullptr) return false;
  dbg_csol->Output("Found environment launch params:%s\n", value);
  line += ' ';
  // Added unquoted, so one value can carry several options.
  line += value;
  // value points into the environment, so the variable is removed only after its text is copied.
  unsetenv("KAZMER_INITIAL_LAUNCH_PARAMETERS");
  return true;
}
