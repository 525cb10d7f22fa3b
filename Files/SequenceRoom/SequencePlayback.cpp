/*
 * Plays the sequence elements of a room, step by step. UpdateInstancesForRoom empties the event
 * queues, evaluates each listed element and only then delivers the queued events, so event code
 * runs after the heads have moved. For one element the order is set-up, head movement, wrapping,
 * tracks, queueing and end of play. PerformInstanceEvents calls a member of the sequence, chosen
 * by event type, for each instance that is playing. The installed hooks tie all this to the phases
 * of the step.
 */
#include "Files/Sequence/SequencePlayback.h"

#include <deque>
#include <vector>

#include "Files/Base/GameTimer.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/AsyncPhase.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceWalk.h"
#include "Files/SequenceRoom/SequenceEvents.h"
#include "Files/SequenceRoom/SequenceRoom.h"
#include "Files/SequenceRoom/TrackUpdate.h"
#include "Files/Step/StepHooks.h"

namespace {

// The room's sequence elements' ids, copied: events may add or remove
// elements while the list is walked. The copies are kept for the next step,
// so a step allocates nothing once it has seen the room's list; a walk
// started from inside another (a script run by an event) takes its own.
class ElementIds {
 public:
  // The counter picks the list for this nesting level: an outer walk takes list 0, one started
  // inside it list 1. The destructor lowers it again, so walks must end in the reverse order of
  // their start, as scoped objects do.
  explicit ElementIds(CRoom* room) : m_ids(Scratch(s_depth++)) {
    const RoomIdArray& list = room->m_SequenceInstances;
    m_ids.assign(list.items, list.items + list.count);
  }
  ~ElementIds() { --s_depth; }
  ElementIds(const ElementIds&) = delete;
  ElementIds& operator=(const ElementIds&) = delete;

  std::vector<int32_t>::const_iterator begin() const { return m_ids.begin(); }
  std::vector<int32_t>::const_iterator end() const { return m_ids.end(); }

 private:
  // A deque: growing it leaves the lists of the walks in progress in place.
  static std::vector<int32_t>& Scratch(int depth) {
    static std::deque<std::vector<int32_t>> pool;
    while (int(pool.size()) <= depth) pool.emplace_back();
    return pool[size_t(depth)];
  }
  static inline int s_depth = 0;
  std::vector<int32_t>& m_ids;
};

}  // namespace

void EvaluateLayerSequenceElement(CLayerSequenceElement* element, bool fromDraw) {
  if (element == nullptr) return;
  CSequenceInstance* instance = g_SequenceManager.GetInstanceFromID(element->m_instanceIndex);
  if (instance == nullptr) return;
  // With no dirty flag there is nothing to do at draw time, after the end, or while paused. A
  // paused instance that has not been set up still passes once, so that its object instances are
  // made. A dirty flag overrides all three.
  if (element->m_dirtyflags == 0 &&
      (fromDraw || instance->finished || (instance->paused && instance->instancesSetUp)))
    return;
  const double fps = g_GameTimer.GetFPS();
  if (!instance->instancesSetUp) {
    if (CSequence* sequence = g_SequenceManager.GetSequenceFromID(instance->sequence)) {
      // This push ends with the block. Were it still active at the push further down, the sequence
      // would be on the path twice and the entries recorded here would not be found.
      SeqStackPush push(sequence);
      SequenceInstance_SetupInstances(instance, sequence->lastTrack, -1, -1,
                                      element->m_pLayer != nullptr ? element->m_pLayer->m_id : -1);
      instance->SetupAudioEmitters(sequence->lastTrack);
    }
    instance->instancesSetUp = true;
  }
  // Looked up again, since creating object instances may run code that changes the instance's
  // sequence.
  CSequence* sequence = g_SequenceManager.GetSequenceFromID(instance->sequence);
  if (sequence == nullptr) return;
  SeqStackPush push(sequence);
  // Saved before the head moves: the tracks and the event queues compare the two positions. For a
  // head that stands still they are equal.
  instance->lastHeadPosition = instance->headPosition;
  const bool moves = !fromDraw && !instance->paused && !instance->finished;
  if (moves) SequenceInstance_AdvanceHead(instance, sequence, fps);
  bool reachedEnd = false;
  bool wrapped = false;
  HandleSequenceWrapping(sequence, instance->headPosition, instance->headDirection, reachedEnd, wrapped);
  // Stored before the tracks run, because particle placement and the crossed-keyframe search read
  // it from the instance.
  instance->wrapped = wrapped;
  const qjMatrix placement = SequenceElementMatrix(element, sequence);
  HandleUpdateTracks(element, sequence, instance, &instance->activeTracks, instance, instance->headPosition,
                     instance->lastHeadPosition, instance->headDirection, placement, nullptr,
                     sequence->lastTrack, false);
  // A head that did not move has crossed nothing.
  if (moves) {
    HandleMessageEvents(instance, sequence, element->m_id, fps);
    HandleMomentEvents(instance, sequence, fps);
  }
  // The last frame has been applied and its events queued by now, so the object instances can be
  // let go.
  if (reachedEnd) {
    SequenceInstance_SetInstanceInSequenceStatus(instance, false);
    instance->StopAllSoundsAndKeepEmitters();
  }
  // Assigned either way: a finished instance that is evaluated again because its element changed,
  // and whose head is no longer at the end, plays on.
  instance->finished = reachedEnd;
  // Cleared last, because ApplyToInstance reads these flags to decide which properties to write.
  element->m_dirtyflags = 0;
}

