// Sequence elements for scripts: creating, testing and destroying them,
// their placement, their instance's playback, and whether a sequence plays
// in the room. Setters and getters find the element (kind 8), then its
// instance and the instance's sequence, and read their value argument only
// once all of it is found.
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Layer/LayerArguments.h"
#include "Files/Function/Layer/LayerHandlers.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceValue.h"
#include "Files/SequenceRoom/SequenceRoom.h"

namespace {

// Change-mask bits the next evaluation of the element looks at.
constexpr uint64_t kChangedPosition = 0x4000;
// Each bit stands for a group of fields, not for one setter. The bits are distinct, so several
// changes can wait in the same mask.
constexpr uint64_t kChangedRotation = 0x100;
constexpr uint64_t kChangedScale = 0x8000;
// The cast to 64 bits must come before the shift, since shifting a plain 32-bit 1 by 48 places is
// undefined.
constexpr uint64_t kChangedHeadPosition = uint64_t(1) << 48;

// Null covers both a missing room and an argument that names no sequence element. Asking for the
// kind here is what makes the cast valid.
CLayerSequenceElement* SequenceElement(RValue* arguments) {
  CRoom* room = LayerTargetRoom();
  if (room == nullptr) return nullptr;
  return static_cast<CLayerSequenceElement*>(
      LayerElementArgument(room, arguments, 0, eLayerElementType_Sequence));
}

// Takes null and passes it on, so callers can chain the lookups and test once at the end. An
// element can exist without an instance, for example when it was created in a room that is not
// running.
CSequenceInstance* InstanceOf(const CLayerSequenceElement* element) {
  return element != nullptr ? g_SequenceManager.GetInstanceFromID(element->m_instanceIndex) : nullptr;
}

// Null passes through here as well. The instance holds the sequence by id, so the sequence is
// looked up on each call.
CSequence* SequenceOf(const CSequenceInstance* instance) {
  return instance != nullptr ? g_SequenceManager.GetSequenceFromID(instance->sequence) : nullptr;
}

// The callers have already put -1 in the result; it is released before the object is set.
void SetObjectResult(RValue& result, QJObjectBase* object) {
  FREE_RValue(&result);
  RValue_SetObject(&result, object);
}

// The placement setters: the field, the change bit, and a console line
// when the element is missing.
void SetPlacement(RValue& result, int count, RValue* arguments, const char* name,
                  float CLayerSequenceElement::*field, uint64_t bit) {
  // The result is -1 in every case, including success. Only a missing element is reported here,
  // after the count has been checked.
  SetRealResult(result, -1.0);
  if (!CountNamedIs(count, 2, name)) return;
  CLayerSequenceElement* element = SequenceElement(arguments);
  if (element == nullptr) {
    dbg_csol->Output("%s() - invalid sequence element specified", name);
    return;
  }
  element->*field = QJGetFloat(arguments, 1);
  // The bit has to be set along with the field, or the next evaluation would not look at the new
  // value. It is added to those already waiting: a new x and then a new angle leave 0x4000 and
  // 0x100, together 0x4100.
  element->m_dirtyflags |= bit;
}

// Reads the field of the element directly, so no instance is needed. A missing element gives -1
// without a console line, and a script cannot tell this from a stored value of -1.
void GetPlacement(RValue& result, int count, RValue* arguments, const char* name,
                  float CLayerSequenceElement::*field) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(count, 1, name)) return;
  if (CLayerSequenceElement* element = SequenceElement(arguments)) SetRealResult(result, element->*field);
}

// An instance value, or `missing` when the element has no instance.
template <typename Read>
void GetInstanceValue(RValue& result, int count, RValue* arguments, const char* name, double missing,
                      Read read) {
  // The fallback is set first and so also covers a wrong count. It is a parameter because -1 is a
  // real value for the head direction, whose getter falls back to 1 instead.
  SetRealResult(result, missing);
  if (!CountNamedIs(count, 1, name)) return;
  if (CSequenceInstance* instance = InstanceOf(SequenceElement(arguments)))
    SetRealResult(result, read(instance));
}

}  // namespace

