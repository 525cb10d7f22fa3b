// The asset tag built-ins: identifying an asset by name, reference or index
// and kind (with their errors), tag arguments as strings or arrays, and the
// answers of the tag manager as script values.
#include <string>
#include <vector>

#include "Files/Code/AssetLookup.h"
#include "Files/Code/RefArray.h"
#include "Files/Tags/TagManager.h"
#include "tests/Files/Function/Resource/ResourceTestSupport.h"
#include "tests/common/ConsoleCapture.h"

namespace {

// Tags sprites and a path, then asks the tag built-ins about them with the asset given as a name,
// a reference, or an index with its kind. Every test starts from the same state: sprites 0 to 3,
// path 0, and the tag "t1" on sprite 3 and on the path. TagArray builds the array arguments and
// Strings turns array answers back into plain text for comparison. The tag manager is global, so
// it is reset both before and after each test.
class AssetTagBuiltins : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    CTagManager::Reset();
    // The tests use these indices and generated names directly, so the number and order of the
    // additions matter.
    for (int i = 0; i < 4; ++i) Sprite_AddEmpty();  // "__newsprite0" ... 3
    Path_Add();                                     // "__newpath0"
    const char* first[] = {"t1"};
    CTagManager::AddTags(3, ASSET_SPRITE, first, 1);
    // The path has index 0, which is also a sprite's index, so tags must be kept by kind as well
    // as by number.
    CTagManager::AddTags(0, ASSET_PATH, first, 1);
  }
  void TearDown() override {
    CTagManager::Reset();
    ResourceTest::TearDown();
  }

  // [texts..., 5], its record's first count the value's.
  static RValue TagArray(std::initializer_list<const char*> texts) {
    // One slot more than there are texts, for the trailing number.
    RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(int32_t(texts.size() + 1));
    int i = 0;
    for (const char* text : texts) {
      // The slot must hold a valid value first, because QJCreateString releases what it
      // overwrites.
      RValue_SetUndefined(&array->m_Array[i]);
      QJCreateString(&array->m_Array[i++], text);
    }
    // After the loop i equals the number of texts, so this is the last slot. A number is not a
    // tag, and the built-ins are expected to pass over it.
    RValue_SetReal(&array->m_Array[i], 5);
    RValue value;
    RValue_SetArray(&value, array);
    return value;
  }
  static std::vector<std::string> Strings(const RValue& array) {
    std::vector<std::string> out;
    // Records a wrong kind as a failure of the calling test, since the helper itself returns only
    // the texts.
    EXPECT_EQ(array.Kind(), VALUE_ARRAY);
    for (int i = 0; i < array.pRefArray->m_length; ++i)
      out.push_back(RValue_StringText(&array.pRefArray->m_Array[i]));
    return out;
  }
  using Texts = std::vector<std::string>;
};

TEST_F(AssetTagBuiltins, AnAssetIsNamedByNameReferenceOrIndexAndKind) {
  EXPECT_EQ(Strings(Call("asset_get_tags", {Text("__newsprite3")})), Texts{"t1"});
  EXPECT_EQ(Strings(Call("asset_get_tags", {Ref(REFTYPE_SPRITE, 3)})), Texts{"t1"});
  EXPECT_EQ(Strings(Call("asset_get_tags", {Number(3), Number(ASSET_SPRITE)})), Texts{"t1"});
  // Naming the kind along with a reference is allowed as long as the two agree; the disagreeing
  // case is among the errors below.
  EXPECT_EQ(Strings(Call("asset_get_tags", {Ref(REFTYPE_SPRITE, 3), Number(ASSET_SPRITE)})), Texts{"t1"});
  // An unknown name and a sprite without tags both give an empty array, so scripts can loop over
  // the answer without a check.
  EXPECT_TRUE(Strings(Call("asset_get_tags", {Text("no_such_asset")})).empty());
  EXPECT_TRUE(Strings(Call("asset_get_tags", {Number(2), Number(ASSET_SPRITE)})).empty());
}

