// Native functions of the suite's own library defined and called with script
// values: every parameter list shape, argument conversions, the built-in
// signature, the definition errors, library names, unloading and callbacks.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/Files/Extension/ExtensionTestSupport.h"
#include "tests/common/ConsoleCapture.h"

namespace extension_test {
namespace {

// Defines functions of a shared library by name, calls them with lists of script values and
// compares the answers with sums worked out on the test side. DLL_Define gives an index, Call and
// CallNumber take that index, and DLL_GetFunc exposes the record behind it. Where no definition is
// possible the index is -1, and the reason is looked for in the captured console text. Some tests
// expect an exact DLL_FunctionCount, so each test has to begin with an empty function table. Flags
// and directories set along the way are process-wide, so their order within a test matters.
class NativeCalls : public NativeTest {};

// The checksum every shape function answers: (i + 1) times each value, a
// text counting 1000 plus its length.
double Checksum(int count, unsigned mask, const std::vector<double>& numbers,
                const std::vector<std::string>& texts) {
  double sum = 0;
  // The shift binds tighter than the &, so this tests bit i. With count 2, mask 2, numbers 3.75
  // and 5 and texts of 2 and 3 letters, the sum is 1 * 3.75 + 2 * 1003 = 2009.75. The texts are
  // indexed only where a bit is set, so mask 0 may come with an empty list.
  for (int i = 0; i < count; ++i)
    sum += (i + 1) * ((mask >> i & 1u) ? 1000.0 + double(texts[i].size()) : numbers[i]);
  return sum;
}

TEST_F(NativeCalls, EveryParameterListOfUpToFourReachesItsFunctionInOrder) {
  // The masks for counts 0 to 4 number 1 + 2 + 4 + 8 + 16, so 31 parameter lists are tried, each
  // with a number result and a text result.
  for (int count = 0; count <= 4; ++count) {
    // Count 0 still gets one pass with mask 0, which covers the function without parameters.
    for (unsigned mask = 0; mask < (1u << count); ++mask) {
      SCOPED_TRACE("count " + std::to_string(count) + " mask " + std::to_string(mask));
      int kinds[kNativeMaxArguments] = {};
      std::vector<double> numbers;
      std::vector<std::string> texts;
      Values arguments;
      for (int i = 0; i < count; ++i) {
        // Both lists grow on every pass, whichever one is used, so index i means the same place in
        // each. The numbers run 3.75, 5, 6.25, 7.5 and the text lengths 2, 3, 4, 5, so two
        // exchanged arguments change the sum.
        numbers.push_back(1.25 * (i + 3));
        texts.push_back(std::string(size_t(i + 2), 'x'));
        if (mask >> i & 1u) {
          kinds[i] = 1;
          arguments.Text(texts.back().c_str());
        } else {
          arguments.Number(numbers.back());
        }
      }
      const double expected = Checksum(count, mask, numbers, texts);
      const std::string suffix = std::to_string(count) + "_" + std::to_string(mask);
      // The suffix selects the library function whose real parameter list matches the kinds: count
      // 3 with mask 5 gives ext_mix_3_5, which takes text, number, text. A mismatch would call a
      // function through the wrong signature.
      const int number =
          DLL_Define(LibraryName().c_str(), ("ext_mix_" + suffix).c_str(), 0, count, kinds, false);
      const int text =
          DLL_Define(LibraryName().c_str(), ("ext_mixs_" + suffix).c_str(), 1, count, kinds, true);
      ASSERT_GE(number, 0);
      ASSERT_GE(text, 0);
      Result numberResult, textResult;
      Call(number, arguments, numberResult);
      Call(text, arguments, textResult);
      // Exact comparison works because the inputs are multiples of 0.25, which doubles hold and
      // add without rounding at this size.
      EXPECT_EQ(numberResult.Number(), expected);
      // The text carries 17 significant digits, enough for strtod to give back the identical
      // double.
      EXPECT_EQ(std::strtod(textResult.Text().c_str(), nullptr), expected);
    }
  }
}

TEST_F(NativeCalls, FiveToSixteenNumbersReachTheirFunctionInOrder) {
  for (int count = 5; count <= 16; ++count) {
    SCOPED_TRACE(count);
    Values arguments;
    std::vector<double> numbers;
    for (int i = 0; i < count; ++i) {
      // The values climb from -2.5 in steps of 0.5, so negative numbers and, at the sixth place, a
      // zero are passed too. Five of them sum to -2.5 - 4 - 4.5 - 4 - 2.5 = -17.5.
      numbers.push_back(0.5 * (i + 1) - 3);
      arguments.Number(numbers.back());
    }
    const double expected = Checksum(count, 0, numbers, {});
    const int kinds[kNativeMaxArguments] = {};
    // On 64-bit Linux the first eight doubles travel in registers and later ones on the stack, so
    // counts above eight check both ways of passing.
    const int number = DLL_Define(LibraryName().c_str(), ("ext_num_" + std::to_string(count)).c_str(), 0,
                                  count, kinds, false);
    const int text = DLL_Define(LibraryName().c_str(), ("ext_nums_" + std::to_string(count)).c_str(), 0,
                                count, kinds, true);
    Result numberResult, textResult;
    Call(number, arguments, numberResult);
    Call(text, arguments, textResult);
    EXPECT_EQ(numberResult.Number(), expected);
    EXPECT_EQ(std::strtod(textResult.Text().c_str(), nullptr), expected);
  }
}

// What a declared parameter receives from each kind of script value: a
// text parameter only a string's text (a missing text counts 500), a number
// parameter the value of numeric kinds and 0 for anything else.
TEST_F(NativeCalls, ArgumentsAreConvertedToTheDeclaredParameterType) {
  const int textKinds[kNativeMaxArguments] = {1};
  const int numberKinds[kNativeMaxArguments] = {0};
  // A single parameter has weight 1, so the answer is exactly the value the native side received.
  const int text = DLL_Define(LibraryName().c_str(), "ext_mix_1_1", 0, 1, textKinds, false);
  const int number = DLL_Define(LibraryName().c_str(), "ext_mix_1_0", 0, 1, numberKinds, false);
  RValue boolean, int64, int32, undefined;
  RValue_SetBool(&boolean, true);
  // The integer values are built by hand: the kind says which payload field is valid, v64 here and
  // v32 below.
  int64.kind = VALUE_INT64;
  int64.flags = 0;
  int64.v64 = 1234567;
  int32.kind = VALUE_INT32;
  int32.flags = 0;
  int32.v32 = -9;
  RValue_SetUndefined(&undefined);
  // The argument is added by a function, so every case fills its own fresh list. The lambdas that
  // capture by reference rely on the values above living until the loop ends.
  struct Case {
    const char* what;
    int index;
    std::function<void(Values&)> argument;
    double expected;
  };
  // An answer of 500 proves that the call was made and passed a null text, whereas a refused call
  // would give 0. The string "7" arrives as 0 because texts are not parsed into numbers.
  const Case cases[] = {
      {"a string to a text", text, [](Values& v) { v.Text("abc"); }, 1003},
      {"a number to a text", text, [](Values& v) { v.Number(2); }, 500},
      {"undefined to a text", text, [&](Values& v) { v.Value(undefined); }, 500},
      {"a string to a number", number, [](Values& v) { v.Text("7"); }, 0},
      {"a number to a number", number, [](Values& v) { v.Number(4.5); }, 4.5},
      {"a bool to a number", number, [&](Values& v) { v.Value(boolean); }, 1},
      {"an int64 to a number", number, [&](Values& v) { v.Value(int64); }, 1234567},
      {"an int32 to a number", number, [&](Values& v) { v.Value(int32); }, -9},
      {"undefined to a number", number, [&](Values& v) { v.Value(undefined); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Values arguments;
    c.argument(arguments);
    EXPECT_EQ(CallNumber(c.index, std::move(arguments)), c.expected);
  }
}

TEST_F(NativeCalls, AFunctionWithTheBuiltInSignatureGetsTheScriptValuesAndAnyCount) {
  const int kinds[kNativeMaxArguments] = {};
  // The definition states 0 parameters, yet the calls below pass two, none and three: this
  // convention does not hold the caller to the declared count.
  const int index = DLL_Define(LibraryName().c_str(), "ext_builtin", 0, 0, kinds, false);
  ASSERT_GE(index, 0);
  EXPECT_EQ(DLL_GetFunc(index)->convention, kNativeConventionBuiltin);
  // The count, then each argument's kind as two digits.
  EXPECT_EQ(CallNumber(index, Values().Text("a").Number(2)), 20100);
  EXPECT_EQ(CallNumber(index), 0);
  Values many;
  for (int i = 0; i < 3; ++i) many.Text("t");
  EXPECT_EQ(CallNumber(index, std::move(many)), 3010101);
}

TEST_F(NativeCalls, DefiningAgainGivesTheSameIndexWithTheNewDescription) {
  const int first = DefineNumbers("ext_add", 2);
  // Kinds, count and result all differ from the first definition, so any field left over from it
  // would show. The record is only read here; no call is made with this description.
  const int kinds[kNativeMaxArguments] = {1, 0, 1};
  const int second = DLL_Define(LibraryName().c_str(), "ext_add", 1, 3, kinds, true);
  EXPECT_EQ(first, second);
  EXPECT_EQ(DLL_FunctionCount(), 1);
  const DLL_RFunction* record = DLL_GetFunc(second);
  EXPECT_EQ(record->argumentCount, 3);
  EXPECT_EQ(record->argumentKinds[0], 1);
  EXPECT_EQ(record->argumentKinds[1], 0);
  EXPECT_EQ(record->resultKind, 1);
}

// A call is made only when it can be made as defined; otherwise its result
// is 0 and the library is not entered.
TEST_F(NativeCalls, CallsThatCannotBeMadeAnswerZeroWithoutCalling) {
  const int add = DefineNumbers("ext_add", 2);
  const int calls = DefineNumbers("ext_add_calls", 0);
  const int builtin = DefineNumbers("ext_builtin", 0);
  // This call shows that ext_add works and answers something other than 0, so the zeros below can
  // only mean refusal.
  ASSERT_EQ(CallNumber(add, Values().Number(2).Number(3)), 5);
  // Reading the counter must not change it, since the same function is called again below and has
  // to give the same number.
  const double before = CallNumber(calls);
  EXPECT_EQ(CallNumber(add, Values().Number(2)), 0) << "one argument short";
  EXPECT_EQ(CallNumber(add, Values().Number(2).Number(3).Number(4)), 0) << "one too many";
  // Valid indexes run from 0 to the count minus 1, so -1 and the count itself are the nearest
  // values outside the range.
  EXPECT_EQ(CallNumber(-1), 0);
  EXPECT_EQ(CallNumber(DLL_FunctionCount()), 0);
  EXPECT_EQ(CallNumber(calls), before);
  g_bExtensionsDisabled = true;  // "-ext"
  EXPECT_EQ(CallNumber(add, Values().Number(2).Number(3)), 0);
  // With calls enabled, one number would answer 100 (count 1, kind 00), so this 0 shows that the
  // built-in convention is stopped as well.
  EXPECT_EQ(CallNumber(builtin, Values().Number(1)), 0);
  // The flag is global and has to be cleared before the counter is read, because that read is
  // itself a native call and would answer 0.
  g_bExtensionsDisabled = false;
  EXPECT_EQ(CallNumber(calls), before);
}

TEST_F(NativeCalls, DefinitionsThatCannotBeCalledAreRefusedWithTheirLine) {
  // A null library stands for the suite's own, and line is the text the console must contain. For
  // dlopen failures it ends before the system's own wording, which the test does not fix.
  struct Case {
    const char* what;
    const char* library;
    const char* function;
    int count;
    std::vector<int> kinds;
    std::string line;
  };
  const std::string path = LibraryPath();
  // The first two cases name functions that the library does export, so it is the parameter list
  // that gets them refused and not a failed lookup.
  const Case cases[] = {
      {"17 parameters",
       nullptr,
       "ext_num_16",
       17,
       {},
       "ERROR :: Extension function ext_num_16 has too many parameters (limit 16) - has 17\n"},
      {"a text among 5",
       nullptr,
       "ext_num_5",
       5,
       {0, 0, 1, 0, 0},
       "ERROR :: Extension function ext_num_5 has more than 4 parameters and they are not all numbers\n"},
      {"a missing symbol",
       nullptr,
       "f",
       2,
       {1, 0},
       "Could not find function \"f\" in \"" + path + "\" with argument types [1, 0].\n"},
      {"a missing library",
       "no_such_library.so",
       "ext_add",
       2,
       {0, 0},
       "dlopen(" + LibraryFolder() + "/no_such_library.so) failed with error: \""},
      {"a path to another folder", EXTENSION_TEST_LIBRARY, "ext_add", 2, {0, 0}, "dlopen("},
      {"a name leading up", "../lib.so", "ext_add", 2, {0, 0}, "dlopen(../lib.so) failed with error: \""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case captures its own output, so a message from an earlier case cannot satisfy a later
    // one.
    runner_test::ConsoleCapture console;
    int kinds[kNativeMaxArguments] = {};
    for (size_t i = 0; i < c.kinds.size(); ++i) kinds[i] = c.kinds[i];
    const std::string library = c.library != nullptr ? c.library : LibraryName();
    EXPECT_EQ(DLL_Define(library.c_str(), c.function, 0, c.count, kinds, false), -1);
    EXPECT_TRUE(console.Has(c.line)) << console.Text();
  }
  // Refused definitions take no place in the table, so the indexes of later ones stay dense.
  EXPECT_EQ(DLL_FunctionCount(), 0);
}

// A library never comes from the save area, where scripts write files; it
// is looked for in the bundle, then beside the program (where this suite's
// library is built).
TEST_F(NativeCalls, ALibraryIsFoundInTheBundleOrBesideTheProgramOnly) {
  // The process id keeps test runs that overlap on one machine out of each other's folders.
  const fs::path root = fs::temp_directory_path() / ("extension_places_" + std::to_string(::getpid()));
  fs::create_directories(root / "save");
  fs::create_directories(root / "bundle");
  // The file put in the save area is a real, loadable library, so the failure below comes from
  // where it lies and not from what it contains.
  fs::copy_file(LibraryPath(), root / "save" / "copied.so", fs::copy_options::overwrite_existing);
  LoadSave::SetSaveDirectory((root / "save").string());
  LoadSave::SetBundleDirectory((root / "bundle").string());
  {
    runner_test::ConsoleCapture console;
    EXPECT_EQ(DLL_Define("copied.so", "ext_add", 0, 2, nullptr, false), -1);
    EXPECT_TRUE(console.Has("dlopen(" + LibraryFolder() + "/copied.so) failed")) << console.Text();
  }
  // The library's own name exists in neither temporary folder, so it can only be found beside the
  // program.
  const int beside = DefineNumbers("ext_add", 2);
  ASSERT_GE(beside, 0);
  EXPECT_EQ(DLL_GetFunc(beside)->path, LibraryPath());
  fs::copy_file(LibraryPath(), root / "bundle" / "bundled.so");
  const int bundled = DLL_Define("bundled.so", "ext_add", 0, 2, nullptr, false);
  ASSERT_GE(bundled, 0);
  EXPECT_EQ(DLL_GetFunc(bundled)->path, (root / "bundle" / "bundled.so").string());
  // Comes before the folder is deleted, because bundled.so was loaded from there.
  FINALIZATION_Support_DLL();
  fs::remove_all(root);
}

// A name made for another platform is tried as its base name with ".so",
// then with "lib" before it.
TEST_F(NativeCalls, AForeignLibraryNameFallsBackToTheSharedObjectNames) {
  std::string base = LibraryName();
  // Drops three characters in front and three at the end, six in all: libfoo.so has 9, and
  // substr(3, 3) leaves foo. Asking for foo.dll then has to reach libfoo.so.
  base = base.substr(3, base.size() - 6);  // "lib<base>.so"
  const int kinds[kNativeMaxArguments] = {};
  const int index = DLL_Define((base + ".dll").c_str(), "ext_add", 0, 2, kinds, false);
  ASSERT_GE(index, 0);
  EXPECT_EQ(DLL_GetFunc(index)->path, LibraryPath());
  EXPECT_EQ(CallNumber(index, Values().Number(1).Number(2)), 3);
}

TEST_F(NativeCalls, AFreedLibrarysFunctionsAnswerZeroUntilDefinedAgain) {
  const int add = DefineNumbers("ext_add", 2);
  const int join = DefineNumbers("ext_add_calls", 0);
  // One call by library name affects every function defined from it. The records keep their
  // indexes and only lose their module, which is why a held index answers 0 afterwards.
  DLL_Free(LibraryName().c_str());
  EXPECT_EQ(DLL_GetFunc(add)->module, nullptr);
  EXPECT_EQ(DLL_GetFunc(join)->module, nullptr);
  EXPECT_EQ(CallNumber(add, Values().Number(1).Number(2)), 0);
  // Defining again revives the old record, so script code that kept the index can go on using it.
  EXPECT_EQ(DefineNumbers("ext_add", 2), add);
  EXPECT_EQ(CallNumber(add, Values().Number(1).Number(2)), 3);
}

TEST_F(NativeCalls, ATextResultIsCopiedAndOutlivesTheLibrarysBuffer) {
  const int kinds[kNativeMaxArguments] = {0, 1};
  const int join = DLL_Define(LibraryName().c_str(), "ext_join", 0, 2, kinds, true);
  const int none = DLL_Define(LibraryName().c_str(), "ext_null_text", 0, 0, kinds, true);
  Values first;
  first.Number(2.5).Text("ab");
  Result kept;
  // The first result is held across a second, longer call. If it still pointed into the library's
  // memory, it would read the later text instead of ab2.5.
  Call(join, first, kept);
  Values second;
  second.Number(7).Text("a much longer text than before");
  Result later;
  Call(join, second, later);
  EXPECT_EQ(kept.Text(), "ab2.5");
  EXPECT_EQ(later.Text(), "a much longer text than before7");
  Result empty;
  Values nothing;
  Call(none, nothing, empty);
  // The result stays a string, with empty text, and does not become undefined.
  EXPECT_EQ(empty.value.Kind(), VALUE_STRING);
  EXPECT_EQ(empty.Text(), "");
}

TEST_F(NativeCalls, ARegisterCallbacksFunctionIsCalledAtOnceAndItsMapArrivesAsAnEvent) {
  EXPECT_EQ(CallNumber(DefineNumbers("ext_post_event", 1), Values().Number(3)), 0)
      << "nothing registered yet";
  // Clears out whatever is already waiting, so that the single event counted below must come from
  // the second post.
  DeliverEvents();
  const int kinds[kNativeMaxArguments] = {};
  // The test never calls this index itself: defining the name is enough, as the next post answers
  // 1 where the one before answered 0.
  ASSERT_GE(DLL_Define(LibraryName().c_str(), "ext_RegisterCallbacks", 0, 4, kinds, false), 0);
  const int post = DefineNumbers("ext_post_event", 1);
  EXPECT_EQ(CallNumber(post, Values().Number(3)), 1);
  const std::vector<PostedEvent> events = DeliverEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].subtype, 70);
  EXPECT_EQ(events[0].value, 3);
  EXPECT_EQ(events[0].source, "test library");
}

// Many calls of each shape: the sanitizer's leak check at exit sees whether
// arguments or results are left behind.
TEST_F(NativeCalls, ManyCallsOfEachShapeLeaveNothingBehind) {
  const int numberKinds[kNativeMaxArguments] = {};
  const int mixedKinds[kNativeMaxArguments] = {1, 0, 1, 0};
  const int add = DLL_Define(LibraryName().c_str(), "ext_add", 0, 2, numberKinds, false);
  // Mask 5 has bits 0 and 2 set, matching the kinds text, number, text, number above.
  const int mixed = DLL_Define(LibraryName().c_str(), "ext_mixs_4_5", 0, 4, mixedKinds, true);
  const int sixteen = DLL_Define(LibraryName().c_str(), "ext_nums_16", 0, 16, numberKinds, true);
  const int builtin = DLL_Define(LibraryName().c_str(), "ext_builtin", 0, 0, numberKinds, false);
  Values two, four, many;
  two.Number(1).Number(2);
  four.Text("a").Number(2).Text("ccc").Number(4);
  for (int i = 0; i < 16; ++i) many.Number(i);
  double total = 0;
  for (int i = 0; i < 10000; ++i) {
    // The results are declared inside the loop, so all four are destroyed on each of the 10000
    // passes while the argument lists are reused.
    Result a, b, c, d;
    Call(add, two, a);
    Call(mixed, four, b);
    Call(sixteen, many, c);
    Call(builtin, four, d);
    total += a.Number() + double(b.Text().size() + c.Text().size()) + d.Number();
  }
  EXPECT_GT(total, 0);
}

TEST_F(NativeCalls, AnInitFunctionIsCalledOnceWithItsTextArgument) {
  runner_test::ConsoleCapture console;
  EXPECT_EQ(DLL_CallInitFunction(LibraryPath().c_str(), "PreGraphicsInitialisation", "fast"), 0);
  const int kinds[kNativeMaxArguments] = {};
  // Asks the library which text it received, which shows that the argument reached native code and
  // not just that the call reported 0.
  const int argument = DLL_Define(LibraryName().c_str(), "ext_pre_graphics_argument", 0, 0, kinds, true);
  Values none;
  Result result;
  Call(argument, none, result);
  EXPECT_EQ(result.Text(), "fast");
  // The single parameter is a text, hence the type list [1] in the message.
  EXPECT_EQ(DLL_CallInitFunction(LibraryPath().c_str(), "Missing", "x"), -1);
  EXPECT_TRUE(console.Has("Could not find function \"Missing\" in \"" + LibraryPath() +
                          "\" with argument types [1].\n"))
      << console.Text();
  EXPECT_EQ(DLL_CallInitFunction((LibraryFolder() + "/absent.so").c_str(), "PreGraphicsInitialisation", "x"),
            -1);
  EXPECT_TRUE(console.Has("dlopen(" + LibraryFolder() + "/absent.so) failed with error: \""))
      << console.Text();
}

}  // namespace
}  // namespace extension_test