// X and y share one change bit, so setting either marks the position as a whole.
void F_LayerSequenceX(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetPlacement(result, count, arguments, "layer_sequence_x", &CLayerSequenceElement::m_x, kChangedPosition);
}
void F_LayerSequenceY(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetPlacement(result, count, arguments, "layer_sequence_y", &CLayerSequenceElement::m_y, kChangedPosition);
}
void F_LayerSequenceAngle(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetPlacement(result, count, arguments, "layer_sequence_angle", &CLayerSequenceElement::m_angle,
               kChangedRotation);
}
// Both scales share one change bit in the same way as x and y do.
void F_LayerSequenceXscale(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetPlacement(result, count, arguments, "layer_sequence_xscale", &CLayerSequenceElement::m_scaleX,
               kChangedScale);
}
void F_LayerSequenceYscale(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetPlacement(result, count, arguments, "layer_sequence_yscale", &CLayerSequenceElement::m_scaleY,
               kChangedScale);
}
void F_LayerSequenceGetX(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetPlacement(result, count, arguments, "layer_sequence_get_x", &CLayerSequenceElement::m_x);
}
void F_LayerSequenceGetY(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetPlacement(result, count, arguments, "layer_sequence_get_y", &CLayerSequenceElement::m_y);
}
void F_LayerSequenceGetAngle(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetPlacement(result, count, arguments, "layer_sequence_get_angle", &CLayerSequenceElement::m_angle);
}
void F_LayerSequenceGetXscale(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetPlacement(result, count, arguments, "layer_sequence_get_xscale", &CLayerSequenceElement::m_scaleX);
}
void F_LayerSequenceGetYscale(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetPlacement(result, count, arguments, "layer_sequence_get_yscale", &CLayerSequenceElement::m_scaleY);
}

// Layer and sequence are both found before anything is made, so a failed call leaves the room as
// it was and returns -1. On success the result is the id of the new element.
void F_LayerSequenceCreate(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(count, 4, "layer_sequence_create")) return;
  CRoom* room = LayerTargetRoom();
  CLayer* layer = LayerArgument(room, arguments, 0);
  if (layer == nullptr) {
    QJErrorC("layer_sequence_create() - could not find specified layer in current room");
    return;
  }
  CSequence* sequence = GetSequenceFromRValue(arguments, 3);
  if (sequence == nullptr) {
    QJErrorC("layer_sequence_create() - couldn't find specified sequence\n");
    return;
  }
  // Read before an element is taken: a refused position must not lose one.
  const auto x = float(QJGetReal(arguments, 1));
  const auto y = float(QJGetReal(arguments, 2));
  CLayerSequenceElement* element = CLayerManager::GetNewSequenceElement();
  element->m_x = x;
  element->m_y = y;
  // The element keeps only the id of the sequence. The playing instance is made separately, when
  // the element's runtime data is built.
  element->m_sequenceIndex = sequence->id;
  element->m_id = CLayerManager::m_CurrentElementID++;
  CLayerManager::AddElementToLayer(room, layer, element, false);
  // The id is copied before the runtime data is built, so the result does not depend on the
  // element pointer afterwards.
  const int id = element->m_id;
  // An element of another room gets its instance when that room is built.
  if (room == Run_Room) CLayerManager::BuildElementRuntimeData(room, layer, element);
  SetRealResult(result, id);
}

// Works in two steps: the sequence instance gets its event while the element is still in place,
// and then the element is removed. The result stays -1 throughout.
void F_LayerSequenceDestroy(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(count, 1, "layer_sequence_destroy")) return;
  // The id is kept as a number because the removal at the end goes by id. The element pointer may
  // no longer be valid once the event has run.
  const int id = QJGetInt32(arguments, 0);
  CRoom* room = LayerTargetRoom();
  if (room == nullptr) return;
  CLayerElementBase* element = CLayerManager::GetElementFromID(room, id);
  // Only a sequence element with an instance has anything to receive the event; the cast relies on
  // the kind test.
  if (element != nullptr && element->m_type == eLayerElementType_Sequence) {
    if (CSequenceInstance* instance = InstanceOf(static_cast<CLayerSequenceElement*>(element)))
      g_SequenceManager.HandleInstanceEvent(instance, 1, 0);
  }
  // The destroy event may have removed it already; the id finds nothing then.
  CLayerManager::RemoveElement(room, id, true, false);
}

