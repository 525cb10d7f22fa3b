// show_debug_message and show_debug_message_ext on a console that keeps each
// write apart: the text of a value, placeholders, long texts in pieces, the
// argument errors and the tags queued for the debugger link.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/DebugCollectors.h"
#include "Files/Function/Misc/DebugBuiltins.h"
#include "Files/Function/Misc/MiscFunctions.h"
#include "Files/GameReader/HeaderFields.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

// Every Output call as one piece, however long.
struct PieceConsole : tagIConsole {
  bool Create(const wchar_t*, bool) override { return true; }
  void Output(const char* format, ...) override {
    va_list arguments;
    va_start(arguments, format);
    // A va_list cannot be walked twice, so measuring the length uses a copy and the original is
    // kept for the real formatting.
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string piece(size_t(length), '\0');
    // The size passed includes one more byte for the terminator, which lands on the string's own
    // closing zero.
    std::vsnprintf(piece.data(), piece.size() + 1, format, arguments);
    va_end(arguments);
    pieces.push_back(piece);
  }
  std::vector<std::string> pieces;
};

// Fixture that registers the built-ins and swaps in the piece console, so that a test can tell one
// long write from several short ones.
class DebugMessages : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitMiscFunctions();
    m_saved = dbg_csol;
    dbg_csol = &m_console;
    Debug_FreeTags();
  }
  void TearDown() override {
    // m_console is destroyed with the fixture, so the global pointer must go back to the saved
    // console first.
    dbg_csol = m_saved;
    Debug_FreeTags();
    g_DebugBuild = 0;
    BuiltinTest::TearDown();
  }
  std::vector<std::string>& Pieces() { return m_console.pieces; }

  PieceConsole m_console;
  tagIConsole* m_saved = nullptr;
};

using Texts = std::vector<std::string>;

TEST_F(DebugMessages, ValuesAndFormatsPrintAsOneLine) {
  // Placeholders are filled only when the first argument is a string and more arguments follow. A
  // lone "{0}" is therefore printed as it stands, and a placeholder with no matching value is left
  // in the text.
  struct Case {
    const char* what;
    std::vector<RValue> arguments;
    const char* line;
  } cases[] = {
      {"number", {Number(12)}, "12\n"},
      {"string", {Text("olá")}, "olá\n"},
      {"placeholders", {Text("{0} then {1}"), Number(1), Text("x")}, "1 then x\n"},
      {"placeholder without a value stays", {Text("{0} {1}"), Text("a")}, "a {1}\n"},
      {"a number first ignores the rest", {Number(3), Text("x")}, "3\n"},
      {"a single format is printed as it is", {Text("{0}")}, "{0}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pieces().clear();
    Call("show_debug_message", c.arguments);
    EXPECT_EQ(Pieces(), Texts{c.line});
  }
}

TEST_F(DebugMessages, LongTextsGoOutInPiecesTheLastCarryingTheNewline) {
  struct Case {
    // Up to 1024 characters go out in one write with the newline added. A longer text is cut into
    // pieces of 1023, with the newline on the last: 1025 gives 1023 and 2 + 1 = 3, and 2047 gives
    // 1023, 1023 and 1 + 1 = 2.
    size_t length;
    std::vector<size_t> pieces;  // lengths, newline included
  } cases[] = {{1024, {1025}}, {1025, {1023, 3}}, {2046, {1023, 1024}}, {2047, {1023, 1023, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Pieces().clear();
    std::string text;
    // The repeating alphabet makes characters lost or doubled at a cut visible in the joined text.
    for (size_t i = 0; i < c.length; ++i) text += char('a' + i % 26);
    Call("show_debug_message", {Text(text.c_str())});
    ASSERT_EQ(Pieces().size(), c.pieces.size());
    std::string joined;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      EXPECT_EQ(Pieces()[i].size(), c.pieces[i]);
      EXPECT_EQ(Pieces()[i].back() == '\n', i + 1 == c.pieces.size());
      joined += Pieces()[i];
    }
    EXPECT_EQ(joined, text + "\n");
  }
}

TEST_F(DebugMessages, ExtTakesTheValuesFromAnArrayAndChecksBothArguments) {
  QJRValue values = ArrayOf({QJRValue(2.0), QJRValue("b")});
  Call("show_debug_message_ext", {Text("{1}-{0}"), values});
  EXPECT_EQ(Pieces(), Texts{"b-2\n"});
  EXPECT_EQ(ErrorOf([&] {
              // Each failing call has one wrong argument and one of the right type, so its message
              // can only come from the check meant.
              Call("show_debug_message_ext", {Number(1), ArrayOf({})});
            }),
            "show_debug_message_ext :: argument 0 is not a string");
  EXPECT_EQ(ErrorOf([&] {
              Call("show_debug_message_ext", {Text("{0}"), Number(1)});
            }),
            "show_debug_message_ext :: argument 1 is not an array");
}

TEST_F(DebugMessages, NoArgumentPrintsNothing) {
  Call("show_debug_message");
  EXPECT_TRUE(Pieces().empty());
  EXPECT_TRUE(DebugTags_Queued().empty());
}

TEST_F(DebugMessages, MessagesAreTaggedForTheDebuggerOnlyWhenTheGameIsNotADebugBuild) {
  Call("show_debug_message", {Text("first")});
  // The switch is flipped between two otherwise equal calls, so the single tag left must belong to
  // the first.
  g_DebugBuild = 1;
  Call("show_debug_message", {Text("second")});
  ASSERT_EQ(DebugTags_Queued().size(), 1u);
  EXPECT_EQ(DebugTags_Queued()[0].kind, 1);
  EXPECT_EQ(DebugTags_Queued()[0].text, "first");
}

}  // namespace
