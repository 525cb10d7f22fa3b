// The feedback viewer's rules without the runtime: which reply-supplied ids
// and zip addresses it uses, the status cycle, and the status body that a
// standard form decoder gives back whole.
#include <gtest/gtest.h>

#include <string>

#include "game/code/feedback/FeedbackViewer.h"

namespace {

using namespace game_code;

TEST(FeedbackViewer, OnlyPlainIdsNameDownloads) {
  const struct {
    std::string id;
    bool usable;
  } cases[] = {
      {"87", true},
      {"abc_DEF-9", true},
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      {"", false},
      {"../x", false},
      {"a/b", false},
      {"a b", false},
      {"a.zip", false},
      {"\xc3\xa9", false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(FeedbackIdUsable(c.id), c.usable) << c.id;
}

TEST(FeedbackViewer, ZipAddressesStayOnTheEndpointsOrigin) {
  const std::string endpoint = "https://127.0.0.1:8443/";
  const struct {
    const char* zip;
    bool usable;
  } cases[] = {
      {"https://127.0.0.1:8443/zips/f_1.zip", true},
      {"HTTPS://127.0.0.1:8443/zips/f_1.zip", true},
      {"https://127.0.0.1:8443", false},
      {"https://127.0.0.1:8444/zips/f_1.zip", false},
      {"http://127.0.0.1:8443/zips/f_1.zip", false},
      {"https://127.0.0.1:8443.evil.example/f.zip", false},
      {"https://127.0.0.1:8443@evil.example/f.zip", false},
      {"https://evil.example/f.zip", false},
      {"file:///etc/passwd", false},
      {"/zips/f_1.zip", false},
      {"_noone_", false},
  };
  for (const auto& c : cases) EXPECT_EQ(FeedbackZipUsable(c.zip, endpoint), c.usable) << c.zip;
  EXPECT_FALSE(FeedbackZipUsable("https://127.0.0.1:8443/f.zip", "")) << "no endpoint, no download";
}

TEST(FeedbackViewer, StatusCyclesAndItsBodyIsEncoded) {
  EXPECT_EQ(FeedbackStatusNext("novo"), "descartado");
  EXPECT_EQ(FeedbackStatusNext("descartado"), "validado");
  EXPECT_EQ(FeedbackStatusNext("validado"), "novo");
  EXPECT_EQ(FeedbackStatusNext("_noone_"), "_noone_");
  EXPECT_EQ(FeedbackStatusBody("87", "novo", "Tok3n"), "id=87&status=novo&t=Tok3n");
  EXPECT_EQ(FeedbackStatusBody("8&t=x", "v a", "+/="), "id=8%26t%3Dx&status=v%20a&t=%2B%2F%3D");
}

}  // namespace
