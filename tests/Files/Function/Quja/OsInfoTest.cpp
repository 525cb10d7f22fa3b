/*
 * Checks the map that Os_Get_Info fills with GL strings, first with no source installed, then with
 * a stub source whose overlong version text must come back cut.
 */
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/Quja/OsInfo.h"
#include "Files/IO/GLStrings.h"

namespace {

// A missing key and a non-string value give different marker texts, so neither can pass for an
// empty string.
std::string Entry(CDS_Map* map, const char* key) {
  const QJRValue name(key);
  const MapStore* found = map->Find(&name);
  if (found == nullptr) return "<missing>";
  const char* text = RValue_StringText(&found->m_value);
  return text != nullptr ? text : "<not a string>";
}

TEST(OsInfo, TheMapHoldsTheGLStringsCutAndEmptyBeforeAContext) {
  int index = Os_Get_Info();
  CDS_Map* map = GetDsMap(index);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->Size(), 3);
  EXPECT_EQ(Entry(map, "gl_vendor_string"), "");
  DestroyDsMap(index);

  Platform_SetGLStringSource([] { return PlatformGLStrings{"Mesa", "llvmpipe", std::string(3000, 'v')}; });
  index = Os_Get_Info();
  map = GetDsMap(index);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(Entry(map, "gl_vendor_string"), "Mesa");
  EXPECT_EQ(Entry(map, "gl_renderer_string"), "llvmpipe");
  // 3000 characters go in and the first 2047 come out.
  EXPECT_EQ(Entry(map, "gl_version_string"), std::string(2047, 'v'));
  DestroyDsMap(index);
  // The source outlives the test unless it is taken out here.
  Platform_SetGLStringSource(nullptr);
}

}  // namespace
