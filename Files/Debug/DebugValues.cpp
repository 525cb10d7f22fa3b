/*
 * Encodes script values and variable tables as debugger words. Each list first reserves a zero
 * count, returns with it untouched when disabled or without an object, and otherwise walks the
 * member map and patches the count at the end. Values pass through WriteRValueToBuffer; only the
 * object list goes through getters, the others send the stored cells. The instance and global
 * lists depend on the name limit that the game structure reply sets.
 */
#include "Files/Debug/DebugValues.h"

#include <cstring>

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Instance/Instance.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

int g_DebugVarNamesInst_Max = 0;

namespace {

// Only the choice of payload ignores the top four bits; the kind word itself is sent with them.
constexpr uint32_t kKindBits = 0x0FFFFFFFu;
constexpr uint32_t kNotAnInstance = 0xFFFFFFFFu;
constexpr char kMethodClass[] = "[[Method]]";

bool IsUnset(const RValue* value) { return (value->kind & KIND_MASK) == VALUE_UNSET; }

// The used entries of a member map in table order.
template <typename Visit>
void ForEachEntry(const StructVarsMap* map, Visit visit) {
  // Callers pass an object's map unchecked, so an object without one simply yields an empty list.
  if (map == nullptr) return;
  for (int i = 0; i < map->capacity(); ++i) {
    const StructVarsMap::Element& element = map->ElementAt(i);
    // The loop covers the table's full capacity, and a zero hash marks a slot not in use.
    if (element.hash != 0 && element.cell != nullptr) visit(element.id, element.cell);
  }
}

// A member as scripts read it: a property answers with its getter's value.
// A getter that raises leaves the stored value.
void WriteMemberValue(DbgWriter& out, QJObjectBase* object, RValue* cell) {
  if ((cell->kind & KIND_MASK) == VALUE_UNDEFINED) {
    VM::WriteRValueToBuffer(cell, out);
    return;
  }
  RValue read{};
  read.kind = VALUE_UNSET;
  bool got = false;
  try {
    got = GET_RValue(&read, cell, object, ARRAY_INDEX_NO_INDEX, false, false);
  } catch (...) {
    got = false;
  }
  VM::WriteRValueToBuffer(got ? &read : cell, out);
  // Released only after writing, because the encoder reads the string or object through it.
  if (got) FREE_RValue(&read);
}

}  // namespace

