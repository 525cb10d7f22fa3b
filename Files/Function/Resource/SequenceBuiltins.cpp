/*
 * Gives scripts their built-ins for making, finding and destroying sequences, for making
 * keyframes, keyframe data and tracks, and for swapping the objects a sequence instance uses.
 * InitSequenceFunctions enters the handlers in the function registry, which is how scripts reach
 * them. Each handler first sets the result to -1, then checks its arguments, and replaces the -1
 * only if it has something to return. Sequences are owned by the shared g_SequenceManager, which
 * creates and frees them and tells whether one is still live.
 */
#include "Files/Function/Resource/SequenceBuiltins.h"

#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceFactory.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/SequenceValue.h"
#include "Files/Sequence/SequenceWalk.h"
#include "Files/SequenceRoom/SequenceRoom.h"

namespace {

// Releases what the result held before, which in these handlers is the -1 set at the start, and
// then stores the object.
void SetStructResult(RValue& result, QJObjectBase* object) {
  FREE_RValue(&result);
  RValue_SetObject(&result, object);
}

// A count error always ends the handler: going on would read arguments the
// call does not have.
bool SequenceCountIs(int argumentCount, int expected, const char* text) {
  if (argumentCount == expected) return true;
  QJError("%s", text);
  return false;
}

void F_SequenceCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // Set before anything can fail, so the early returns below leave -1 rather than an unset result.
  SetRealResult(result, -1);
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  if (sequence == nullptr) {
    QJError("sequence_create() - could not create new sequence");
    return;
  }
  SetStructResult(result, sequence);
}

void F_SequenceDestroy(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (!SequenceCountIs(argumentCount, 1, "sequence_destroy() - requires a sequence ID or object")) return;
  CSequence* sequence = GetSequenceFromRValue(arguments, 0);
  // Finding an object is not enough: a script can still hold a struct whose sequence has been
  // destroyed. The live check keeps it from being freed a second time.
  if (sequence == nullptr || !g_SequenceManager.IsLiveSequence(sequence)) {
    QJError("sequence_destroy() - specified sequence not valid");
    return;
  }
  // Sequences loaded from the data file are refused; only those made at run time may be freed
  // here.
  if (sequence->fromDataFile) {
    QJError("sequence_destroy() - can't delete a sequence created in the IDE");
    return;
  }
  // The result stays -1 on success too, so a script cannot use it to tell whether the call worked.
  g_SequenceManager.FreeSequence(sequence);
}

void F_SequenceGet(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (!SequenceCountIs(argumentCount, 1, "sequence_get() - requires a sequence ID")) return;
  CSequence* sequence = GetSequenceFromRValue(arguments, 0);
  if (sequence == nullptr) {
    QJError("sequence_get() - specified sequence not valid");
    return;
  }
  // Whether the script passed an id or a struct, it gets the sequence object itself and not a
  // copy, so changes made through it reach every user of that sequence.
  SetStructResult(result, sequence);
}

// Never an argument error for a value of the wrong kind: it just is no
// sequence. Names are not looked up.
void F_SequenceExists(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (!SequenceCountIs(argumentCount, 1, "sequence_exists() - requires a sequence ID or struct")) return;
  bool exists = false;
  if (arguments[0].Kind() == VALUE_OBJECT) {
    const QJObjectBase* object = arguments[0].pObj;
    // The object's kind is compared before the cast, since a struct of another class must not be
    // treated as a sequence. A sequence that was destroyed answers 0, like a null object.
    exists = object != nullptr && object->m_kind == OBJECT_KIND_SEQUENCE &&
             g_SequenceManager.IsLiveSequence(static_cast<const CSequence*>(object));
  } else {
    exists = Sequence_Exists(QJGetRef(arguments, 0, REFTYPE_SEQUENCE, 0, nullptr, true, true));
  }
  // Replaces the -1 from the start, which therefore remains only after a wrong argument count.
  SetRealResult(result, exists ? 1 : 0);
}

// The three "new" built-ins: an object of the kind argument's class.
void NewOfKind(RValue& result, int argumentCount, RValue* arguments, const char* countText,
               const char* kindText, CSequenceBaseClass* (*make)(int32_t)) {
  SetRealResult(result, -1);
  if (!SequenceCountIs(argumentCount, 1, countText)) return;
  // The maker decides which kinds are valid and returns null for the others, so a new kind needs
  // no change here.
  CSequenceBaseClass* made = make(QJGetInt32(arguments, 0));
  if (made == nullptr) {
    // The text goes in as an argument and not as the format, so a percent sign in it would be
    // printed as it stands.
    QJError("%s", kindText);
    return;
  }
  SetStructResult(result, made);
}

