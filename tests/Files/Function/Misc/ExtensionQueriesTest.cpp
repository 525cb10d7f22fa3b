// The extension queries and the option readers native extensions call, over
// packages loaded from a writer-made chunk: lookups by name, option values by kind,
// and the argument-count errors.
#include <string>

#include "Files/Code/RefArray.h"
#include "Files/Extension/ExtensionPackage.h"
#include "Files/Function/Misc/ExtensionQueries.h"
#include "Files/Function/Misc/MiscFunctions.h"
#include "Files/GameReader/GameImage.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tools/gamedata/ChunkFind.h"
#include "tools/gamedata/ExtensionWriter.h"

namespace {

// SetUp builds a game image in memory with two packages, one with six options and one with none,
// and loads them through the normal chunk reader. The queries are then called as a script would
// call them, and the native readers directly. The image is a member because the loader and
// Wad_SetImage are given pointers into its bytes, so it has to last until TearDown has freed the
// packages and withdrawn it.
class ExtensionQueries : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitMiscFunctions();
    gamedata::ExtensionPackageSpec steamworks;
    steamworks.name = "Steamworks";
    steamworks.version = "1.2.3";
    // The values are written encoded, with the decoded text beside each. "True" and "true" are
    // both present because they read differently, and the last option has a kind of 7 to show what
    // an unknown kind gives.
    steamworks.options = {{"appId", "NDgw", kExtensionOptionNumber},      // "480"
                          {"enabled", "VHJ1ZQ==", kExtensionOptionBool},  // "True"
                          {"strict", "dHJ1ZQ==", kExtensionOptionBool},   // "true"
                          {"label", "b2zDoQ==", kExtensionOptionString},  // "olá"
                          {"ratio", "MC4x", kExtensionOptionNumber},      // "0.1"
                          {"odd", "NDgw", 7}};
    gamedata::ExtensionPackageSpec empty;
    empty.name = "Empty";
    gamedata::GameDataWriter writer;
    gamedata::WriteExtensions(writer, {steamworks, empty});
    writer.PlaceStringTable();
    m_image = writer.Finish();
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
    uint32_t length = 0;
    uint8_t* chunk = gamedata::FindChunk(m_image, "EXTN", &length);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no query runs against
    // packages that did not load. TearDown still runs.
    ASSERT_TRUE(chunk != nullptr && Extension_Load(chunk, length, m_image.data()));
  }
  void TearDown() override {
    // The packages go before the image they were loaded from is withdrawn.
    Extension_Free();
    Wad_SetImage(nullptr, 0);
    BuiltinTest::TearDown();
  }
  std::vector<uint8_t> m_image;
  // Reads an option of the package that has options. The result's kind matters as much as its
  // value, so callers check both.
  const RValue& Value(const char* option) {
    return Call("extension_get_option_value", {Text("Steamworks"), Text(option)});
  }
};

TEST_F(ExtensionQueries, PackagesAreFoundByTheirWholeName) {
  EXPECT_EQ(Call("extension_exists", {Text("Steamworks")}).val, 1);
  EXPECT_EQ(Call("extension_exists", {Text("Empty")}).val, 1);
  // One name differs in case, one is a prefix of a real name and one matches nothing, so neither a
  // case-blind nor a partial match would pass.
  for (const char* name : {"steamworks", "Steam", "Nothing"}) {
    SCOPED_TRACE(name);
    const RValue& exists = Call("extension_exists", {Text(name)});
    // extension_exists answers with a real 0 or 1, not a boolean. The other queries answer
    // undefined for an unknown package.
    EXPECT_EQ(exists.Kind(), VALUE_REAL);
    EXPECT_EQ(exists.val, 0);
    for (const char* query : {"extension_get_version", "extension_get_options", "extension_get_option_count",
                              "extension_get_option_names"})
      EXPECT_EQ(Call(query, {Text(name)}).Kind(), VALUE_UNDEFINED) << query;
    EXPECT_EQ(Call("extension_get_option_value", {Text(name), Text("appId")}).Kind(), VALUE_UNDEFINED);
  }
  EXPECT_EQ(RValue_StringText(&Call("extension_get_version", {Text("Steamworks")})), std::string("1.2.3"));
  EXPECT_EQ(Call("extension_get_option_count", {Text("Steamworks")}).val, 6);
  // A known package without options counts 0, which keeps it apart from an unknown package, whose
  // count is undefined.
  EXPECT_EQ(Call("extension_get_option_count", {Text("Empty")}).val, 0);
}

TEST_F(ExtensionQueries, OptionValuesFollowTheirKind) {
  EXPECT_EQ(Value("appId").Kind(), VALUE_REAL);
  EXPECT_EQ(Value("appId").val, 480);
  // 0.1 in single precision widens to about 0.10000000149, so a comparison with the double 0.1
  // would fail.
  EXPECT_EQ(Value("ratio").val, double(0.1f));  // read in single precision
  EXPECT_EQ(Value("enabled").Kind(), VALUE_BOOL);
  EXPECT_EQ(Value("enabled").val, 1);
  EXPECT_EQ(Value("strict").val, 0);  // only "True" is true
  EXPECT_EQ(RValue_StringText(&Value("label")), std::string("olá"));
  // An option that exists but has an unknown kind gives the same undefined as an option that is
  // missing, so a script cannot tell the two apart by value.
  EXPECT_EQ(Value("odd").Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Value("missing").Kind(), VALUE_UNDEFINED);
}

