// The player id's text form: "T_" and nine digits, the leading ones zeros.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/code/feedback/FeedbackScreens.h"

namespace {

TEST(PlayerIdText, NumbersArePaddedToNineDigits) {
  const struct {
    uint32_t number;
    const char* id;
  } cases[] = {
      {42, "T_000000042"}, {0, "T_000000000"}, {999999999, "T_999999999"}, {100000000, "T_100000000"}};
  for (const auto& c : cases) EXPECT_EQ(game_code::PlayerIdOf(c.number), c.id) << c.number;
}

}  // namespace
