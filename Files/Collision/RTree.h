// Guttman's R-tree with the quadratic split, holding data (instance
// pointers) under axis-aligned float rectangles. The split and tie rules are
// fixed exactly: the tree's shape decides the order searches visit entries,
// and collision events run in that order, so replays and rollback depend on
// the same insertions giving the same tree.
//
// Nodes come from a pool carved out of blocks of 1024 that is returned to
// the memory manager only when the tree goes; searches allocate nothing.
#pragma once

#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Collision/RTreeAssert.h"

template <class DATATYPE, class ELEMTYPE, class ELEMTYPEREAL, int TMAXNODES, int TMINNODES>
class RTree {
 public:
  enum { MAXNODES = TMAXNODES, MINNODES = TMINNODES };

  // Normalised: minimum <= maximum on both axes.
  struct Rect {
    ELEMTYPE m_min[2];
    ELEMTYPE m_max[2];
  };
  struct Node;
  struct Branch {
    Rect m_rect;
    Node* m_child;    // internal nodes
    DATATYPE m_data;  // leaves
  };
  struct Node {
    int m_count;  // branches in use, packed from 0
    int m_level;  // 0 for a leaf
    Branch m_branch[MAXNODES];
    bool IsLeaf() const { return m_level == 0; }
    bool IsInternalNode() const { return m_level > 0; }
  };
  // The segment from (x, y) to (x + vx, y + vy); vx is never negative.
  struct Line {
    ELEMTYPE x, y, vx, vy;
  };
  // Return false to stop the search.
  using Callback = bool (*)(DATATYPE data, void* context);

  RTree() : m_pool(), m_root(AllocNode()) { m_root->m_level = 0; }
  virtual ~RTree() { m_pool.Release(); }
  RTree(const RTree&) = delete;
  RTree& operator=(const RTree&) = delete;

  // Files `data` under the rectangle at leaf level.
  void Insert(const ELEMTYPE min[2], const ELEMTYPE max[2], DATATYPE data) {
    Branch branch{};
    branch.m_rect = MakeRect(min, max);
    branch.m_data = data;
    InsertRect(branch, &m_root, 0);
  }

  // Removes the entry of `data` found under the rectangle; with `retry`, one
  // filed under another rectangle is searched for in the whole tree. True
  // when an entry was removed.
  bool Remove(const ELEMTYPE min[2], const ELEMTYPE max[2], DATATYPE data, bool retry) {
    if (!RemoveRect(MakeRect(min, max), data, &m_root)) return true;
    if (!retry) return false;
    return !RemoveRect(NodeCover(m_root), data, &m_root);
  }

  // Visits the entries whose rectangles overlap (closed on both axes) in tree
  // order; returns the number visited (the one that stopped it included).
  int Search(const ELEMTYPE min[2], const ELEMTYPE max[2], Callback callback, void* context) const {
    int found = 0;
    const Rect rect = MakeRect(min, max);
    Visit(m_root, &rect, found, callback, context);
    return found;
  }

  // Visits the entries whose rectangles the segment crosses.
  int SearchLine(const Line& line, Callback callback, void* context) const {
    RTREE_CHECK(line.vx >= 0);
    int found = 0;
    Visit(m_root, &line, found, callback, context);
    return found;
  }

  const Node* Root() const { return m_root; }

  static Rect MakeRect(const ELEMTYPE min[2], const ELEMTYPE max[2]) {
    Rect rect;
    for (int axis = 0; axis < 2; ++axis) {
      rect.m_min[axis] = min[axis] < max[axis] ? min[axis] : max[axis];
      rect.m_max[axis] = min[axis] < max[axis] ? max[axis] : min[axis];
    }
    return rect;
  }

