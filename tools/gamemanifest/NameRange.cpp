/*
 * Turns a name with one numeric range into the list of names it stands for, working on text alone.
 * ExpandNameRange locates the braces, has ParseDigits check both bounds and has Pad rebuild each
 * number at the width of the first. SubstituteRange then puts one of those number texts into
 * another string.
 */
#include "tools/gamemanifest/NameRange.h"

namespace manifest {

namespace {

constexpr long kMaxRangeNames = 1000;

// Six digits at most keep value below 1,000,000, so a 32-bit long cannot overflow. Signs, spaces
// and empty text are refused; leading zeros are accepted.
bool ParseDigits(const std::string& text, long& value) {
  if (text.empty() || text.size() > 6) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Widens but never cuts: "{8..11}" gives 8, 9, 10, 11, while "{08..11}" gives 08, 09, 10, 11.
std::string Pad(long value, size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace

bool ExpandNameRange(const std::string& pattern, std::vector<std::string>& names, std::string& error,
                     std::vector<std::string>* numbers) {
  // Cleared first, so a failed call leaves both lists empty rather than holding old names.
  names.clear();
  if (numbers) numbers->clear();
  const size_t open = pattern.find('{');
  if (open == std::string::npos) {
    if (pattern.find('}') != std::string::npos) {
      error = "\"" + pattern + "\" has a \"}\" without \"{\"";
      return false;
    }
    names.push_back(pattern);
    // Keeps numbers the same length as names, so callers can index both with one counter.
    if (numbers) numbers->push_back("");
    return true;
  }
  const size_t close = pattern.find('}', open);
  const size_t dots = pattern.find("..", open);
  // The dots must lie between the braces; in "a{1}..b" they are found after the "}" and the
  // pattern is refused.
  if (close == std::string::npos || dots == std::string::npos || dots > close ||
      pattern.find('{', open + 1) != std::string::npos || pattern.find('}', close + 1) != std::string::npos) {
    error = "\"" + pattern + "\" must hold one range \"{first..last}\"";
    return false;
  }
  const std::string firstText = pattern.substr(open + 1, dots - open - 1);
  const std::string lastText = pattern.substr(dots + 2, close - dots - 2);
  long first = 0, last = 0;
  if (!ParseDigits(firstText, first) || !ParseDigits(lastText, last)) {
    error = "\"" + pattern + "\": a range is two decimal numbers, as in {001..007}";
    return false;
  }
  // Both ends count: 1..1000 is 1000 names and passes, 0..1000 is 1001 and fails.
  if (last < first || last - first + 1 > kMaxRangeNames) {
    error = "\"" + pattern + "\": the range must run upwards and name at most 1000 entries";
    return false;
  }
  const std::string head = pattern.substr(0, open);
  const std::string tail = pattern.substr(close + 1);
  for (long n = first; n <= last; ++n) {
    const std::string number = Pad(n, firstText.size());
    names.push_back(head + number + tail);
    if (numbers) numbers->push_back(number);
  }
  return true;
}

// Does not look at what the braces hold: "No {1..3}" with "002" becomes "No 002". With an empty
// number the braces and their content are cut out.
std::string SubstituteRange(const std::string& text, const std::string& number) {
  const size_t open = text.find('{');
  const size_t close = text.find('}', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) return text;
  return text.substr(0, open) + number + text.substr(close + 1);
}

}  // namespace manifest
