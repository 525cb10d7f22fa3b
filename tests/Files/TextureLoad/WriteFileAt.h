// Writes test files into the bundle and save areas of the load manager's suites.
#pragma once

#include <filesystem>
#include <fstream>

#include "ImageEncoders.h"

// The bytes as the whole file at `path`, its folders made.
inline void WriteAt(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
