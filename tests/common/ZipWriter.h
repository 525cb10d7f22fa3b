// Writes small zip archives for tests, with any entry names (also ones that
// climb out of a folder) and Unix modes in the external attributes.
#pragma once

#include <zip.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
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
  // Kept as it is rather than deflated.
  bool stored = false;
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
      if (index >= 0 && entry.stored &&
          zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0)
        index = -1;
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

namespace damage {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline uint32_t Word(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);  // zip fields are little-endian, as this host
  return value;
}

// The offset of the header with `signature` (local "PK\3\4" or central
// "PK\1\2") whose entry is `name`; npos when there is none.
inline size_t Header(const std::string& bytes, const char* signature, const std::string& name) {
  const bool central = signature[2] == '\1';
  const size_t nameAt = central ? 46 : 30, lengthAt = central ? 28 : 26;
  for (size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1)) {
    if (at + nameAt > bytes.size()) break;
    const size_t length = uint8_t(bytes[at + lengthAt]) | uint8_t(bytes[at + lengthAt + 1]) << 8;
    if (bytes.compare(at + nameAt, length, name) == 0 && length == name.size()) return at;
  }
  return std::string::npos;
}

// Where the entry's stored or compressed data starts, and how long it is.
inline size_t DataStart(const std::string& bytes, const std::string& name, size_t* length = nullptr) {
  const size_t local = Header(bytes, "PK\3\4", name);
  const size_t central = Header(bytes, "PK\1\2", name);
  if (local == std::string::npos || central == std::string::npos) return std::string::npos;
  if (length != nullptr) *length = Word(bytes, central + 20);
  const size_t nameLength = uint8_t(bytes[local + 26]) | uint8_t(bytes[local + 27]) << 8;
  const size_t extraLength = uint8_t(bytes[local + 28]) | uint8_t(bytes[local + 29]) << 8;
  return local + 30 + nameLength + extraLength;
}

}  // namespace damage

// Archives of three entries, "good", "dest" and "after", whose "dest" is
// damaged: an unzip must keep the file already at "dest" and still write the
// other two ("good" and "after" hold their names as bytes).
struct DamagedArchive {
  const char* what;
  std::string bytes;
};

inline std::vector<DamagedArchive> DamagedArchives(const std::string& scratch) {
  std::vector<DamagedArchive> archives;
  const auto make = [&](const char* what, const std::string& data, bool stored, auto&& damage) {
    const std::string path = scratch + "/damaged.zip";
    if (!WriteZip(path, {{"good", "good"}, {"dest", data, 0, false, stored}, {"after", "after"}})) return;
    std::string bytes = damage::ReadBytes(path);
    damage(bytes);
    archives.push_back({what, bytes});
  };
  std::string hundred(100, '\0');
  for (size_t i = 0; i < hundred.size(); ++i) hundred[i] = char('a' + i % 26);
  make("a stored entry with one byte flipped", hundred, true, [](std::string& bytes) {
    const size_t at = damage::DataStart(bytes, "dest");
    if (at != std::string::npos) bytes[at + 50] ^= 0x20;
  });
  make("an entry claiming 0xFFFFFFF0 bytes that holds 10", "0123456789", true, [](std::string& bytes) {
    const size_t central = damage::Header(bytes, "PK\1\2", "dest");
    const uint32_t claimed = 0xFFFFFFF0u;
    if (central != std::string::npos) std::memcpy(&bytes[central + 24], &claimed, 4);
  });
  std::string mebibyte(1 << 20, '\0');
  uint32_t state = 1;
  for (char& c : mebibyte) {
    state = state * 1103515245u + 12345u;
    c = char('a' + (state >> 16) % 16);
  }
  make("a deflated MiB with 64 bytes of its stream zeroed", mebibyte, false, [](std::string& bytes) {
    size_t length = 0;
    const size_t at = damage::DataStart(bytes, "dest", &length);
    if (at != std::string::npos && length > 128) std::memset(&bytes[at + length / 2], 0, 64);
  });
  return archives;
}

}  // namespace zip_test
