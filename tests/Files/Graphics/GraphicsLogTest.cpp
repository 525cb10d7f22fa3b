#include "Files/Graphics/GraphicsLog.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/common/graphics/CapturedConsole.h"

// A driver's extension list is several kilobytes: it must reach the console
// whole, newline included, or the next line runs on from its cut end.
TEST(GraphicsLog, LinesOfAnyLengthReachTheConsoleWhole) {
  for (size_t size : {0u, 10u, 1022u, 1023u, 1024u, 6000u}) {
    CapturedConsole console;
    const std::string text(size, 'x');
    GraphicsLog("Extensions: %s\n", text.c_str());
    ASSERT_EQ(console.lines.size(), 1u) << size;
    EXPECT_EQ(console.lines[0], "Extensions: " + text + "\n") << size;
  }
}
