/*
 * Exercises the ds_list and ds_map built-ins through their registered names and checks results,
 * error texts, console lines and which structures are still alive. The fixture empties the tables
 * around each test, so the first list and the first map both get index 0 and the tests can rely on
 * fixed indices. Structures are passed as references holding a type tag and an index, or as plain
 * numbers where that form is under test. The last test runs one built-in both as compiled code
 * calls it and through its handler, and compares everything the two leave behind.
 */
#include "Files/Base/Console.h"
#include "Files/Code/Compare.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/DataStructures/DataStructureBuiltins.h"
#include "tests/Files/Function/Buffers/BufferTestSupport.h"
#include "tests/Files/Function/DataStructures/CompiledOrHandlerCall.h"

namespace {

// Nothing checks that the structure exists, which lets a test build a reference to a slot that was
// never used, such as ListRef(3) with a single list alive.
QJRValue Handle(uint32_t tag, int index) {
  RValue value;
  RValue_SetRef(&value, tag, index);
  return QJRValue(value);
}
QJRValue ListRef(int index) { return Handle(REFTYPE_DS_LIST, index); }

// Meant for references only, not for plain numbers used as handles.
int IndexOf(const QJRValue& handle) { return RefIndexOf(handle.v64); }

// Besides the tables, the fixture guards two globals that tests change or read: the comparison
// precision theprec and the console rel_csol. Both are put back in TearDown, so no test sees what
// an earlier one left.
class DsBuiltins : public StringBuiltins {
 protected:
  void SetUp() override {
    StringBuiltins::SetUp();
    EnsureBuiltinsRegistered(InitDataStructuresFunctions, "ds_list_create");
    DataStructures_Reset();
    theprec = 1e-8;
    saved_ = rel_csol;
    rel_csol = &console_;
  }
  void TearDown() override {
    // console_ is a member of the fixture, so the global must stop pointing at it before the
    // fixture is destroyed.
    rel_csol = saved_;
    DataStructures_Reset();
    theprec = 1e-8;
    StringBuiltins::TearDown();
  }

  // A new list holding the values.
  QJRValue List(std::vector<QJRValue> values = {}) {
    QJRValue list = CallBuiltin("ds_list_create", {});
    // The handle goes in front because ds_list_add takes the list first and then the values. With
    // no values the call has the handle alone and adds nothing.
    values.insert(values.begin(), list);
    CallBuiltin("ds_list_add", values);
    return list;
  }

  RecordingConsole console_;
  tagIConsole* saved_ = nullptr;
};

TEST_F(DsBuiltins, HandleErrors) {
  const QJRValue list = List();
  const QJRValue map = CallBuiltin("ds_map_create", {});
  struct Case {
    const char* name;
    std::vector<QJRValue> arguments;
    const char* error;
  };
  // One list and one map are alive, both at index 0. The map is refused for its type although a
  // list 0 exists, and undefined fails the same check. The number 5 carries no type, so it gets as
  // far as the range check, where "max is 1" is the number of slots in the table and not the
  // highest index.
  const std::vector<Case> cases = {
      {"ds_list_size", {map}, "ds_list_size argument 1 incorrect type (ds_map) expecting a ds_list"},
      {"ds_list_size",
       {QJRValue()},
       "ds_list_size argument 1 incorrect type (undefined) expecting a ds_list"},
      {"ds_list_size",
       {QJRValue(5.0)},
       "ds_list_size argument 1 invalid reference to (ds_list) - requested 5 max is 1"},
      {"ds_map_size", {list}, "ds_map_size argument 1 incorrect type (ds_list) expecting a ds_map"},
      {"ds_list_destroy",
       {ListRef(3)},
       "ds_list_destroy argument 1 invalid reference to (ds_list) - requested 3 max is 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf([&] { CallBuiltin(c.name, c.arguments); }), c.error);
  }
}

TEST_F(DsBuiltins, SlotsAreReusedAndDestroyTwiceDoesNothing) {
  List();
  const QJRValue middle = List();
  List();
  CallBuiltin("ds_list_destroy", {middle});
  CallBuiltin("ds_list_destroy", {middle});  // already free: nothing
  // The three lists took 0, 1 and 2. Destroying the middle one freed slot 1, which the new list
  // takes, so the table keeps its count of 3 instead of growing.
  EXPECT_EQ(IndexOf(List()), 1);
  EXPECT_EQ(thelists.count, 3);
  const QJRValue map = CallBuiltin("ds_map_create", {});
  CallBuiltin("ds_map_destroy", {map});
  CallBuiltin("ds_map_destroy", {map});
  // Index 3 is the first one past the end of a table with three slots.
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("ds_list_size", {ListRef(3)}); }),
            "ds_list_size argument 1 invalid reference to (ds_list) - requested 3 max is 3");
  // `middle` still says index 1, which now belongs to the list that reused the slot, so this call
  // destroys that newer list. A reference does not remember which structure it was made for.
  CallBuiltin("ds_list_destroy", {middle});
  // A freed slot inside the table gives the same error text as an index beyond it, here 1 with a
  // maximum of 3.
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("ds_list_size", {middle}); }),
            "ds_list_size argument 1 invalid reference to (ds_list) - requested 1 max is 3");
}

