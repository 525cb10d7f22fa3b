#pragma once
// A fresh folder under /tmp with "bundle" and "save" below it, made the
// runner's bundle and save areas while the object lives; the folder goes with
// everything in it, and the areas are unset again.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "Files/IO/LoadSave.h"

class TempFileAreas {
 public:
  // The folder is /tmp/<prefix>_XXXXXX, named by its canonical path.
  explicit TempFileAreas(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
    root_ = std::filesystem::canonical(pattern);
    std::filesystem::create_directories(Bundle());
    std::filesystem::create_directories(Save());
    LoadSave::SetBundleDirectory(Bundle().string());
    LoadSave::SetSaveDirectory(Save().string());
  }
  ~TempFileAreas() {
    LoadSave::SetBundleDirectory("");
    LoadSave::SetSaveDirectory("");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempFileAreas(const TempFileAreas&) = delete;
  TempFileAreas& operator=(const TempFileAreas&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Bundle() const { return root_ / "bundle"; }
  std::filesystem::path Save() const { return root_ / "save"; }

 private:
  std::filesystem::path root_;
};