  // The segment-against-rectangle test: the rectangle's extent is taken to
  // end one unit beyond its maximum on each axis (whole-pixel callers).
  static bool Overlap(const Line* line, const Rect* rect) {
    const ELEMTYPE x0 = line->x, y0 = line->y;
    const ELEMTYPE x1 = x0 + line->vx, y1 = y0 + line->vy;
    if (x0 >= rect->m_max[0] + 1 || rect->m_min[0] > x1) return false;
    const ELEMTYPE lowY = y0 < y1 ? y0 : y1, highY = y0 < y1 ? y1 : y0;
    if (lowY >= rect->m_max[1] + 1 || rect->m_min[1] > highY) return false;
    ELEMTYPE ya = y0, startX = x0;
    if (x0 < rect->m_min[0]) {
      ya = y0 + (y1 - y0) * (rect->m_min[0] - x0) / (x1 - x0);
      startX = rect->m_min[0];
    }
    ELEMTYPE yb = y1;
    // A vertical segment just right of the maximum has nothing to clip (and
    // the interpolation would divide by zero).
    if (x1 > rect->m_max[0] && x1 > startX) yb = y1 + (y1 - ya) * (rect->m_max[0] - x1) / (x1 - startX);
    if (rect->m_min[1] > ya && rect->m_min[1] > yb) return false;
    return ya < rect->m_max[1] + 1 || yb < rect->m_max[1] + 1;
  }

  static bool Overlap(const Rect* a, const Rect* b) {
    for (int axis = 0; axis < 2; ++axis) {
      if (a->m_min[axis] > b->m_max[axis] || b->m_min[axis] > a->m_max[axis]) return false;
    }
    return true;
  }

  // The building blocks, public for the collision code and tests.
  // True when the root split and the tree grew by one level.
  bool InsertRect(const Branch& branch, Node** root, int level) {
    RTREE_CHECK(root != nullptr && *root != nullptr);
    RTREE_CHECK(level >= 0 && level <= (*root)->m_level);
    Node* newNode = nullptr;
    if (!InsertRectRec(branch, *root, &newNode, level)) return false;
    Node* newRoot = AllocNode();
    newRoot->m_level = (*root)->m_level + 1;
    Branch link{};
    link.m_rect = NodeCover(*root);
    link.m_child = *root;
    AddBranch(&link, newRoot, nullptr);
    link.m_rect = NodeCover(newNode);
    link.m_child = newNode;
    AddBranch(&link, newRoot, nullptr);
    *root = newRoot;
    return true;
  }

  // True when nothing was found and removed.
  bool RemoveRect(const Rect& rect, DATATYPE data, Node** root) {
    RTREE_CHECK(root != nullptr && *root != nullptr);
    ListNode* reinsert = nullptr;
    if (RemoveRectRec(&rect, data, *root, &reinsert)) return true;
    // The last eliminated node pushed comes back first.
    while (reinsert != nullptr) {
      Node* node = reinsert->m_node;
      for (int index = 0; index < node->m_count; ++index)
        InsertRect(node->m_branch[index], root, node->m_level);
      ListNode* next = reinsert->m_next;
      FreeNode(node);
      MemoryManager::Free(reinsert);
      reinsert = next;
    }
    if ((*root)->m_count == 1 && (*root)->IsInternalNode()) {
      Node* child = (*root)->m_branch[0].m_child;
      FreeNode(*root);
      *root = child;
    }
    return false;
  }

  static ELEMTYPEREAL RectVolume(const Rect* rect) {
    const ELEMTYPEREAL volume = static_cast<ELEMTYPEREAL>(rect->m_max[0] - rect->m_min[0]) *
                                static_cast<ELEMTYPEREAL>(rect->m_max[1] - rect->m_min[1]);
    RTREE_CHECK(volume >= static_cast<ELEMTYPEREAL>(0));
    return volume;
  }

  static Rect CombineRect(const Rect* a, const Rect* b) {
    Rect rect;
    for (int axis = 0; axis < 2; ++axis) {
      rect.m_min[axis] = a->m_min[axis] < b->m_min[axis] ? a->m_min[axis] : b->m_min[axis];
      rect.m_max[axis] = a->m_max[axis] > b->m_max[axis] ? a->m_max[axis] : b->m_max[axis];
    }
    return rect;
  }

  static Rect NodeCover(const Node* node) {
    RTREE_CHECK(node != nullptr);
    if (node->m_count == 0) return Rect{};
    Rect rect = node->m_branch[0].m_rect;
    for (int index = 1; index < node->m_count; ++index)
      rect = CombineRect(&rect, &node->m_branch[index].m_rect);
    return rect;
  }

