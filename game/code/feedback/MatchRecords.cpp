// The match records' reading and the replay's machine (not a script of the
// game; see MatchRecords.h).
#include "game/code/feedback/MatchRecords.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace game_code {

namespace {

constexpr std::string_view kRecordSeparator = "[#]";
// A line's closing "*" goes away together with its newline, so a single "*" inside a line survives
// this split and can separate the line's own parts in ReadLine.
constexpr std::string_view kPieceSeparator = "*\n";
constexpr std::string_view kPositionTag = "M";
constexpr char kStepPosition[] = "ZarvPos";
constexpr double kReplayOvershoot = 10;

// A whole text that is a finite number; outside data gives nothing else.
std::optional<double> NumberOf(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // from_chars takes no leading plus, so "+12" has to lose its sign here to read as 12.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses a number with a tail such as "12a", and isfinite is needed because
  // from_chars also accepts "inf" and "nan".
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// One log line of a record: its step moves the end, its position fields
// become markers.
void ReadLine(std::string_view line, MatchRecord& record, double& lastStep) {
  // SplitNonEmpty hands over no empty piece, so front() has a character to read. "s12*M|30|40"
  // gives a ZarvPos marker at step 12, (30, 40); "e12*abc*M|30|40" gives the same marker with tipo
  // "abc".
  const char tag = line.front();
  if (tag != 's' && tag != 'e') return;
  const std::vector<std::string_view> parts = SplitNonEmpty(line, "*");
  const std::optional<double> step = NumberOf(parts[0].substr(1));
  if (!step) return;
  size_t first = 1;
  std::string tipo = kStepPosition;
  if (tag == 'e') {
    if (parts.size() < 2) return;
    tipo = std::string(parts[1]);
    first = 2;
  }
  // Runs before the position fields, so a line without markers still extends the replay. Steps 5,
  // 6, 7 take the end to 6, leave it at 6, then move it to 8.
  if (*step > lastStep) lastStep = *step + 1;
  for (size_t i = first; i < parts.size(); ++i) {
    const std::vector<std::string_view> fields = SplitNonEmpty(parts[i], "|");
    // Empty fields are already dropped, so "M||5" counts as two fields and is skipped.
    if (fields.size() < 3 || fields[0] != kPositionTag) continue;
    const std::optional<double> x = NumberOf(fields[1]), y = NumberOf(fields[2]);
    if (!x || !y) continue;
    record.markers.push_back(MatchMarker{tipo, *step, *x, *y});
  }
}

}  // namespace

std::string MatchRecordsQuery(double level) {
  // The level is rounded to the nearest whole number, 2.5 becoming 3; a NaN or infinite one is
  // sent as -1.
  const long whole = std::isfinite(level) ? std::lround(level) : -1;
  return std::string(
             "REZeDIDa/Quorimba/"
             "GetLogPartidasInPlaneta.php?versao=000.050.00x-INTERNO&win=SIM&loser=SIM&level=") +
         std::to_string(whole) + "&b=any";
}

// The pieces are views into text, so the caller must keep that text alive while using them. The
// separator must not be empty, or start would never advance.
std::vector<std::string_view> SplitNonEmpty(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t found = text.find(separator, start);
    const size_t end = found == std::string_view::npos ? text.size() : found;
    if (end > start) pieces.push_back(text.substr(start, end - start));
    if (found == std::string_view::npos) break;
    start = found + separator.size();
  }
  return pieces;
}

MatchRecords ReadMatchRecords(const std::vector<std::string>& records) {
  MatchRecords read;
  for (const std::string& text : records) {
    const std::vector<std::string_view> pieces = SplitNonEmpty(text, kPieceSeparator);
    if (pieces.size() < 2) continue;
    MatchRecord record;
    record.playerId = std::string(pieces[0]);
    record.win = std::string(pieces[1]);
    // lastStep belongs to the whole read, so the longest record sets the end for all of them.
    for (size_t i = 2; i < pieces.size(); ++i) ReadLine(pieces[i], record, read.lastStep);
    read.records.push_back(std::move(record));
  }
  return read;
}

MatchRecords ReadMatchRecords(std::string_view reply) {
  std::vector<std::string> records;
  for (std::string_view piece : SplitNonEmpty(reply, kRecordSeparator)) records.emplace_back(piece);
  return ReadMatchRecords(records);
}

void ReplayAdvance(ReplayState& state, const ReplayKeys& keys) {
  // Right is tested after left and wins when both are pressed; space comes next, so left and space
  // in one frame end in -2, paused.
  if (keys.left) state.autoplay = -1;
  if (keys.right) state.autoplay = 1;
  if (keys.space) {
    if (state.autoplay == -1) {
      state.autoplay = -2;
    } else if (state.autoplay == 1) {
      state.autoplay = 2;
    } else if (state.autoplay == -2) {
      state.autoplay = -1;
    } else if (state.autoplay == 2) {
      state.autoplay = 1;
    }
  }
  // The jump happens before the advance: while playing forwards with speed 2 and lastStep 200, up
  // shows step 202 in that frame.
  if (keys.up) state.step = state.lastStep;
  if (keys.down) state.step = 1;
  if (state.autoplay == 1) {
    state.step += state.speed;
    // With lastStep 200 the step may run to 210 before it returns to 1; at speed 2 from step 1 it
    // reaches 209, and the following 211 wraps.
    if (state.step > state.lastStep + kReplayOvershoot) state.step = 1;
  }
  if (state.autoplay == -1) {
    state.step -= state.speed;
    // Backwards there is no overshoot: step 1 at speed 2 gives -1 and goes straight to lastStep.
    if (state.step <= 0) state.step = state.lastStep;
  }
}

}  // namespace game_code