namespace VM {

void WriteRValueToBuffer(const RValue* value, DbgWriter& out) {
  out.U32(value->kind);
  switch (value->kind & kKindBits) {
    case VALUE_REAL:
    case VALUE_BOOL:
      out.F64(value->val);
      break;
    case VALUE_STRING:
      WriteString(out, RValue_StringText(value));
      break;
    case VALUE_ARRAY:
    // Arrays and pointers go as their raw 64 bits; their contents are not followed.
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
      out.U64(static_cast<uint64_t>(value->v64));
      break;
    case VALUE_OBJECT:
      out.U64(reinterpret_cast<uintptr_t>(value->pObj));
      out.S32(value->pObj != nullptr ? value->pObj->m_kind : 0);
      break;
    case VALUE_INT32:
      out.S32(value->v32);
      break;
    // Other kinds have no payload: the kind word is the whole value, and a reader must expect
    // nothing after it.
    default:
      break;
  }
}

void WriteInstanceID(DbgWriter& out, QJObjectBase* object) {
  if (object != nullptr && object->m_kind == OBJECT_KIND_INSTANCE) {
    out.U32(static_cast<uint32_t>(static_cast<CInstance*>(object)->i_id));
    return;
  }
  // The reader tells the forms apart by this word. An instance takes 4 bytes in all, null takes 8
  // and another object 20.
  out.U32(kNotAnInstance);
  if (object == nullptr) {
    out.U32(VALUE_UNSET);
    return;
  }
  out.U32(VALUE_OBJECT);
  out.U64(reinterpret_cast<uintptr_t>(object));
  out.S32(object->m_kind);
}

// Locals go by id alone, with no name to fall back on, and unset ones are sent too.
void GetLocalVariables(DbgWriter& out, QJObjectBase* locals, bool enabled) {
  const size_t count = out.Placeholder();
  if (locals == nullptr || !enabled || locals->m_qjvarsMap == nullptr) return;
  ForEachEntry(locals->m_qjvarsMap, [&](int id, RValue* cell) {
    if (id < 0) return;
    out.S32(id);
    WriteRValueToBuffer(cell, out);
  });
  out.Patch(count, static_cast<uint32_t>(locals->m_qjvarsMap->count()));
}

void GetInstanceVariables(DbgWriter& out, QJObjectBase* object, bool enabled) {
  const size_t count = out.Placeholder();
  if (object == nullptr || !enabled) return;
  uint32_t written = 0;
  ForEachEntry(object->m_qjvarsMap, [&](int id, RValue* cell) {
    if (IsUnset(cell)) return;
    // With a limit of 100003, id 100002 goes bare, while 100003 goes as -1 followed by its name.
    // While the limit is still 0, every id from 0 up carries its name.
    if (id < g_DebugVarNamesInst_Max) {
      out.S32(id);
    } else {
      out.S32(-1);
      WriteString(out, Code_Variable_Find_Name(object, id));
    }
    WriteRValueToBuffer(cell, out);
    ++written;
  });
  out.Patch(count, written);
}

void GetObjectBaseVariables(DbgWriter& out, QJObjectBase* object, bool enabled) {
  const size_t count = out.Placeholder();
  if (object == nullptr || !enabled) return;
  uint32_t written = 0;
  // A prototype chain that loops back on itself is walked once.
  int guard = 0;
  for (QJObjectBase* link = object; link != nullptr && guard < 1024; link = link->m_pPrototype, ++guard) {
    // Skipping a link leaves out only its own members: the walk still goes on to its prototype. A
    // name found on several links is sent once for each, nearest first.
    if (link->m_qjvarsMap == nullptr || link == g_pInstancePrototype) continue;
    if (link->m_class != nullptr && std::strcmp(link->m_class, kMethodClass) == 0) continue;
    ForEachEntry(link->m_qjvarsMap, [&](int id, RValue* cell) {
      if (IsUnset(cell)) return;
      WriteString(out, Code_Variable_Find_Name(link, id));
      WriteMemberValue(out, link, cell);
      ++written;
    });
  }
  out.Patch(count, written);
}

void GetGlobalVariables(DbgWriter& out, bool enabled) {
  const size_t count = out.Placeholder();
  if (!enabled || g_pGlobal == nullptr) return;
  uint32_t written = 0;
  ForEachEntry(g_pGlobal->m_qjvarsMap, [&](int id, RValue* cell) {
    // Dropping lower ids also keeps the index below from being negative, so -1 can only mean that
    // a name follows.
    if (IsUnset(cell) || id < VARIABLE_ID_FIRST_USER) return;
    if ((cell->kind & KIND_MASK) == VALUE_OBJECT) {
      const QJObjectBase* held = cell->pObj;
      if (held == nullptr || held->m_kind == OBJECT_KIND_SCRIPTREF || held->m_kind == OBJECT_KIND_CONTAINER)
        return;
    }
    const int index = id - VARIABLE_ID_FIRST_USER;
    const bool named = index < g_VarNamesInstance.m_count && g_VarNamesInstance.m_items[index] != nullptr;
    // A position is enough for names the debugger already has. A newer id without a name also
    // falls back to its position.
    if (id >= g_DebugVarNamesInst_Max && named) {
      out.S32(-1);
      WriteString(out, g_VarNamesInstance.m_items[index]);
    } else {
      out.S32(index);
    }
    WriteRValueToBuffer(cell, out);
    ++written;
  });
  out.Patch(count, written);
}

}  // namespace VM
