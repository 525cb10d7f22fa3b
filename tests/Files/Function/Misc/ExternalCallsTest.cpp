// external_define, external_call and external_free over the extension
// suite's native library: what each checks in its arguments, and calls
// reaching the library's functions.
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Extension/ExtensionBinding.h"
#include "Files/Extension/NativeLibrary.h"
#include "Files/Function/Misc/MiscFunctions.h"
#include "Files/IO/LoadSave.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/common/ConsoleCapture.h"

namespace {

namespace fs = std::filesystem;

// Only the file name is passed to external_define. SetUp makes the library's own folder the bundle
// directory, so the bare name is looked up there.
std::string LibraryName() { return fs::path(EXTENSION_TEST_LIBRARY).filename().string(); }

// Tests define functions of a real native library, call them by the id they get back and free the
// library again. Definitions are shared state that outlives a call, so TearDown releases them
// before the bundle directory is reset.
class ExternalCalls : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitMiscFunctions();
    LoadSave::SetBundleDirectory(fs::path(EXTENSION_TEST_LIBRARY).parent_path().string());
  }
  void TearDown() override {
    FINALIZATION_Support_DLL();
    LoadSave::Reset();
    BuiltinTest::TearDown();
  }
  // external_define(library, function, 0, result kind, count, kinds...).
  std::vector<RValue> Definition(const char* function, int resultKind, int count, std::vector<int> kinds,
                                 const std::string& library = LibraryName()) {
    // The count is passed on its own and not taken from the kinds, so a test can make the two
    // disagree. Five fixed arguments come first, then one per kind.
    std::vector<RValue> arguments = {Text(library.c_str()), Text(function), Number(0), Number(resultKind),
                                     Number(count)};
    for (int kind : kinds) arguments.push_back(Number(kind));
    return arguments;
  }
  double Define(std::vector<RValue> arguments) { return Call("external_define", std::move(arguments)).val; }
  // Returns the script error's text, or an empty string when the definition succeeded.
  std::string DefineError(std::vector<RValue> arguments) {
    return ErrorOf([&] { Call("external_define", std::move(arguments)); });
  }
};

TEST_F(ExternalCalls, DefinitionsAreCheckedBeforeTheLibraryIsAsked) {
  struct Case {
    const char* what;
    const char* function;
    int count;
    std::vector<int> kinds;
    const char* error;  // "" when defined
  };
  const std::vector<int> sixteen(16, 0);
  std::vector<int> seventeen(17, 0);
  // The limits are tried from both sides: 16 arguments pass and 17 do not, and a kind 2 is
  // accepted among four arguments but refused among five. The wrong-count rows give one kind too
  // few, one too many, and a count of -1.
  const Case cases[] = {
      {"16 numbers", "ext_num_16", 16, sixteen, ""},
      {"17 numbers", "ext_num_16", 17, seventeen, "DLL functions can have at most 16 arguments"},
      {"5 with a kind 2",
       "ext_num_5",
       5,
       {0, 0, 0, 2, 0},
       "DLL functions with more than 4 arguments cannot have string arguments"},
      {"4 with a kind 2", "ext_mix_4_0", 4, {0, 2, 0, 0}, ""},
      {"one kind short", "ext_add", 2, {0}, "Wrong number of arguments to external_define()"},
      {"one kind too many", "ext_add", 2, {0, 0, 0}, "Wrong number of arguments to external_define()"},
      {"a negative count", "ext_add", -1, {}, "Wrong number of arguments to external_define()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = DefineError(Definition(c.function, 0, c.count, c.kinds));
    EXPECT_EQ(error, c.error);
  }
  // Four arguments are fewer than the five fixed ones, so there is no count to read and the call
  // must fail on the number of arguments alone.
  const std::vector<RValue> few = {Text("lib.so"), Text("f"), Number(0), Number(0)};
  EXPECT_EQ(DefineError(few), "Wrong number of arguments to external_define()");
  // A kind of 2 among four reads as a number.
  const double id = Define(Definition("ext_mix_4_0", 0, 4, {0, 2, 0, 0}));
  // The function sums the squares, so 30 comes out only if all four numbers arrive, including the
  // second, which was declared with kind 2.
  EXPECT_EQ(Real("external_call", {id, 1, 2, 3, 4}), 1 + 4 + 9 + 16);
}

TEST_F(ExternalCalls, AMissingLibraryOrFunctionIsAnError) {
  runner_test::ConsoleCapture console;
  // The script gets the same short error for a missing library and a missing function. The console
  // text is what tells them apart, so it is checked as well.
  EXPECT_EQ(DefineError(Definition("ext_add", 0, 2, {0, 0}, "missing_library.so")),
            "Error defining an external function.");
  EXPECT_TRUE(console.Has("missing_library.so) failed with error: \"")) << console.Text();
  EXPECT_EQ(DefineError(Definition("nothing_here", 0, 2, {1, 0})), "Error defining an external function.");
  EXPECT_TRUE(console.Has("Could not find function \"nothing_here\" in \"")) << console.Text();
  // With errors suppressed the failed definition returns -1 instead of raising. The flag is global
  // and is put back afterwards; the check between is an EXPECT, which does not leave the test
  // early.
  g_fSuppressErrors = true;
  EXPECT_EQ(Define(Definition("nothing_here", 0, 0, {})), -1);
  g_fSuppressErrors = false;
}

TEST_F(ExternalCalls, CallsReachTheLibraryAsDefined) {
  const double add = Define(Definition("ext_add", 0, 2, {0, 0}));
  // Defining the same function again gives back the first id rather than a new one.
  EXPECT_EQ(Define(Definition("ext_add", 0, 2, {0, 0})), add) << "the same library and function";
  const double join = Define(Definition("ext_join", 1, 2, {0, 1}));
  EXPECT_EQ(Real("external_call", {add, 2, 3}), 5);
  const RValue& joined = Call("external_call", {Number(join), Number(2.5), Text("ab")});
  ASSERT_EQ(joined.Kind(), VALUE_STRING);
  EXPECT_STREQ(RValue_StringText(&joined), "ab2.5");
  // An id of -1, which a failed definition returns, answers -1 whatever arguments follow. A wrong
  // argument count or an unknown id answers 0 instead.
  EXPECT_EQ(Real("external_call", {-1}), -1);
  EXPECT_EQ(Real("external_call", {-1, 5, 6}), -1);
  EXPECT_EQ(Real("external_call", {add, 2, 3, 4}), 0) << "one argument too many";
  EXPECT_EQ(Real("external_call", {add + 100, 2, 3}), 0) << "an unknown id";
  EXPECT_EQ(Call("external_call", {}).val, -1) << "no id at all";

  EXPECT_EQ(Call("external_free", {Text(LibraryName().c_str())}).Kind(), VALUE_UNDEFINED);
  // The id outlives the library but answers 0 while it is gone. Defining the function again
  // revives the same id, and 2 + 3 gives 5 once more.
  EXPECT_EQ(Real("external_call", {add, 2, 3}), 0) << "the library was freed";
  EXPECT_EQ(Define(Definition("ext_add", 0, 2, {0, 0})), add);
  EXPECT_EQ(Real("external_call", {add, 2, 3}), 5);
}

}  // namespace