void UpdateInstancesForRoom(CRoom* room) {
  if (room == nullptr) return;
  ResetMessageEvents();
  ResetMomentEvents();
  for (int32_t id : ElementIds(room)) {
    // Looked up by id at each turn, since an earlier evaluation may have removed the element.
    CLayerElementBase* element = CLayerManager::GetElementFromID(room, id);
    if (element == nullptr || element->m_type != eLayerElementType_Sequence) continue;
    EvaluateLayerSequenceElement(static_cast<CLayerSequenceElement*>(element), false);
  }
  ProcessMessageEvents();
  ProcessMomentEvents();
}

void PerformInstanceEvents(CRoom* room, int type, int subtype) {
  if (room == nullptr) return;
  const char* member = nullptr;
  if (type == 3 && subtype == 0) member = "event_step";
  if (type == 3 && subtype == 1) member = "event_step_begin";
  if (type == 3 && subtype == 2) member = "event_step_end";
  if (type == 7 && subtype == 75) member = "event_async_system";
  if (type == 7 && subtype == 76) member = "event_broadcast_message";
  if (member == nullptr) return;
  for (int32_t id : ElementIds(room)) {
    CLayerElementBase* element = CLayerManager::GetElementFromID(room, id);
    if (element == nullptr || element->m_type != eLayerElementType_Sequence) continue;
    CSequenceInstance* instance =
        g_SequenceManager.GetInstanceFromID(static_cast<CLayerSequenceElement*>(element)->m_instanceIndex);
    // Read as the walk gets here, so a pause made by an earlier instance's event counts at once.
    if (instance == nullptr || instance->paused || instance->finished) continue;
    CSequence* sequence = g_SequenceManager.GetSequenceFromID(instance->sequence);
    if (sequence == nullptr) continue;
    SequenceInstance_CallMethod(sequence->FindValue(member), instance);
  }
}

void SequenceRoom_InstallStepHooks() {
  StepHooks& hooks = Step_Hooks();
  hooks.sequencesBeginStep = [] { PerformInstanceEvents(Run_Room, 3, 1); };
  hooks.effectsAndSequencesStep = [] {
    // The heads move before the step event, which therefore sees the new positions.
    UpdateInstancesForRoom(Run_Room);
    PerformInstanceEvents(Run_Room, 3, 0);
  };
  hooks.sequencesEndStep = [] { PerformInstanceEvents(Run_Room, 3, 2); };
  hooks.spriteMessages = [] {
    // Emptied after delivery, not before queueing, because sprite messages are added by track
    // evaluation, sprite elements and instances alike between two calls.
    ProcessSpriteMessageEvents();
    ResetSpriteMessageEvents();
  };
  AsyncPhase_SetSequenceEvents([](int subtype) { PerformInstanceEvents(Run_Room, 7, subtype); });
}
