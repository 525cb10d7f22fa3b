// Writes small zip archives for tests, with any entry names (also ones that
// climb out of a folder) and Unix modes in the external attributes.
#pragma once

#include <zip.h>

#include <string>
#include <vector>

namespace zip_test {

struct Entry {
  std::string name;
  std::string data;
  // Unix permission bits to record (regular file); 0 records none.
  unsigned int mode = 0;
  // A folder entry ("name/", no data).
  bool folder = false;
};

// Compressed with deflate; false when libzip refused anything.
inline bool WriteZip(const std::string& path, const std::vector<Entry>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) return false;
  for (const Entry& entry : entries) {
    zip_int64_t index = -1;
    if (entry.folder) {
      index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW);
    } else {
      zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
      if (source == nullptr) break;
      index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
      if (index < 0) zip_source_free(source);
    }
    if (index < 0) {
      zip_discard(archive);
      return false;
    }
    if (entry.mode != 0 &&
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         (0100000u | entry.mode) << 16) != 0) {
      zip_discard(archive);
      return false;
    }
  }
  return zip_close(archive) == 0;
}

}  // namespace zip_test
