// The replay view's reading of match records over any reply text: no
// crash and no script error; every marker's step and position are finite
// numbers; the replay's end is at or above every read step (each step
// greater than the end so far moves it to that step + 1); every record keeps its
// two leading pieces; reading the records split on "[#]" one by one gives
// the same markers as reading the reply whole. And the replay's machine on
// the same bytes as keys never leaves its four modes.
//
// Input: the reply text; its bytes also drive the keys.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/code/feedback/MatchRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace game_code;
  const std::string reply(reinterpret_cast<const char*>(data), size);
  const MatchRecords read = ReadMatchRecords(reply);
  if (!std::isfinite(read.lastStep) || read.lastStep < 0) std::abort();
  size_t markers = 0;
  for (const MatchRecord& record : read.records) {
    if (record.playerId.empty() || record.win.empty()) std::abort();
    for (const MatchMarker& marker : record.markers) {
      if (!std::isfinite(marker.step) || !std::isfinite(marker.x) || !std::isfinite(marker.y)) std::abort();
      if (marker.step > 0 && !(marker.step <= read.lastStep)) std::abort();
      if (marker.tipo.empty()) std::abort();
      ++markers;
    }
  }
  size_t oneByOne = 0;
  for (std::string_view piece : SplitNonEmpty(reply, "[#]"))
    for (const MatchRecord& record : ReadMatchRecords(piece).records) oneByOne += record.markers.size();
  if (oneByOne != markers) std::abort();

  ReplayState state;
  state.lastStep = read.lastStep;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    ReplayAdvance(state, ReplayKeys{bool(b & 1), bool(b & 2), bool(b & 4), bool(b & 8), bool(b & 16)});
    if (state.autoplay != 1 && state.autoplay != -1 && state.autoplay != 2 && state.autoplay != -2)
      std::abort();
    if (state.step > state.lastStep + 10 + state.speed) std::abort();
  }
  return 0;
}