 private:
  struct ListNode {
    ListNode* m_next;
    Node* m_node;
  };

  // The working state of one split: the full node's branches and the new one.
  struct PartitionVars {
    int m_partition[MAXNODES + 1];  // -1 unassigned, else the group
    int m_total;
    int m_minFill;
    int m_count[2];
    Rect m_cover[2];
    ELEMTYPEREAL m_area[2];
    Branch m_branchBuf[MAXNODES + 1];
    int m_branchCount;
    Rect m_coverSplit;
    ELEMTYPEREAL m_coverSplitArea;
  };

  class NodePool {
   public:
    static constexpr int kBlockSize = 1024;
    Node* Take() {
      if (m_free != nullptr) {
        Node* node = m_free;
        std::memcpy(&m_free, static_cast<const void*>(node), sizeof(Node*));
        return node;
      }
      if (m_blockCount == 0 || m_usedInLast == kBlockSize) AddBlock();
      return &m_blocks[m_blockCount - 1][m_usedInLast++];
    }
    void Give(Node* node) {
      // A released node's first word links to the next free one.
      std::memcpy(static_cast<void*>(node), &m_free, sizeof(Node*));
      m_free = node;
    }
    void Release() {
      for (int index = 0; index < m_blockCount; ++index) MemoryManager::Free(m_blocks[index]);
      MemoryManager::Free(m_blocks);
      m_blocks = nullptr;
      m_blockCount = 0;
      m_free = nullptr;
    }

   private:
    void AddBlock() {
      Node** blocks = static_cast<Node**>(QJ_MEM_ALLOC(sizeof(Node*) * (m_blockCount + 1)));
      if (m_blockCount > 0) std::memcpy(blocks, m_blocks, sizeof(Node*) * m_blockCount);
      MemoryManager::Free(m_blocks);
      m_blocks = blocks;
      m_blocks[m_blockCount++] = static_cast<Node*>(QJ_MEM_ALLOC(sizeof(Node) * kBlockSize));
      m_usedInLast = 0;
    }
    Node** m_blocks = nullptr;
    int m_blockCount = 0;
    int m_usedInLast = 0;
    Node* m_free = nullptr;
  };

  Node* AllocNode() {
    Node* node = m_pool.Take();
    RTREE_CHECK(node != nullptr);
    std::memset(static_cast<void*>(node), 0, sizeof(Node));
    return node;
  }
  void FreeNode(Node* node) { m_pool.Give(node); }

  bool InsertRectRec(const Branch& branch, Node* node, Node** newNode, int level) {
    RTREE_CHECK(node != nullptr && node->m_level >= level);
    if (node->m_level == level) return AddBranch(&branch, node, newNode);
    const int index = PickBranch(&branch.m_rect, node);
    Node* child = node->m_branch[index].m_child;
    Node* otherNode = nullptr;
    if (!InsertRectRec(branch, child, &otherNode, level)) {
      node->m_branch[index].m_rect = CombineRect(&branch.m_rect, &node->m_branch[index].m_rect);
      return false;
    }
    node->m_branch[index].m_rect = NodeCover(child);
    Branch split{};
    split.m_child = otherNode;
    split.m_rect = NodeCover(otherNode);
    return AddBranch(&split, node, newNode);
  }

  // True when the node split (the new node in *newNode).
  bool AddBranch(const Branch* branch, Node* node, Node** newNode) {
    if (node->m_count < MAXNODES) {
      node->m_branch[node->m_count++] = *branch;
      return false;
    }
    RTREE_CHECK(newNode != nullptr);
    SplitNode(node, branch, newNode);
    return true;
  }

