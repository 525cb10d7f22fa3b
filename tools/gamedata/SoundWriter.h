#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

struct SoundSpec {
  std::string name;
  int32_t kind = 101;  // 100 streamed, 101 WAV, 102 compressed, 103 decoded when prepared
  std::string file;    // word 3, written whatever the kind (empty: offset 0)
  float gain = 1.0f;
  int32_t group = 0;
  int32_t dataIndex = 0;
  float duration = -1.0f;
};

struct SoundListSpec {
  std::vector<SoundSpec> sounds;
  std::vector<bool> absent;  // absent[i]: slot i has offset 0
};

struct AudioGroupListSpec {
  std::vector<std::string> names;  // empty: name offset 0
  std::vector<bool> absent;        // absent[i]: record offset 0
};

// An AUDO table's entries: each a block of bytes (a WAV image or compressed
// data), or absent (offset 0).
struct AudioDataSpec {
  std::vector<std::vector<uint8_t>> entries;
  std::vector<bool> absent;
};

// "SOND": the count, an offset per sound, then ten-word records: name, kind,
// 0, file name, 0, gain, 0, group, data index, duration.
ChunkBuilder& WriteSounds(GameDataWriter& writer, const SoundListSpec& spec);
// "AGRP": the count, an offset per group, then one word each: the name.
ChunkBuilder& WriteAudioGroups(GameDataWriter& writer, const AudioGroupListSpec& spec);
// "AUDO": the count, an offset per entry, then each entry's byte length and
// bytes, padded to a multiple of 4.
ChunkBuilder& WriteAudioData(GameDataWriter& writer, const AudioDataSpec& spec);
// A whole "audiogroup<n>.dat": the container header and one AUDO chunk whose
// offsets count from the file's first byte.
std::vector<uint8_t> BuildAudioGroupFile(const AudioDataSpec& spec);

}  // namespace gamedata
