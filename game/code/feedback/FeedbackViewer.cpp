// The feedback viewer's shared helpers (not a script of the game; see
// FeedbackViewer.h).
#include "game/code/feedback/FeedbackViewer.h"

#include "game/code/system/TextRules.h"

namespace game_code {

namespace {
constexpr size_t kViewerIdLongest = 64;
}  // namespace

bool FeedbackIdUsable(std::string_view id) {
  if (id.empty() || id.size() > kViewerIdLongest) return false;
  for (const char c : id) {
    const bool usable =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!usable) return false;
  }
  return true;
}

std::string FeedbackOrigin(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return "";
  const size_t end = std::min(url.find_first_of("/?#", scheme + 3), url.size());
  if (end == scheme + 3) return "";
  std::string origin(url.substr(0, end));
  for (size_t i = 0; i < origin.size(); ++i)
    if (origin[i] >= 'A' && origin[i] <= 'Z') origin[i] = char(origin[i] - 'A' + 'a');
  return origin;
}

bool FeedbackZipUsable(std::string_view zip, std::string_view endpoint) {
  const std::string origin = FeedbackOrigin(endpoint);
  if (origin.empty() || FeedbackOrigin(zip) != origin) return false;
  // The origin must end where the address's path starts: no user part or
  // longer host hides behind a matching prefix.
  return zip.size() > origin.size() && zip[origin.size()] == '/';
}

std::string FeedbackStatusNext(std::string_view status) {
  if (status == "novo") return "descartado";
  if (status == "descartado") return "validado";
  if (status == "validado") return "novo";
  return std::string(status);
}

std::string FeedbackStatusBody(std::string_view id, std::string_view status, std::string_view token) {
  return std::string("id=") + game_text::PercentEncoded(id) + "&status=" + game_text::PercentEncoded(status) +
         "&t=" + game_text::PercentEncoded(token);
}

}  // namespace game_code
