#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

// The fields of the game header chunk; which words are written depends on version.
struct HeaderSpec {
  uint8_t debugBuild = 0;
  uint8_t version = 15;
  std::string configName;  // empty: offset 0 ("Default" when read)
  uint32_t maxInstanceId = 100000;
  uint32_t maxTileId = 10000000;
  uint32_t gameId = 0;
  uint8_t guid[16] = {};
  std::string projectName = "Game";  // empty: offset 0
  // Frames per second, in words 12 and 13 from version 8 on; 0 runs the
  // game unpaced.
  double gameSpeed = 60;
  uint32_t width = 1024;
  uint32_t height = 768;
  uint32_t flags = 0;
  uint32_t crc = 0;
  uint8_t md5[16] = {};
  int64_t buildTime = 0;
  std::string displayName;  // written from version 10 on; empty: offset 0
  uint64_t classificationMask = ~uint64_t(0);
  uint32_t steamAppId = 0;
  uint32_t debuggerPort = 6502;
  std::vector<uint32_t> roomOrder;
};

// Adds the header chunk ("GEN8" unless another header tag is given).
ChunkBuilder& WriteHeader(GameDataWriter& writer, const HeaderSpec& spec, uint32_t tag = ChunkTag("GEN8"));

}  // namespace gamedata
