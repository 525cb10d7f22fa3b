// The feedback form's shared helpers (not a script of the game): the upload's
// settings and body, the reading of a reply, the platform names and the
// look-ups of the form's objects.
#include "game/code/feedback/FeedbackForm.h"

#include <cstdlib>
#include <utility>

#include "game/code/system/CodeValues.h"

namespace game_code {

namespace {

QJBuiltin s_formAssetGetIndex("asset_get_index");

constexpr std::string_view kFormHttps = "https://";

double FormObjectNamed(CInstance* self, CInstance* other, const char* name, double& cached) {
  if (cached < 0) {
    QJRValue asset(name);
    cached = Call(s_formAssetGetIndex, self, other, {&asset}).asReal();
  }
  return cached;
}

bool FormUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

FeedbackUpload FeedbackUploadOf(const char* endpoint, const char* token) {
  FeedbackUpload upload;
  const std::string address = endpoint != nullptr ? endpoint : "";
  if (address.empty() || token == nullptr || *token == '\0') {
    upload.why = std::string("no upload address or token (set ") + kFeedbackEndpointVariable + " and " +
                 kFeedbackTokenVariable + ")";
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
  if (authority.empty() || address.find_first_of("?#", start) != std::string::npos) {
    upload.why = std::string(kFeedbackEndpointVariable) + " is not an address the upload can extend";
    return upload;
  }
  upload.host = authority;
  upload.url = address + (address.back() == '/' ? "" : "/") + kFeedbackUploadPath;
  upload.token = token;
  return upload;
}

FeedbackUpload FeedbackUploadSettings() {
  return FeedbackUploadOf(std::getenv(kFeedbackEndpointVariable), std::getenv(kFeedbackTokenVariable));
}

std::string PercentEncoded(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(value.size() + value.size() / 8);
  for (const char byte : value) {
    const auto c = static_cast<unsigned char>(byte);
    if (FormUnreserved(c)) {
      encoded += byte;
      continue;
    }
    encoded += '%';
    encoded += kHex[c >> 4];
    encoded += kHex[c & 15];
  }
  return encoded;
}

std::string FeedbackUploadBody(std::string_view token, std::string_view name, std::string_view base64) {
  return "t=" + PercentEncoded(token) + "&name=" + PercentEncoded(name) + "&data=" + PercentEncoded(base64);
}

FeedbackReply FeedbackReplyOf(double formRequest, double id, double status, std::string_view result,
                              bool connectionFailure, int resends) {
  if (formRequest < 0 || id != formRequest) return FeedbackReply::kIgnore;
  if (status > 0) return FeedbackReply::kIgnore;                           // progress of the transfer
  if (status != 0 || connectionFailure) return FeedbackReply::kShowError;  // a failed transfer
  if (result.find(kFeedbackSuccessMarker) != std::string_view::npos) return FeedbackReply::kClose;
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
  return "";
}

double FeedbackFormObject(CInstance* self, CInstance* other) {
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