TEST_F(DsBuiltins, ExistsAndPrecision) {
  const QJRValue list = List();
  CallBuiltin("ds_map_create", {});
  struct Case {
    QJRValue id;
    double type;
    bool exists;
  };
  // Type 1 asks for a map and type 2 for a list. The number 0 answers to both, since a map 0 and a
  // list 0 are alive, while 1 names no list. Undefined and the unknown type 7 give false and raise
  // no error.
  const std::vector<Case> cases = {
      {list, 2, true},          {list, 1, false},  // a list reference never names a map
      {QJRValue(0.0), 1, true}, {QJRValue(0.0), 2, true},  {QJRValue(1.0), 2, false},
      {QJRValue(), 1, false},   {QJRValue(0.0), 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextForm(c.id) + " type " + std::to_string(c.type));
    const QJRValue result = CallBuiltin("ds_exists", {c.id, QJRValue(c.type)});
    EXPECT_EQ(result.Kind(), VALUE_BOOL);
    EXPECT_EQ(result.val, c.exists ? 1.0 : 0.0);
  }
  // The sign is dropped: -0.5 is stored as 0.5.
  CallBuiltin("ds_set_precision", {QJRValue(-0.5)});
  EXPECT_EQ(theprec, 0.5);
}

TEST_F(DsBuiltins, HandleValidationSeesLiveStructures) {
  const QJRValue list = List();
  EXPECT_TRUE(ValidateHandle(REFTYPE_DS_LIST, 0));
  EXPECT_FALSE(ValidateHandle(REFTYPE_DS_MAP, 0));
  EXPECT_FALSE(ValidateHandle(REFTYPE_DS_LIST, 1));
  // Destroying the list must make its index invalid again, although the table keeps the slot for
  // reuse.
  CallBuiltin("ds_list_destroy", {list});
  EXPECT_FALSE(ValidateHandle(REFTYPE_DS_LIST, 0));
}