  // Least growth of area, then least area, then the earliest branch.
  static int PickBranch(const Rect* rect, const Node* node) {
    int best = 0;
    ELEMTYPEREAL bestIncrease = 0, bestArea = 0;
    for (int index = 0; index < node->m_count; ++index) {
      const Rect* current = &node->m_branch[index].m_rect;
      const ELEMTYPEREAL area = RectVolume(current);
      const Rect combined = CombineRect(rect, current);
      const ELEMTYPEREAL increase = RectVolume(&combined) - area;
      if (index == 0 || increase < bestIncrease || (increase == bestIncrease && area < bestArea)) {
        best = index;
        bestIncrease = increase;
        bestArea = area;
      }
    }
    return best;
  }

  void SplitNode(Node* node, const Branch* branch, Node** newNode) {
    RTREE_CHECK(node->m_count == MAXNODES);
    PartitionVars vars;
    GetBranches(node, branch, &vars);
    ChoosePartition(&vars, MINNODES);
    *newNode = AllocNode();
    (*newNode)->m_level = node->m_level;
    node->m_count = 0;
    LoadNodes(node, *newNode, &vars);
    RTREE_CHECK(node->m_count + (*newNode)->m_count == vars.m_total);
  }

  static void GetBranches(const Node* node, const Branch* branch, PartitionVars* vars) {
    for (int index = 0; index < MAXNODES; ++index) vars->m_branchBuf[index] = node->m_branch[index];
    vars->m_branchBuf[MAXNODES] = *branch;
    vars->m_branchCount = MAXNODES + 1;
    vars->m_coverSplit = vars->m_branchBuf[0].m_rect;
    for (int index = 1; index < MAXNODES + 1; ++index) {
      vars->m_coverSplit = CombineRect(&vars->m_coverSplit, &vars->m_branchBuf[index].m_rect);
    }
    vars->m_coverSplitArea = RectVolume(&vars->m_coverSplit);
  }

  static void ChoosePartition(PartitionVars* vars, int minFill) {
    vars->m_total = vars->m_branchCount;
    vars->m_minFill = minFill;
    vars->m_count[0] = vars->m_count[1] = 0;
    vars->m_area[0] = vars->m_area[1] = 0;
    for (int index = 0; index < vars->m_total; ++index) vars->m_partition[index] = -1;
    PickSeeds(vars);
    const int full = vars->m_total - vars->m_minFill;
    while (vars->m_count[0] + vars->m_count[1] < vars->m_total && vars->m_count[0] < full &&
           vars->m_count[1] < full) {
      ELEMTYPEREAL biggestDiff = -1;
      int chosen = 0, betterGroup = 0;
      for (int index = 0; index < vars->m_total; ++index) {
        if (vars->m_partition[index] != -1) continue;
        const Rect* rect = &vars->m_branchBuf[index].m_rect;
        const Rect rect0 = CombineRect(rect, &vars->m_cover[0]);
        const Rect rect1 = CombineRect(rect, &vars->m_cover[1]);
        const ELEMTYPEREAL growth0 = RectVolume(&rect0) - vars->m_area[0];
        const ELEMTYPEREAL growth1 = RectVolume(&rect1) - vars->m_area[1];
        ELEMTYPEREAL diff = growth1 - growth0;
        int group = 0;
        if (diff < 0) {
          group = 1;
          diff = -diff;
        }
        if (diff > biggestDiff) {
          biggestDiff = diff;
          chosen = index;
          betterGroup = group;
        } else if (diff == biggestDiff && vars->m_count[group] < vars->m_count[betterGroup]) {
          chosen = index;
          betterGroup = group;
        }
      }
      Classify(chosen, betterGroup, vars);
    }
    if (vars->m_count[0] + vars->m_count[1] < vars->m_total) {
      const int group = vars->m_count[0] >= full ? 1 : 0;
      for (int index = 0; index < vars->m_total; ++index) {
        if (vars->m_partition[index] == -1) Classify(index, group, vars);
      }
    }
    RTREE_CHECK((vars->m_count[0] + vars->m_count[1]) == vars->m_total);
    RTREE_CHECK((vars->m_count[0] >= vars->m_minFill) && (vars->m_count[1] >= vars->m_minFill));
  }

