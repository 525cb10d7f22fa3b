// The feedback upload's rules without the runtime: the settings an upload
// needs, the form body a standard decoder gives back whole, which replies
// close, resend or show the error, and the platform names of the record.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/code/feedback/FeedbackForm.h"
#include "game/code/system/TextRules.h"

namespace {

using namespace game_code;

// A standard form decoder: "+" is a blank, %XX a byte.
std::map<std::string, std::string> DecodedForm(const std::string& body) {
  std::map<std::string, std::string> fields;
  size_t start = 0;
  while (start <= body.size()) {
    const size_t end = std::min(body.find('&', start), body.size());
    const std::string pair = body.substr(start, end - start);
    const size_t equals = pair.find('=');
    std::string value;
    for (size_t i = equals + 1; i < pair.size(); ++i) {
      if (pair[i] == '+') {
        value += ' ';
      } else if (pair[i] == '%' && i + 2 < pair.size()) {
        value += char(std::stoi(pair.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        value += pair[i];
      }
    }
    fields[pair.substr(0, equals)] = value;
    start = end + 1;
  }
  return fields;
}

TEST(FeedbackUpload, TheBodyDecodesToItsValuesWholePlusesIncluded) {
  const std::string base64 = "AB+/cd==";
  const std::string body = FeedbackUploadBody("tok3n", "feedback_x.zip", base64);
  EXPECT_EQ(body, "t=tok3n&name=feedback_x.zip&data=AB%2B%2Fcd%3D%3D");
  const auto fields = DecodedForm(body);
  EXPECT_EQ(fields.at("t"), "tok3n");
  EXPECT_EQ(fields.at("name"), "feedback_x.zip");
  EXPECT_EQ(fields.at("data"), base64);
  std::string every;
  for (int c = 0; c < 256; ++c) every += char(c);
  const std::string encoded = game_text::PercentEncoded(every);
  EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%"),
            std::string::npos);
  EXPECT_EQ(DecodedForm("v=" + encoded).at("v"), every);
}

TEST(FeedbackUpload, TheSettingsNeedAnHttpsEndpointAndAToken) {
  static constexpr char kToken[] = "s3cr3tT0k";
  const struct {
    const char* endpoint;
    const char* token;
    const char* url;  // "" when refused
    const char* host;
  } cases[] = {
      {"https://example.org/", kToken, "https://example.org/REZeDIDa/Quorimba/RidizAdo/UploadFeedback.php",
       "example.org"},
      {"https://127.0.0.1:8443", kToken,
       "https://127.0.0.1:8443/REZeDIDa/Quorimba/RidizAdo/UploadFeedback.php", "127.0.0.1:8443"},
      {"https://me@example.org/base/", kToken,
       "https://me@example.org/base/REZeDIDa/Quorimba/RidizAdo/UploadFeedback.php", "example.org"},
      {"http://example.org/", kToken, "", ""},
      {"https://example.org/?q=1", kToken, "", ""},
      {"https://", kToken, "", ""},
      {"https://example.org/", "", "", ""},
      {"https://example.org/", nullptr, "", ""},
      {"", kToken, "", ""},
      {nullptr, kToken, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.endpoint ? c.endpoint : "(unset)") + " / " + (c.token ? c.token : "(unset)"));
    const FeedbackUpload upload = FeedbackUploadOf(c.endpoint, c.token);
    EXPECT_EQ(upload.url, c.url);
    EXPECT_EQ(upload.host, c.host);
    EXPECT_EQ(upload.why.empty(), !upload.url.empty());
    // The reason never carries the token.
    if (c.token != nullptr && *c.token != '\0') {
      EXPECT_EQ(upload.why.find(c.token), std::string::npos);
    }
  }
}

TEST(FeedbackUpload, OnlyTheFormsOwnFinishedRequestChangesTheForm) {
  using R = FeedbackReply;
  const std::string marker = kFeedbackSuccessMarker;
  const struct {
    double formRequest, id, status;
    std::string result;
    bool connectionFailure;
    int resends;
    R expected;
  } cases[] = {
      {7, 7, 0, "ok " + marker, false, 0, R::kClose},
      {7, 7, 0, marker + " in a 500 page", false, 0, R::kClose},
      {7, 7, 0, "no marker", false, 0, R::kResend},
      {7, 7, 0, "no marker", false, kFeedbackMaxResends - 1, R::kResend},
      {7, 7, 0, "no marker", false, kFeedbackMaxResends, R::kShowError},
      {7, 7, 0, "[_][__SUCESSO__]", false, 0, R::kResend},
      {7, 7, -1, "", false, 0, R::kShowError},
      {7, 7, 0, "IOException", true, 0, R::kShowError},
      {7, 7, 1, "", false, 0, R::kIgnore},  // progress of the transfer
      {7, 8, 0, marker, false, 0, R::kIgnore},
      {-1, -1, 0, marker, false, 0, R::kIgnore},  // no request of the form's yet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result + " id " + std::to_string(c.id) + " status " + std::to_string(c.status));
    EXPECT_EQ(FeedbackReplyOf(c.formRequest, c.id, c.status, c.result, c.connectionFailure, c.resends),
              c.expected);
  }
}

TEST(FeedbackUpload, PlatformNamesByCode) {
  const std::pair<double, std::string> cases[] = {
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
      {2, ""},
      {6.5, ""},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(FeedbackOsName(code), name) << code;
}

}  // namespace
