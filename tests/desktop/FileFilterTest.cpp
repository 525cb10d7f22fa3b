// The file types a file-panel filter allows.
#include <gtest/gtest.h>

#include "desktop/FileFilter.h"

namespace {

TEST(FileFilter, PatternListsGiveTheirTypesAndMatchAllGivesNoRestriction) {
  using Types = std::vector<std::string>;
  struct Case {
    const char* filter;
    bool restricted;
    Types types;
  };
  // With bars, descriptions and pattern lists alternate, so the trailing "Other" has no patterns
  // and adds no type. A "*" beside other types stays in the list instead of lifting the
  // restriction.
  const Case cases[] = {
      {"*.txt", true, {"txt"}},
      {"*.*", false, {}},
      {"*", false, {}},
      {".*", false, {}},
      {"", false, {}},
      {"Images|*.png;*.jpg|All|*.*", true, {"png", "jpg", "*"}},
      {"Text|*.txt|Other", true, {"txt"}},
      {"Only a description|", true, {}},
      {"Odd|*.png;;*.|More", true, {"png"}},  // empty pieces are no types
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    const auto types = parseFilterString(c.filter);
    // No value means no restriction, which differs from an empty list: "Only a description|" is
    // restricted, yet to no types.
    ASSERT_EQ(types.has_value(), c.restricted);
    if (types) {
      EXPECT_EQ(*types, c.types);
    }
  }
}

}  // namespace
