// The platform group registers exactly the names of the golden lists in
// tests/data/function (interaction, platform services, Windows tiles), in
// order with their counts; the names other platforms provide answer fixed
// values whatever they are given.
#include <algorithm>
#include <string>
#include <vector>

#include "Files/Function/Common/FixedAnswerNames.h"
#include "Files/Function/Common/PlatformRegistration.h"
#include "Files/Function/Quja/JavaScriptFunctions.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Files/Function/Common/NameListSupport.h"
#include "tests/common/graphics/CapturedConsole.h"

namespace {

// Clearing first keeps names registered earlier out of the answer, and clearing last leaves an
// empty registry for the next call. The names are copied into strings before that second clearing,
// so the returned list does not depend on the registry.
std::vector<NameCount> RegisteredBy(void (*init)()) {
  FINALIZE_Code_Function();
  init();
  const std::vector<NameCount> names = RegisteredNames();
  FINALIZE_Code_Function();
  return names;
}

class PlatformRegistration : public ::testing::Test {
 protected:
  void TearDown() override { FINALIZE_Code_Function(); }
};

TEST_F(PlatformRegistration, EachListRegistersItsGoldenNamesInOrder) {
  EXPECT_EQ(RegisteredBy(InitInteractionFunctions), ReadNameList("interaction_names.txt"));
  EXPECT_EQ(RegisteredBy(InitMetroFunctions), ReadNameList("metro_names.txt"));
  // The platform services end with the object-model built-ins.
  std::vector<NameCount> expected = ReadNameList("quja_names.txt");
  // Stops the test if the golden file was cut short or grew, before its content is compared.
  ASSERT_EQ(expected.size(), 535u);
  const std::vector<NameCount> objectModel = RegisteredBy(InitJavaScriptFunctions);
  // With nothing registered here, the comparison below would pass without checking the
  // object-model part.
  ASSERT_FALSE(objectModel.empty());
  expected.insert(expected.end(), objectModel.begin(), objectModel.end());
  EXPECT_EQ(RegisteredBy(InitQujaFunctions), expected);
}

TEST_F(PlatformRegistration, FixedAnswerTableHoldsEachNameOnce) {
  ASSERT_EQ(kFixedAnswerNameCount, 508);
  std::vector<std::string> names;
  for (int i = 0; i < kFixedAnswerNameCount; ++i) names.push_back(kFixedAnswerNames[i].name);
  // Sorting puts equal names side by side, so adjacent_find reaches the end only when no name
  // occurs twice.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// Walks the registry to collect both positions of the name, then expects the two lookups to agree
// on the lower one. A lookup that preferred the later registration would return at[1].
TEST_F(PlatformRegistration, ANameListedTwiceIsFoundAtItsFirstRegistration) {
  InitQujaFunctions();
  std::vector<int> at;
  for (int i = 0; i < the_numb; ++i)
    if (std::string(the_functions[i].f_name) == "psn_account_id_for_pad") at.push_back(i);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_EQ(Function_FindBuiltin("psn_account_id_for_pad"), at[0]);
  int id = -1;
  ASSERT_TRUE(Code_Function_Find("psn_account_id_for_pad", &id));
  EXPECT_EQ(id, at[0]);
}

class FixedAnswers : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitQujaFunctions();
    InitMetroFunctions();
  }
};

TEST_F(FixedAnswers, AnswerTheirValueWhateverTheArgumentCount) {
  const struct {
    const char* name;
    double answer;
    const char* line;
  } cases[] = {
      {"xboxone_get_user_count", -1, nullptr},
      {"switch_mask_profanity", -1, nullptr},
      {"psn_account_id_for_pad", -1, nullptr},
      {"achievement_login_status", 0, nullptr},
      {"wvq_file_sync", 0, nullptr},
      {"win8_share_url", 0, "Windows8 functionality not supported\n"},
      {"uwp_appbar_enable", 0, "Windows UWP functionality not supported\n"},
  };
  for (const auto& c : cases) {
    // No arguments, one, and nine: the answer must not depend on the count, nor may a handler need
    // an argument that is not there.
    for (std::vector<double> numbers : {std::vector<double>{}, {1}, {1, 2, 3, 4, 5, 6, 7, 8, 9}}) {
      SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(numbers.size()));
      // A new console for each call, so that the recorded lines come from this call alone.
      CapturedConsole console;
      std::vector<RValue> args;
      for (double n : numbers) args.push_back(Number(n));
      EXPECT_EQ(Call(c.name, args).val, c.answer);
      EXPECT_EQ(console.lines,
                c.line != nullptr ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    }
  }
  // The reference points into the fixture's vector of kept values, which a further Call may move,
  // so it is read before anything else is called.
  const RValue& text = Call("extension_stubfunc_string", {Number(1)});
  ASSERT_EQ(text.Kind(), VALUE_STRING);
  EXPECT_STREQ(RValue_StringText(&text), "");
}

}  // namespace
