// The flex-panel node table: indices in creation order and never reused,
// growth, deletion with and without the subtree, names and hashes, the
// subtree search and the handle form.
#include <functional>

#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptException.h"
#include "Files/Variable/VariableNames.h"
#include "tests/Files/UILayer/UILayerTestSupport.h"

namespace uilayer_test {
namespace {

// Returns the message of a script exception, or an empty text when fn returns normally. A search
// for a word in the result therefore also fails when nothing was thrown. Exceptions of other types
// pass through to the test framework.
std::string ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const QJKZLException& e) {
    return e.message();
  }
  return "";
}

YGNodeRef Node() { return FLEXPANEL_Create_Node(nullptr); }
// Appends at the end of the child list, so the order of the Adopt calls is the order in which a
// subtree search meets the siblings.
void Adopt(YGNodeRef parent, YGNodeRef child) {
  YGNodeInsertChild(parent, child, YGNodeGetChildCount(parent));
}

TEST_F(UILayerTest, IndicesFollowCreationAndTheTableGrowsByHalves) {
  // The capacity grows by half, rounded down, when a node no longer fits: 10 to 15, 15 + 7 = 22,
  // 22 + 11 = 33. The steps at 11, 16 and 23 nodes are each the first one past a full table.
  const struct { int nodes, capacity; } steps[] = {{1, 10}, {10, 10}, {11, 15}, {16, 22}, {23, 33}};
  // Runs on across the steps, since the table is not emptied between them; it is also the index
  // expected for the next node.
  int made = 0;
  for (const auto& s : steps) {
    while (made < s.nodes) {
      YGNodeRef node = Node();
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(FLEXPANEL_Get_Index(node), made);
      EXPECT_EQ(g_flexpanelArray[made], node);
      ++made;
    }
    EXPECT_EQ(g_flexpanelCount, s.nodes);
    EXPECT_EQ(g_flexpanelCapacity, s.capacity);
  }
}

TEST_F(UILayerTest, DeletedSlotsStayEmptyAndAreNotReused) {
  // Indices 0 to 4 are taken. After slot 3 is emptied the next node gets 5, not 3, so an old
  // handle to 3 cannot come to mean a different node.
  for (int i = 0; i < 5; ++i) Node();
  FLEXPANEL_Delete_Node(g_flexpanelArray[3], false);
  EXPECT_EQ(g_flexpanelArray[3], nullptr);
  EXPECT_EQ(FLEXPANEL_Get_Index(Node()), 5);
  RValue handle;
  // Making a handle to a deleted index raises nothing; the error comes when the handle is resolved
  // to a node.
  FLEXPANEL_MakeHandle(&handle, 3);
  EXPECT_NE(ErrorOf([&] { QJGetNodeRef(&handle, 0); }).find("flexpanel"), std::string::npos);
  FLEXPANEL_MakeHandle(&handle, 4);
  EXPECT_EQ(QJGetNodeRef(&handle, 0), g_flexpanelArray[4]);
  RValue number;
  RValue_SetReal(&number, 2);
  EXPECT_EQ(QJGetNodeRef(&number, 0), g_flexpanelArray[2]) << "a plain number is an index";
}

TEST_F(UILayerTest, DeletingKeepsOrFreesTheSubtree) {
  YGNodeRef root = Node(), child = Node(), grandchild = Node(), other = Node();
  Adopt(root, child);
  Adopt(child, grandchild);
  Adopt(root, other);
  // Without the subtree flag both children lose their parent but keep their slots, so child and
  // other are separate trees from here on. That is why the second deletion, which takes child and
  // grandchild, leaves other alone.
  FLEXPANEL_Delete_Node(root, false);
  EXPECT_EQ(g_flexpanelArray[0], nullptr);
  EXPECT_EQ(g_flexpanelArray[1], child) << "children stay registered";
  EXPECT_EQ(YGNodeGetParent(child), nullptr);
  EXPECT_EQ(YGNodeGetParent(other), nullptr);
  FLEXPANEL_Delete_Node(child, true);
  EXPECT_EQ(g_flexpanelArray[1], nullptr);
  EXPECT_EQ(g_flexpanelArray[2], nullptr) << "the subtree goes with it";
  EXPECT_EQ(g_flexpanelArray[3], other);
}

TEST_F(UILayerTest, NamesHashesAndTheSubtreeSearch) {
  YGNodeRef root = Node(), a = Node(), b = Node(), unnamed = Node(), deep = Node();
  // The tree in pre-order is root, a, unnamed, b, deep. Two nodes are called "a", one under the
  // root and one under b, so the start node decides which one is found.
  Adopt(root, a);
  Adopt(root, b);
  Adopt(a, unnamed);
  Adopt(b, deep);
  FLEXPANEL_Set_Name(root, "root");
  FLEXPANEL_Set_Name(a, "a");
  FLEXPANEL_Set_Name(b, "b");
  FLEXPANEL_Set_Name(deep, "a");
  const QJContext* context = FLEXPANEL_Get_Context(b);
  EXPECT_STREQ(context->pName, "b");
  EXPECT_EQ(context->nameHash, Code_Variable_FindAlloc_Slot_From_Name(nullptr, "b"));

  // With a name the search goes by name, and with a null name by hash. A node without a name
  // matches hash 0, so that search from the root returns unnamed, which comes after the named root
  // and a.
  const struct {
    const char* what;
    YGNodeRef start;
    const char* name;
    int32_t hash;
    YGNodeRef found;
  } cases[] = {
      {"the start node itself", root, "root", 0, root},
      {"first in pre-order", root, "a", 0, a},
      {"inside a later subtree", b, "a", 0, deep},
      {"missing", root, "nothing", 0, nullptr},
      {"case matters", root, "A", 0, nullptr},
      {"by hash", root, nullptr, Code_Variable_FindAlloc_Slot_From_Name(nullptr, "b"), b},
      {"hash 0: first unnamed", root, nullptr, 0, unnamed},
      {"hash 0: the unnamed start", unnamed, nullptr, 0, unnamed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FLEXPANEL_Find_Child(c.start, c.name, c.hash), c.found);
  }

  // Setting a new name replaces both the name and its hash; the old name no longer finds the node.
  FLEXPANEL_Set_Name(b, "renamed");
  EXPECT_EQ(FLEXPANEL_Find_Child(root, "b", 0), nullptr);
  EXPECT_EQ(FLEXPANEL_Find_Child(root, "renamed", 0), b);
  EXPECT_EQ(FLEXPANEL_Get_Context(b)->nameHash, Code_Variable_FindAlloc_Slot_From_Name(nullptr, "renamed"));
}

TEST_F(UILayerTest, AHandleIsAFlexpanelReference) {
  // The upper 32 bits hold the reference type and the lower 32 the index. The test creates no node
  // 7, so a handle is built from the number alone.
  RValue handle;
  FLEXPANEL_MakeHandle(&handle, 7);
  EXPECT_EQ(handle.Kind(), 15u);
  EXPECT_EQ(uint32_t(uint64_t(handle.v64) >> 32), 0x8000007u);
  EXPECT_EQ(uint32_t(handle.v64), 7u);
  EXPECT_EQ(uint32_t(REFTYPE_FLEXPANEL), 0x8000007u);
}

}  // namespace
}  // namespace uilayer_test
