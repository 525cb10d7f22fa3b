// The match replay's rules without the runtime (not a script of the game):
// the reading of the match records the endpoint returns, and the replay's
// key and autoplay machine. Tests and fuzz targets call them directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game_code {

// The match-record query: its path and query after the endpoint, with the
// level of level_atual.
std::string MatchRecordsQuery(double level);

// One marker: a recorded position of a step line ("ZarvPos") or of an event
// line (the event's name), with the line's step. Markers of one record form
// a chain in creation order.
struct MatchMarker {
  std::string tipo;
  double step = 0;
  double x = 0, y = 0;
};
struct MatchRecord {
  std::string playerId, win;
  std::vector<MatchMarker> markers;
};
struct MatchRecords {
  std::vector<MatchRecord> records;
  // The replay's end: every step greater than the end so far moves it to
  // that step + 1. 0 when no line was read.
  double lastStep = 0;
};

// Splits on a separator and drops the empty pieces.
std::vector<std::string_view> SplitNonEmpty(std::string_view text, std::string_view separator);

// Reads the records of one reply ("[#]"-joined) as the replay view does.
// Outside data never fails: a record without its two leading pieces, a line
// without its step number or event name, and a position field without two
// numbers are skipped.
MatchRecords ReadMatchRecords(std::string_view reply);
// The same for records already split, as the view keeps them.
MatchRecords ReadMatchRecords(const std::vector<std::string>& records);

// The replay state the view's Step moves; autoplay 1 plays forwards, -1
// backwards, 2 and -2 are paused after them.
struct ReplayState {
  double autoplay = 1;
  double speed = 2;
  double step = 1;
  double lastStep = 200;
};
struct ReplayKeys {
  bool left = false, right = false, space = false, up = false, down = false;
};
// One frame: the keys pressed in it, then the advance.
void ReplayAdvance(ReplayState& state, const ReplayKeys& keys);

}  // namespace game_code
