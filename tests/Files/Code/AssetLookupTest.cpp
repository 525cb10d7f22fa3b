// The asset lookup across kind tables: the fixed order in which one kind
// shadows another, scripts and built-ins sharing kind 5, names back from
// (index, kind), kind names and the per-kind lists, and the remembered
// misses (forgotten when any counted table, script or built-in gains a name).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/AssetLookup.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Script/Script.h"

namespace {

// One fake table per kind: name -> index.
std::map<std::string, int> g_tables[ASSET_KIND_COUNT];

// Kind is a template parameter and g_tables has static storage, so the lambdas need no captures.
// They read the table at call time, so a test can edit g_tables after the entry is installed.
template <int Kind>
AssetKindEntry FakeEntry() {
  AssetKindEntry entry;
  entry.find = [](const char* name) {
    auto found = g_tables[Kind].find(name);
    // -1 stands for "no such name", because 0 is a valid index ("obj" and "rm" both have it).
    return found != g_tables[Kind].end() ? found->second : -1;
  };
  entry.exists = [](int index) {
    for (const auto& [name, at] : g_tables[Kind])
      if (at == index) return true;
    return false;
  };
  // The pointer returned is into the map's own key, so it holds only until that name is erased or
  // the table is cleared.
  entry.name = [](int index) -> const char* {
    for (const auto& [name, at] : g_tables[Kind])
      if (at == index) return name.c_str();
    return nullptr;
  };
  // Appends in the map's key order, which is by name and not by index;
  // ListsHoldOneKindInTableOrder relies on this.
  entry.list = [](std::vector<int>& indices) {
    for (const auto& [name, at] : g_tables[Kind]) indices.push_back(at);
  };
  return entry;
}

// A fake table with a names count, whose finds are counted.
uint64_t g_versions[ASSET_KIND_COUNT];
// RememberedMisses::SetUp zeroes these, while g_versions carries on from test to test, so a test
// may rely on a version changing but not on its value.
int g_finds[ASSET_KIND_COUNT];

template <int Kind>
AssetKindEntry CountedEntry() {
  // Starts from the plain fake, so exists, name and list stay the same; only find is replaced and
  // namesVersion added.
  AssetKindEntry entry = FakeEntry<Kind>();
  entry.find = [](const char* name) {
    // Counted before the search, so a find that misses counts as well.
    ++g_finds[Kind];
    auto found = g_tables[Kind].find(name);
    return found != g_tables[Kind].end() ? found->second : -1;
  };
  // Editing g_tables does not move this count; a test has to raise g_versions itself.
  entry.namesVersion = [] { return g_versions[Kind]; };
  return entry;
}

void NoOp(RValue&, CInstance*, CInstance*, int, RValue*) {}
void ScriptBody(CInstance*, CInstance*) {}

// Kept out of g_scripts so that SetUp does not register it; one case of
// ANameThatAppearsIsFoundInItsKindsOrder adds it as the third script.
QJCompiledFunction g_late = {"kzl_Script_late",
                             reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(ScriptBody)), nullptr};

// The order sets the indices: scr_a becomes 100000 and shared 100001. Lookups use the name without
// the "kzl_Script_" prefix.
QJCompiledFunction g_scripts[] = {
    {"kzl_Script_scr_a", reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(ScriptBody)), nullptr},
    {"kzl_Script_shared", reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(ScriptBody)), nullptr},
};

// Every test starts from the same small set of names, several of them held by two kinds on purpose
// so that the order of kinds shows in the answer.
class AssetLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    // Built-ins and scripts are cleared before any are added, because the tests expect exact
    // indices counted from the first one registered.
    FINALIZE_Code_Function();
    Script_StubClear();
    AssetLookup_Install(ASSET_OBJECT, FakeEntry<ASSET_OBJECT>());
    AssetLookup_Install(ASSET_SPRITE, FakeEntry<ASSET_SPRITE>());
    AssetLookup_Install(ASSET_TILESET, FakeEntry<ASSET_TILESET>());
    AssetLookup_Install(ASSET_PATH, FakeEntry<ASSET_PATH>());
    AssetLookup_Install(ASSET_ROOM, FakeEntry<ASSET_ROOM>());
    AssetLookup_Install(ASSET_PARTICLE_SYSTEM, FakeEntry<ASSET_PARTICLE_SYSTEM>());
    g_tables[ASSET_OBJECT] = {{"both", 4}, {"obj", 0}};
    g_tables[ASSET_SPRITE] = {{"both", 7}, {"spr", 2}, {"shared", 3}};
    g_tables[ASSET_TILESET] = {{"ts_or_path", 1}};
    g_tables[ASSET_PATH] = {{"ts_or_path", 5}};
    g_tables[ASSET_ROOM] = {{"rm", 0}, {"fn_or_room", 9}};
    g_tables[ASSET_PARTICLE_SYSTEM] = {{"ps", 2}};
    // Registration order gives the built-in indices: first_fn 0, fn_or_room 1, scr_a 2.
    for (const char* name : {"first_fn", "fn_or_room", "scr_a"}) Function_Add(name, NoOp, 0, true);
    for (QJCompiledFunction& entry : g_scripts) Script_StubAdd(&entry, false);
  }
  void TearDown() override {
    // Goes over every kind, not just those SetUp installs, so tables that a derived fixture or a
    // single test adds (sequences, for one) are removed too.
    for (int kind = 0; kind < ASSET_KIND_COUNT; ++kind) {
      AssetLookup_Install(kind, AssetKindEntry{});
      g_tables[kind].clear();
    }
    Script_StubClear();
    FINALIZE_Code_Function();
  }
};

