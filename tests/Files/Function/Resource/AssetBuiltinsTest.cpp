// asset_get_index, asset_get_type and asset_get_ids over the installed
// tables, scripts and the built-in registry.
#include <functional>
#include <iterator>

#include "Files/Code/AssetLookup.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/RefArray.h"
#include "tests/Files/Function/Resource/ResourceTestSupport.h"

namespace {

// Looks assets up by name, by reference and by kind through the asset built-ins, and checks
// whether the answer is a typed reference, a plain index or -1. The tests fill the sprite table,
// the script table and the function registry themselves and derive the expected indices from what
// they added. This empty body only gives the script entry something to point at and is not called
// here.
void ScriptBody(CInstance*, CInstance*) {}
// The body's parameters differ from those of PFUNC_QJC, so the pointer is cast by way of void*. It
// serves for registration only.
QJCompiledFunction g_script = {"kzl_Script_scr_one",
                               reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(ScriptBody)), nullptr};

class AssetBuiltins : public ResourceTest {};

TEST_F(AssetBuiltins, NamesGiveReferencesAndReferencesGivePlainIndices) {
  Sprite_AddEmpty();
  // The second sprite is used so that its index is 1; an index of 0 could be mistaken for a
  // default.
  const int sprite = Sprite_AddEmpty();  // "__newsprite1"
  const RValue reference = Call("asset_get_index", {Text("__newsprite1")});
  EXPECT_TRUE(IsRef(reference, REFTYPE_SPRITE, sprite));
  // Given a reference, the function strips the type and answers the bare number, the reverse of
  // the lookup by name.
  const RValue plain = Call("asset_get_index", {reference});
  EXPECT_EQ(plain.Kind(), VALUE_REAL);
  EXPECT_EQ(plain.val, sprite);
  EXPECT_EQ(Call("asset_get_type", {Text("__newsprite1")}).val, ASSET_SPRITE);
  EXPECT_EQ(Call("asset_get_type", {reference}).val, ASSET_SPRITE);

  const int builtin = Function_FindBuiltin("sprite_exists");
  EXPECT_TRUE(IsRef(Call("asset_get_index", {Text("sprite_exists")}), REFTYPE_SCRIPT, builtin));
  EXPECT_EQ(Call("asset_get_type", {Text("sprite_exists")}).val, ASSET_SCRIPT);
}

TEST_F(AssetBuiltins, MissesAreMinusOne) {
  // Each call takes over its argument, so every call gets a new one.
  const std::function<RValue()> cases[] = {[] { return Text("no_such_asset"); }, [] { return Number(3); },
                                           [] { return Ref(REFTYPE_DS_MAP, 0); },
                                           [] { return Ref(REFTYPE_INSTANCE, 100001); }};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const auto& make = cases[i];
    const RValue& index = Call("asset_get_index", {make()});
    EXPECT_EQ(index.Kind(), VALUE_REAL);
    EXPECT_EQ(index.val, -1);
    EXPECT_EQ(Call("asset_get_type", {make()}).val, -1);
  }
}

TEST_F(AssetBuiltins, IdsListOneKind) {
  Sprite_AddEmpty();
  Sprite_AddEmpty();
  // Leaves slot 0 empty while slot 1 is in use, so the list has to skip the gap and keep the index
  // 1.
  Sprite_Delete(0);
  Script_StubAdd(&g_script, false);
  // Splits each packed 64-bit value into its reference type and index, so that both are compared.
  auto ids = [&](int kind) {
    const RValue& array = Call("asset_get_ids", {Number(kind)});
    EXPECT_EQ(array.Kind(), VALUE_ARRAY);
    std::vector<std::pair<uint32_t, int>> out;
    for (int i = 0; i < array.pRefArray->m_length; ++i)
      out.emplace_back(RefTypeOf(array.pRefArray->m_Array[i].v64),
                       RefIndexOf(array.pRefArray->m_Array[i].v64));
    return out;
  };
  using Ids = std::vector<std::pair<uint32_t, int>>;
  EXPECT_EQ(ids(ASSET_SPRITE), (Ids{{REFTYPE_SPRITE, 1}}));
  EXPECT_EQ(ids(ASSET_SCRIPT), (Ids{{REFTYPE_SCRIPT, 100000}}));
  // Kinds without a table, kinds out of range and a kind with nothing installed all give an empty
  // array and not an error.
  for (int kind : {12, -1, 14, int(ASSET_SOUND)}) EXPECT_TRUE(ids(kind).empty()) << kind;
}

}  // namespace
