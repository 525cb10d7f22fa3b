// The feedback form's shared helpers (not a script of the game): the upload's
// settings and body, the reading of a reply, the platform names and the
// look-ups of the form's objects.
#include "game/code/feedback/FeedbackForm.h"

#include <cstdlib>
#include <utility>

#include "game/code/system/CodeValues.h"
#include "game/code/system/TextRules.h"

namespace game_code {

namespace {

QJBuiltin s_formAssetGetIndex("asset_get_index");

constexpr std::string_view kFormHttps = "https://";

// Looks the index up on the first call and keeps it in the caller's variable. asset_get_index
// answers -1 for a name it doesn't know, which leaves the cache negative, so the next call asks
// again.
double FormObjectNamed(CInstance* self, CInstance* other, const char* name, double& cached) {
  if (cached < 0) {
    QJRValue asset(name);
    cached = Call(s_formAssetGetIndex, self, other, {&asset}).asReal();
  }
  return cached;
}

}  // namespace

FeedbackUpload FeedbackAddressOf(const char* endpoint, std::string_view path) {
  FeedbackUpload upload;
  const std::string address = endpoint != nullptr ? endpoint : "";
  if (address.empty()) {
    upload.why = std::string("no endpoint address (set ") + kFeedbackEndpointVariable + ")";
    return upload;
  }
  if (address.compare(0, kFormHttps.size(), kFormHttps) != 0) {
    upload.why = std::string(kFeedbackEndpointVariable) + " is not an https address";
    return upload;
  }
  // The authority runs to the first "/", "?" or "#"; user information before
  // an "@" is no part of the host.
  const size_t start = kFormHttps.size();
  const size_t end = std::min(address.find_first_of("/?#", start), address.size());
  std::string authority = address.substr(start, end - start);
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  // A path appended behind a "?" or "#" would land in the query or fragment instead of extending
  // the address's path.
  if (authority.empty() || address.find_first_of("?#", start) != std::string::npos) {
    upload.why = std::string(kFeedbackEndpointVariable) + " is not an address the requests can extend";
    return upload;
  }
  upload.host = authority;
  upload.url = address + (address.back() == '/' ? "" : "/") + std::string(path);
  return upload;
}

FeedbackUpload FeedbackUploadOf(const char* endpoint, const char* token) {
  if (endpoint == nullptr || *endpoint == '\0' || token == nullptr || *token == '\0') {
    FeedbackUpload upload;
    upload.why = std::string("no upload address or token (set ") + kFeedbackEndpointVariable + " and " +
                 kFeedbackTokenVariable + ")";
    return upload;
  }
  FeedbackUpload upload = FeedbackAddressOf(endpoint, kFeedbackUploadPath);
  // A refused address goes back with its reason and without the token.
  if (!upload.url.empty()) upload.token = token;
  return upload;
}

FeedbackUpload FeedbackUploadSettings() {
  return FeedbackUploadOf(std::getenv(kFeedbackEndpointVariable), std::getenv(kFeedbackTokenVariable));
}

// Base64 may hold "+", "/" and "="; a form decoder reads a bare "+" as a space, so the data is
// encoded like the other two values.
std::string FeedbackUploadBody(std::string_view token, std::string_view name, std::string_view base64) {
  return "t=" + game_text::PercentEncoded(token) + "&name=" + game_text::PercentEncoded(name) +
         "&data=" + game_text::PercentEncoded(base64);
}

FeedbackReply FeedbackReplyOf(double formRequest, double id, double status, std::string_view result,
                              bool connectionFailure, int resends) {
  // A negative formRequest means no request is out, so an event whose id is also -1 must not match
  // it.
  if (formRequest < 0 || id != formRequest) return FeedbackReply::kIgnore;
  if (status > 0) return FeedbackReply::kIgnore;                           // progress of the transfer
  if (status != 0 || connectionFailure) return FeedbackReply::kShowError;  // a failed transfer
  // A finished transfer isn't enough: the marker must stand somewhere in the reply.
  if (result.find(kFeedbackSuccessMarker) != std::string_view::npos) return FeedbackReply::kClose;
  // With the limit of 3, resends of 0, 1 and 2 ask for another try and 3 shows the error. The
  // count comes in as an argument, so keeping it is the caller's part.
  return resends < kFeedbackMaxResends ? FeedbackReply::kResend : FeedbackReply::kShowError;
}

const char* FeedbackOsName(double code) {
  static constexpr std::pair<double, const char*> kNames[] = {
      {0, "Windows"},
      {24, "Pomelox"},
      {6, "Linux"},
      {1, "macOS"},
      {3, "iOS"},
      {20, "TvOS Apple"},
      {4, "Android"},
      {14, "PlayStation 4"},
      {22, "PlayStation 5"},
      {23, "Xbox Série X/S"},
      {21, "Nintendo Switch"},
      {-1, "SO desconhecido"},
  };
  for (const auto& [known, name] : kNames)
    if (known == code) return name;
  // Reached for codes such as 2 that no row lists; -1 has a name of its own in the table.
  return "";
}

double FeedbackFormObject(CInstance* self, CInstance* other) {
  // One static per function, so each object name keeps its own index.
  static double index = -1;
  return FormObjectNamed(self, other, "obj_ridizado_get", index);
}
double FeedbackRingObject(CInstance* self, CInstance* other) {
  static double index = -1;
  return FormObjectNamed(self, other, "obj_ridizado_controller", index);
}
double FeedbackPlanningObject(CInstance* self, CInstance* other) {
  static double index = -1;
  return FormObjectNamed(self, other, "obj_planejamento_controller", index);
}

}  // namespace game_code
