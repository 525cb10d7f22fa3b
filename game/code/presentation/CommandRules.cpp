/*
 * Pure rules over text and numbers that keep no state between calls. ParseBindingText cuts a list
 * at the separator and hands each non-empty piece to ReadCode, whose answer sends it to the codes
 * or to the rejects. DetectPadType searches upper-cased text for family words. StepStick maps one
 * press state to the next, so the caller has to feed each result back in on the following step.
 */
#include "game/code/presentation/CommandRules.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace game_code {

namespace {

constexpr std::string_view kBindingSeparator = "||";

std::string_view TrimmedBlanks(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// A whole piece read as a finite decimal number, as the settings file writes
// codes ("37", "-1", "32769.000000").
bool ReadCode(std::string_view piece, double& code) {
  const std::string text(TrimmedBlanks(piece));
  if (text.empty()) return false;
  for (const char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != '+' && c != '.' && c != 'e' &&
        c != 'E')
      return false;  // no hexadecimal, infinities or NaN
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so an old ERANGE would reject a good
  // number. The end check refuses leftovers such as "1-2", which passes the character test.
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) return false;
  code = value;
  return true;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool NamesAny(const std::string& text, std::initializer_list<std::string_view> words) {
  for (const std::string_view word : words)
    if (text.find(word) != std::string::npos) return true;
  return false;
}

}  // namespace

// Appends to both lists without clearing them. "37||-1||" gives 37, -1 and an empty rest, which is
// dropped; text without a separator is read as one piece.
void ParseBindingText(std::string_view text, std::vector<double>& codes, std::vector<std::string>& rejected) {
  while (true) {
    const size_t at = text.find(kBindingSeparator);
    const std::string_view piece = text.substr(0, at);
    if (!piece.empty()) {
      double code = 0;
      if (ReadCode(piece, code))
        codes.push_back(code);
      else
        rejected.emplace_back(piece);
    }
    if (at == std::string_view::npos) return;
    text.remove_prefix(at + kBindingSeparator.size());
  }
}

double DetectPadType(std::string_view description, std::string_view mapping) {
  const std::string text = Upper(description) + Upper(mapping);
  double type = kPadTypeGeneric;
  if (NamesAny(text, {"PLAYSTATION", "PS1", "PS2", "PS3", "PS4", "PS5", "DUALSHOCK", "DUALSENSE"}))
    type = kPadTypePlayStation;
  if (NamesAny(text, {"NINTENDO", "JOY-CON"})) type = kPadTypeNintendo;
  return type;
}

StickState StepStick(StickState before, bool pushed, double deltaTime) {
  const bool down = before.state == kStickPressed || before.state == kStickHeld;
  const bool up = before.state == kStickIdle || before.state == kStickReleased;
  if (!down && !up) return before;
  if (!pushed) return {down ? double(kStickReleased) : double(kStickIdle), 0};
  if (up) return {double(kStickPressed), kStickRepeatDelay};
  const double timer = before.timer - deltaTime;
  // A press starts the timer at 500000. Steps of 200000 leave 300000 and then 100000 as held, the
  // third reaches -100000 and gives released, and the next pushed step presses again.
  if (timer <= 0) return {double(kStickReleased), 0};
  return {double(kStickHeld), timer};
}

}  // namespace game_code
