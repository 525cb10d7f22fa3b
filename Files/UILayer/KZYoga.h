// The flexbox node table. Every yoga node of the program (the UI layers'
// nodes and the ones scripts make) is registered here; its index is what a
// script handle names, and indices are never reused. Each node carries a
// context: its name, a script struct of user data, the name's variable
// slot, its index and the UI container it carries, if any.
#pragma once

#include <yoga/Yoga.h>

#include <cstdint>

struct RValue;
class QJObjectBase;

namespace kz::uilayer {
class UILayerContainer;
}

struct QJContext {
  char* pName = nullptr;                                // owned; null: unnamed
  QJObjectBase* pData = nullptr;                        // a global collector root while set
  int32_t nameHash = 0;                                 // the name's variable slot; 0 unnamed
  int32_t index = 0;                                    // the node's slot in the table
  kz::uilayer::UILayerContainer* pContainer = nullptr;  // owned by the node

  void SetName(const char* name);
  void SetData(QJObjectBase* object);
};

// The table: node i in slot i, null once deleted.
extern YGNodeRef* g_flexpanelArray;
extern int32_t g_flexpanelCount;
extern int32_t g_flexpanelCapacity;

// A new node registered under the next index with a fresh context carrying
// `container`; null when yoga makes none (nothing registered then).
YGNodeRef FLEXPANEL_Create_Node(kz::uilayer::UILayerContainer* container);
// Frees the node (and, when recursive, its whole subtree first), empties its
// slot and deletes its container and context. Without recursion its children
// become parentless roots that stay registered.
void FLEXPANEL_Delete_Node(YGNodeRef node, bool recursive);
// Names the node (a copy; null unnames it) and sets its slot hash.
void FLEXPANEL_Set_Name(YGNodeRef node, const char* name);
QJContext* FLEXPANEL_Get_Context(YGNodeConstRef node);
int32_t FLEXPANEL_Get_Index(YGNodeConstRef node);
kz::uilayer::UILayerContainer* FLEXPANEL_Get_UILayer_Container(YGNodeConstRef node);
// Pre-order search of the subtree, the node itself first: by name when
// `name` is given (unnamed nodes never match), else by slot hash (0 finds
// the first unnamed node). Null when nothing matches.
YGNodeRef FLEXPANEL_Find_Child(YGNodeRef node, const char* name, int32_t hash);
// Argument i as a node handle (a flexpanel reference or a plain index);
// raises a script error and answers null for anything else or a deleted node.
YGNodeRef QJGetNodeRef(RValue* arguments, int i);
// The handle value of the node at `index`.
void FLEXPANEL_MakeHandle(RValue* out, int32_t index);

// Every registered node freed and the table emptied (program end, tests);
// containers that belong to their UI layer are left to it.
void FLEXPANEL_Reset();
