// A temporary tree for the file layer's tests: a bundle holding game.ios, a
// data home (XDG_DATA_HOME) and a cache home, and a folder outside all three.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/IO/LoadSave.h"

// The folders, for fixtures that are built on another base.
class LoadSaveFolders {
 public:
  void SetUp() {
    char pattern[] = "/tmp/loadsave-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = std::filesystem::canonical(pattern);
    std::filesystem::create_directories(root_ / "Game Folder");
    std::filesystem::create_directories(root_ / "outside");
    Put(root_ / "Game Folder/game.ios", "FORM");
    savedDataHome_ = Saved("XDG_DATA_HOME");
    savedCacheHome_ = Saved("XDG_CACHE_HOME");
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    const char* home = std::getenv("HOME");
    home_ = home != nullptr ? home : "";
    LoadSave::Reset();
    LoadSave::SetGamePath((root_ / "Game Folder/game.ios").c_str());
    LoadSave::SetGameName("Kazmer");
  }
  void TearDown() {
    LoadSave::Reset();
    // What the process had before, not nothing: later tests would make
    // their folders in the user's home.
    Restore("XDG_DATA_HOME", savedDataHome_);
    Restore("XDG_CACHE_HOME", savedCacheHome_);
    setenv("HOME", home_.c_str(), 1);
    std::filesystem::remove_all(root_);
  }

  std::string Bundle() const { return (root_ / "Game Folder").string() + "/"; }
  std::string Save() const { return (root_ / "data/Kazmer").string() + "/"; }

  static void Put(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }

  static std::string Get(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return "<missing>";
    std::string bytes;
    char chunk[256];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    std::fclose(file);
    return bytes;
  }

  // The block a read returned, as text, freed.
  static std::string Take(char* block, const int* length) {
    if (block == nullptr) return "<null>";
    std::string text(block, static_cast<size_t>(*length));
    MemoryManager::Free(block);
    return text;
  }

  // An environment variable's value, or nothing when unset.
  static std::optional<std::string> Saved(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }

  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }

  std::filesystem::path root_;
  std::string home_;
  std::optional<std::string> savedDataHome_;
  std::optional<std::string> savedCacheHome_;
};

class LoadSaveTree : public ::testing::Test, public LoadSaveFolders {
 protected:
  void SetUp() override { LoadSaveFolders::SetUp(); }
  void TearDown() override { LoadSaveFolders::TearDown(); }
};
