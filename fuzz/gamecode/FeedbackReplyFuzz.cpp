// The feedback form's reading of Async HTTP results over random maps: the
// form's request id, the event's id and status (any double, NaN included),
// any result text, the connection-failure answer and the resends so far.
// Only the form's own finished request may close or resend; a close needs
// the marker; resends stop at the cap. And the form body of any token, name
// and Base64 text decodes back to the three values.
//
// Input: 8 bytes form id, 8 bytes id, 8 bytes status, 1 byte flags and
// resends, then the result text; the same bytes split in three make the body.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "game/code/feedback/FeedbackForm.h"

namespace {

double ReadDouble(const uint8_t* data) {
  double value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

std::string Decoded(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      decoded += char(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      decoded += text[i] == '+' ? ' ' : text[i];
    }
  }
  return decoded;
}

void CheckBody(std::string_view bytes) {
  const size_t third = bytes.size() / 3;
  const std::string_view token = bytes.substr(0, third), name = bytes.substr(third, third),
                         data = bytes.substr(2 * third);
  const std::string body = game_code::FeedbackUploadBody(token, name, data);
  const std::string_view parts[] = {token, name, data};
  const char* const keys[] = {"t=", "name=", "data="};
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t end = std::min(body.find('&', start), body.size());
    const std::string_view field = std::string_view(body).substr(start, end - start);
    if (field.substr(0, std::strlen(keys[i])) != keys[i]) std::abort();
    if (Decoded(field.substr(std::strlen(keys[i]))) != parts[i]) std::abort();
    start = end + 1;
  }
  if (start <= body.size()) std::abort();  // no fourth field
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckBody(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size < 25) return 0;
  const double formRequest = ReadDouble(data), id = ReadDouble(data + 8), status = ReadDouble(data + 16);
  const bool failure = data[24] & 1;
  const int resends = data[24] >> 1;
  const std::string_view result(reinterpret_cast<const char*>(data + 25), size - 25);
  using game_code::FeedbackReply;
  const FeedbackReply reply = game_code::FeedbackReplyOf(formRequest, id, status, result, failure, resends);
  const bool own = formRequest >= 0 && id == formRequest && status == 0 && !failure;
  const bool marked = result.find(game_code::kFeedbackSuccessMarker) != std::string_view::npos;
  if (reply == FeedbackReply::kClose && !(own && marked)) std::abort();
  if (reply == FeedbackReply::kResend && !(own && !marked && resends < game_code::kFeedbackMaxResends))
    std::abort();
  if (reply == FeedbackReply::kShowError && (formRequest < 0 || id != formRequest || status > 0))
    std::abort();
  if (reply == FeedbackReply::kIgnore && formRequest >= 0 && id == formRequest && !(status > 0)) std::abort();
  return 0;
}
