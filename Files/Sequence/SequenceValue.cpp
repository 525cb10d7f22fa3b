/*
 * Picks the lookup from the argument's kind, testing strings and objects first so that only what
 * is left reaches the reference reader.
 */
#include "Files/Sequence/SequenceValue.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefTypes.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"

CSequence* GetSequenceFromRValue(RValue* arguments, int index) {
  const RValue& value = arguments[index];
  if (value.Kind() == VALUE_STRING) {
    return g_SequenceManager.GetSequenceFromName(QJGetString(arguments, index));
  }
  if (value.Kind() == VALUE_OBJECT) {
    QJObjectBase* object = value.pObj;
    if (object == nullptr || object->m_kind != OBJECT_KIND_SEQUENCE) return nullptr;
    return static_cast<CSequence*>(object);
  }
  // The bound is read at each call, so it follows the table's present size.
  const int id =
      QJGetRef(arguments, index, REFTYPE_SEQUENCE, int(g_SequenceManager.sequences.size()), nullptr);
  return g_SequenceManager.GetSequenceFromID(id);
}