TEST_F(DsBuiltins, ListAssignmentsAndMarks) {
  const QJRValue list = List({QJRValue(3.0), QJRValue("b"), QJRValue(2.0)});
  // The post form returns the value that was there, 3, and the pre form below returns the new one,
  // 8. The list then holds 7, 8, 2, which is why 8 is found at position 1.
  EXPECT_EQ(Real(CallBuiltin("ds_list_set_post", {list, QJRValue(0.0), QJRValue(7.0)})), 3.0);
  EXPECT_EQ(Real(CallBuiltin("ds_list_set_pre", {list, QJRValue(1.0), QJRValue(8.0)})), 8.0);
  EXPECT_EQ(Real(CallBuiltin("ds_list_find_index", {list, QJRValue(8.0)})), 1.0);
  EXPECT_EQ(Real(CallBuiltin("ds_list_size", {list})), 3.0);
  EXPECT_EQ(Real(CallBuiltin("ds_list_empty", {list})), 0.0);
  // Position 10 lies past the end. Reading and asking for a mark both give undefined, while
  // marking reports -1; none of them raises or makes the list longer.
  EXPECT_EQ(CallBuiltin("ds_list_find_value", {list, QJRValue(10.0)}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Real(CallBuiltin("ds_list_mark_as_map", {list, QJRValue(10.0)})), -1.0);
  EXPECT_EQ(CallBuiltin("ds_list_is_map", {list, QJRValue(10.0)}).Kind(), VALUE_UNDEFINED);

  const QJRValue map = CallBuiltin("ds_map_create", {});
  // The list had three entries, so the map lands at position 3, the one marked and queried from
  // here on.
  CallBuiltin("ds_list_add", {list, map});
  const QJRValue marked = CallBuiltin("ds_list_mark_as_map", {list, QJRValue(3.0)});
  EXPECT_EQ(marked.kind, VALUE_REF);  // the result carries no mark
  EXPECT_EQ(CallBuiltin("ds_list_is_map", {list, QJRValue(3.0)}).val, 1.0);
  EXPECT_EQ(CallBuiltin("ds_list_is_list", {list, QJRValue(3.0)}).val, 0.0);
  // Compares the raw kind field, not Kind(), so a mark left on the returned value would make this
  // fail.
  EXPECT_EQ(CallBuiltin("ds_list_find_value", {list, QJRValue(3.0)}).kind, VALUE_REF);
  CallBuiltin("ds_list_mark_as_list", {list, QJRValue(3.0)});  // both marks now
  EXPECT_EQ(CallBuiltin("ds_list_is_map", {list, QJRValue(3.0)}).val, 1.0);
  EXPECT_EQ(CallBuiltin("ds_list_is_list", {list, QJRValue(3.0)}).val, 1.0);
  // Clearing a list destroys the structures its entries are marked as holding. The map was created
  // separately, yet after the mark its life depends on the list.
  CallBuiltin("ds_list_clear", {list});
  EXPECT_EQ(CallBuiltin("ds_exists", {map, QJRValue(1.0)}).val, 0.0);  // owned, so destroyed
}

TEST_F(DsBuiltins, ANegativeSetIsAConsoleLineWhileSetPostRaises) {
  const QJRValue list = List({QJRValue(1.0)});
  // The negative position is reported on the console and the call returns normally, leaving the
  // single entry alone. The post form further down raises an error for the same position.
  CallBuiltin("ds_list_set", {list, QJRValue(-1.0), QJRValue(1.0)});
  EXPECT_EQ(console_.text, "LIST 0 index is negative (-1)\n");
  EXPECT_EQ(Real(CallBuiltin("ds_list_size", {list})), 1.0);
  EXPECT_EQ(ErrorOf([&] {
              CallBuiltin("ds_list_set_post", {list, QJRValue(-1.0), QJRValue(1.0)});
            }),
            "DS_LIST index is negative (-1)\n");
  // Setting position 3 in a list of one entry lengthens it to four. The skipped positions are
  // filled with 0, as the read of position 2 shows.
  CallBuiltin("ds_list_set", {list, QJRValue(3.0), QJRValue("x")});
  EXPECT_EQ(Real(CallBuiltin("ds_list_size", {list})), 4.0);
  EXPECT_EQ(Real(CallBuiltin("ds_list_find_value", {list, QJRValue(2.0)})), 0.0);
}

// The list goes from 3, 1, 2 to 9, 3, 1, 2 by the insert, to 9, 1, 2 by the delete, to 4, 1, 2 by
// the replace and to 1, 2, 4 by the ascending sort. The values are read from the copy, so
// ds_list_copy is checked along with them.
TEST_F(DsBuiltins, ListEditing) {
  const QJRValue list = List({QJRValue(3.0), QJRValue(1.0), QJRValue(2.0)});
  CallBuiltin("ds_list_add", {list});  // nothing to add
  CallBuiltin("ds_list_insert", {list, QJRValue(0.0), QJRValue(9.0)});
  CallBuiltin("ds_list_delete", {list, QJRValue(1.0)});
  CallBuiltin("ds_list_replace", {list, QJRValue(0.0), QJRValue(4.0)});
  CallBuiltin("ds_list_sort", {list, QJRValue(true)});
  const QJRValue copy = List();
  CallBuiltin("ds_list_copy", {copy, list});
  std::vector<double> held;
  for (int i = 0; i < 3; ++i) held.push_back(Real(CallBuiltin("ds_list_find_value", {copy, QJRValue(i)})));
  EXPECT_EQ(held, (std::vector<double>{1, 2, 4}));
  // Unlike ds_list_set, which lengthens the list, replacing past the end raises an error.
  EXPECT_EQ(ErrorOf([&] {
              CallBuiltin("ds_list_replace", {list, QJRValue(5.0), QJRValue(0.0)});
            }),
            "ds_list_replace :: Trying to access an out-of-bounds index [| 5]");
}

TEST_F(DsBuiltins, MapAddSetReplaceOutcomes) {
  const QJRValue m = CallBuiltin("ds_map_create", {});
  const QJRValue a("a");
  const QJRValue b("b");
  EXPECT_EQ(Real(CallBuiltin("ds_map_add", {m, a, QJRValue(1.0)})), 1.0);
  // Adding under a key that is present returns 0 and keeps the old value, so the next read still
  // gives 1. ds_map_set is the call that overwrites.
  EXPECT_EQ(Real(CallBuiltin("ds_map_add", {m, a, QJRValue(2.0)})), 0.0);
  EXPECT_EQ(Real(CallBuiltin("ds_map_find_value", {m, a})), 1.0);
  CallBuiltin("ds_map_set", {m, a, QJRValue(2.0)});
  EXPECT_EQ(Real(CallBuiltin("ds_map_find_value", {m, a})), 2.0);
  // The result tells whether the key was there before, not whether the value was stored. The first
  // call returns 0 and still adds b, so the second finds it and returns 1.
  EXPECT_EQ(Real(CallBuiltin("ds_map_replace", {m, b, QJRValue(3.0)})), 0.0);
  EXPECT_EQ(Real(CallBuiltin("ds_map_replace", {m, b, QJRValue(4.0)})), 1.0);
  EXPECT_EQ(Real(CallBuiltin("ds_map_set_post", {m, a, QJRValue(5.0)})), 2.0);
  // With no earlier value to hand back, the post form returns the new value, 6, and not undefined.
  EXPECT_EQ(Real(CallBuiltin("ds_map_set_post", {m, QJRValue("c"), QJRValue(6.0)})), 6.0);
  EXPECT_EQ(Real(CallBuiltin("ds_map_set_pre", {m, a, QJRValue(7.0)})), 7.0);
  EXPECT_EQ(Real(CallBuiltin("ds_map_exists", {m, QJRValue("c")})), 1.0);
  CallBuiltin("ds_map_delete", {m, QJRValue("c")});
  EXPECT_EQ(Real(CallBuiltin("ds_map_exists", {m, QJRValue("c")})), 0.0);
  EXPECT_EQ(Real(CallBuiltin("ds_map_size", {m})), 2.0);
  EXPECT_EQ(CallBuiltin("ds_map_find_value", {m, QJRValue("zz")}).Kind(), VALUE_UNDEFINED);
  const QJRValue copy = CallBuiltin("ds_map_create", {});
  CallBuiltin("ds_map_copy", {copy, m});
  // Clearing the source after the copy shows that the copy has entries of its own: it keeps both
  // keys, with a at 7.
  CallBuiltin("ds_map_clear", {m});
  EXPECT_EQ(Real(CallBuiltin("ds_map_empty", {m})), 1.0);
  EXPECT_EQ(Real(CallBuiltin("ds_map_find_value", {copy, a})), 7.0);
  EXPECT_EQ(Real(CallBuiltin("ds_map_size", {copy})), 2.0);
}

TEST_F(DsBuiltins, MapWalkInBucketOrder) {
  const QJRValue m = CallBuiltin("ds_map_create", {});
  EXPECT_EQ(CallBuiltin("ds_map_find_first", {m}).Kind(), VALUE_UNDEFINED);
  for (const char* key : {"a", "b"}) CallBuiltin("ds_map_add", {m, QJRValue(key), QJRValue(0.0)});
  // "a" was added first but "b" comes first in the walk, because the order follows the buckets and
  // not the insertions. Walking either way and listing the keys must agree on that order, and
  // stepping past the last key gives undefined.
  EXPECT_EQ(Text(CallBuiltin("ds_map_find_first", {m})), "b");
  EXPECT_EQ(Text(CallBuiltin("ds_map_find_next", {m, QJRValue("b")})), "a");
  EXPECT_EQ(CallBuiltin("ds_map_find_next", {m, QJRValue("a")}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Text(CallBuiltin("ds_map_find_previous", {m, QJRValue("a")})), "b");
  EXPECT_EQ(Text(CallBuiltin("ds_map_find_last", {m})), "a");
  EXPECT_EQ(Elements(CallBuiltin("ds_map_keys_to_array", {m})), (std::vector<std::string>{"b", "a"}));
  const QJRValue sized = CallBuiltin("ds_map_create", {QJRValue(64.0)});
  EXPECT_EQ(themaps.At(IndexOf(sized))->BucketCount(), 64);
  // Zero buckets is not taken literally; the map gets the default number.
  const QJRValue zero = CallBuiltin("ds_map_create", {QJRValue(0.0)});
  EXPECT_EQ(themaps.At(IndexOf(zero))->BucketCount(), kDsMapDefaultBuckets);
}

TEST_F(DsBuiltins, KeysAndValuesToArrays) {
  const QJRValue m = CallBuiltin("ds_map_create", {});
  EXPECT_EQ(Elements(CallBuiltin("ds_map_keys_to_array", {m})), std::vector<std::string>{});
  CallBuiltin("ds_map_add", {m, QJRValue("a"), QJRValue(1.0)});
  CallBuiltin("ds_map_add", {m, QJRValue("b"), QJRValue(2.0)});
  // An array given as the second argument keeps its elements and the keys follow them, so five
  // elements and two keys make seven. In the expected texts, "#" stands before numbers.
  const QJRValue five = ArrayOf({QJRValue(0.0), QJRValue(0.0), QJRValue(0.0), QJRValue(0.0), QJRValue(9.0)});
  const QJRValue keys = CallBuiltin("ds_map_keys_to_array", {m, five});
  EXPECT_EQ(Elements(keys), (std::vector<std::string>{"#0", "#0", "#0", "#0", "#9", "b", "a"}));
  // The values come in the same order as the keys, b before a, hence 2 and then 1.
  const QJRValue values = CallBuiltin("ds_map_values_to_array", {m, ArrayOf({QJRValue("x")})});
  EXPECT_EQ(Elements(values), (std::vector<std::string>{"x", "#2", "#1"}));
  QJRValue result;
  EXPECT_EQ(ErrorOf([&] {
              result = CallBuiltin("ds_map_values_to_array", {m, QJRValue(5.0)});
            }),
            "expected array got number\n");
  // With errors suppressed the same call returns and leaves undefined. The switch is global and
  // the fixture does not restore it, so it is turned off right after the call.
  g_fSuppressErrors = true;
  EXPECT_EQ(CallBuiltin("ds_map_values_to_array", {m, QJRValue(5.0)}).Kind(), VALUE_UNDEFINED);
  g_fSuppressErrors = false;
}

TEST_F(DsBuiltins, NestedMapsAndLists) {
  const QJRValue m = CallBuiltin("ds_map_create", {});
  const QJRValue m2 = CallBuiltin("ds_map_create", {});
  const QJRValue l = List();
  EXPECT_EQ(Real(CallBuiltin("ds_map_add_map", {m, QJRValue("child"), m2})), 1.0);
  EXPECT_EQ(Real(CallBuiltin("ds_map_add_list", {m, QJRValue("list"), l})), 1.0);
  EXPECT_EQ(CallBuiltin("ds_map_is_map", {m, QJRValue("child")}).val, 1.0);
  EXPECT_EQ(CallBuiltin("ds_map_is_list", {m, QJRValue("child")}).val, 0.0);
  EXPECT_EQ(CallBuiltin("ds_map_is_map", {m, QJRValue("none")}).Kind(), VALUE_UNDEFINED);
  const QJRValue found = CallBuiltin("ds_map_find_value", {m, QJRValue("child")});
  EXPECT_EQ(found.kind, VALUE_REF);
  EXPECT_EQ(IndexOf(found), IndexOf(m2));
  struct Case {
    const char* name;
    QJRValue nested;
    const char* error;
  };
  // A map may not be nested in itself, an index without a structure is refused, and a list is not
  // accepted where a map is expected. Each failure must happen before anything is stored, which
  // the check for key "x" in the loop confirms.
  const std::vector<Case> cases = {
      {"ds_map_replace_map", m, "Unable to use same map for replace"},
      {"ds_map_replace_map", QJRValue(999.0), "Invalid map index for value"},
      {"ds_map_replace_list", QJRValue(999.0), "Invalid list index for value"},
      {"ds_map_add_map", l, "ds_map_add_map argument 3 incorrect type (ds_list) expecting a ds_map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(ErrorOf([&] { CallBuiltin(c.name, {m, QJRValue("x"), c.nested}); }), c.error);
    EXPECT_EQ(Real(CallBuiltin("ds_map_exists", {m, QJRValue("x")})), 0.0);
  }
  const QJRValue m3 = CallBuiltin("ds_map_create", {});
  // Replacing lets go of m2 without destroying it, so m2 no longer goes away together with m. The
  // result 1 says that the key was already there.
  EXPECT_EQ(Real(CallBuiltin("ds_map_replace_map", {m, QJRValue("child"), m3})), 1.0);
  EXPECT_EQ(CallBuiltin("ds_exists", {m2, QJRValue(1.0)}).val, 1.0);  // replaced, not destroyed
  const QJRValue l2 = List();
  EXPECT_EQ(Real(CallBuiltin("ds_map_replace_list", {m, QJRValue("list2"), l2})), 0.0);  // added
  EXPECT_EQ(CallBuiltin("ds_map_is_list", {m, QJRValue("list2")}).val, 1.0);
  // Destroying the outer map takes along what it holds as nested structures: m3 from the replace,
  // l from the add, and l2, which a replace on an absent key added.
  CallBuiltin("ds_map_destroy", {m});
  EXPECT_EQ(CallBuiltin("ds_exists", {m3, QJRValue(1.0)}).val, 0.0);
  EXPECT_EQ(CallBuiltin("ds_exists", {l, QJRValue(2.0)}).val, 0.0);
  EXPECT_EQ(CallBuiltin("ds_exists", {l2, QJRValue(2.0)}).val, 0.0);
}

// This entry point takes a bare index instead of a reference and answers whether the pair was
// added, so the second add of "k" is false. An index without a map raises an error with a text of
// its own.
TEST_F(DsBuiltins, CompiledCodeAddsToMaps) {
  const QJRValue m = CallBuiltin("ds_map_create", {});
  EXPECT_TRUE(QJKZL_ds_map_add(IndexOf(m), QJRValue("k"), QJRValue(1.0)));
  EXPECT_FALSE(QJKZL_ds_map_add(IndexOf(m), QJRValue("k"), QJRValue(2.0)));
  EXPECT_EQ(ErrorOf([&] { QJKZL_ds_map_add(5, QJRValue("k"), QJRValue(1.0)); }),
            "Data structure with index 5, does not exist");
}

TEST_F(DsBuiltins, DebugVariantsFollowTheSwitch) {
  // Static because a lambda with captures cannot become a TRoutine. It keeps its value if the test
  // runs again in the same process, hence the separate reset.
  static int calls = 0;
  calls = 0;
  const TRoutine checking = [](RValue&, CInstance*, CInstance*, int, RValue*) { calls += 1; };
  const TRoutine fast = [](RValue&, CInstance*, CInstance*, int, RValue*) { calls += 100; };
  // The registry can still hold the name from an earlier run, and adding it again would make a
  // second entry.
  if (Function_FindBuiltin("ds_test_variant") < 0) {
    Function_Add("ds_test_variant", checking, 0, true);
    AddDataStructureDebugVariant("ds_test_variant", checking, fast);
  }
  Setup_SetupDataStructureFunctions(false);
  CallBuiltin("ds_test_variant", {});
  Setup_SetupDataStructureFunctions(true);
  CallBuiltin("ds_test_variant", {});
  // The routines add 1 and 100, so 101 can only come from each having run exactly once; one
  // routine running twice would give 2 or 200.
  EXPECT_EQ(calls, 101);
}

// A compiled ds_map_find_value (which takes the quick read when it can)
// leaves exactly what the registered handler called on copies of its
// arguments leaves: the same result (kind word included, so a nested map's
// mark stays off), error and console, for reads it takes and ones it declines.
TEST_F(DsBuiltins, CompiledMapReadsMatchTheHandler) {
  const int index = Function_FindBuiltin("ds_map_find_value");
  ASSERT_GE(index, 0);
  // Without a quick form both routes would end in the same handler, and the comparison below would
  // prove nothing.
  ASSERT_NE(the_functions[index].f_quick, nullptr);
  // The map argument is a live reference, its index as a plain number, a reference to a destroyed
  // map, or a list reference.
  enum Handle { kRef, kNumber, kDead, kList };
  // What the result variable holds before the call: nothing, a text, a number, or the key argument
  // itself.
  enum Result { kEmpty, kHeldString, kHeldNumber, kIsTheKey };
  QJRValue joined("a");
  const QJRValue nothing("");
  // Gives a key whose text was built at run time, to be found just like the literal "a".
  QJKZL_AddString(&joined, &nothing);
  QJRValue constant;
  QJConstString(&constant, "b");
  const struct Case {
    const char* name;
    Handle handle;
    std::vector<QJRValue> keys;  // after the map
    // The fixed answers at the end of the test pick the first three cases by position, so new
    // cases belong after those.
    Result result = kEmpty;
  } cases[] = {
      {"text key to a number", kRef, {QJRValue("a")}},
      {"text key to a text", kRef, {QJRValue("b")}},
      {"text key made by joining", kRef, {joined}},
      {"constant text key", kRef, {constant}},
      {"absent text key", kRef, {QJRValue("zz")}},
      {"empty text key", kRef, {QJRValue("")}},
      {"number key", kRef, {QJRValue(1.0)}},
      {"bool key finds the number key", kRef, {QJRValue(true)}},
      {"32-bit key finds the number key", kRef, {QJRValue(1)}},
      {"64-bit key finds the number key", kRef, {QJRValue(1LL)}},
      {"text \"1\" is another key", kRef, {QJRValue("1")}},
      {"undefined key", kRef, {QJRValue()}},
      {"stored undefined", kRef, {QJRValue("undef")}},
      {"nested map value", kRef, {QJRValue("nested")}},
      {"map as a number", kNumber, {QJRValue("a")}},
      {"destroyed map", kDead, {QJRValue("a")}},
      {"a list handle", kList, {QJRValue("a")}},
      {"one argument", kRef, {}},
      {"three arguments", kRef, {QJRValue("a"), QJRValue("b")}},
      {"result held a text", kRef, {QJRValue("a")}, kHeldString},
      {"result held a number", kRef, {QJRValue("b")}, kHeldNumber},
      {"result is the key", kRef, {QJRValue(1.0)}, kIsTheKey},
  };
  auto run = [&](const Case& c, bool compiled) {
    // Everything is rebuilt for each run, so both routes see the same indices and no result, error
    // or console text is carried over from the run before.
    DataStructures_Reset();
    console_.text.clear();
    QJRValue map = CallBuiltin("ds_map_create", {});
    CallBuiltin("ds_map_add", {map, QJRValue("a"), QJRValue(10.0)});
    CallBuiltin("ds_map_add", {map, QJRValue("b"), QJRValue("text")});
    CallBuiltin("ds_map_add", {map, QJRValue(1.0), QJRValue("one")});
    CallBuiltin("ds_map_add", {map, QJRValue(""), QJRValue("empty")});
    CallBuiltin("ds_map_add", {map, QJRValue("undef"), QJRValue()});
    CallBuiltin("ds_map_add_map", {map, QJRValue("nested"), CallBuiltin("ds_map_create", {})});
    // Only the map is destroyed; the variable keeps its reference, which now names a freed slot.
    if (c.handle == kDead) CallBuiltin("ds_map_destroy", {map});
    if (c.handle == kNumber) map = QJRValue(double(IndexOf(map)));
    // This list also has index 0, the same as the map built above, so only the type tag can tell
    // the two apart.
    if (c.handle == kList) map = List({QJRValue(1.0)});
    std::vector<QJRValue> arguments{map};
    arguments.insert(arguments.end(), c.keys.begin(), c.keys.end());
    QJRValue own;
    if (c.result == kHeldString) own = QJRValue("held");
    if (c.result == kHeldNumber) own = QJRValue(5.0);
    // For kIsTheKey the result and the key are one variable. The compiled call gets the key's
    // address, so it must be done with the key before writing the answer over it, whereas the
    // handler reads the key from a copy. Such a case needs at least one key.
    QJRValue& result = c.result == kIsTheKey ? arguments[1] : own;
    std::string outcome =
        "error: " + ErrorOf([&] { CallCompiledOrHandler(compiled, index, arguments, result); });
    // The raw kind is written out because the text form alone need not reveal a mark left on a
    // nested map.
    outcome += "; console: " + console_.text + "; result: " + TextForm(result) + " kind " +
               std::to_string(result.kind);
    return outcome;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Agreement is required for failing calls too, since error and console texts are part of the
    // compared string.
    EXPECT_EQ(run(c, true), run(c, false));
  }
  // The answers themselves, through the compiled call.
  EXPECT_EQ(run(cases[0], true), "error: ; console: ; result: 10 kind 0");
  EXPECT_EQ(run(cases[1], true), "error: ; console: ; result: text kind 1");
  // The joined key must give the same 10 as the literal "a" in the first case.
  EXPECT_EQ(run(cases[2], true), "error: ; console: ; result: 10 kind 0");
}

}  // namespace
