// Sequences placed in rooms. Sequence_Init's counterpart above the rooms:
// SequenceRoom_Init installs the run-time side of sequence elements in the
// layer manager, the room's sequence list in room loading, and the release
// of the object instances a sequence instance made.
#pragma once

#include <cstdint>

// The instance flag of instances a sequence's tracks move.
constexpr uint32_t kSequenceDrivenFlag = 0x800000;

class CLayer;
class CLayerSequenceElement;
class CRoom;
class CSequenceBaseTrack;
class CSequenceInstance;

void SequenceRoom_Init();

// One step of every sequence element of the room, in the room's list order:
// the instance is set up once, its head advanced (unless paused or
// finished) and wrapped; a play-once instance that reaches its end releases
// its instances and is finished. Paused and finished instances are evaluated
// only when a script changed their element, without moving.
void UpdateInstancesForRoom(CRoom* room);
// One element; a draw-time evaluation never moves the head.
void EvaluateLayerSequenceElement(CLayerSequenceElement* element, bool fromDraw);
// The instance event (type, subtype) of every sequence instance of the room
// that is neither paused nor finished.
void PerformInstanceEvents(CRoom* room, int type, int subtype);
// The step's begin, sequence and end entries.
void SequenceRoom_InstallStepHooks();
// Sprite elements and instances whose sprite's frames are a sequence
// animate by it and raise its message events.
void SequenceRoom_InstallSpriteSequences();

// A new sequence instance for the element: it takes the element's
// sequence, head position and playback speed, the room lists the element,
// and the sequence's "event_create" runs. "Couldn't create new sequence
// instance for layer element" when none can be had.
void BuildSequenceElementRuntimeData(CRoom* room, CLayer* layer, CLayerSequenceElement* element);
// "event_clean_up" on the element's instance, then the instance is freed.
void CleanSequenceElementRuntimeData(CRoom* room, CLayer* layer, CLayerSequenceElement* element);

// A dynamic layer "Sequence" at depth 0 with one element at (0, 0) per id
// of the list (a count word and the ids) that names a sequence; nothing for
// an empty list. A list that runs past the file is refused with a message.
void BuildRoomSequences(CRoom* room, const uint8_t* list);

// Creates the object instances of the instance-track keys reached from
// `last` (the instance's sequence on g_SeqStack), once per path, at (0, 0)
// on the layer (depth 0 for -1), owned by the sequence instance. Override
// mode (objectFilter -3 or a key's object): the path's owned instance is
// destroyed and the path takes `replacement` (an object index below 10000,
// created by the next set-up, or an instance id, never destroyed by the
// sequence).
void SequenceInstance_SetupInstances(CSequenceInstance* instance, CSequenceBaseTrack* last, int objectFilter,
                                     int replacement, int layerID);
// Sets or clears the in-sequence flag of the instances it drives.
void SequenceInstance_SetInstanceInSequenceStatus(CSequenceInstance* instance, bool active);
// Clears the sequence flags of its instances, destroys those it owns.
void SequenceInstance_CleanUpInstances(CSequenceInstance* instance);
