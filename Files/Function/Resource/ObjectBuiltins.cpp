// The object resource built-ins: queries and edits of the object records.
// Edits change the object only; instances already made keep their own
// sprite, mask and flags.
#include "Files/Code/RefTypes.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Resource/ResourceArguments.h"
#include "Files/Function/Resource/ResourceHandlers.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"

namespace {

// Object arguments in these handlers all pass through here, so the table bound is given in one
// place. Strict is the default; only F_ObjectExists and F_ObjectGetName ask for another mode.
int ObjectIndex(RValue* arguments, int index, AssetRead how = AssetRead::kStrict) {
  return ReadAsset(arguments, index, REFTYPE_OBJECT, g_ObjectNumber, how);
}

// An index inside the table can still give null, so each caller tests the pointer before using it.
CObjectKZ* ObjectArgument(RValue* arguments, int index = 0) {
  return Object_Data(ObjectIndex(arguments, index));
}

// A missing object and a cleared flag both answer 0, so a script must ask object_exists to tell
// them apart.
void FlagResult(RValue& result, RValue* arguments, uint32_t flag) {
  const CObjectKZ* object = ObjectArgument(arguments);
  SetRealResult(result, object != nullptr && (object->m_Flags & flag) != 0 ? 1 : 0);
}

// Argument 1 is read only once the object is found. The other bits of m_Flags keep their values
// either way.
void SetFlag(RValue* arguments, uint32_t flag) {
  CObjectKZ* object = ObjectArgument(arguments);
  if (object == nullptr) return;
  if (QJGetBool(arguments, 1))
    object->m_Flags |= flag;
  else
    object->m_Flags &= ~flag;
}

}  // namespace

// Quiet reading lets a script pass undefined or a struct: it arrives as -1 and is tested like an
// index, with no error raised.
void F_ObjectExists(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetBoolResult(result, Object_Exists(ObjectIndex(arguments, 0, AssetRead::kQuiet)));
}

void F_ObjectGetName(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // Lenient, so an index past the table reaches the existence test and answers "<undefined>"
  // instead of raising the reference error.
  const int index = ObjectIndex(arguments, 0, AssetRead::kLenient);
  const char* name = Object_Exists(index) ? Object_Name(index) : nullptr;
  SetStringResult(result, name != nullptr ? name : "<undefined>");
}

void F_ObjectGetSprite(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CObjectKZ* object = ObjectArgument(arguments);
  SetReferenceResult(result, REFTYPE_SPRITE, object != nullptr ? object->m_SpriteIndex : -1);
}

void F_ObjectGetSolid(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  FlagResult(result, arguments, OBJECT_SOLID);
}

void F_ObjectGetVisible(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  FlagResult(result, arguments, OBJECT_VISIBLE);
}

void F_ObjectGetPersistent(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  FlagResult(result, arguments, OBJECT_PERSISTENT);
}

void F_ObjectGetMask(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CObjectKZ* object = ObjectArgument(arguments);
  SetReferenceResult(result, REFTYPE_SPRITE, object != nullptr ? object->m_MaskIndex : -1);
}

// Gives the direct parent only; F_ObjectIsAncestor follows the chain further up.
void F_ObjectGetParent(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CObjectKZ* object = ObjectArgument(arguments);
  SetReferenceResult(result, REFTYPE_OBJECT, object != nullptr ? object->m_ParentIndex : -1);
}

void F_ObjectGetPhysics(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CObjectKZ* object = ObjectArgument(arguments);
  // Physics use has its own field and is not a bit of m_Flags, so FlagResult cannot serve here.
  SetRealResult(result, object != nullptr && object->m_UsesPhysics ? 1 : 0);
}

void F_ObjectIsAncestor(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // The answer starts as 0, so leaving early or running off the end of the chain needs no further
  // write.
  SetRealResult(result, 0);
  const CObjectKZ* object = ObjectArgument(arguments);
  if (object == nullptr) return;
  const int ancestor = ObjectIndex(arguments, 1);
  // A parent chain that loops back never reaches a missing parent, so the
  // walk stops after as many steps as there are objects.
  for (int steps = 0; object != nullptr && steps <= g_ObjectNumber; ++steps) {
    // The parent is compared before the step up, so an object is not its own ancestor unless its
    // chain loops back. With parents 5 -> 3 -> 1 and ancestor 1, the first step compares 3 and
    // moves to object 3, and the second compares 1 and answers 1.
    if (object->m_ParentIndex == ancestor) {
      SetRealResult(result, 1);
      return;
    }
    object = Object_Data(object->m_ParentIndex);
  }
}

void F_ObjectSetSprite(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // F_ObjectGetSprite later wraps the number stored here in a sprite reference.
  if (CObjectKZ* object = ObjectArgument(arguments)) object->m_SpriteIndex = QJGetInt32(arguments, 1);
}

void F_ObjectSetSolid(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  SetFlag(arguments, OBJECT_SOLID);
}

void F_ObjectSetVisible(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  SetFlag(arguments, OBJECT_VISIBLE);
}

void F_ObjectSetPersistent(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  SetFlag(arguments, OBJECT_PERSISTENT);
}

void F_ObjectSetMask(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  if (CObjectKZ* object = ObjectArgument(arguments)) object->m_MaskIndex = QJGetInt32(arguments, 1);
}
