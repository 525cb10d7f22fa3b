// script_execute and script_execute_ext: the argument slices a built-in and
// a script receive, their errors, the constructor-call counter around the
// call (also when the callee raises), and script names by id.
#include <string>
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "tests/Files/Function/Resource/ResourceTestSupport.h"

namespace {

// Checks script_execute and script_execute_ext from the callee's side. The recorders store the
// arguments they receive in the shared list returned by Seen, and the constructor counter in
// g_counterInside, for the test to compare after the call. Recorder and Raiser are registered as
// built-ins and ScriptRecorder as a script, so both calling conventions are covered. Because this
// state outlives a call, a test sets a marker beforehand when it must tell a skipped call from one
// without arguments.
std::vector<double>& Seen() {
  static std::vector<double> seen;
  return seen;
}
// -1 means that no callee has run since the last reset; during a call the counter is expected to
// be 1.
int g_counterInside = -1;

// A built-in gets its arguments as one contiguous array of values. The result 42 tells it apart
// from the script's 7.
void Recorder(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  Seen().clear();
  for (int i = 0; i < count; ++i) Seen().push_back(arguments[i].val);
  g_counterInside = g_QJCConstructorCalledFromNew;
  SetRealResult(result, 42);
}

// The counter has to be stored before QJError, since control does not come back from it.
void Raiser(RValue&, CInstance*, CInstance*, int, RValue*) {
  g_counterInside = g_QJCConstructorCalledFromNew;
  QJError("callee failed");
}

// A script gets an array of pointers to values, and hands back the result it was given by
// reference.
RValue& ScriptRecorder(CInstance*, CInstance*, RValue& result, int count, RValue** arguments) {
  Seen().clear();
  for (int i = 0; i < count; ++i) Seen().push_back(arguments[i]->val);
  g_counterInside = g_QJCConstructorCalledFromNew;
  SetRealResult(result, 7);
  return result;
}

// script_get_name gives this name without its "kzl_Script_" prefix, as "scr_record".
QJCompiledFunction g_script = {"kzl_Script_scr_record", ScriptRecorder, nullptr};

class ScriptBuiltins : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    // Registered with a count of -1, as the tests call it with varying numbers of arguments.
    Function_Add("test_recorder", Recorder, -1, true);
    Function_Add("test_raiser", Raiser, -1, true);
    m_recorder = Function_FindBuiltin("test_recorder");
    // Script ids start at 100000, which keeps them apart from the built-ins' indices.
    m_script = 100000 + Script_StubAdd(&g_script, false);
    g_QJCConstructorCalledFromNew = 0;
  }
  void TearDown() override {
    g_QJCConstructorCalledFromNew = 0;
    ResourceTest::TearDown();
  }
  // [1, 2, 3], its record's first count the value's.
  static RValue List123() {
    RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(3);
    for (int i = 0; i < 3; ++i) RValue_SetReal(&array->m_Array[i], i + 1);
    RValue value;
    RValue_SetArray(&value, array);
    return value;
  }

  int m_recorder = -1;
  int m_script = -1;
};

TEST_F(ScriptBuiltins, ExecuteExtPassesTheSelectedSlice) {
  struct Case {
    std::vector<double> offsetAndCount;
    std::vector<double> expected;
    const char* error;
  } cases[] = {
      {{}, {1, 2, 3}, ""},
      {{1}, {2, 3}, ""},
      {{1, 1}, {2}, ""},
      {{3}, {}, ""},
      {{0, -5}, {}, ""},
      {{4}, {}, "array base offset 4 is out of range 0..3"},
      {{-1}, {}, "array base offset -1 is out of range 0..3"},
  };
  // Each case runs for both kinds of callee, since they receive their arguments in different
  // forms.
  for (int id : {m_recorder, m_script}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(id) + " offset/count " + std::to_string(c.offsetAndCount.size()));
      // The marker survives only if the callee never runs, which separates an error from an empty
      // slice.
      Seen() = {-99};
      std::vector<RValue> args = {Number(id), List123()};
      for (double n : c.offsetAndCount) args.push_back(Number(n));
      EXPECT_EQ(ErrorOf([&] { Call("script_execute_ext", args); }), c.error);
      if (*c.error == '\0') {
        EXPECT_EQ(Seen(), c.expected);
      } else {
        EXPECT_EQ(Seen(), std::vector<double>{-99});  // not called
      }
    }
  }
  EXPECT_EQ(ErrorOf([&] {
              Call("script_execute_ext", {Number(m_recorder), Number(5)});
            }),
            "script_execute_ext : argument 2 is not an array");
  Seen() = {-99};
  EXPECT_EQ(Call("script_execute_ext", {Number(m_recorder)}).val, 42);  // no array: no arguments
  EXPECT_TRUE(Seen().empty());
}

