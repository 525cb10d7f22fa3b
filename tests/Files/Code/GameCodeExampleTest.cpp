// The example of docs/game-code-api.md, compiled and run as the game would:
// the event calls the script by name, stores what it answers and moves.
#include <fstream>
#include <iterator>
#include <string>

#include "tests/Files/Code/GameTestSupport.h"

namespace {

#include "tests/Files/Code/GameCodeExample.inc"

// Keeps the documented example and the running code the same, then runs that code against real
// registrations. The example is used twice: compiled into this namespace, and read back as text to
// be searched for in the document. Functions have to be registered before the example or a
// QJFunction looks them up by name.
std::string FileText(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "missing " << path;
  // Stream buffer iterators keep spaces and line ends, which the exact comparison needs.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using GameCodeExample = GameTest;

TEST_F(GameCodeExample, TheDocumentShowsExactlyTheCodeThatRuns) {
  const std::string example =
      FileText(std::string(RUNNER_TEST_DATA_DIR) + "/../Files/Code/GameCodeExample.inc");
  const std::string document = FileText(std::string(RUNNER_TEST_DATA_DIR) + "/../../docs/game-code-api.md");
  // The closing fence follows the example directly, so the example has to end with a line break.
  EXPECT_NE(document.find("```cpp\n" + example + "```\n"), std::string::npos);
}

TEST_F(GameCodeExample, TheEventCallsTheScriptByNameAndStoresItsHand) {
  QJCompiledFunction deal{"kzl_Script_carta_deal", kzl_Script_carta_deal, nullptr};
  AddScript(&deal);
  QJObjectBase* self = NewStruct();
  kzl_Object_obj_mesa_Create_0(AsInstance(self), AsInstance(self));
  // The event must have unlinked its stack trace entries by the time it returns.
  EXPECT_EQ(SQJStackTrace::s_pStart, nullptr);
  const QJRValue hand = QJMemberGet(self, s_hand.Id());
  ASSERT_EQ(hand.Kind(), VALUE_OBJECT);
  const QJRValue cards = QJMemberGet(hand.pObj, s_cards.Id());
  ASSERT_EQ(cards.Kind(), VALUE_ARRAY);
  ASSERT_EQ(cards.pRefArray->m_length, 3);
  EXPECT_EQ(cards[2].val, 3.0);
  EXPECT_EQ(QJMemberGet(self, s_x.Id()).val, 64.0);
}

void F_Half(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  RValue_SetReal(&result, arguments[0].val / 2);
}

TEST_F(GameCodeExample, BuiltInsAreCalledByNameTooAndAnUnknownNameIsAScriptError) {
  Function_Add("test_half", F_Half, 1, true);
  QJFunction half("test_half");
  QJRValue four(4.0);
  QJRValue result;
  half.Call(nullptr, nullptr, result, {&four});
  EXPECT_EQ(result.val, 2.0);
  QJFunction missing("no_such_function");
  // The error comes from resolving the id; constructing the QJFunction above, outside the check,
  // raises none.
  EXPECT_EQ(ScriptErrorOf([&] { missing.Id(); }), "unknown function no_such_function");
}

}  // namespace