void F_LayerSequenceExists(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, 0.0);
  if (!CountNamedIs(count, 2, "layer_sequence_exists")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  // An undefined id is answered with 0 before it would be converted to a number.
  if (layer == nullptr || arguments[1].Kind() == VALUE_UNDEFINED) return;
  const int id = QJGetInt32(arguments, 1);
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
    // The first element with this id decides. If it is of another kind the answer is 0 and the
    // walk ends, with no further elements tried.
    if (e->m_id != id) continue;
    if (e->m_type == eLayerElementType_Sequence) SetRealResult(result, 1.0);
    return;
  }
}

void F_LayerSequenceHeadpos(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(count, 2, "layer_sequence_headpos")) return;
  // The element is held in a variable of its own, because the change bit at the end is set on it
  // while the positions go to the instance.
  CLayerSequenceElement* element = SequenceElement(arguments);
  CSequenceInstance* instance = InstanceOf(element);
  if (instance == nullptr) return;
  const CSequence* sequence = SequenceOf(instance);
  float position = QJGetFloat(arguments, 1);
  // NaN needs its own test: every comparison with it is false, so it would slip through both
  // limits and be stored as the head position.
  if (std::isnan(position) || position < 0) position = 0;
  // With a length of 60, a position of 75 becomes 60 and one of -3 has already become 0. If the
  // sequence is not found, only the lower limit applies.
  if (sequence != nullptr && position > sequence->length) position = sequence->length;
  // Both positions must match before the call is skipped. If only the last one differs, they are
  // still brought together and the element is marked.
  if (position == instance->headPosition && position == instance->lastHeadPosition) return;
  // The current and last positions are set together, so the jump leaves no distance between them.
  instance->headPosition = instance->lastHeadPosition = position;
  element->m_dirtyflags |= kChangedHeadPosition;
}

void F_LayerSequenceHeaddir(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(count, 2, "layer_sequence_headdir")) return;
  CSequenceInstance* instance = InstanceOf(SequenceElement(arguments));
  if (instance == nullptr) return;
  // Only the sign counts: 2.5 gives 1 and -0.2 gives -1. Zero and NaN pass neither test and leave
  // the direction as it was.
  const float direction = QJGetFloat(arguments, 1);
  if (direction > 0) instance->headDirection = 1.0f;
  if (direction < 0) instance->headDirection = -1.0f;
}

void F_LayerSequencePause(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(count, 1, "layer_sequence_pause")) return;
  CSequenceInstance* instance = InstanceOf(SequenceElement(arguments));
  // An instance that is already paused is left alone, so the status call below is made only on the
  // change from playing to paused.
  if (instance == nullptr || instance->paused) return;
  instance->Pause();
  SequenceInstance_SetInstanceInSequenceStatus(instance, false);
}

// Resumes an unfinished instance from where its head stands. One that has finished is also rewound
// to the end it plays from, so that it starts over.
void F_LayerSequencePlay(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(count, 1, "layer_sequence_play")) return;
  CSequenceInstance* instance = InstanceOf(SequenceElement(arguments));
  if (instance == nullptr) return;
  instance->Play();
  if (!instance->finished) return;
  // Backward playback starts from the last frame: a length of 60 puts the head at 59. Forward
  // playback starts at 0. If the sequence is not found, a backward head stays where it is.
  if (instance->headDirection < 0) {
    if (const CSequence* sequence = SequenceOf(instance))
      instance->headPosition = instance->lastHeadPosition = sequence->length - 1;
  } else {
    instance->headPosition = instance->lastHeadPosition = 0;
  }
  // If the flag stayed set, the next call to play would rewind the head again in the middle of
  // playback.
  instance->finished = false;
}

