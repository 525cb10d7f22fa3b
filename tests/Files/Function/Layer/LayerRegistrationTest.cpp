#include "tests/Files/Function/Common/NameListSupport.h"
#include "tests/Files/Function/Layer/LayerBuiltinsTestSupport.h"

namespace layer_builtins_test {
namespace {

TEST_F(LayerBuiltinsTest, RegistersTheGroupInOrderWithItsCounts) {
  EXPECT_EQ(RegisteredNames(), ReadNameList("layer_names.txt"));
}

TEST_F(LayerBuiltinsTest, NamesOfUnbuiltFamiliesRaiseNotAvailableYet) {
  for (const char* name : {"tilemap_get", "tileset_get_uvs", "layer_sequence_create", "layer_text_get_id"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorOf(name, {Number(0)}), std::string(name) + " is not available yet");
  }
}

}  // namespace
}  // namespace layer_builtins_test
