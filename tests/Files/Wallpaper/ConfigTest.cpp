// Settings and subscriptions as game code declares them and the host (or an
// embedding program) changes them: the values built from a definition, the
// definition's errors, updates and resets, and what goes to the link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/RefArray.h"
#include "Files/Wallpaper/WallpaperBuiltins.h"
#include "tests/Files/Wallpaper/WallpaperTestSupport.h"

namespace {

using namespace wallpaper_test;

// One plain entry and one section: the values built from it are a at the top and b inside an
// object named s, read below as "s.b".
constexpr const char* kExample =
    R"([{"name":"a","value":2},{"type":"section","name":"s","children":[{"name":"b","value":true}]}])";

// The script error of wallpaper_set_config(argument) ("" when none).
std::string SetConfig(RValue argument) {
  // The result must be a valid value before the call, since it is freed afterwards whether or not
  // the builtin stored something in it.
  RValue result;
  RValue_SetUndefined(&result);
  const std::string error =
      ScriptErrorOf([&] { F_WallpaperSetConfig(result, nullptr, nullptr, 1, &argument); });
  // The argument is freed here on success and on error alike, so callers hand over a freshly
  // parsed value and must not free it again.
  FREE_RValue(&argument);
  FREE_RValue(&result);
  return error;
}

// Works like SetConfig, including the freeing of the argument, for the subscriptions builtin.
std::string SetSubscriptions(RValue argument) {
  RValue result;
  RValue_SetUndefined(&result);
  const std::string error =
      ScriptErrorOf([&] { F_WallpaperSetSubscriptions(result, nullptr, nullptr, 1, &argument); });
  FREE_RValue(&argument);
  FREE_RValue(&result);
  return error;
}

class WallpaperConfig : public WallpaperFixture {};

TEST_F(WallpaperConfig, TheDefinitionBuildsTheValuesObjectKeepingKinds) {
  EXPECT_EQ(SetConfig(Parse(kExample)), "");
  RValue values = ConfigValues();
  ASSERT_EQ(values.Kind(), VALUE_OBJECT);
  EXPECT_EQ(NumberAt(values, "a"), 2);
  // MemberOf gives a pointer into values, so values has to stay alive until the checks on b are
  // done.
  const RValue* b = MemberOf(values, "s.b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Kind(), VALUE_BOOL) << "true stays a bool";
  EXPECT_EQ(b->val, 1.0);
  FREE_RValue(&values);
}

TEST_F(WallpaperConfig, DefinitionsAndTheirErrors) {
  struct Case {
    const char* definition;
    std::string error;
    std::vector<std::string> present, absent;
  };
  // The kind quoted in these errors is the value's type number: an array is reported as 2 and an
  // object as 6.
  const std::string prefix = "Error in LiveWallpaper config definition. ";
  const Case cases[] = {
      {R"([{"name":"n"},{"value":3},{"name":"t","value":"text"}])", "", {"t"}, {"n"}},
      {R"([{"name":"x","value":[1,2]}])", prefix + "Unsupported value of property 'x' of kind '2'.", {}, {}},
      {R"([{"name":"x","value":{"y":1}}])",
       prefix + "Unsupported value of property 'x' of kind '6'.",
       {},
       {}},
      {R"({"name":"x","value":1})", prefix + "Expected array.", {}, {}},
      {R"(7)", prefix + "Expected array.", {}, {}},
      {R"([1])", prefix + "Array members should be objects.", {}, {}},
      {R"([{"type":"section","name":"s","children":5}])",
       prefix + "Expected array in children property in section.",
       {},
       {}},
      {R"([{"type":"section","name":"s","children":[3]}])",
       prefix + "Array members should be objects.",
       {},
       {}},
      // A section without a name adds nothing; its children are not read.
      {R"([{"type":"section","children":[{"name":"c","value":1}]},{"name":"k","value":1}])",
       "",
       {"k"},
       {"c"}},
      // A section without children is an ordinary entry.
      {R"([{"type":"section","name":"v","value":4}])", "", {"v"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.definition);
    // Without this a failing case would still find the settings of the case before it, and the
    // check for an unset value would not hold.
    Wallpaper::Config_Reset();
    EXPECT_EQ(SetConfig(Parse(c.definition)), c.error);
    RValue values = ConfigValues();
    if (!c.error.empty()) {
      EXPECT_EQ(values.Kind(), VALUE_UNSET) << "a failed definition stores nothing";
      continue;
    }
    for (const std::string& name : c.present) EXPECT_NE(MemberOf(values, name), nullptr) << name;
    // An entry without a value is skipped without an error, so in the first case n is absent while
    // t is stored.
    for (const std::string& name : c.absent) EXPECT_EQ(MemberOf(values, name), nullptr) << name;
    FREE_RValue(&values);
  }
}

TEST_F(WallpaperConfig, AFailedDefinitionKeepsThePreviousSettingsAndResetValues) {
  EXPECT_EQ(SetConfig(Parse(kExample)), "");
  // An array is not a supported value, so this definition fails after the good one has been
  // stored.
  EXPECT_NE(SetConfig(Parse(R"([{"name":"a","value":[1]}])")), "");
  RValue values = ConfigValues();
  EXPECT_EQ(NumberAt(values, "a"), 2);
  FREE_RValue(&values);
  RValue update = Parse(R"({"a":9})");
  // Moves a to 9 first. Otherwise the reset could do nothing at all and the final 2 would still be
  // found.
  Wallpaper::WallpaperUpdateConfig(update, Wallpaper::ErrorSink::Script);
  FREE_RValue(&update);
  Wallpaper::WallpaperResetConfig(Wallpaper::ErrorSink::Script);
  values = ConfigValues();
  EXPECT_EQ(NumberAt(values, "a"), 2) << "the reset goes back to the definition that succeeded";
  FREE_RValue(&values);
}

TEST_F(WallpaperConfig, ASectionThatHoldsItselfIsRefusedInsteadOfRecursing) {
  // The section starts without children because the array that will hold it has to be made first.
  RValue section = Parse(R"({"type":"section","name":"loop"})");
  RefDynamicArrayOfRValue* children = ARRAY_RefAlloc(1);
  children->m_refCount = 1;
  // The copy refers to the same object as section, so children added to that object below are also
  // seen through this array element.
  COPY_RValue(&children->m_Array[0], &section);
  RValue list;
  RValue_SetArray(&list, children);
  // Closes the circle: the section's children array holds the section itself, so following
  // children never reaches an end. Only the depth limit of 64 stops the reading.
  section.pObj->Add("children", list, MEMBER_DEFAULT);
  FREE_RValue(&list);
  RefDynamicArrayOfRValue* definition = ARRAY_RefAlloc(1);
  definition->m_refCount = 1;
  COPY_RValue(&definition->m_Array[0], &section);
  FREE_RValue(&section);
  RValue argument;
  RValue_SetArray(&argument, definition);
  // SetConfig frees the argument, so there is no free after it here.
  EXPECT_EQ(SetConfig(argument),
            "Error in LiveWallpaper config definition. Sections nest deeper than 64 levels.");
}

TEST_F(WallpaperConfig, UpdatesAndResets) {
  using Wallpaper::ErrorSink;
  // Before any definition an update changes nothing and raises nothing.
  RValue update = Parse(R"({"a":5})");
  // The update value is kept for use again once a definition exists, to show that the same call
  // then takes effect.
  EXPECT_EQ(ScriptErrorOf([&] { Wallpaper::WallpaperUpdateConfig(update, ErrorSink::Script); }), "");
  RValue none = ConfigValues();
  EXPECT_EQ(none.Kind(), VALUE_UNSET);
  EXPECT_EQ(ScriptErrorOf([] { Wallpaper::WallpaperResetConfig(ErrorSink::Script); }), "");

  ASSERT_EQ(SetConfig(Parse(kExample)), "");
  RValue number = Parse("5");
  // A number is refused before anything is stored, so a keeps its 2.
  EXPECT_EQ(ScriptErrorOf([&] { Wallpaper::WallpaperUpdateConfig(number, ErrorSink::Script); }),
            "Error in LiveWallpaper config update. Expected object as argument.");
  RValue values = ConfigValues();
  EXPECT_EQ(NumberAt(values, "a"), 2) << "unchanged";
  FREE_RValue(&values);

  // The update names a alone, so the new values object has a as 5 and no s.
  Wallpaper::WallpaperUpdateConfig(update, ErrorSink::Script);
  values = ConfigValues();
  EXPECT_EQ(NumberAt(values, "a"), 5);
  EXPECT_EQ(MemberOf(values, "s"), nullptr) << "the values object is replaced, not merged";
  FREE_RValue(&values);
  // The reset builds the values from the definition again, which brings back both a as 2 and the
  // section s.
  Wallpaper::WallpaperResetConfig(ErrorSink::Script);
  values = ConfigValues();
  EXPECT_EQ(NumberAt(values, "a"), 2);
  EXPECT_NE(MemberOf(values, "s.b"), nullptr);
  FREE_RValue(&values);

  // From text: the exported entry points raise the parse errors.
  EXPECT_EQ(ScriptErrorOf([] { wallpaper_update_config("{\"a\":"); }),
            "JSON parse error of LiveWallpaper config update.");
  // The same update given as text: once parsed, it replaces the values just as the object form
  // did.
  wallpaper_update_config("{\"a\":11}");
  values = ConfigValues();
  EXPECT_EQ(NumberAt(values, "a"), 11);
  FREE_RValue(&values);
  wallpaper_reset_config();
  values = ConfigValues();
  EXPECT_EQ(NumberAt(values, "a"), 2);
  FREE_RValue(&values);
  // Host-caused errors are console lines, never script errors.
  EXPECT_EQ(ScriptErrorOf([&] { Wallpaper::WallpaperUpdateConfig(number, ErrorSink::Console); }), "");
  // The same bad value as before, with the same message. The sink passed in decides whether it is
  // raised as a script error or printed with a line end.
  EXPECT_TRUE(m_console.Has("Error in LiveWallpaper config update. Expected object as argument.\n"));
  FREE_RValue(&number);
  FREE_RValue(&update);
}

TEST_F(WallpaperConfig, SubscriptionsNeedTheWallpaperModeAndHoldStringsOnly) {
  RValue data;
  RValue_SetUnset(&data);
  // Outside the mode a valid list gives no error but is not stored either, so the data stays
  // unset.
  g_bWallpaperMode = false;
  EXPECT_EQ(SetSubscriptions(Parse(R"(["weather"])")), "");
  EXPECT_FALSE(Wallpaper::GetSubscriptionData(&data)) << "unset outside the mode";
  g_bWallpaperMode = true;
  EXPECT_EQ(SetSubscriptions(Parse(R"("weather")")),
            "Error in LiveWallpaper subscriptions definition. Expected array.");
  // One wrong member refuses the whole list, so the valid "weather" before it is not kept.
  EXPECT_EQ(SetSubscriptions(Parse(R"(["weather",3])")),
            "Error in LiveWallpaper subscriptions definition. Array members should be strings.");
  EXPECT_FALSE(Wallpaper::GetSubscriptionData(&data)) << "failed subscriptions store nothing";
  // Feed data before any subscriptions is ignored.
  wallpaper_update_subscription_data("{\"t\":1}");
  EXPECT_FALSE(Wallpaper::GetSubscriptionData(&data));

  EXPECT_EQ(SetSubscriptions(Parse(R"(["weather","news"])")), "");
  // Declaring subscriptions creates the data as an empty object at once, before the host has sent
  // anything.
  ASSERT_TRUE(Wallpaper::GetSubscriptionData(&data));
  ASSERT_EQ(data.Kind(), VALUE_OBJECT);
  EXPECT_EQ(MemberOf(data, "t"), nullptr) << "starts empty";
  FREE_RValue(&data);
  wallpaper_update_subscription_data("{\"t\":21}");
  // The previous object was freed above, so the value is set to unset before it is used again for
  // the next read.
  RValue_SetUnset(&data);
  ASSERT_TRUE(Wallpaper::GetSubscriptionData(&data));
  EXPECT_EQ(NumberAt(data, "t"), 21);
  FREE_RValue(&data);
  EXPECT_EQ(ScriptErrorOf([] { wallpaper_update_subscription_data("nope"); }),
            "JSON parse error of LiveWallpaper update subscription data.");
}

TEST_F(WallpaperConfig, MessagesToTheHostAreCompactAndOnlyInTheWallpaperMode) {
  // The link is connected before the mode is turned off, so the silence checked below comes from
  // the mode and not from a lack of connection.
  Wallpaper::InitNetworkManager();
  ASSERT_TRUE(m_host.WaitForConnection(1));
  g_bWallpaperMode = false;
  ASSERT_EQ(SetConfig(Parse(R"([{"name":"a","value":2}])")), "");
  // Gives a message sent by mistake time to arrive. Without the wait, an empty list would prove
  // little.
  m_host.Pump(50);
  EXPECT_TRUE(m_host.Received().empty()) << "nothing is sent outside the mode";

  g_bWallpaperMode = true;
  // In the mode, one definition sends two messages: the definition as given, then the values built
  // from it. The subscriptions below make the third. The number 2 is written as 2.0.
  ASSERT_EQ(SetConfig(Parse(R"([{"name":"a","value":2}])")), "");
  ASSERT_EQ(SetSubscriptions(Parse(R"(["weather","news"])")), "");
  ASSERT_TRUE(m_host.WaitForMessages(3));
  EXPECT_EQ(
      m_host.Take(),
      (std::vector<std::string>{
          R"({"type":"config_definition","value":[{"name":"a","value":2.0}]})",
          R"({"type":"config","value":{"a":2.0}})",
          R"({"type":"subscriptions","value":{"subscriber":"win_runner","subscriptions":["weather","news"]}})",
      }));
  // The definition has not changed, so a reset sends the values alone: one message, not two.
  Wallpaper::WallpaperResetConfig(Wallpaper::ErrorSink::Script);
  ASSERT_TRUE(m_host.WaitForMessages(1));
  EXPECT_EQ(m_host.Take(), (std::vector<std::string>{R"({"type":"config","value":{"a":2.0}})"}))
      << "a reset sends the settings";
}

}  // namespace
