/*
 * Keeps yoga nodes in a table and hangs a QJContext on each one it creates. A script handle leads
 * to its node through the table, and a node leads back to its index, name and container through
 * the context. Deleting a node empties its slot but leaves g_flexpanelCount alone, so an old
 * handle finds null instead of some newer node. Only FLEXPANEL_Reset starts the numbering again at
 * 0, so handles from before it must not be used after it.
 */
#include "Files/UILayer/KZYoga.h"

#include <cstring>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/UILayer/UILayerTree.h"
#include "Files/Variable/VariableNames.h"

YGNodeRef* g_flexpanelArray = nullptr;
int32_t g_flexpanelCount = 0;
int32_t g_flexpanelCapacity = 0;

namespace {

// Grows by half with a floor of 10, so the capacity runs 0, 10, 15, 22 and so on. The product is
// taken in 64 bits because three times a large capacity would not fit an int32_t. One call is
// enough for one new node, since the index that triggers it equals the old capacity.
void GrowTable() {
  int32_t capacity = int32_t(int64_t(g_flexpanelCapacity) * 3 / 2);
  if (capacity < 11) capacity = 10;
  g_flexpanelArray =
      static_cast<YGNodeRef*>(QJRealloc(g_flexpanelArray, sizeof(YGNodeRef) * size_t(capacity)));
  g_flexpanelCapacity = capacity;
}

}  // namespace

void QJContext::SetName(const char* name) {
  QJStrFree(pName);
  pName = QJStrDup(name);
  nameHash = pName != nullptr ? Code_Variable_FindAlloc_Slot_From_Name(nullptr, pName) : 0;
}

// Pairs each root added with one removed: the object being replaced gives up its root here, and
// the last one does so in FLEXPANEL_Delete_Node.
void QJContext::SetData(QJObjectBase* object) {
  if (pData != nullptr) RemoveGlobalObject(pData);
  pData = object;
  if (pData != nullptr) AddGlobalObject(pData);
}

YGNodeRef FLEXPANEL_Create_Node(kz::uilayer::UILayerContainer* container) {
  YGNodeRef node = YGNodeNew();
  if (node == nullptr) return nullptr;
  // The count covers deleted slots too, which makes it the next unused index.
  const int32_t index = g_flexpanelCount++;
  if (index >= g_flexpanelCapacity) GrowTable();
  g_flexpanelArray[index] = node;
  auto* context = new QJContext;
  context->index = index;
  context->pContainer = container;
  YGNodeSetContext(node, context);
  return node;
}

QJContext* FLEXPANEL_Get_Context(YGNodeConstRef node) {
  return node != nullptr ? static_cast<QJContext*>(YGNodeGetContext(node)) : nullptr;
}

void FLEXPANEL_Delete_Node(YGNodeRef node, bool recursive) {
  if (node == nullptr) return;
  if (recursive) {
    // Each child leaves this node as it is freed, so the first is always next.
    while (YGNodeGetChildCount(node) > 0) FLEXPANEL_Delete_Node(YGNodeGetChild(node, 0), true);
  }
  // Fetched before YGNodeFree, because the pointer to the context is stored in the node.
  QJContext* context = FLEXPANEL_Get_Context(node);
  YGNodeFree(node);
  if (context == nullptr) return;
  // The slot is cleared only if it still holds this very node.
  if (context->index >= 0 && context->index < g_flexpanelCount && g_flexpanelArray[context->index] == node)
    g_flexpanelArray[context->index] = nullptr;
  delete context->pContainer;
  if (context->pData != nullptr) RemoveGlobalObject(context->pData);
  QJStrFree(context->pName);
  delete context;
}

void FLEXPANEL_Set_Name(YGNodeRef node, const char* name) {
  if (QJContext* context = FLEXPANEL_Get_Context(node)) context->SetName(name);
}

int32_t FLEXPANEL_Get_Index(YGNodeConstRef node) {
  const QJContext* context = FLEXPANEL_Get_Context(node);
  return context != nullptr ? context->index : -1;
}

kz::uilayer::UILayerContainer* FLEXPANEL_Get_UILayer_Container(YGNodeConstRef node) {
  const QJContext* context = FLEXPANEL_Get_Context(node);
  return context != nullptr ? context->pContainer : nullptr;
}

// A given name takes precedence and the hash is then not looked at. A node without a context
// cannot match, but its children are still searched.
YGNodeRef FLEXPANEL_Find_Child(YGNodeRef node, const char* name, int32_t hash) {
  if (node == nullptr) return nullptr;
  const QJContext* context = FLEXPANEL_Get_Context(node);
  if (context != nullptr) {
    if (name != nullptr ? context->pName != nullptr && std::strcmp(context->pName, name) == 0
                        : context->nameHash == hash)
      return node;
  }
  const size_t count = YGNodeGetChildCount(node);
  for (size_t i = 0; i < count; ++i)
    if (YGNodeRef found = FLEXPANEL_Find_Child(YGNodeGetChild(node, i), name, hash)) return found;
  return nullptr;
}

YGNodeRef QJGetNodeRef(RValue* arguments, int i) {
  const int index =
      QJGetRef(arguments, i, REFTYPE_FLEXPANEL, g_flexpanelCount, reinterpret_cast<void**>(g_flexpanelArray));
  // A deleted node has an index below the count, so the range test alone would let it through; the
  // null slot is what gives it away.
  if (index < 0 || index >= g_flexpanelCount || g_flexpanelArray[index] == nullptr) {
    QJError("invalid flexpanel node at argument %d", i);
    return nullptr;
  }
  return g_flexpanelArray[index];
}

void FLEXPANEL_MakeHandle(RValue* out, int32_t index) { RValue_SetRef(out, REFTYPE_FLEXPANEL, index); }

void FLEXPANEL_Reset() {
  for (int32_t i = 0; i < g_flexpanelCount; ++i) {
    YGNodeRef node = g_flexpanelArray[i];
    if (node == nullptr) continue;
    // A UI layer's container is the layer itself, which its list owns.
    if (QJContext* context = FLEXPANEL_Get_Context(node);
        context != nullptr && context->pContainer != nullptr && context->pContainer->is_ui_layer())
      context->pContainer = nullptr;
    // No recursion is needed, as children sit in the table themselves and the loop reaches them
    // through their own slots. Deleting does not change the count, so the loop bound holds.
    FLEXPANEL_Delete_Node(node, false);
  }
  QJFree(g_flexpanelArray);
  g_flexpanelArray = nullptr;
  g_flexpanelCount = 0;
  g_flexpanelCapacity = 0;
}
