/*
 * Finds the window width and height in the leading bytes of a game data file. The file reader
 * takes at most the first 64 KiB and hands over whatever it got; the byte reader then steps from
 * chunk to chunk until it meets the header. Both outputs are written only once every check has
 * passed.
 */
#include "desktop/GameWindowSize.h"

#include <fstream>
#include <vector>

#include "Files/Base/ByteOrder.h"

namespace {

constexpr uint32_t kWidthWord = 15;
constexpr uint32_t kHeightWord = 16;
constexpr int kFirstSizedVersion = 8;
constexpr uint32_t kLargestSide = 16384;
// The header chunk is the first; a file whose first chunks are something
// else is looked through this far.
constexpr size_t kLookedThrough = 64 * 1024;

bool SameTag(const uint8_t* at, const char (&tag)[5]) {
  return at[0] == uint8_t(tag[0]) && at[1] == uint8_t(tag[1]) && at[2] == uint8_t(tag[2]) &&
         at[3] == uint8_t(tag[3]);
}

}  // namespace

bool GameWindowSize_FromBytes(const uint8_t* data, size_t size, int& width, int& height) {
  if (data == nullptr || size < 8 || !SameTag(data, "FORM")) return false;
  size_t at = 8;
  while (at + 8 <= size) {
    const uint32_t length = ReadU32LE(data + at + 4);
    const uint8_t* chunk = data + at + 8;
    const size_t room = size - (at + 8);
    if (!SameTag(data + at, "GEN8")) {
      if (length > room) return false;
      // Each chunk has 8 bytes of tag and length before its data, so one of length 4 at offset 8
      // leads to offset 20.
      at += 8 + size_t(length);
      continue;
    }
    // The buffer may end inside the header chunk, so only the part present counts. Word 16 ends at
    // byte 68, the least that is accepted.
    const size_t readable = length < room ? length : room;
    if (readable < (kHeightWord + 1) * 4 || chunk[1] < kFirstSizedVersion) return false;
    const uint32_t w = ReadU32LE(chunk + kWidthWord * 4), h = ReadU32LE(chunk + kHeightWord * 4);
    if (w < 1 || h < 1 || w > kLargestSide || h > kLargestSide) return false;
    width = int(w);
    height = int(h);
    return true;
  }
  return false;
}

bool GameWindowSize_FromFile(const std::string& path, int& width, int& height) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::vector<uint8_t> start(kLookedThrough);
  file.read(reinterpret_cast<char*>(start.data()), std::streamsize(start.size()));
  start.resize(size_t(file.gcount()));
  return GameWindowSize_FromBytes(start.data(), start.size(), width, height);
}