// The scale goes to the instance just as it was read, with no limits applied. Without an instance
// the argument is not read.
void F_LayerSequenceSpeedscale(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(count, 2, "layer_sequence_speedscale")) return;
  if (CSequenceInstance* instance = InstanceOf(SequenceElement(arguments)))
    instance->speedScale = QJGetFloat(arguments, 1);
}

void F_LayerSequenceGetHeadpos(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetInstanceValue(result, count, arguments, "layer_sequence_get_headpos", -1.0,
                   [](const CSequenceInstance* i) { return i->headPosition; });
}
// Falls back to 1, the forward direction, because -1 would read as an instance playing backward.
void F_LayerSequenceGetHeaddir(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetInstanceValue(result, count, arguments, "layer_sequence_get_headdir", 1.0,
                   [](const CSequenceInstance* i) { return i->headDirection; });
}
void F_LayerSequenceGetSpeedscale(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetInstanceValue(result, count, arguments, "layer_sequence_get_speedscale", -1.0,
                   [](const CSequenceInstance* i) { return i->speedScale; });
}
// There are three answers: 1 for paused, 0 for not paused and -1 when there is no instance to ask.
// The finished test below works the same way.
void F_LayerSequenceIsPaused(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetInstanceValue(result, count, arguments, "layer_sequence_is_paused", -1.0,
                   [](const CSequenceInstance* i) { return i->paused ? 1.0 : 0.0; });
}
void F_LayerSequenceIsFinished(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  GetInstanceValue(result, count, arguments, "layer_sequence_is_finished", -1.0,
                   [](const CSequenceInstance* i) { return i->finished ? 1.0 : 0.0; });
}

void F_LayerSequenceGetLength(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(count, 1, "layer_sequence_get_length")) return;
  // One test is enough for the whole chain, as a null element or instance is passed along to the
  // end. The length comes from the sequence, so every instance of it gives the same number.
  if (CSequence* sequence = SequenceOf(InstanceOf(SequenceElement(arguments))))
    SetRealResult(result, sequence->length);
}

// Gives the sequence object itself, not its id. When any link of the chain is missing, the result
// is the number -1, so a script has to check before using it as an object.
void F_LayerSequenceGetSequence(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(count, 1, "layer_sequence_get_sequence")) return;
  if (CSequence* sequence = SequenceOf(InstanceOf(SequenceElement(arguments))))
    SetObjectResult(result, sequence);
}

// Gives the live instance object, so the element must already have one; until then the result is
// -1.
void F_LayerSequenceGetInstance(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(count, 1, "layer_sequence_get_instance")) return;
  if (CSequenceInstance* instance = InstanceOf(SequenceElement(arguments))) SetObjectResult(result, instance);
}

void F_SequenceInstanceExists(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  FREE_RValue(&result);
  RValue_SetBool(&result, false);
  if (!CountNamedIs(count, 1, "sequence_instance_exists")) return;
  int sequence = 0;
  // A typed sequence reference is tried first, and any other argument is read as a plain number,
  // so both forms name the same sequence.
  if (!QJRefFast(arguments[0], REFTYPE_SEQUENCE, &sequence)) sequence = QJGetInt32(arguments, 0);
  CRoom* room = LayerTargetRoom();
  if (room == nullptr) return;
  // The room's own list of sequence element ids is searched, which spares a walk over all layers
  // and their elements.
  const RoomIdArray& ids = room->m_SequenceInstances;
  for (int32_t i = 0; i < ids.count; ++i) {
    CLayerElementBase* element = CLayerManager::GetElementFromID(room, ids.items[i]);
    // An id in the list may find no element or one of another kind; such entries are skipped and
    // the search goes on.
    if (element == nullptr || element->m_type != eLayerElementType_Sequence) continue;
    // The sequence id is compared on the element, so an element counts even when it has no
    // instance yet. The first match ends the search.
    if (static_cast<CLayerSequenceElement*>(element)->m_sequenceIndex == sequence) {
      RValue_SetBool(&result, true);
      return;
    }
  }
}
