// Packages read from writer-made "EXTN" chunks: every field read back, typed
// option values, argument kinds, the package walk at game start and end, the
// initialisation entry's service table, and chunks that do not fit.
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/QJRandom.h"
#include "Files/Buffer/Base64.h"
#include "Files/Code/ExtensionCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/GameReader/GameImage.h"
#include "tests/Files/Extension/ExtensionTestSupport.h"
#include "tests/common/ConsoleCapture.h"
#include "tools/gamedata/ChunkFind.h"
#include "tools/gamedata/ExtensionWriter.h"

namespace extension_test {
namespace {

using gamedata::ExtensionFileSpec;
using gamedata::ExtensionFunctionSpec;
using gamedata::ExtensionOptionSpec;
using gamedata::ExtensionPackageSpec;

// Writes package lists into an image in memory, loads them, and checks both what is read back and
// how native functions run. Load fills m_image from the specs; LoadImage registers that buffer and
// passes on its chunk, so a test can also damage the bytes and load again. Results are read from
// one global package list and its lookups by name or id, which a new load replaces. The tests with
// the real library call Extension_PrePrepare after Load and before any native call;
// Extension_Initialize and Extension_Finalize then run the functions named in the package.
std::string Base64(const std::string& text) {
  // Padded Base64 needs 4 characters per 3 bytes plus a terminator, which 2n + 8 covers for any
  // length: "2.5" takes 4 + 1 of its 14 bytes. The vector starts zeroed, and the returned string
  // ends at the first zero.
  std::vector<char> out(text.size() * 2 + 8);
  base64_encode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data(), out.size());
  return out.data();
}

class ExtensionPackages : public NativeTest {
 protected:
  // The image is detached first because m_image is freed with the fixture and the registered
  // pointer would outlive it.
  void TearDown() override {
    Wad_SetImage(nullptr, 0);
    NativeTest::TearDown();
  }
  // Writes the packages as a game data image and loads its chunk.
  bool Load(const std::vector<ExtensionPackageSpec>& packages) {
    gamedata::GameDataWriter writer;
    gamedata::WriteExtensions(writer, packages);
    writer.PlaceStringTable();
    m_image = writer.Finish();
    return LoadImage();
  }
  // Returns false both when the chunk is not found and when Extension_Load refuses it. FindChunk
  // fills in the length, and the chunk pointer leads into m_image itself.
  bool LoadImage() {
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
    uint32_t length = 0;
    uint8_t* chunk = gamedata::FindChunk(m_image, "EXTN", &length);
    return chunk != nullptr && Extension_Load(chunk, length, m_image.data());
  }
  // Owns the bytes that Wad_SetImage was given. Assigning to it frees the earlier image, so
  // LoadImage has to follow before anything reads the image again.
  std::vector<uint8_t> m_image;
};

// An empty kinds list stands for count arguments of kind 2, the kind native_join uses for its
// number; a negative count gives none. A list that is passed in is stored as it is, without
// comparing its size with count.
ExtensionFunctionSpec Function(const char* name, int id, const char* external, int count,
                               std::vector<int32_t> kinds = {}, int result = 2) {
  ExtensionFunctionSpec f;
  f.name = name;
  f.id = id;
  f.externalName = external;
  f.argumentCount = count;
  f.argumentKinds = kinds.empty() ? std::vector<int32_t>(size_t(count < 0 ? 0 : count), 2) : kinds;
  f.resultKind = result;
  return f;
}

TEST_F(ExtensionPackages, EveryFieldOfTheChunkIsReadBack) {
  ExtensionPackageSpec first;
  first.folder = "Tools";
  first.name = "Tools";
  first.version = "1.4.0";
  first.className = "ToolsClass";
  ExtensionFileSpec file;
  file.fileName = "tools.kzl";
  file.finalFunction = "tools_final";  // written before the init function's name
  file.initFunction = "tools_init";
  file.kind = 2;
  std::vector<int32_t> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(i % 2 == 0 ? 1 : 2);
  // The loop put 2 at index 15. With 1 there, the last kept kind differs from its neighbour at 14
  // only if index 15 is really stored as written: 14 and 15 now both hold 1, breaking the
  // alternation. Index 16 also holds 1 in the file, yet must read as the number kind below.
  twenty[15] = 1;
  file.functions = {Function("tools_many", 7, "ToolsMany", 20, twenty, 1), Function("tools_none", 3, "", 0)};
  file.functions[0].kind = 11;
  first.files = {file};
  first.options = {{"speed", Base64("2.5"), 1}};
  ExtensionPackageSpec absent;
  absent.absent = true;
  ExtensionPackageSpec second;
  second.name = "Second";
  ASSERT_TRUE(Load({first, absent, second}));

  const auto& packages = Extension_Packages();
  // An absent package keeps its slot as a null entry, so positions match the file and "Second" is
  // found at index 2, not 1.
  ASSERT_EQ(packages.size(), 3u);
  ASSERT_NE(packages[0], nullptr);
  EXPECT_EQ(packages[1], nullptr);
  const CExtensionPackage& p = *packages[0];
  EXPECT_EQ(p.folder, "Tools");
  EXPECT_EQ(p.name, "Tools");
  EXPECT_EQ(p.version, "1.4.0");
  EXPECT_EQ(p.className, "ToolsClass");
  ASSERT_EQ(p.includes.size(), 1u);
  const CExtensionFile& f = p.includes[0];
  EXPECT_EQ(f.fileName, "tools.kzl");
  EXPECT_EQ(f.finalFunction, "tools_final");
  EXPECT_EQ(f.initFunction, "tools_init");
  EXPECT_EQ(f.kind, 2);
  ASSERT_EQ(f.functions.size(), 2u);
  const CExtensionFunction& many = f.functions[0];
  EXPECT_EQ(many.name, "tools_many");
  EXPECT_EQ(many.externalName, "ToolsMany");
  EXPECT_EQ(many.id, 7);
  EXPECT_EQ(many.kind, 11);
  EXPECT_EQ(many.resultKind, 1);
  EXPECT_EQ(many.argumentCount, 20);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(many.GetArgType(i), twenty[size_t(i)]) << i;
  EXPECT_EQ(many.GetArgType(16), kExtensionKindNumber) << "only 16 kinds are kept";
  EXPECT_EQ(many.GetArgType(-1), kExtensionKindNumber);
  ASSERT_EQ(p.options.size(), 1u);
  EXPECT_EQ(p.options[0].name, "speed");
  EXPECT_EQ(p.options[0].kind, 1);
  EXPECT_EQ(packages[2]->name, "Second");
  EXPECT_TRUE(packages[2]->includes.empty());

  EXPECT_EQ(Extension_FindName("Second"), 2);
  EXPECT_EQ(Extension_FindName("second"), -1);
  // Function ids are the file's own numbers, not positions: the second function has id 3. For an
  // id nobody has, the argument count is -100 and the name is null.
  EXPECT_EQ(Extension_Function_FindId("tools_none"), 3);
  EXPECT_EQ(Extension_Function_ArgumentCount(7), 20);
  EXPECT_EQ(Extension_Function_ArgumentCount(4), -100);
  EXPECT_STREQ(Extension_Function_GetName(3), "tools_none");
  EXPECT_EQ(Extension_Function_GetName(99), nullptr);
}

// Option values read by their kind from the Base64 text.
TEST_F(ExtensionPackages, OptionValuesFollowTheirKind) {
  ExtensionPackageSpec package;
  package.name = "Options";
  package.options = {{"half", Base64("2.5"), 1},   {"tenth", Base64("0.1"), 1}, {"yes", Base64("True"), 0},
                     {"lower", Base64("true"), 0}, {"text", Base64("olá"), 2},  {"odd", Base64("1"), 5}};
  ExtensionPackageSpec bare;
  bare.name = "Bare";
  ASSERT_TRUE(Load({package, bare}));
  struct Case {
    const char* option;
    uint32_t kind;
    double number;
    const char* text;
  };
  // 0.10000000149011612 is 0.1 rounded to single precision and widened again, so a real option
  // passes through a float. 2.5 is exact in both. The "odd" option exists but has a kind that
  // yields no value, and "missing" is not in the package at all; both read as undefined.
  const Case cases[] = {
      {"half", VALUE_REAL, 2.5, nullptr},       {"tenth", VALUE_REAL, 0.10000000149011612, nullptr},
      {"yes", VALUE_BOOL, 1, nullptr},          {"lower", VALUE_BOOL, 0, nullptr},  // only "True" is true
      {"text", VALUE_STRING, 0, "olá"},         {"odd", VALUE_UNDEFINED, 0, nullptr},
      {"missing", VALUE_UNDEFINED, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Result value;
    Extension_Option_GetValue(0, c.option, value.value);
    EXPECT_EQ(value.value.Kind(), c.kind);
    if (c.kind == VALUE_STRING) {
      EXPECT_EQ(value.Text(), c.text);
    } else if (c.kind != VALUE_UNDEFINED) {
      EXPECT_EQ(value.value.val, c.number);
    }
  }
  Result names;
  Extension_Option_GetNames(1, names.value);
  ASSERT_EQ(names.value.Kind(), VALUE_ARRAY);
  EXPECT_EQ(names.value.pRefArray->m_length, 0) << "no options: an empty array";
  // Two packages were loaded, so 0 and 1 are the valid indexes. An index past them gives
  // undefined, which differs from the empty array of a package without options.
  Result outside;
  Extension_Option_GetNames(2, outside.value);
  EXPECT_EQ(outside.value.Kind(), VALUE_UNDEFINED);
}

TEST_F(ExtensionPackages, LoadingDrawsOneRandomNumberPerPackage) {
  ExtensionPackageSpec package;
  ExtensionPackageSpec absent;
  absent.absent = true;
  // The reference run discards three draws and keeps the fourth. After the same seed, loading
  // three present packages and one absent must use up exactly three, so the next draw equals it; a
  // draw for the absent slot would shift the sequence by one.
  InitRandom(1234);
  for (int i = 0; i < 3; ++i) QJRandom();
  const uint32_t fourth = QJRandom();
  InitRandom(1234);
  ASSERT_TRUE(Load({package, absent, package, package}));
  EXPECT_EQ(QJRandom(), fourth);
  // With position 0, rfind matches only at the start of the text, so npos means that the folder
  // does not begin with "temp".
  EXPECT_EQ(Extension_Packages()[0]->folder.rfind("temp", 0), std::string::npos)
      << "the chunk's folder is set";
}

// Counts and offsets that leave the file refuse the chunk whole.
TEST_F(ExtensionPackages, AChunkThatDoesNotFitIsRefusedWhole) {
  ExtensionPackageSpec package;
  package.name = "Broken";
  ExtensionFileSpec file;
  file.fileName = "x.so";
  file.functions = {Function("f", 0, "f", 1)};
  package.files = {file};
  package.options = {{"a", Base64("1"), 1}};
  struct Case {
    const char* what;
    // Which word of the chunk (counted from its first) to overwrite, and with what.
    size_t word;
    uint32_t value;
  };
  // The word numbers hold for this exact package: one include, one function with one argument, one
  // option. Adding to those lists moves later words, such as the option count at 23. Some values
  // also test 32-bit arithmetic: 0x40000000 entries of 4 bytes come to 0x100000000, which wraps to
  // 0 and would look as if it fits.
  const Case cases[] = {
      {"a package offset past the file", 1, 0x7FFFFFF0u},
      {"a package count past the chunk", 0, 1000},
      {"an include list offset past the file", 6, 0xFFFFFFF0u},
      {"an include count past the file", 8, 0x40000000u},
      {"a function count past the file", 14, 0x3FFFFFFFu},
      {"an option list offset past the file", 7, 0xFFFFFFF0u},
      {"an option count past the file", 23, 0x40000000u},
      {"a text offset past the file", 2, 0xFFFFFF00u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a freshly written image, so the damage of one case does not carry into
    // the next. The load of the intact image shows that the one changed word causes the refusal.
    gamedata::GameDataWriter writer;
    gamedata::WriteExtensions(writer, {package});
    writer.PlaceStringTable();
    m_image = writer.Finish();
    ASSERT_TRUE(LoadImage()) << "the file as written loads";
    uint32_t length = 0;
    uint8_t* chunk = gamedata::FindChunk(m_image, "EXTN", &length);
    // The four bytes to overwrite must lie inside the chunk: word 23 covers bytes 92 to 95, so the
    // length has to exceed 96.
    ASSERT_LT(c.word * 4 + 4, length);
    std::memcpy(chunk + c.word * 4, &c.value, 4);
    // The old problem is cleared and the console captured only after the good load, so whatever is
    // found below comes from the refused one. Either a recorded problem or console text is enough.
    Wad_ClearProblem();
    runner_test::ConsoleCapture console;
    EXPECT_FALSE(LoadImage());
    // The good load had filled the list, so an empty one shows that a refusal also drops the
    // packages loaded before.
    EXPECT_TRUE(Extension_Packages().empty());
    EXPECT_FALSE(Wad_Problem().text.empty() && console.Text().empty()) << "the refusal says why";
  }
}

// A package whose include is the suite's library: its functions are bound
// by id, the library's initialisation entry gets the service table, and the
// package's init and final functions run at game start and end.
class NativePackage : public ExtensionPackages {
 protected:
  ExtensionPackageSpec Package(const char* init, const char* final) {
    ExtensionPackageSpec package;
    package.folder = "Native";
    package.name = "Native";
    ExtensionFileSpec file;
    // Only the bare file name is given; the folder is the bundle directory set in
    // NativeTest::SetUp.
    file.fileName = LibraryName();
    file.initFunction = init;
    file.finalFunction = final;
    // Ids 4 and 10 are left free on purpose of the checks for uncallable ids. Giving either to a
    // new function would break them.
    file.functions = {Function("native_init", 0, "ext_package_init", 0),
                      Function("native_final", 1, "ext_package_final", 0),
                      Function("native_inits", 2, "ext_package_inits", 0),
                      Function("native_finals", 3, "ext_package_finals", 0),
                      Function("native_join", 5, "ext_join", 2, {2, 1}, 1),
                      Function("native_entry_calls", 6, "ext_init_entry_calls", 0),
                      Function("native_table_size", 7, "ext_table_size", 0),
                      Function("native_report", 8, "ext_init_report", 0, {}, 1),
                      Function("native_struct", 9, "ext_take_struct", 0)};
    package.files = {file};
    return package;
  }
  // Calls by full function number, the base plus the id found by name. A result that is not a real
  // comes back as -12345, so it cannot pass for a count.
  double Number(const char* name) {
    Result result;
    EXPECT_TRUE(Ext_Call(nullptr, nullptr, FUNCTION_ID_EXTENSION_BASE + Extension_Function_FindId(name), 0,
                         nullptr, &result.value))
        << name;
    return result.Number();
  }
};

TEST_F(NativePackage, TheLibrarysEntryGetsTheServiceTableAndItsFunctionsAreBound) {
  ASSERT_TRUE(Load({Package("", "")}));
  Extension_PrePrepare();
  EXPECT_EQ(Number("native_entry_calls"), 1);
  EXPECT_EQ(Number("native_table_size"), 800);
  Result report;
  ASSERT_TRUE(Ext_Call(nullptr, nullptr, FUNCTION_ID_EXTENSION_BASE + 8, 0, nullptr, &report.value));
  EXPECT_EQ(report.Text(), "made by the runner");
  // SetUp emptied the queue, so the single event delivered here was posted during this test.
  const std::vector<PostedEvent> events = DeliverEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].from, 1);
  Result made;
  ASSERT_TRUE(Ext_Call(nullptr, nullptr, FUNCTION_ID_EXTENSION_BASE + 9, 0, nullptr, &made.value));
  ASSERT_EQ(made.value.Kind(), VALUE_OBJECT);
  // The object belongs to made, which releases it at the end of the test; the member pointers
  // below are used only while it lives.
  QJObjectBase* object = made.value.pObj;
  struct Member {
    const char* name;
    uint32_t kind;
    double number;
  };
  for (const Member& m : {Member{"flag", VALUE_BOOL, 1}, Member{"ratio", VALUE_REAL, 0.5},
                          Member{"count", VALUE_REAL, 7}, Member{"value", VALUE_REAL, 2.25}}) {
    SCOPED_TRACE(m.name);
    RValue* member = object->FindValue(m.name);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Kind(), m.kind);
    EXPECT_EQ(member->val, m.number);
  }
  RValue* name = object->FindValue("name");
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(RValue_StringText(name), "test");

