/*
 * Answers the first candidate path that is a regular file, or logs the miss and answers the bare
 * name.
 */
#include "Files/Video/VideoFileSearch.h"

#include <filesystem>
#include <system_error>

#include "Files/Base/Console.h"
#include "Files/IO/LoadSave.h"
#include "Files/IO/WorkingDirectory.h"

namespace {

bool Reachable(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::string VideoFileSearch(const std::string& name) {
  const std::string bundle = LoadSave::FilePrePend();
  // Prefix and name are joined with no separator added: "/data" and "a.mp4" give "/dataa.mp4", so
  // the prefixes must bring their own slash.
  std::string candidates[] = {bundle.empty() ? "" : bundle + name,
                              bundle.empty() ? "" : bundle + "games/" + name, g_pWorkingDirectory + name,
                              name};
  for (const std::string& path : candidates)
    if (Reachable(path)) return path;
  dbg_csol->Output("Error reaching video resource %s error:%s\n", name.c_str(), "file not found");
  return name;
}
