// The time-source built-ins: registration order, handles, getters that give
// undefined, argument errors, and call_later's invisible sources.
#include <cmath>

#include "Files/Code/RefArray.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Function/Time/TimeSourceBuiltins.h"
#include "Files/TimeSource/TimeSources.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

// Checks the time-source built-ins through the registry, with a callback that does nothing, since
// the tests look at handles and answers rather than at timers firing. The fixture empties the list
// of sources before and after each test, so counts and child lists start from a known state.
// Sources are named by typed references, which Handle builds from an id and IdOf takes apart
// again.
RValue& DoNothing(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }

class TimeSourceBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitTimeFunctions();
    TimeSources_Reset();
    // One callback serves the whole fixture; Method hands out copies of it, so this one stays with
    // the fixture.
    QJSetScriptRef(&m_method, DoNothing, nullptr);
  }
  void TearDown() override {
    TimeSources_Reset();
    BuiltinTest::TearDown();
  }

  static RValue Handle(int id) {
    RValue value;
    RValue_SetRef(&value, REFTYPE_TIME_SOURCE, id);
    return value;
  }
  static RValue EmptyArray() {
    RValue value;
    RValue_SetArray(&value, ARRAY_RefAlloc(0));
    return value;
  }
  RValue Method() {
    RValue value;
    RValue_SetUndefined(&value);
    COPY_RValue(&value, &m_method);
    return value;
  }
  // The id is packed into the reference's 64-bit value together with its type, so it is extracted
  // rather than read as a number.
  static int IdOf(const RValue& handle) {
    EXPECT_EQ(handle.Kind(), VALUE_REF);
    return RefIndexOf(handle.v64);
  }

  QJRValue m_method;
};

TEST_F(TimeSourceBuiltins, NamesAreRegisteredInTheirOrder) {
  const char* const names[] = {
      "time_source_create",
      "time_source_destroy",
      "time_source_start",
      "time_source_stop",
      "time_source_pause",
      "time_source_resume",
      "time_source_reset",
      "time_source_reconfigure",
      "time_source_get_period",
      "time_source_get_reps_completed",
      "time_source_get_reps_remaining",
      "time_source_get_units",
      "time_source_get_time_remaining",
      "time_source_get_state",
      "time_source_get_parent",
      "time_source_get_children",
      "time_source_exists",
      "time_seconds_to_bpm",
      "time_bpm_to_seconds",
      "call_later",
      "call_cancel",
  };
  const int first = Function_FindBuiltin(names[0]);
  // A missing first name would give a negative index and make the comparisons below meaningless.
  ASSERT_GE(first, 0);
  for (int i = 0; i < int(sizeof names / sizeof names[0]); ++i) {
    SCOPED_TRACE(names[i]);
    // The group may begin anywhere in the table, but its names must be consecutive: if the first
    // is at n, call_cancel, the last of 21, must be at n + 20.
    EXPECT_EQ(Function_FindBuiltin(names[i]), first + i);
  }
}

