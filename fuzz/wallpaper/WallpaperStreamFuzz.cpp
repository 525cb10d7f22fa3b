// The host's byte stream as the link reads it: arbitrary bytes arrive in
// reads of a size the first byte picks, are cut into messages at their
// length prefixes (a bad length ends the stream, as it drops the link) and
// each message is handled, with settings and feeds declared so that updates,
// resets and feed data all apply. Everything made is freed after each input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Files/Json/JsonDecode.h"
#include "Files/Option/Option.h"
#include "Files/Wallpaper/WallpaperConfig.h"
#include "Files/Wallpaper/WallpaperFrames.h"
#include "Files/Wallpaper/WallpaperLink.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

void Declare() {
  RValue definition;
  JsonParse(
      &definition,
      R"([{"name":"a","value":2},{"type":"section","name":"s","children":[{"name":"b","value":true}]}])");
  Wallpaper::WallpaperSetConfig(definition);
  FREE_RValue(&definition);
  RValue names;
  JsonParse(&names, R"(["weather","news"])");
  Wallpaper::WallpaperSetSubscriptions(names);
  FREE_RValue(&names);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  EnsureTestObjectContainer();
  Wallpaper::Config_InstallRoots();
  g_bWallpaperMode = true;  // no link exists, so nothing is sent
  Declare();
  const size_t readSize = size_t{data[0]} + 1;
  std::unique_ptr<Wallpaper::NetworkManager> link(Wallpaper::NetworkManager::Create());
  Wallpaper::FrameReader reader;
  std::string payload;
  int32_t badLength = 0;
  bool broken = false;
  for (size_t at = 1; at < size && !broken; at += readSize) {
    reader.Append(data + at, std::min(readSize, size - at));
    for (;;) {
      const Wallpaper::FrameReader::Result result = reader.Next(payload, badLength);
      if (result == Wallpaper::FrameReader::Result::NeedMore) break;
      if (result == Wallpaper::FrameReader::Result::BadLength) {
        broken = true;
        break;
      }
      link->HandleMessage(payload);
    }
  }
  link.reset();
  Wallpaper::Config_Reset();
  g_bWallpaperMode = false;
  SweepUnreachableForTest();
  return 0;
}
