/*
 * Runs the gc_* built-ins against the real collector and checks both their answers and the global
 * switches they change. The built-ins set flags or read figures, while collections happen in
 * DoGenerationalGC, which the tests call themselves in place of the end of a step. Since those
 * settings and figures are shared by the whole process, the fixture resets them before each test
 * and puts the switches back afterwards. Several tests compare counts before and after, because
 * asking for the stats creates objects too.
 */
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Collector.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/RefArray.h"
#include "Files/Function/Misc/CollectorBuiltins.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

class CollectorBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    AddCollectorFunctions();
    ResetGC();
    g_fDoGC = true;
    g_fForceSingleGC = false;
    g_fDidGC = false;
    g_LastGenCollected = 0;
    g_GC_opt_targetframeexectime = 100;
  }
  // A test may leave the collector disabled or with another time budget, which would otherwise
  // carry over into later tests.
  void TearDown() override {
    g_fDoGC = true;
    g_fForceSingleGC = false;
    g_GC_opt_targetframeexectime = 100;
    BuiltinTest::TearDown();
  }
};

TEST_F(CollectorBuiltins, DisabledCollectorStillRunsOneRequestedCollection) {
  Call("gc_enable", {BoolValue(0)});
  const RValue& enabled = Call("gc_is_enabled");
  EXPECT_EQ(enabled.Kind(), VALUE_REAL);
  EXPECT_EQ(enabled.val, 0.0);

  Call("gc_collect");
  EXPECT_FALSE(g_fDidGC);  // nothing collected during the call
  const int frame = g_GCframe;
  // The request made by gc_collect is honoured here although the collector is disabled, and it is
  // used up: the second call below collects nothing and sets g_fDidGC back to false.
  DoGenerationalGC(-1);  // the end of the step
  EXPECT_TRUE(g_fDidGC);
  EXPECT_EQ(g_LastGenCollected, 3);
  EXPECT_EQ(g_GCframe, frame + 1);
  DoGenerationalGC(-1);
  EXPECT_FALSE(g_fDidGC);  // one collection only
}

TEST_F(CollectorBuiltins, TargetFrameTimeStoresNegativeAsZero) {
  Call("gc_target_frame_time", {Number(-5)});
  const RValue& stored = Call("gc_get_target_frame_time", {Number(0)});
  EXPECT_EQ(stored.Kind(), VALUE_INT64);
  EXPECT_EQ(stored.v64, 0);
  Call("gc_target_frame_time", {Number(250)});
  EXPECT_EQ(Call("gc_get_target_frame_time", {Number(0)}).v64, 250);
}

// A method value or script_execute can call the switches without their
// argument: it reads as undefined instead of past the array.
TEST_F(CollectorBuiltins, SwitchesCalledWithoutTheirArgumentReadUndefined) {
  // The error raised and the two settings afterwards.
  auto outcome = [this](const char* name, std::vector<RValue> arguments) {
    g_fDoGC = true;
    g_GC_opt_targetframeexectime = 100;
    const std::string error = ErrorOf([&] { Call(name, arguments); });
    return error + " | " + std::to_string(g_fDoGC) + " " + std::to_string(g_GC_opt_targetframeexectime);
  };
  for (const char* name : {"gc_enable", "gc_target_frame_time"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(outcome(name, {}), outcome(name, {Raw(VALUE_UNDEFINED)}));
  }
}

TEST_F(CollectorBuiltins, StatsBeforeAnyCollection) {
  const RValue& stats = Call("gc_get_stats");
  ASSERT_EQ(stats.Kind(), VALUE_OBJECT);
  for (const char* name : {"objects_touched", "objects_collected", "traversal_time"}) {
    SCOPED_TRACE(name);
    const RValue* member = stats.pObj->FindValue(name);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Kind(), VALUE_REAL);
    EXPECT_EQ(member->val, 0.0);
  }
  EXPECT_EQ(stats.pObj->FindValue("num_generations")->val, 5.0);
  const RValue* counts = stats.pObj->FindValue("num_objects_in_generation");
  ASSERT_NE(counts, nullptr);
  ASSERT_EQ(counts->Kind(), VALUE_ARRAY);
  EXPECT_EQ(counts->pRefArray->m_length, 5);
}

TEST_F(CollectorBuiltins, StatsCountTheLiveObjectsOfEachGeneration) {
  // Objects counted in the youngest generation (index 0) and in the oldest (index 4).
  auto youngAndOld = [&] {
    const RValue* counts = Call("gc_get_stats").pObj->FindValue("num_objects_in_generation");
    return std::pair<double, double>(counts->pRefArray->m_Array[0].val, counts->pRefArray->m_Array[4].val);
  };
  youngAndOld();  // makes the prototypes a stats struct needs
  const auto first = youngAndOld();
  // Each call leaves its own struct behind; three more made in between.
  for (int i = 0; i < 3; ++i) QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false)->m_GCgen = 4;
  const auto second = youngAndOld();
  const auto third = youngAndOld();
  // No objects are made between the second and third readings, so their difference is what one
  // stats call leaves behind. If that were 2, the step from first to second would be 2 + 3 = 5.
  // The struct moved to generation 4 is counted there and not among the young ones.
  const double perCall = third.first - second.first;
  EXPECT_GT(perCall, 0.0);
  EXPECT_EQ(second.first - first.first, perCall + 3.0);
  EXPECT_EQ(second.second - first.second, 1.0);
}

TEST_F(CollectorBuiltins, StatsReportTheLastCollection) {
  QJObjectBase* lost = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  (void)lost;
  // Nothing refers to the struct, so collecting generation 0 frees it. Other garbage may go with
  // it, hence at least 1 and not exactly 1.
  DoGenerationalGC(0);
  const RValue& stats = Call("gc_get_stats");
  EXPECT_EQ(stats.pObj->FindValue("objects_collected")->val, static_cast<double>(g_GCGens[0].m_freed));
  EXPECT_GE(stats.pObj->FindValue("objects_collected")->val, 1.0);
  EXPECT_EQ(stats.pObj->FindValue("gc_frame")->val, static_cast<double>(g_GCframe));
}

}  // namespace
