// The clipboard built-ins over the in-memory clipboard.
#include "Files/Function/Misc/ClipboardBuiltins.h"
#include "Files/IO/Clipboard.h"
#include "tests/Files/Function/Math/StringTestSupport.h"

namespace {

using V = QJRValue;

class ClipboardBuiltins : public StringBuiltins {
 protected:
  void SetUp() override {
    StringBuiltins::SetUp();
    EnsureBuiltinsRegistered(AddClipboardFunctions, "clipboard_set_text");
    Clipboard_Set(nullptr);
    Clipboard_Get()->SetText("");
  }
};

TEST_F(ClipboardBuiltins, SetHasGetAndEmpty) {
  EXPECT_EQ(CallBuiltin("clipboard_has_text", {}).Kind(), VALUE_BOOL);
  EXPECT_FALSE(CallBuiltin("clipboard_has_text", {}).val != 0);
  // With nothing on the clipboard the result stays as the registry prepared it.
  EXPECT_EQ(CallBuiltin("clipboard_get_text", {}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Real(CallBuiltin("clipboard_set_text", {V("olá")})), 0.0);
  EXPECT_TRUE(CallBuiltin("clipboard_has_text", {}).val != 0);
  EXPECT_EQ(Text(CallBuiltin("clipboard_get_text", {})), "olá");
  CallBuiltin("clipboard_set_text", {V(12.0)});  // any value is set as its text
  EXPECT_EQ(Text(CallBuiltin("clipboard_get_text", {})), "12");
  CallBuiltin("clipboard_set_text", {V("")});
  EXPECT_FALSE(CallBuiltin("clipboard_has_text", {}).val != 0);
}

}  // namespace
