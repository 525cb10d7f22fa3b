/*
 * Checks the layer group's registered names against a stored list, and that sample tilemap,
 * tileset and text names no longer answer with the placeholder's message.
 */
#include "tests/Files/Function/Common/NameListSupport.h"
#include "tests/Files/Function/Layer/LayerBuiltinsTestSupport.h"

namespace layer_builtins_test {
namespace {

TEST_F(LayerBuiltinsTest, RegistersTheGroupInOrderWithItsCounts) {
  EXPECT_EQ(RegisteredNames(), ReadNameList("layer_names.txt"));
}

TEST_F(LayerBuiltinsTest, TheTilemapAndTilesetFamiliesAreBoundByTheGroup) {
  for (const char* name : {"tilemap_get", "tileset_get_uvs", "tile_set_index", "tileset_get_info"}) {
    SCOPED_TRACE(name);
    // Any other error passes, since the number 0 need not name anything these built-ins accept.
    EXPECT_EQ(ErrorOf(name, {Number(0)}).find("is not available yet"), std::string::npos);
  }
}

TEST_F(LayerBuiltinsTest, TheTextFamilyIsBoundByTheGroup) {
  for (const char* name : {"layer_text_get_id", "layer_text_create", "layer_text_get_wrap"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorOf(name, {Number(0)}).find("is not available yet"), std::string::npos);
  }
}

}  // namespace
}  // namespace layer_builtins_test
