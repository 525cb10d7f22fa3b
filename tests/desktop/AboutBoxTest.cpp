// The about box's title and text from the propagated name, copyright and
// the runner's version.
#include <gtest/gtest.h>

#include "Files/IO/GameTitle.h"
#include "Files/Runner/PlatformSetup.h"
#include "desktop/AboutBox.h"

namespace {

TEST(AboutBox, NameVersionAndCopyrightOrTheDefaultLine) {
  struct Case {
    const char* name;
    const char* copyright;
    const char* title;
    const char* text;
  };
  const Case cases[] = {
      {"\"My Game\"", "(c) Me", "About My Game", "My Game\nVersion 1.2.3\n(c) Me"},
      {"Game", nullptr, "About Game", "Game\nVersion 1.2.3\nAll rights reserved."},
      {nullptr, "(c) Me", "About", "Version 1.2.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The propagated texts are process-wide, so without this reset the third row, which propagates
    // no name, could still see "Game" from the second.
    GameTitle_Reset();
    PlatformSetup_Reset();
    g_MajorVersion = 1;
    g_MinorVersion = 2;
    g_BuildVersion = 3;
    if (c.name != nullptr) PropagateGameName(c.name);
    PropagateCopyright(c.copyright);
    const AboutText about = AboutBox_Text();
    EXPECT_EQ(about.title, c.title);
    EXPECT_EQ(about.text, c.text);
  }
  GameTitle_Reset();
  PlatformSetup_Reset();
}

}  // namespace