  // Through the call layer, as scripts reach it: 500000 + id.
  int id = -1;
  ASSERT_TRUE(Code_Function_Find("native_join", &id));
  EXPECT_EQ(id, FUNCTION_ID_EXTENSION_BASE + 5);
  EXPECT_EQ(Function_GetArguments(id), 2);
  Values arguments;
  arguments.Number(2.5).Text("ab");
  Result joined;
  // These two functions take the bare id 5, whereas Ext_Call and Code_Function_Find work with the
  // number that includes the base. The number is passed first and the text second, as the kinds
  // {2, 1} require, and the library returns the text in front: "ab2.5".
  ASSERT_TRUE(Extension_Function_Callable(5));
  Extension_Function_Call(nullptr, nullptr, 5, 2, arguments.list.data(), &joined.value);
  EXPECT_EQ(joined.Text(), "ab2.5");
  EXPECT_FALSE(Extension_Function_Callable(4)) << "no function has id 4";
  EXPECT_FALSE(Extension_Function_Callable(10));
}

TEST_F(NativePackage, InitAndFinalFunctionsRunOnceEachAtStartAndEnd) {
  ASSERT_TRUE(Load({Package("native_init", "native_final")}));
  Extension_PrePrepare();
  // Counts are compared with their values before the walk, so the test does not depend on the
  // library's counters starting at zero.
  const double inits = Number("native_inits");
  const double finals = Number("native_finals");
  ASSERT_TRUE(Extension_Initialize());
  EXPECT_EQ(Number("native_inits"), inits + 1);
  EXPECT_EQ(Number("native_finals"), finals);
  ASSERT_TRUE(Extension_Finalize());
  EXPECT_EQ(Number("native_inits"), inits + 1);
  EXPECT_EQ(Number("native_finals"), finals + 1);
}

