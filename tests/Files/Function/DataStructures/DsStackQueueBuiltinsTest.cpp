// The stack, queue and priority-queue built-ins, their direct entries, and
// the write and read built-ins of every family registered so far.
#include "Files/Code/Compare.h"
#include "Files/Code/RefTypes.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsStack.h"
#include "Files/Function/DataStructures/DataStructureBuiltins.h"
#include "tests/Files/Function/Math/StringTestSupport.h"

namespace {

// Drives the built-ins by name through CallBuiltin: a create call gives a handle, later calls take
// that handle as their first argument, and the tests compare the kinds, numbers and texts of the
// answers. Drain empties a container through its own take built-in, so that the order can be
// compared as a list of texts. The pools are emptied before and after each test, which makes the
// slot numbers in the expected error texts predictable. The last test calls the QJKZL_ functions
// directly, with an argument array in place of the list.
class DsFamilyBuiltins : public StringBuiltins {
 protected:
  void SetUp() override {
    StringBuiltins::SetUp();
    EnsureBuiltinsRegistered(InitDataStructuresFunctions, "ds_stack_create");
    // Clearing here as well as in TearDown also removes containers left behind by tests of other
    // fixtures in the same process.
    DataStructures_Reset();
    theprec = 1e-8;
  }
  void TearDown() override {
    DataStructures_Reset();
    theprec = 1e-8;
    StringBuiltins::TearDown();
  }

