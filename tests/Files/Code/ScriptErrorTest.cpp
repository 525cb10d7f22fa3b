// The raising core of script errors.
#include <string>

#include "tests/Files/Code/ValueTestSupport.h"

namespace {

using ScriptErrors = ValueTest;

// Raises script errors and checks the text that ErrorOf catches, the length limit, the suppressing
// flag and the copying of exceptions.
TEST_F(ScriptErrors, ThrowsTheFormattedMessage) {
  EXPECT_EQ(ErrorOf([] { QJError("value %d of %s", 3, "x"); }), "value 3 of x");
  // QJErrorC takes its text as it stands, so the percent sign starts no conversion.
  EXPECT_EQ(ErrorOf([] { QJErrorC("100% literal"); }), "100% literal");
}

TEST_F(ScriptErrors, LongMessagesAreCutTo1023Bytes) {
  std::string longText(2000, 'm');
  std::string message = ErrorOf([&] { QJError("%s", longText.c_str()); });
  EXPECT_EQ(message, std::string(1023, 'm'));
}

TEST_F(ScriptErrors, SuppressedErrorsOnlyRecordThatOneHappened) {
  g_fSuppressErrors = true;
  Code_Error_Occured = false;
  EXPECT_EQ(ErrorOf([] { QJError("quiet"); }), "");
  EXPECT_TRUE(Code_Error_Occured);
}

TEST_F(ScriptErrors, ExceptionCopiesShareTheMessage) {
  try {
    QJError("shared");
    FAIL() << "no exception";
  } catch (const QJKZLException& e) {
    QJKZLException copy(e);
    EXPECT_STREQ(copy.message(), "shared");
    // Equal record addresses show that the copy shares the text record and does not duplicate it.
    EXPECT_EQ(copy.value().pRefString, e.value().pRefString);
  }
}

}  // namespace