TEST_F(ExtensionQueries, NamesComeInPackageOrderAndOptionsAsAStruct) {
  const RValue& names = Call("extension_get_option_names", {Text("Steamworks")});
  ASSERT_EQ(names.Kind(), VALUE_ARRAY);
  std::string joined;
  // The names are joined with a comma after each, so one comparison checks the order, the count
  // and that the unknown-kind option is listed too.
  for (int i = 0; i < names.pRefArray->m_length; ++i)
    joined += std::string(RValue_StringText(&names.pRefArray->m_Array[i])) + ",";
  EXPECT_EQ(joined, "appId,enabled,strict,label,ratio,odd,");
  // No options gives an empty array rather than undefined, so a script can loop over it without a
  // check.
  EXPECT_EQ(Call("extension_get_option_names", {Text("Empty")}).pRefArray->m_length, 0);

  const RValue& options = Call("extension_get_options", {Text("Steamworks")});
  ASSERT_EQ(options.Kind(), VALUE_OBJECT);
  // The struct's members carry the same typed values as the single-option query: a real for appId,
  // a boolean for enabled and text for label.
  EXPECT_EQ(options.pObj->FindValue("appId")->val, 480);
  EXPECT_EQ(options.pObj->FindValue("enabled")->Kind(), VALUE_BOOL);
  EXPECT_EQ(RValue_StringText(options.pObj->FindValue("label")), std::string("olá"));
}

TEST_F(ExtensionQueries, EachQueryChecksItsArgumentCount) {
  struct Case {
    const char* name;
    int expected;
    const char* message;
  } cases[] = {
      {"extension_exists", 1, "extension_exists() - requires one argument to be passed in"},
      {"extension_get_version", 1, "extension_get_version() - requires one argument to be passed in"},
      {"extension_get_options", 1, "extension_get_options() - requires one argument to be passed in"},
      {"extension_get_option_count", 1,
       "extension_get_option_count() - requires one argument to be passed in"},
      {"extension_get_option_names", 1,
       "extension_get_option_names() - requires one argument to be passed in"},
      {"extension_get_option_value", 2,
       "extension_get_option_value() - requires two arguments to be passed in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each query is tried with no arguments, with three, and with the count the other sort
    // expects: two for the one-argument queries and one for extension_get_option_value. All must
    // raise the same message.
    EXPECT_EQ(ErrorOf([&] { Call(c.name); }), c.message);
    EXPECT_EQ(ErrorOf([&] { Call(c.name, {Text("Steamworks"), Text("appId"), Text("x")}); }), c.message);
    const int other = c.expected == 1 ? 2 : 1;
    std::vector<RValue> arguments;
    for (int i = 0; i < other; ++i) arguments.push_back(Text("Steamworks"));
    EXPECT_EQ(ErrorOf([&] { Call(c.name, arguments); }), c.message);
  }
}

TEST_F(ExtensionQueries, NativeReadersGiveTextAndNumbers) {
  EXPECT_EQ(extOptGetReal("Steamworks", "appId"), 480);
  EXPECT_EQ(extOptGetReal("Steamworks", "enabled"), 1);
  EXPECT_EQ(extOptGetReal("Steamworks", "strict"), 0);
  // Zero is the answer for a text option, a missing option and an unknown package alike, so native
  // code cannot tell these from a stored 0.
  EXPECT_EQ(extOptGetReal("Steamworks", "label"), 0);  // a string option is no number
  EXPECT_EQ(extOptGetReal("Steamworks", "missing"), 0);
  EXPECT_EQ(extOptGetReal("Nothing", "appId"), 0);
  EXPECT_EQ(std::string(extOptGetString("Steamworks", "label")), "olá");
  EXPECT_EQ(std::string(extOptGetString("Steamworks", "appId")), "480");
  // The text readers have no separate sign of failure either: a missing option or package gives
  // the word "undefined". A number option comes back as its stored text.
  EXPECT_EQ(std::string(extOptGetString("Steamworks", "missing")), "undefined");
  EXPECT_EQ(std::string(extGetVersion("Steamworks")), "1.2.3");
  EXPECT_EQ(std::string(extGetVersion("Nothing")), "undefined");
  RValue value;
  // The value is given a defined kind before a reader writes to it. The second reader then
  // replaces the boolean with text, which FREE_RValue releases at the end.
  RValue_SetUndefined(&value);
  extOptGetRValue(value, "Steamworks", "enabled");
  EXPECT_EQ(value.Kind(), VALUE_BOOL);
  extGetVersionRValue(value, "Steamworks");
  EXPECT_EQ(RValue_StringText(&value), std::string("1.2.3"));
  FREE_RValue(&value);
}

}  // namespace
