/*
 * Nests Setting objects on one global int and checks that each puts back the value it found,
 * whether its scope ends normally or through an exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Files/Base/Setting.h"

namespace {

int g_depth = 3;

TEST(Setting, HoldsTheValueForTheScopeAndRestoresOnEveryWayOut) {
  {
    Setting<int> inner(g_depth, 7);
    EXPECT_EQ(g_depth, 7);
    {
      Setting<int> nested(g_depth, 9);
      EXPECT_EQ(g_depth, 9);
    }
    EXPECT_EQ(g_depth, 7);
  }
  EXPECT_EQ(g_depth, 3);
  EXPECT_THROW(
      {
        Setting<int> thrown(g_depth, 5);
        throw std::runtime_error("script error");
      },
      std::runtime_error);
  EXPECT_EQ(g_depth, 3);
}

}  // namespace