// Gives the track maker the exact signature NewOfKind expects. A function that returns a pointer
// to a derived class does not convert to that function pointer type by itself.
CSequenceBaseClass* NewTrackObject(int32_t kind) { return Sequence_NewTrack(kind); }

void F_SequenceKeyframeNew(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  NewOfKind(result, argumentCount, arguments, "sequencekeyframe_new() - requires a type parameter",
            "Unsupported keyframe type", Sequence_NewKeyframe);
}

void F_SequenceKeyframedataNew(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  NewOfKind(result, argumentCount, arguments, "sequencekeyframedata_new() - requires a type parameter",
            "Unsupported keyframe type", Sequence_NewKeyData);
}

void F_SequenceTrackNew(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  NewOfKind(result, argumentCount, arguments, "sequencetrack_new() - requires a type parameter",
            "Unsupported track type", NewTrackObject);
}

void F_SequenceGetObjects(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (!SequenceCountIs(argumentCount, 1, "sequence_get_objects() - wrong number of arguments")) return;
  CSequence* sequence = GetSequenceFromRValue(arguments, 0);
  // Unlike sequence_get, this raises no error of its own for a missing sequence: the script gets
  // -1 instead of an array and has to check for it.
  if (sequence == nullptr) return;
  const std::vector<int32_t> ids = sequence->GetObjectIDs();
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  SizeResultArray(array, int(ids.size()));
  for (size_t i = 0; i < ids.size(); ++i) {
    RValue element;
    // The ids become object references, not plain numbers, in the order GetObjectIDs gives them. A
    // sequence without objects yields an empty array.
    RValue_SetRef(&element, REFTYPE_OBJECT, ids[i]);
    WriteArrayElement(array, int(i), &element);
  }
}

void F_SequenceInstanceOverrideObject(RValue& result, CInstance*, CInstance*, int argumentCount,
                                      RValue* arguments) {
  SetRealResult(result, -1);
  if (!SequenceCountIs(argumentCount, 3, "sequence_instance_override_object() - wrong number of arguments"))
    return;
  // The kind test has to pass before the cast below, and the null test before the kind is read.
  if (arguments[0].Kind() != VALUE_OBJECT || arguments[0].pObj == nullptr ||
      arguments[0].pObj->m_kind != OBJECT_KIND_SEQUENCE_INSTANCE) {
    QJError("sequence_instance_override_object() - specified sequence instance is not valid");
    return;
  }
  auto* instance = static_cast<CSequenceInstance*>(arguments[0].pObj);
  // The instance keeps only the id of its sequence, so the sequence is looked up anew and may be
  // gone; the call then ends quietly with -1.
  CSequence* sequence = g_SequenceManager.GetSequenceFromID(instance->sequence);
  if (sequence == nullptr) return;
  // The object to be replaced is read as an object reference checked against the number of
  // objects, while the replacement is taken as a plain number.
  const int object = QJGetRef(arguments, 1, REFTYPE_OBJECT, g_ObjectNumber, nullptr);
  const int replacement = QJGetInt32(arguments, 2);
  // Popped also when the set-up raises.
  SeqStackPush push(sequence);
  SequenceInstance_SetupInstances(instance, sequence->lastTrack, object, replacement, -1);
}

}  // namespace

// The handlers are local to this unit, so scripts can call them only after this has run. The
// number after each handler is its argument count and must agree with the one the handler checks:
// 3 for the override, 1 for sequence_get, 0 for sequence_create.
void InitSequenceFunctions() {
  Function_Add("sequence_create", F_SequenceCreate, 0, true);
  Function_Add("sequence_destroy", F_SequenceDestroy, 1, true);
  Function_Add("sequence_get", F_SequenceGet, 1, true);
  Function_Add("sequence_exists", F_SequenceExists, 1, true);
  Function_Add("sequence_keyframe_new", F_SequenceKeyframeNew, 1, true);
  Function_Add("sequence_keyframedata_new", F_SequenceKeyframedataNew, 1, true);
  Function_Add("sequence_track_new", F_SequenceTrackNew, 1, true);
  Function_Add("sequence_get_objects", F_SequenceGetObjects, 1, true);
  Function_Add("sequence_instance_override_object", F_SequenceInstanceOverrideObject, 3, true);
}