TEST_F(AssetLookup, NamesResolveInTheFixedKindOrder) {
  struct Case {
    const char* name;
    int index;
    int kind;
  } cases[] = {
      {"both", 4, ASSET_OBJECT},  // an object shadows a sprite
      {"spr", 2, ASSET_SPRITE},
      {"shared", 3, ASSET_SPRITE},       // a sprite shadows a script
      {"ts_or_path", 1, ASSET_TILESET},  // tilesets come before paths
      {"scr_a", 100000, ASSET_SCRIPT},   // a script shadows a built-in
      {"first_fn", 0, ASSET_SCRIPT},     // a built-in by its registry index
      {"fn_or_room", 1, ASSET_SCRIPT},   // built-ins come before rooms
      {"rm", 0, ASSET_ROOM},
      {"ps", 2, ASSET_PARTICLE_SYSTEM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // -7 is no kind at all, so a kind that was not written can be told from one that was.
    int kind = -7;
    EXPECT_EQ(ResourceGetTypeIndex(c.name, &kind), c.index);
    EXPECT_EQ(kind, c.kind);
  }
  // "3" is looked up as a name: it misses although sprite index 3 exists.
  for (const char* missing : {"nothing", "", "3"}) {
    int kind = -7;
    EXPECT_EQ(ResourceGetTypeIndex(missing, &kind), -1) << missing;
    EXPECT_EQ(kind, -7) << "a miss leaves the kind alone";
  }
  int kind = -7;
  // The cast makes the argument a C string, as ResourceGetTypeIndex also takes an RValue.
  EXPECT_EQ(ResourceGetTypeIndex(static_cast<const char*>(nullptr), &kind), -1);
}

TEST_F(AssetLookup, AssetReferencesGiveTheirIndexAndKind) {
  RValue value;
  RValue_SetRef(&value, REFTYPE_PATH, 5);
  int kind = -1;
  EXPECT_EQ(ResourceGetTypeIndex(value, &kind), 5);
  EXPECT_EQ(kind, ASSET_PATH);
  // References whose tags stand for no asset kind: they miss and leave the kind as it was, even
  // with an index that is valid for a path.
  for (uint32_t tag :
       {uint32_t(REFTYPE_DS_MAP), uint32_t(REFTYPE_ASSET_GROUP + 14), uint32_t(REFTYPE_INSTANCE)}) {
    RValue_SetRef(&value, tag, 5);
    kind = -7;
    EXPECT_EQ(ResourceGetTypeIndex(value, &kind), -1) << std::hex << tag;
    EXPECT_EQ(kind, -7);
  }
  // A plain number carries no kind, so 5 is a miss here although the path reference with index 5
  // was found.
  RValue_SetReal(&value, 5);
  EXPECT_EQ(ResourceGetTypeIndex(value, &kind), -1);
}

TEST_F(AssetLookup, NamesOfIndicesAndKinds) {
  // Kind 5 splits by index: built-ins count from 0 and scripts from 100000, so 1 and 100001 are
  // the second entry of each.
  EXPECT_STREQ(ResourceGetName(1, ASSET_SCRIPT), "fn_or_room");   // built-in 1
  EXPECT_STREQ(ResourceGetName(100001, ASSET_SCRIPT), "shared");  // script 1
  EXPECT_EQ(ResourceGetName(3, ASSET_SCRIPT), nullptr);           // past the registry
  EXPECT_EQ(ResourceGetName(100002, ASSET_SCRIPT), nullptr);      // past the scripts
  EXPECT_EQ(ResourceGetName(-1, ASSET_SCRIPT), nullptr);
  EXPECT_STREQ(ResourceGetName(7, ASSET_SPRITE), "both");
  EXPECT_EQ(ResourceGetName(8, ASSET_SPRITE), nullptr);
  EXPECT_EQ(ResourceGetName(0, ASSET_SOUND), nullptr);  // no table installed
  EXPECT_EQ(ResourceGetName(0, ASSET_NONE), nullptr);
  EXPECT_EQ(ResourceGetName(0, 99), nullptr);
  EXPECT_STREQ(BuiltInScriptIdName(2), "scr_a");
  EXPECT_EQ(BuiltInScriptIdName(3), nullptr);
  EXPECT_EQ(BuiltInScriptFind("fn_or_room"), 1);
  EXPECT_EQ(BuiltInScriptFind("nothing"), -1);

  const std::map<int, std::string> names = {{0, "object"},   {1, "sprite"},           {3, "room"},
                                            {5, "script"},   {10, "animation curve"}, {11, "particle system"},
                                            {12, "unknown"}, {13, "tile set"},        {14, "unknown"},
                                            {99, "unknown"}, {-1, "unknown"}};
  for (const auto& [kind, name] : names) EXPECT_EQ(ResourceGetTypeName(kind), name) << kind;
}

TEST_F(AssetLookup, ListsHoldOneKindInTableOrder) {
  auto list = [](int kind) {
    std::vector<int> indices;
    ResourceListIds(kind, indices);
    return indices;
  };
  EXPECT_EQ(list(ASSET_SPRITE), (std::vector<int>{7, 3, 2}));         // the fake table's name order
  EXPECT_EQ(list(ASSET_SCRIPT), (std::vector<int>{100000, 100001}));  // built-ins are not listed
  // Out-of-range kinds, the empty kind and a kind with no table installed all leave the list
  // empty.
  for (int kind : {-1, int(ASSET_NONE), 14, int(ASSET_SOUND)}) EXPECT_TRUE(list(kind).empty()) << kind;
}

class RememberedMisses : public AssetLookup {
 protected:
  void SetUp() override {
    // The base fixture goes first; the installs below then replace its uncounted object, sprite
    // and particle system entries.
    AssetLookup::SetUp();
    // Objects, sprites and particle systems counted; paths, rooms and
    // sequences asked every time.
    AssetLookup_Install(ASSET_OBJECT, CountedEntry<ASSET_OBJECT>());
    AssetLookup_Install(ASSET_SPRITE, CountedEntry<ASSET_SPRITE>());
    AssetLookup_Install(ASSET_PARTICLE_SYSTEM, CountedEntry<ASSET_PARTICLE_SYSTEM>());
    AssetLookup_Install(ASSET_SEQUENCE, FakeEntry<ASSET_SEQUENCE>());
    for (int& finds : g_finds) finds = 0;
  }
  // Gives index and kind together; a miss reads as (-1, -7) because the kind is left untouched.
  static std::pair<int, int> Find(const char* name) {
    int kind = -7;
    const int index = ResourceGetTypeIndex(name, &kind);
    return {index, kind};
  }
  static int CountedFinds() {
    return g_finds[ASSET_OBJECT] + g_finds[ASSET_SPRITE] + g_finds[ASSET_PARTICLE_SYSTEM];
  }
};

TEST_F(RememberedMisses, AMissIsAskedOfTheCountedTablesOnce) {
  EXPECT_EQ(Find("absent"), std::make_pair(-1, -7));
  // One find each from objects, sprites and particle systems.
  EXPECT_EQ(CountedFinds(), 3);
  EXPECT_EQ(Find("absent"), std::make_pair(-1, -7));
  EXPECT_EQ(CountedFinds(), 3) << "the second miss asks none of them";
  // A name an uncounted table gains is found without any count moving.
  g_tables[ASSET_PATH]["absent"] = 6;
  EXPECT_EQ(Find("absent"), std::make_pair(6, int(ASSET_PATH)));
  g_tables[ASSET_PATH].erase("absent");
  g_tables[ASSET_SEQUENCE]["absent"] = 8;
  EXPECT_EQ(Find("absent"), std::make_pair(8, int(ASSET_SEQUENCE)));
  EXPECT_EQ(CountedFinds(), 3);
  // Hits are never remembered: every lookup asks the tables before its kind.
  EXPECT_EQ(Find("spr"), std::make_pair(2, int(ASSET_SPRITE)));
  EXPECT_EQ(Find("spr"), std::make_pair(2, int(ASSET_SPRITE)));
  // One find from the first miss on "absent" and one from each of the two hits on "spr".
  EXPECT_EQ(g_finds[ASSET_SPRITE], 3);
}

TEST_F(RememberedMisses, ANameThatAppearsIsFoundInItsKindsOrder) {
  const struct {
    const char* what;
    // A plain function pointer, so the lambdas below capture nothing and work on the globals
    // alone.
    void (*add)();
    int index, kind;
  } cases[] = {
      {"a counted table with its count raised",
       [] {
         g_tables[ASSET_SPRITE]["late"] = 11;
         ++g_versions[ASSET_SPRITE];
       },
       11, ASSET_SPRITE},
      {"a counted table after an uncounted one",
       [] {
         g_tables[ASSET_PARTICLE_SYSTEM]["late"] = 4;
         ++g_versions[ASSET_PARTICLE_SYSTEM];
       },
       4, ASSET_PARTICLE_SYSTEM},
      {"a script", [] { Script_StubAdd(&g_late, false); }, 100002, ASSET_SCRIPT},
      {"a built-in", [] { Function_Add("late", NoOp, 0, true); }, 3, ASSET_SCRIPT},
      {"a counted table installed, its count unmoved",
       [] {
         // Tilesets were uncounted until now and their version does not change, so the install
         // itself has to make the remembered miss of "late" be forgotten.
         g_tables[ASSET_TILESET]["late"] = 2;
         AssetLookup_Install(ASSET_TILESET, CountedEntry<ASSET_TILESET>());
       },
       2, ASSET_TILESET},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilds the fixture for each case; otherwise "late" from the case before would still be
    // found, and the script and built-in indices would shift.
    TearDown();
    SetUp();
    EXPECT_EQ(Find("late"), std::make_pair(-1, -7));
    // The second miss is there so that the name is already remembered when add runs.
    EXPECT_EQ(Find("late"), std::make_pair(-1, -7));
    c.add();
    EXPECT_EQ(Find("late"), std::make_pair(c.index, c.kind));
  }
}

TEST_F(RememberedMisses, AnUncountedAnswerIsNotRememberedAsAMiss) {
  // Held by a sequence and by a particle system after it: the sequence
  // answers, and the particle system does once the sequence lets it go.
  g_tables[ASSET_SEQUENCE]["seq_or_ps"] = 1;
  // The particle system version is deliberately not raised: had the sequence's answer been stored
  // as a miss of the counted tables, the last lookup would skip this table and return -1.
  g_tables[ASSET_PARTICLE_SYSTEM]["seq_or_ps"] = 5;
  EXPECT_EQ(Find("seq_or_ps"), std::make_pair(1, int(ASSET_SEQUENCE)));
  EXPECT_EQ(Find("seq_or_ps"), std::make_pair(1, int(ASSET_SEQUENCE)));
  g_tables[ASSET_SEQUENCE].erase("seq_or_ps");
  EXPECT_EQ(Find("seq_or_ps"), std::make_pair(5, int(ASSET_PARTICLE_SYSTEM)));
}

TEST_F(RememberedMisses, ManyMadeUpNamesStayCorrect) {
  // More names than are remembered at once, some long: past its bound the
  // set starts over and every answer stays right.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 5000; ++i) {
      // The padding runs from 0 to 2400 characters: i = 3 adds 1200, i = 7 none again.
      const std::string name = "made_up_" + std::to_string(i) + std::string(size_t(i % 7) * 400, 'x');
      // ASSERT rather than EXPECT, so a failure ends the test at the first wrong name instead of
      // repeating for thousands.
      ASSERT_EQ(Find(name.c_str()), std::make_pair(-1, -7)) << name;
    }
  }
  // A name that missed in both rounds now exists, and raising the version must bring it to light
  // however the set was refilled.
  g_tables[ASSET_OBJECT]["made_up_0"] = 3;
  ++g_versions[ASSET_OBJECT];
  EXPECT_EQ(Find("made_up_0"), std::make_pair(3, int(ASSET_OBJECT)));
  EXPECT_EQ(Find("both"), std::make_pair(4, int(ASSET_OBJECT)));
}

TEST_F(AssetLookup, KindsFiveAndTwelveCannotBeReplaced) {
  // The object fake does not hold "scr_a", so finding it at 100000 below shows that the script
  // lookup is still in place.
  AssetLookup_Install(ASSET_SCRIPT, FakeEntry<ASSET_OBJECT>());
  AssetLookup_Install(ASSET_NONE, FakeEntry<ASSET_OBJECT>());
  int kind = -1;
  EXPECT_EQ(ResourceGetTypeIndex("scr_a", &kind), 100000);
  std::vector<int> none;
  // Had the install taken effect, this would list the object indices 4 and 0.
  ResourceListIds(ASSET_NONE, none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