  // The results of calling name on the handle count times.
  std::vector<std::string> Drain(const char* name, const QJRValue& handle, int count) {
    std::vector<std::string> shown;
    for (int i = 0; i < count; ++i) {
      const QJRValue result = CallBuiltin(name, {handle});
      // The kind is tested first, so an empty container's answer is listed as the word undefined,
      // whatever TextForm would make of it.
      shown.push_back(result.Kind() == VALUE_UNDEFINED ? "undefined" : TextForm(result));
    }
    return shown;
  }
};

using Shown = std::vector<std::string>;

// Both families get 1, 2, 3 in a single call, added from left to right: the stack gives back 3, 2,
// 1 and the queue 1, 2, 3.
TEST_F(DsFamilyBuiltins, ArgumentOrderAndTakingValuesOut) {
  struct Case {
    const char* create;
    const char* add;
    const char* take;
    Shown expected;
  };
  const Case cases[] = {
      {"ds_stack_create", "ds_stack_push", "ds_stack_pop", {"3", "2", "1", "undefined"}},
      {"ds_queue_create", "ds_queue_enqueue", "ds_queue_dequeue", {"1", "2", "3", "undefined"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.add);
    const QJRValue handle = CallBuiltin(c.create, {});
    EXPECT_EQ(handle.Kind(), VALUE_REF);
    CallBuiltin(c.add, {handle});  // no value: nothing, no error
    CallBuiltin(c.add, {handle, QJRValue(1.0), QJRValue(2.0), QJRValue(3.0)});
    // The fourth take finds the container empty and must give undefined. It would find an entry
    // instead if the call with the handle alone had stored something.
    EXPECT_EQ(Drain(c.take, handle, 4), c.expected);
  }

  const QJRValue queue = CallBuiltin("ds_queue_create", {});
  CallBuiltin("ds_queue_enqueue", {queue, QJRValue("a"), QJRValue("b")});
  EXPECT_EQ(Text(CallBuiltin("ds_queue_head", {queue})), "a");
  EXPECT_EQ(Text(CallBuiltin("ds_queue_tail", {queue})), "b");
  EXPECT_EQ(Real(CallBuiltin("ds_queue_size", {queue})), 2.0) << "head and tail copy, not take";

  const QJRValue stack = CallBuiltin("ds_stack_create", {});
  EXPECT_EQ(CallBuiltin("ds_stack_top", {stack}).Kind(), VALUE_UNDEFINED);
  const QJRValue empty = CallBuiltin("ds_stack_empty", {stack});
  EXPECT_EQ(empty.Kind(), VALUE_REAL) << "the number 1, not a bool";
  EXPECT_EQ(empty.val, 1.0);
  CallBuiltin("ds_stack_push", {stack, QJRValue("kept after the clear")});
  EXPECT_EQ(Text(CallBuiltin("ds_stack_top", {stack})), "kept after the clear");
  // The popped value has to hold its string by itself: the clear that follows must not free it,
  // and a count of 1 afterwards means popped is the only holder.
  const QJRValue popped = CallBuiltin("ds_stack_pop", {stack});
  CallBuiltin("ds_stack_clear", {stack});
  EXPECT_EQ(Text(popped), "kept after the clear");
  EXPECT_EQ(popped.pRefString->m_refCount, 1) << "the stack kept no reference";
}

// Entries lie in slots in the order they were added, x in 0, y in 1, z in 2, and ties between
// equal priorities go to the lowest slot. A removal moves the last entry into the gap instead of
// shifting the rest, so another way of removing would change which of two equal entries comes out
// first.
TEST_F(DsFamilyBuiltins, PriorityBuiltins) {
  const QJRValue queue = CallBuiltin("ds_priority_create", {});
  EXPECT_EQ(Real(CallBuiltin("ds_priority_delete_min", {queue})), 0.0) << "empty: the number 0";
  // On an empty queue the delete above gives the number 0 but a find gives undefined, so a caller
  // cannot test both answers in the same way.
  EXPECT_EQ(CallBuiltin("ds_priority_find_max", {queue}).Kind(), VALUE_UNDEFINED);
  CallBuiltin("ds_priority_add", {queue, QJRValue("x"), QJRValue(3.0)});
  CallBuiltin("ds_priority_add", {queue, QJRValue("y"), QJRValue(1.0)});
  CallBuiltin("ds_priority_add", {queue, QJRValue("z"), QJRValue(1.0)});
  // This takes x from the greatest priority, 3, to the smallest, 0.5, and leaves y and z tied at 1
  // for the maximum.
  CallBuiltin("ds_priority_change_priority", {queue, QJRValue("x"), QJRValue(0.5)});
  EXPECT_EQ(Real(CallBuiltin("ds_priority_find_priority", {queue, QJRValue("x")})), 0.5);
  EXPECT_EQ(CallBuiltin("ds_priority_find_priority", {queue, QJRValue("w")}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Text(CallBuiltin("ds_priority_find_min", {queue})), "x");
  EXPECT_EQ(Text(CallBuiltin("ds_priority_find_max", {queue})), "y") << "the earliest of the ties";
  // The slots go from x, y, z to z, y. Both remaining priorities are 1, so the maximum is now z,
  // where it was y before.
  CallBuiltin("ds_priority_delete_value", {queue, QJRValue("x")});
  EXPECT_EQ(Real(CallBuiltin("ds_priority_size", {queue})), 2.0);
  EXPECT_EQ(Text(CallBuiltin("ds_priority_delete_max", {queue})), "z") << "z moved into x's slot 0";
  EXPECT_EQ(Text(CallBuiltin("ds_priority_delete_min", {queue})), "y");
  EXPECT_EQ(Real(CallBuiltin("ds_priority_empty", {queue})), 1.0);
}

// One body serves all five families because their built-ins differ only in the prefix, except for
// the add call, which therefore has its own column.
TEST_F(DsFamilyBuiltins, CopiesAndTextsThroughTheBuiltins) {
  struct Case {
    const char* family;
    std::vector<QJRValue> fill;  // the add built-in's values
    const char* add;
  };
  const Case cases[] = {
      {"ds_stack", {QJRValue(1.0), QJRValue("two")}, "ds_stack_push"},
      {"ds_queue", {QJRValue(1.0), QJRValue("two")}, "ds_queue_enqueue"},
      {"ds_list", {QJRValue(1.0), QJRValue("two")}, "ds_list_add"},
      {"ds_map", {QJRValue("k"), QJRValue("v")}, "ds_map_add"},
      {"ds_priority", {QJRValue("v"), QJRValue(4.0)}, "ds_priority_add"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    const std::string family = c.family;
    const QJRValue source = CallBuiltin((family + "_create").c_str(), {});
    std::vector<QJRValue> add = c.fill;
    // The handle goes in front of the values, so the map's call becomes handle, "k", "v".
    add.insert(add.begin(), source);
    CallBuiltin(c.add, add);
    const std::string text = Text(CallBuiltin((family + "_write").c_str(), {source}));
    EXPECT_FALSE(text.empty());

    const QJRValue read = CallBuiltin((family + "_create").c_str(), {});
    CallBuiltin((family + "_read").c_str(), {read, QJRValue(text.c_str())});
    // Comparing the second text with the first covers everything the text records about the
    // entries, without reading each family's contents in its own way.
    EXPECT_EQ(Text(CallBuiltin((family + "_write").c_str(), {read})), text);

    const QJRValue copy = CallBuiltin((family + "_create").c_str(), {});
    CallBuiltin((family + "_copy").c_str(), {copy, source});
    // The size is 2 for the stack, queue and list, but 1 for the map and the priority queue, whose
    // two values form one entry.
    const double size = Real(CallBuiltin((family + "_size").c_str(), {source}));
    EXPECT_EQ(Real(CallBuiltin((family + "_size").c_str(), {copy})), size);

    // The container still holds the entries of the round trip, so its size shows what a refused
    // text does to them: a list stays at 2, a map drops from 1 to 0.
    CallBuiltin((family + "_read").c_str(), {read, QJRValue("not a record")});
    const double left = Real(CallBuiltin((family + "_size").c_str(), {read}));
    EXPECT_EQ(left, family == "ds_map" ? 0.0 : size) << "a refused text: the map is emptied, the others stay";
  }
}

// The legacy flag: exactly three arguments and the third above 0 (a bool for
// the priority queue); the legacy layout reads every value as a text.
TEST_F(DsFamilyBuiltins, LegacyLayoutFlag) {
  // The same text can be read in both layouts: as the number 9 without the flag and as the string
  // "9" with it. The kind of the top value therefore tells which layout was used.
  const std::string stackText =
      "65000000"
      "01000000"
      "00000000"
      "0000000000002240"
      "01000000"
      "39";  // 101, one entry
  struct Case {
    const char* name;
    std::vector<QJRValue> extra;
    const char* top;
  };
  const Case cases[] = {
      {"no flag", {}, "9"},
      {"flag 0", {QJRValue(0.0)}, "9"},
      {"flag 1", {QJRValue(1.0)}, "\"9\""},
      {"four arguments", {QJRValue(1.0), QJRValue(1.0)}, "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QJRValue stack = CallBuiltin("ds_stack_create", {});
    std::vector<QJRValue> arguments = {stack, QJRValue(stackText.c_str())};
    // Handle and text are already two arguments, so one extra makes the three that the flag needs,
    // while two extras make four and the 1 in third place is ignored.
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    CallBuiltin("ds_stack_read", arguments);
    const QJRValue top = CallBuiltin("ds_stack_top", {stack});
    std::string shown = TextForm(top);
    // The number 9 and the string "9" would look the same as text, so strings are put in quotes.
    if (top.Kind() == VALUE_STRING) shown = std::string("\"").append(Text(top)).append("\"");
    EXPECT_EQ(shown, c.top);
  }

  // Priority 501: count 1, the priority record, then the value record.
  const std::string priorityText =
      "F5010000"
      "01000000"
      "00000000"
      "000000000000F03F"
      "01000000"
      "31"
      "01000000"
      "0000000000000000"
      "01000000"
      "61";
  const QJRValue queue = CallBuiltin("ds_priority_create", {});
  CallBuiltin("ds_priority_read", {queue, QJRValue(priorityText.c_str()), QJRValue(true)});
  EXPECT_EQ(Text(CallBuiltin("ds_priority_find_min", {queue})), "a");
  EXPECT_EQ(Text(CallBuiltin("ds_priority_find_priority", {queue, QJRValue("a")})), "1");
}

TEST_F(DsFamilyBuiltins, HandleErrors) {
  const QJRValue queue = CallBuiltin("ds_queue_create", {});
  const QJRValue stack = CallBuiltin("ds_stack_create", {});
  // A handle carries its container's type besides the index, so a stack built-in can name ds_queue
  // in its refusal instead of working on a stack with the same index.
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("ds_stack_size", {queue}); }),
            "ds_stack_size argument 1 incorrect type (ds_queue) expecting a ds_stack");
  CallBuiltin("ds_stack_destroy", {stack});
  // Destroying frees slot 0 but does not shorten the pool, so the second call reports index 0
  // against a size of 1.
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("ds_stack_destroy", {stack}); }),
            "ds_stack_destroy argument 1 invalid reference to (ds_stack) - requested 0 max is 1");
  const QJRValue priority = CallBuiltin("ds_priority_create", {});
  CallBuiltin("ds_priority_destroy", {priority});
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("ds_priority_destroy", {priority}); }),
            "ds_priority_destroy argument 1 invalid reference to (ds_priority) - requested 0 max is 1");
  EXPECT_EQ(RefIndexOf(CallBuiltin("ds_stack_create", {}).v64), 0) << "the freed slot is reused";
}

TEST_F(DsFamilyBuiltins, DirectEntries) {
  QJRValue stack;
  QJKZL_ds_stack_create(stack);
  EXPECT_EQ(stack.Kind(), VALUE_REF);
  EXPECT_EQ(RefTypeOf(stack.v64), static_cast<uint32_t>(REFTYPE_DS_STACK));
  QJRValue one(1.0), two("two");
  // The direct functions take pointers to the arguments with the handle first, and the count
  // includes the handle.
  QJRValue* values[] = {&stack, &one, &two};
  // Count 3 pushes 1 and then "two". Count 1 covers the handle alone and pushes nothing, so the
  // third pop already finds the stack empty.
  QJKZL_ds_stack_push(3, values);
  QJKZL_ds_stack_push(1, values);
  EXPECT_EQ(Drain("ds_stack_pop", stack, 3), (Shown{"two", "1", "undefined"}));
}

}  // namespace
