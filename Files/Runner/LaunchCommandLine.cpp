/*
 * Turns the launcher's arguments into one line of quoted text and looks for a game file in two
 * folders. The folder lookups report failure as an empty string, so an unknown executable folder
 * simply drops out of the search.
 */
#include "Files/Runner/LaunchCommandLine.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string Launch_QuoteArgument(std::string_view argument) {
  std::string quoted;
  quoted.reserve(argument.size() + 2);
  quoted += '"';
  for (const char c : argument) {
    // The argument a"b becomes "a\"b"; unescaped, its inner quote would end the argument early.
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string Launch_JoinArguments(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) {
    // Even an empty argument adds a pair of quotes, so line is empty only before the first one.
    if (!line.empty()) line += ' ';
    line += Launch_QuoteArgument(a);
  }
  return line;
}

bool Launch_HasGameOption(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "-game") return true;
  return false;
}

std::string Launch_FindDefaultGame(const std::string& executableDir, const std::string& currentDir) {
  std::error_code ec;
  for (const std::string& dir : {executableDir, currentDir}) {
    if (dir.empty()) continue;
    fs::path candidate = fs::path(dir) / "game.ios";
    if (fs::is_regular_file(candidate, ec)) return candidate.string();
  }
  return {};
}

std::string Launch_ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}
