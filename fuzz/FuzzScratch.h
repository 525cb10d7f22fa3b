#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A folder of a fuzz target's own, made under the temporary folder: TMPDIR
// when set, so that the smoke run, which gives each target a TMPDIR of its
// own, removes whatever a target leaves there when stopped before its exit
// handlers run.
inline std::string MakeFuzzScratchFolder(const char* prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}