TEST_F(TimeSourceBuiltins, CreatedSourcesAnswerTheirGetters) {
  // A child of the game source with period 2, units 1 and a repeat count of -1, which means
  // forever; the getters below read these back.
  const RValue& made = Call("time_source_create", {Handle(TIME_SOURCE_GAME), Number(2), Number(1), Method(),
                                                   EmptyArray(), Number(-1)});
  const int id = IdOf(made);
  // Ids below 3 are not given to created sources.
  EXPECT_GE(id, 3);
  EXPECT_EQ(Call("time_source_get_parent", {Handle(id)}).val, 1.0);
  EXPECT_EQ(Call("time_source_get_period", {Handle(id)}).val, 2.0);
  EXPECT_EQ(Call("time_source_get_units", {Handle(id)}).val, 1.0);
  // The new source has not been started and reports state 0, whereas the game source below reports
  // 1.
  EXPECT_EQ(Call("time_source_get_state", {Handle(id)}).val, 0.0);
  // Repeating forever has no count left to give.
  EXPECT_EQ(Call("time_source_get_reps_remaining", {Handle(id)}).Kind(), VALUE_UNDEFINED);
  // The global source gives undefined for its state, and the game source gives undefined for its
  // parent rather than naming the global one.
  EXPECT_EQ(Call("time_source_get_state", {Handle(TIME_SOURCE_GLOBAL)}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Call("time_source_get_state", {Handle(TIME_SOURCE_GAME)}).val, 1.0);
  EXPECT_EQ(Call("time_source_get_parent", {Handle(TIME_SOURCE_GAME)}).Kind(), VALUE_UNDEFINED);

  const RValue& children = Call("time_source_get_children", {Handle(TIME_SOURCE_GAME)});
  ASSERT_EQ(children.Kind(), VALUE_ARRAY);
  // The reset in SetUp left the game source without children, so the new one is alone in the list.
  ASSERT_EQ(children.pRefArray->m_length, 1);
  EXPECT_EQ(children.pRefArray->m_Array[0].val, double(id));
  EXPECT_TRUE(Call("time_source_exists", {Handle(id)}).val != 0);
}

TEST_F(TimeSourceBuiltins, ArgumentErrors) {
  RValue undefined;
  RValue_SetUndefined(&undefined);
  // A reference with a valid form but the wrong type, used to show that the type is checked and
  // not just the index.
  RValue buffer;
  RValue_SetRef(&buffer, REFTYPE_BUFFER, 0);
  struct Case {
    const char* name;
    const char* builtin;
    std::vector<RValue> args;
    const char* error;
  };
  const Case cases[] = {
      {"undefined arguments array",
       "time_source_create",
       {Handle(TIME_SOURCE_GLOBAL), Number(1), Number(0), Method(), undefined},
       "Time source callback arguments must be an array"},
      {"too few for create",
       "time_source_create",
       {Handle(0), Number(1), Number(0)},
       "time_source_create: 4-7 arguments are required"},
      {"too few for reconfigure",
       "time_source_reconfigure",
       {Handle(0)},
       "time_source_reconfigure: 4-7 arguments are required"},
      {"call_later without a callback",
       "call_later",
       {Number(1), Number(0)},
       "call_later: 3 arguments are required"},
      {"a source function without its source",
       "time_source_start",
       {},
       "time_source_start: 1 argument is required"},
      {"another kind of handle",
       "time_source_destroy",
       {buffer},
       "time_source_destroy argument 1 incorrect type (buffer) expecting a time_source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string raised = ScriptErrorOf([&] { Call(c.builtin, c.args); });
    // The expected text is searched for within the raised message, so wording around it does not
    // matter.
    EXPECT_NE(raised.find(c.error), std::string::npos) << raised;
  }
  // Asking whether a buffer reference exists as a time source answers 0, although
  // time_source_destroy raises an error for it.
  EXPECT_EQ(Call("time_source_exists", {buffer}).val, 0.0);
}

TEST_F(TimeSourceBuiltins, CallLaterHandlesNameNothingButTheirCancel) {
  const int id = IdOf(Call("call_later", {Number(1), Number(1), Method()}));
  // The source is there, as the count of 1 shows, yet time_source_exists denies it; call_cancel
  // accepts the same handle and brings the count back to 0.
  EXPECT_EQ(Call("time_source_exists", {Handle(id)}).val, 0.0);
  EXPECT_EQ(CountTimeSources(), 1);
  Call("call_cancel", {Handle(id)});
  EXPECT_EQ(CountTimeSources(), 0);
}

TEST_F(TimeSourceBuiltins, TempoConversions) {
  // The conversion is 60 divided by the argument: 60 / 0.5 = 120. Zero seconds gives infinity
  // rather than an error.
  EXPECT_EQ(Real("time_seconds_to_bpm", {0.5}), 120.0);
  EXPECT_TRUE(std::isinf(Real("time_seconds_to_bpm", {0})));
  EXPECT_EQ(Real("time_bpm_to_seconds", {60}), 1.0);
}

}  // namespace
