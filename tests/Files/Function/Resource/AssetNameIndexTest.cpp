// The tables answer finds by name from an index built on first use: every
// change after a lookup (add, delete, rename, load, a timeline moving down)
// must show in the next lookup, with the same precedence a scan gives.
#include <string>

#include "Files/Code/AssetLookup.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Object/ObjectKZ.h"
#include "tests/Files/Function/Resource/ResourceTestSupport.h"

namespace {

RValue& NoScript(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }
QJCompiledFunction g_scripts[] = {{"kzl_Script_twice", NoScript, nullptr},
                                  {"twice", NoScript, nullptr},
                                  {"kzl_Script_later", NoScript, nullptr}};

class AssetNameIndex : public ResourceTest {};

TEST_F(AssetNameIndex, ChangesAfterALookupShowInTheNext) {
  EXPECT_EQ(Path_Find("__newpath0"), -1);
  Path_Add();
  Path_Add();
  EXPECT_EQ(Path_Find("__newpath1"), 1);
  Path_Delete(1);
  EXPECT_EQ(Path_Find("__newpath1"), -1);
  Path_Assign(1, 0);  // an unnamed path in the emptied slot
  EXPECT_EQ(Path_Find(""), 1);

  EXPECT_EQ(TimeLine_Find("__newtimeline1"), -1);
  TimeLine_Add();
  TimeLine_Add();
  EXPECT_EQ(TimeLine_Find("__newtimeline1"), 1);
  TimeLine_Delete(0);  // the later one moves down a slot
  EXPECT_EQ(TimeLine_Find("__newtimeline1"), 0);
  EXPECT_EQ(TimeLine_Find("__newtimeline0"), -1);

  EXPECT_EQ(Room_Find("__newroom0"), -1);
  Room_Add();
  EXPECT_EQ(Room_Find("__newroom0"), 0);

  const int object = Object_Add();
  EXPECT_EQ(Object_Find("obj_renamed"), -1);
  Object_Data(object)->SetName("obj_renamed");
  EXPECT_EQ(Object_Find("obj_renamed"), object);
  Object_Delete(object);
  EXPECT_EQ(Object_Find("obj_renamed"), -1);
}

TEST_F(AssetNameIndex, ScriptsAreFoundWithAndWithoutTheirPrefixTheLatestFirst) {
  EXPECT_EQ(Script_Find_Id("twice"), -1);
  Script_StubAdd(&g_scripts[0], false);
  EXPECT_EQ(Script_Find_Id("twice"), 100000);
  EXPECT_EQ(Script_Find_Id("kzl_Script_twice"), 100000);
  Script_StubAdd(&g_scripts[1], false);
  EXPECT_EQ(Script_Find_Id("twice"), 100001);             // the later entry wins
  EXPECT_EQ(Script_Find_Id("kzl_Script_twice"), 100000);  // only the first has that table name
  Script_StubAdd(&g_scripts[2], false);
  EXPECT_EQ(Script_Find_Id("later"), 100002);
  EXPECT_EQ(Script_Find_Id("kzl_Script_"), -1);
}

// Sprites and built-ins keep a filter of their names beside their maps; a
// name added after a lookup, even past the filter's size, must still be found.
TEST_F(AssetNameIndex, SpritesAndBuiltinsAddedAfterALookupAreFound) {
  int kind = -1;
  EXPECT_EQ(ResourceGetTypeIndex("__newsprite0", &kind), -1);
  for (int i = 0; i < 300; ++i) {
    const int sprite = Sprite_AddEmpty();
    const std::string name = "__newsprite" + std::to_string(sprite);
    ASSERT_EQ(ResourceGetTypeIndex(name.c_str(), &kind), sprite);
    ASSERT_EQ(kind, ASSET_SPRITE);
  }
  ASSERT_TRUE(Sprite_Delete(7));
  EXPECT_EQ(Sprite_Find("__newsprite7"), -1);
  EXPECT_EQ(Sprite_Find("__newsprite8"), 8);

  EXPECT_EQ(Function_FindBuiltin("index_test_late_builtin"), -1);
  Function_Add("index_test_late_builtin", nullptr, 0, false);
  EXPECT_EQ(Function_FindBuiltin("index_test_late_builtin"), the_numb - 1);
  EXPECT_EQ(ResourceGetTypeIndex("index_test_late_builtin", &kind), the_numb - 1);
  EXPECT_EQ(kind, ASSET_SCRIPT);
}

}  // namespace
