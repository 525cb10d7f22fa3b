#include <gtest/gtest.h>

#include "Files/IO/GameTitle.h"

namespace {

// A leading quote costs the last character too, whatever it is: "ab without a closing quote gives
// a.
TEST(GameTitle, SurroundingQuotesAreDropped) {
  const struct {
    const char* given;
    const char* shown;
  } cases[] = {{"\"Kazmer\"", "Kazmer"}, {"Kazmer", "Kazmer"}, {"\"", ""}, {"\"ab", "a"}, {nullptr, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given != nullptr ? c.given : "(null)");
    PropagateGameName(c.given);
    PropagateCopyright(c.given);
    EXPECT_EQ(Platform_DisplayedGameName(), c.shown);
    EXPECT_EQ(Platform_DisplayedCopyright(), c.shown);
  }
  GameTitle_Reset();
  EXPECT_EQ(Platform_DisplayedGameName(), "");
}

}  // namespace