TEST_F(AssetTagBuiltins, IdentificationErrors) {
  struct Case {
    const char* name;
    std::vector<double> extra;  // after a sprite reference to 3
    bool numeric;               // the asset is the number 3 instead
    // The whole message is compared, including the kind names it contains: 0 reads as "object",
    // and 12, which has no name, as "unknown".
    const char* expected;
  } cases[] = {
      {"asset_get_tags",
       {},
       true,
       "asset_get_tags() - asset type argument is required for numeric asset indexes"},
      {"asset_get_tags",
       {0},
       false,
       "asset_get_tags() - asset '__newsprite3' is a sprite, but optional asset type argument specified a "
       "object"},
      {"asset_clear_tags",
       {12},
       false,
       "asset_clear_tags() - asset '__newsprite3' is a sprite, but optional asset type argument specified a "
       "unknown"},
      {"asset_get_tags", {1, 1}, false, "asset_get_tags() - wrong number of arguments"},
      {"asset_has_any_tag", {}, false, "asset_has_any_tag() - wrong number of arguments"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // The asset goes first and the extra numbers follow, so {1, 1} makes three arguments, one more
    // than asset_get_tags takes.
    std::vector<RValue> args = {c.numeric ? Number(3) : Ref(REFTYPE_SPRITE, 3)};
    for (double n : c.extra) args.push_back(Number(n));
    EXPECT_EQ(ErrorOf([&] { Call(c.name, args); }), c.expected);
  }
  EXPECT_EQ(ErrorOf([&] {
              // The second argument is a tag and not a kind, so the bare index 3 stays ambiguous
              // and is refused.
              Call("asset_add_tags", {Number(3), Text("t2")});
            }),
            "asset_add_tags() - asset type argument is required for numeric asset indexes");
  EXPECT_EQ(ErrorOf([&] { Call("tag_get_assets", {}); }), "tag_get_assets() - wrong number of arguments");
}

TEST_F(AssetTagBuiltins, TagArgumentsAndAnswers) {
  const RValue& added = Call("asset_add_tags", {Ref(REFTYPE_SPRITE, 1), TagArray({"t1", "t2"})});
  EXPECT_EQ(added.val, 1);
  // Only the two texts come back, which shows that the 5 at the end of the array was left out.
  EXPECT_EQ(Strings(Call("asset_get_tags", {Ref(REFTYPE_SPRITE, 1)})), (Texts{"t1", "t2"}));
  {
    // Each capture has its own block, so the text compared is that of a single call.
    runner_test::ConsoleCapture console;
    // A tag argument of the wrong type is reported on the console and answered with 0; it does not
    // raise a script error.
    EXPECT_EQ(Call("asset_add_tags", {Ref(REFTYPE_SPRITE, 1), Number(5)}).val, 0);
    EXPECT_EQ(console.Text(), "asset_add_tags: parameter 2 should be string or array of strings\n");
  }
  {
    runner_test::ConsoleCapture console;
    EXPECT_EQ(Call("asset_has_tags", {Ref(REFTYPE_SPRITE, 1), Number(5)}).val, 0);
    EXPECT_EQ(console.Text(), "asset_has_tag: parameter 2 should be string or array of strings\n");
  }
  // Sprite 3 holds t1 only.
  EXPECT_EQ(Call("asset_has_tags", {Ref(REFTYPE_SPRITE, 3), TagArray({"t1", "t2"})}).val, 0);
  // The same arguments gave 0 just above: asset_has_tags needs every tag in the array, while one
  // match is enough here.
  EXPECT_EQ(Call("asset_has_any_tag", {Ref(REFTYPE_SPRITE, 3), TagArray({"t1", "t2"})}).val, 1);
  EXPECT_EQ(Call("asset_has_tags", {Ref(REFTYPE_SPRITE, 1), TagArray({"t1", "t2"})}).val, 1);

  // Without a kind argument the search covers every kind, so the path is counted along with the
  // two sprites.
  EXPECT_EQ(Strings(Call("tag_get_assets", {Text("t1")})).size(), 3u);  // sprites 1, 3 and the path
  const RValue& ids = Call("tag_get_asset_ids", {Text("t2"), Number(ASSET_SPRITE)});
  ASSERT_EQ(ids.pRefArray->m_length, 1);
  EXPECT_TRUE(IsRef(ids.pRefArray->m_Array[0], REFTYPE_SPRITE, 1));

  // The answer tells whether anything changed: 1 when the tag was there, and 0 for the repeat,
  // when it is already gone.
  EXPECT_EQ(Call("asset_remove_tags", {Text("__newsprite1"), Text("t2")}).val, 1);
  EXPECT_EQ(Call("asset_remove_tags", {Text("__newsprite1"), Text("t2")}).val, 0);
  EXPECT_EQ(Call("asset_clear_tags", {Text("__newpath0")}).val, 1);
  EXPECT_TRUE(Strings(Call("asset_get_tags", {Text("__newpath0")})).empty());
}

}  // namespace