TEST_F(NativePackage, AnUnknownInitOrFinalFunctionRaisesAndStops) {
  ASSERT_TRUE(Load({Package("nowhere", "gone")}));
  Extension_PrePrepare();
  EXPECT_EQ(ScriptErrorOf([] { Extension_Initialize(); }),
            "Could not locate initialization function nowhere");
  EXPECT_EQ(ScriptErrorOf([] { Extension_Finalize(); }), "Could not locate finalization function gone");
  // With errors suppressed nothing is raised, so the return value is what reports the stop. The
  // flag is global and is put back before the next load.
  g_fSuppressErrors = true;  // the error recorded, the walk still stops
  EXPECT_FALSE(Extension_Initialize());
  EXPECT_FALSE(Extension_Finalize());
  g_fSuppressErrors = false;
  ASSERT_TRUE(Load({Package("", "")}));
  EXPECT_TRUE(Extension_Initialize()) << "empty names are skipped";
  EXPECT_TRUE(Extension_Finalize());
}

// Ids come from the file: a very large one binds like a small one, without
// room reserved for every id below it.
TEST_F(NativePackage, AnyIdBindsWithoutRoomForTheIdsBelowIt) {
  ExtensionPackageSpec package = Package("", "");
  package.files[0].functions = {Function("native_far", 2000000000, "ext_add", 2, {2, 2})};
  ASSERT_TRUE(Load({package}));
  Extension_PrePrepare();
  Values arguments;
  arguments.Number(4).Number(5);
  Result sum;
  ASSERT_TRUE(
      Extension_Call_DLL_Function(nullptr, nullptr, 2000000000, 2, arguments.list.data(), &sum.value));
  EXPECT_EQ(sum.Number(), 9);
  EXPECT_FALSE(Extension_Function_Callable(1999999999));
}

// With "-ext" the packages still load and bind, but no native call is made.
TEST_F(NativePackage, DisabledExtensionsAnswerZero) {
  ASSERT_TRUE(Load({Package("", "")}));
  Extension_PrePrepare();
  // Set after binding, so only the call itself is affected. The call must still succeed and write
  // a real 0: a result left undefined would read as -12345. TearDown resets the flag.
  g_bExtensionsDisabled = true;
  EXPECT_EQ(Number("native_table_size"), 0);
}

}  // namespace
}  // namespace extension_test