TEST_F(ScriptBuiltins, ExecuteCallsBuiltinsAndScriptsWithTheArgumentsAfterTheId) {
  EXPECT_EQ(Call("script_execute", {Number(m_recorder), Number(4), Number(5)}).val, 42);
  EXPECT_EQ(Seen(), (std::vector<double>{4, 5}));
  // A script reference works like the plain number, and the 7 shows that the script ran.
  EXPECT_EQ(Call("script_execute", {Ref(REFTYPE_SCRIPT, m_script), Number(6)}).val, 7);
  EXPECT_EQ(Seen(), (std::vector<double>{6}));
  Call("script_execute", {Number(m_script)});
  EXPECT_TRUE(Seen().empty());
  // The first id is in the script range but has no script, the second lies just below that range,
  // and the third is negative.
  for (double id : {100005.0, 99999.0, -1.0}) {
    EXPECT_EQ(ErrorOf([&] { Call("script_execute", {Number(id)}); }),
              "Trying to execute non-existing script.")
        << id;
  }
}

TEST_F(ScriptBuiltins, TheConstructorCounterIsOneInsideAndPutBackAfterwardsAlsoWhenTheCalleeRaises) {
  // An unusual start value shows that the old counter is restored, not merely reset to 0 or
  // counted down.
  g_QJCConstructorCalledFromNew = -3;
  Call("script_execute", {Number(m_script)});
  EXPECT_EQ(g_counterInside, 1);
  EXPECT_EQ(g_QJCConstructorCalledFromNew, -3);
  const int raiser = Function_FindBuiltin("test_raiser");
  // Reset so that the 1 checked below can only come from Raiser itself.
  g_counterInside = -1;
  EXPECT_EQ(ErrorOf([&] { Call("script_execute", {Number(raiser)}); }), "callee failed");
  EXPECT_EQ(g_counterInside, 1);
  EXPECT_EQ(g_QJCConstructorCalledFromNew, -3);
  g_counterInside = -1;
  EXPECT_EQ(ErrorOf([&] { Call("script_execute_ext", {Number(raiser), List123()}); }), "callee failed");
  EXPECT_EQ(g_counterInside, 1);
  EXPECT_EQ(g_QJCConstructorCalledFromNew, -3);
}

TEST_F(ScriptBuiltins, NamesAndExistence) {
  EXPECT_EQ(String("script_get_name", {double(m_recorder)}), "test_recorder");
  EXPECT_EQ(String("script_get_name", {double(Function_FindBuiltin("path_add"))}), "path_add");
  EXPECT_EQ(String("script_get_name", {double(m_script)}), "scr_record");
  // An unused positive id and a negative one give different texts.
  EXPECT_EQ(String("script_get_name", {99999}), "<unknown>");
  EXPECT_EQ(String("script_get_name", {-1}), "<undefined>");
  EXPECT_EQ(Real("script_exists", {double(m_script)}), 1);
  EXPECT_EQ(Real("script_exists", {0}), 1);  // a bare script index
  // Only one script is added, at 100000, so the next id is free.
  EXPECT_EQ(Real("script_exists", {100001}), 0);
  EXPECT_EQ(Call("script_exists", {Ref(REFTYPE_SPRITE, 0)}).val, 0);  // another kind: quiet
}

}  // namespace
