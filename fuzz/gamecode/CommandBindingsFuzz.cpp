// A binding list's text and a pad's words, arbitrary: every code read is a
// finite number, nothing is both read and rejected, the codes written back
// in the settings file's form read back the same, and the pad type is one
// of the three families whatever the letter case.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/code/presentation/CommandRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<double> codes;
  std::vector<std::string> rejected;
  game_code::ParseBindingText(text, codes, rejected);
  std::string written;
  for (const double code : codes) {
    if (!std::isfinite(code)) std::abort();
    char piece[64];
    std::snprintf(piece, sizeof piece, "%.17g||", code);
    written += piece;
  }
  for (const std::string& piece : rejected)
    if (piece.empty() || piece.find("||") != std::string::npos) std::abort();
  std::vector<double> again;
  std::vector<std::string> none;
  game_code::ParseBindingText(written, again, none);
  if (again != codes || !none.empty()) std::abort();

  const size_t split = size > 0 ? data[0] % (size + 1) : 0;
  const std::string_view description = text.substr(0, split), mapping = text.substr(split);
  const double type = game_code::DetectPadType(description, mapping);
  if (type != game_code::kPadTypeGeneric && type != game_code::kPadTypePlayStation &&
      type != game_code::kPadTypeNintendo)
    std::abort();
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (game_code::DetectPadType(std::string_view(lower).substr(0, split),
                               std::string_view(lower).substr(split)) != type)
    std::abort();
  return 0;
}
