/*
 * Checks how a manifest and a list of compiled function names are turned into a code plan. The
 * plan keeps one ordered record list, and its globals, events and pre-create entries refer to
 * functions by position in that list. Names the manifest asks for but the compiled list lacks
 * become pending, while compiled event or pre-create names the manifest lacks become problems. The
 * event name parser is tested on its own.
 */
#include <gtest/gtest.h>

#include "tools/gamebuild/CodePlan.h"

namespace {

// Two objects, one room with two placed instances, two global scripts that
// must run first (one not compiled yet).
manifest::Manifest SmallManifest() {
  manifest::Manifest m;
  m.project.globalScriptsFirst = {"scr_primeiro", "scr_ausente"};
  manifest::ObjectEntry a;
  a.file = "objects.json";
  a.name = "obj_a";
  a.events = {"Create_0", "Step_2"};
  manifest::ObjectEntry b;
  b.file = "objects.json";
  // The underscore inside the object name means the event cannot be found by splitting at the
  // first underscore after the prefix.
  b.name = "obj_b_c";
  b.events = {"Draw_64"};
  m.objects = {a, b};
  manifest::RoomSpec room;
  room.name = "rm_x";
  room.instances = {{"obj_a", "L", 0, 0, "kzl_RoomCC_rm_x_0_PreCreate"},
                    {"obj_a", "L", 0, 0, "kzl_RoomCC_rm_x_1_PreCreate"}};
  m.rooms = {room};
  return m;
}

TEST(CodePlan, RecordsFollowTheCompiledNamesAndTheRestIsPending) {
  manifest::Problems problems;
  const gamebuild::CodePlan plan = gamebuild::PlanCode(
      SmallManifest(),
      {"kzl_Script_util", "kzl_GlobalScript_zeta", "kzl_GlobalScript_alfa", "kzl_GlobalScript_scr_primeiro",
       "kzl_Object_obj_a_Step_2", "kzl_Object_obj_b_c_Draw_64", "kzl_RoomCC_rm_x_1_PreCreate"},
      problems);
  // Neither the manifest's uncompiled names nor the plain script count as a problem.
  ASSERT_TRUE(problems.Empty()) << problems.Text();
  // Global scripts: the listed one first, then by name; plain scripts have no record.
  EXPECT_EQ(plan.records,
            (std::vector<std::string>{"kzl_GlobalScript_scr_primeiro", "kzl_GlobalScript_alfa",
                                      "kzl_GlobalScript_zeta", "kzl_Object_obj_a_Step_2",
                                      "kzl_Object_obj_b_c_Draw_64", "kzl_RoomCC_rm_x_1_PreCreate"}));
  EXPECT_EQ(plan.globals, (std::vector<uint32_t>{0, 1, 2}));
  ASSERT_EQ(plan.scripts.size(), 3u);
  EXPECT_EQ(plan.scripts[1].first, "alfa");
  // obj_a lists two events, but Create_0 has no compiled function, so only Step_2 gets an entry.
  ASSERT_EQ(plan.events.at("obj_a").size(), 1u);
  EXPECT_EQ(plan.events.at("obj_a")[0].type, 3);
  EXPECT_EQ(plan.events.at("obj_a")[0].subtype, 2);
  // An index into records: the three global scripts take 0 to 2, so the first object event is 3.
  EXPECT_EQ(plan.events.at("obj_a")[0].code, 3);
  EXPECT_EQ(plan.events.at("obj_b_c")[0].type, 8);
  EXPECT_EQ(plan.events.at("obj_b_c")[0].subtype, 64);
  EXPECT_EQ(plan.precreate.at("kzl_RoomCC_rm_x_1_PreCreate"), 5);
  EXPECT_EQ(plan.pending,
            (std::vector<std::string>{"kzl_GlobalScript_scr_ausente", "kzl_Object_obj_a_Create_0",
                                      "kzl_RoomCC_rm_x_0_PreCreate"}));
}

// A compiled event or pre-create function must have its place in the
// manifest: the runner would never call it otherwise.
TEST(CodePlan, CompiledFunctionsWithoutAPlaceAreProblems) {
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"kzl_Object_obj_a_Destroy_0", "no object of objects.json asserts"},
      {"kzl_Object_obj_nenhum_Create_0", "no object of objects.json asserts"},
      {"kzl_RoomCC_rm_x_2_PreCreate", "no room instance names"},
      {"kzl_RoomCC_rm_y_0_PreCreate", "no room instance names"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, so a message from an earlier name cannot satisfy the checks.
    manifest::Problems problems;
    gamebuild::PlanCode(SmallManifest(), {c.name}, problems);
    EXPECT_TRUE(problems.Mentions(std::string("game code: ") + c.name + ": compiled")) << problems.Text();
    EXPECT_TRUE(problems.Mentions(c.expected)) << problems.Text();
  }
  manifest::Manifest bad = SmallManifest();
  bad.objects[0].events = {"Criar_0"};
  manifest::Problems problems;
  // With nothing compiled, the problem can only come from the manifest's own event name.
  gamebuild::PlanCode(bad, {}, problems);
  EXPECT_TRUE(problems.Mentions("obj_a: \"Criar_0\" is not an event name")) << problems.Text();
}

TEST(CodePlan, EventNamesParseToTheRunnersTypes) {
  const struct {
    const char* name;
    bool ok;
    int32_t type, subtype;
  } cases[] = {{"Create_0", true, 0, 0},     {"Alarm_11", true, 2, 11},  {"Other_10", true, 7, 10},
               {"KeyPress_32", true, 9, 32}, {"CleanUp_0", true, 12, 0}, {"PreCreate_0", true, 14, 0},
               {"Create", false, 0, 0},      {"Create_", false, 0, 0},   {"Create_x", false, 0, 0},
               {"Trigger_0", false, 0, 0},   {"_0", false, 0, 0},        {"Step_99999999999", false, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at -1 shows that Create_0 really writes its zeros.
    int32_t type = -1, subtype = -1;
    ASSERT_EQ(gamebuild::ParseEventName(c.name, type, subtype), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(subtype, c.subtype);
  }
}

}  // namespace