  // The pair wasting the most area seeds the groups; ties keep the earliest.
  static void PickSeeds(PartitionVars* vars) {
    ELEMTYPEREAL area[MAXNODES + 1];
    for (int index = 0; index < vars->m_total; ++index)
      area[index] = RectVolume(&vars->m_branchBuf[index].m_rect);
    int seed0 = 0, seed1 = 1;
    ELEMTYPEREAL worst = 0;
    bool first = true;
    for (int a = 0; a < vars->m_total - 1; ++a) {
      for (int b = a + 1; b < vars->m_total; ++b) {
        const Rect combined = CombineRect(&vars->m_branchBuf[a].m_rect, &vars->m_branchBuf[b].m_rect);
        const ELEMTYPEREAL waste = RectVolume(&combined) - area[a] - area[b];
        if (first || waste > worst) {
          worst = waste;
          seed0 = a;
          seed1 = b;
          first = false;
        }
      }
    }
    Classify(seed0, 0, vars);
    Classify(seed1, 1, vars);
  }

  static void Classify(int index, int group, PartitionVars* vars) {
    vars->m_partition[index] = group;
    const Rect* rect = &vars->m_branchBuf[index].m_rect;
    vars->m_cover[group] = vars->m_count[group] == 0 ? *rect : CombineRect(rect, &vars->m_cover[group]);
    vars->m_area[group] = RectVolume(&vars->m_cover[group]);
    ++vars->m_count[group];
  }

  void LoadNodes(Node* nodeA, Node* nodeB, const PartitionVars* vars) {
    for (int index = 0; index < vars->m_total; ++index) {
      const int group = vars->m_partition[index];
      RTREE_CHECK(group == 0 || group == 1);
      AddBranch(&vars->m_branchBuf[index], group == 0 ? nodeA : nodeB, nullptr);
    }
  }

  // False when the entry was found and removed (the tree's convention).
  bool RemoveRectRec(const Rect* rect, DATATYPE data, Node* node, ListNode** reinsert) {
    RTREE_CHECK(node != nullptr && node->m_level >= 0);
    if (node->IsLeaf()) {
      for (int index = 0; index < node->m_count; ++index) {
        if (node->m_branch[index].m_data == data) {
          DisconnectBranch(node, index);
          return false;
        }
      }
      return true;
    }
    for (int index = 0; index < node->m_count; ++index) {
      if (!Overlap(rect, &node->m_branch[index].m_rect)) continue;
      Node* child = node->m_branch[index].m_child;
      if (RemoveRectRec(rect, data, child, reinsert)) continue;
      if (child->m_count >= MINNODES) {
        node->m_branch[index].m_rect = NodeCover(child);
      } else {
        ListNode* entry = static_cast<ListNode*>(QJ_MEM_ALLOC(sizeof(ListNode)));
        entry->m_node = child;
        entry->m_next = *reinsert;
        *reinsert = entry;
        DisconnectBranch(node, index);
      }
      return false;
    }
    return true;
  }

  // The last branch fills the gap: order inside a node is not kept.
  static void DisconnectBranch(Node* node, int index) {
    RTREE_CHECK(node && (index >= 0) && (index < MAXNODES));
    RTREE_CHECK(node->m_count > 0);
    node->m_branch[index] = node->m_branch[node->m_count - 1];
    --node->m_count;
  }

  // Rectangle and segment searches: `Shape` is a Rect or a Line, tested by
  // the matching Overlap. False when the callback stopped the walk.
  template <class Shape>
  static bool Visit(const Node* node, const Shape* shape, int& found, Callback callback, void* context) {
    for (int index = 0; index < node->m_count; ++index) {
      const Branch& branch = node->m_branch[index];
      if (!Overlap(shape, &branch.m_rect)) continue;
      if (node->IsInternalNode()) {
        if (!Visit(branch.m_child, shape, found, callback, context)) return false;
      } else {
        ++found;
        if (callback != nullptr && !callback(branch.m_data, context)) return false;
      }
    }
    return true;
  }

 public:
  bool m_busy = false;  // set by callers around a search; the tree does not read it

 private:
  NodePool m_pool;
  Node* m_root;
};

class CInstance;
using InstanceRTree = RTree<CInstance*, float, float, 6, 2>;
