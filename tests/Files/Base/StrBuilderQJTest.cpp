/*
 * Appends formatted text to a builder and compares the result with a plain std::string or literal,
 * covering the edge of the free space, repeated growth and a failed conversion.
 */
#include <gtest/gtest.h>

#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Base/StrBuilderQJ.h"

namespace {

TEST(StrBuilderQJ, TextOfEveryLengthAroundTheFreeSpaceArrivesWhole) {
  for (int extra = -2; extra <= 2; ++extra) {
    SCOPED_TRACE(extra);
    QJStrBuilderQJ builder;
    builder.AddFormat("%s", "start");
    // One byte is set aside for the terminator. With the added "!" the appended text is from free
    // - 1 to free + 3 characters long, so an exact fit happens at extra = -1.
    const int free = builder.Capacity() - builder.Length() - 1;
    const std::string text(static_cast<size_t>(free + extra), 'x');
    const std::string tail = text + "!";
    builder.AddFormat("%s", tail.c_str());
    EXPECT_EQ(std::string(builder.c_str()), "start" + tail);
    EXPECT_EQ(builder.Length(), static_cast<int32_t>(5 + tail.size()));
    EXPECT_GT(builder.Capacity(), builder.Length());
  }
}

TEST(StrBuilderQJ, GrowsAcrossManyAppendsAndCopiesOut) {
  QJStrBuilderQJ builder;
  EXPECT_STREQ(builder.c_str(), "");
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    builder.AddFormat("\"k%d\":\"%s\",", i, "v");
    expected += "\"k" + std::to_string(i) + "\":\"v\",";
  }
  EXPECT_EQ(std::string(builder.c_str()), expected);
  char* copy = builder.Copy();
  EXPECT_EQ(std::string(copy), expected);
  // The copy belongs to the caller and goes back through the manager.
  MemoryManager::Free(copy);
}

}  // namespace

namespace {

TEST(StrBuilderQJ, TextThatCannotBeFormattedAppendsNothingAndReturns) {
  QJStrBuilderQJ builder;
  builder.AddFormat("%s", "kept");
  // A lone surrogate has no multibyte form: the conversion fails every time.
  const wchar_t invalid[] = {static_cast<wchar_t>(0xD800), 0};
  builder.AddFormat("%ls", invalid);
  EXPECT_STREQ(builder.c_str(), "kept");
  // A further append shows that the failure left the length and terminator usable.
  builder.AddFormat("%s", "!");
  EXPECT_STREQ(builder.c_str(), "kept!");
}

}  // namespace
