/*
 * Collects the message and moment keyframes that sequence heads pass and runs their events later.
 * The Handle functions find the crossed keyframes through Crossed and append a record for each to
 * one of three static queues; the Process functions walk a queue and run what its records name.
 * Processing leaves a queue filled, so the matching Reset has to be called before the next round,
 * or the old records would be delivered again.
 */
#include "Files/SequenceRoom/SequenceEvents.h"

#include <cmath>
#include <vector>

#include "Files/Code/EventData.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Event/ObjectLists.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/SequenceRoom/SequenceRoom.h"

namespace {

// The keyframe is held by pointer and must outlive the queue entry; the element is only an id,
// passed on to the event map.
struct MessageRecord {
  Keyframe<CMessageEventKey>* keyframe;
  int32_t elementID;
};
// The instance itself is kept, since the key's method is called on it.
struct MomentRecord {
  Keyframe<CMomentEventKey>* keyframe;
  CSequenceInstance* instance;
};

// Emptied by count only: the storage stays for the next step.
std::vector<MessageRecord> s_messages;
// Kept apart from s_messages because it is delivered and emptied at another point of the step and
// under another event type.
std::vector<MessageRecord> s_spriteMessages;
std::vector<MomentRecord> s_moments;

constexpr int kBroadcastMessage = 76;

// The frames the head moves per step, signed by the speed scale.
float Rate(float scale, const CSequence* sequence, double fps) {
  // Speed type 0 counts frames per second: a speed of 30 at 60 fps gives 0.5 frames per step.
  // Other types are already per step. An fps of 0 gives a rate of 0, which Crossed turns away.
  const float speed = sequence->playbackSpeedType != 0
                          ? sequence->playbackSpeed
                          : (fps > 0 ? float(double(sequence->playbackSpeed) / fps) : 0.0f);
  return (scale != 0 ? scale : 1.0f) * speed;
}

// The indices of the keyframes crossed between the two heads, in the order
// the head crossed them.
template <typename K, typename Add>
void Crossed(CKeyFrameStore<K>* store, const CSequence* sequence, float rate, float lastHead, float head,
             float direction, bool wrapped, Add add) {
  // The reciprocal of the rate is passed on below, so a zero or non-finite rate has to stop here.
  if (store == nullptr || store->getKeyframeCount() == 0 || rate == 0 || !std::isfinite(rate)) return;
  // Up to two ranges come back; -1 in first marks one that is not used.
  int first[2] = {-1, -1};
  int last[2] = {-1, -1};
  if (!store->GetKeyframeIndexRanges(sequence->loopmode, 1.0f / std::fabs(rate), sequence->length, lastHead,
                                     head, rate < 0 ? -direction : direction, first, last, true, wrapped))
    return;
  const int count = store->getKeyframeCount();
  for (int r = 0; r < 2; ++r) {
    if (first[r] == -1) continue;
    // A range can run downwards: from 5 to 3 the step is -1 and keyframes 5, 4 and 3 are added.
    const int step = last[r] >= first[r] ? 1 : -1;
    // The end test follows the add, so a range of a single index is still visited. Indices outside
    // the store are skipped without ending the walk.
    for (int i = first[r];; i += step) {
      if (i >= 0 && i < count) add(store->Get(i));
      if (i == last[r]) break;
    }
  }
}

void Broadcast(const std::vector<MessageRecord>& queue, const char* eventType) {
  // Records appended by the events themselves are delivered too.
  for (size_t r = 0; r < queue.size(); ++r) {
    // Copied, because an event that queues another message can make the vector move its storage.
    const MessageRecord record = queue[r];
    if (record.keyframe == nullptr) continue;
    CMessageEventKey* key = record.keyframe->First();
    if (key == nullptr) continue;
    // Copied for the same reason: the events run below may change the key's own list.
    const std::vector<std::string> messages = key->events;
    for (const std::string& message : messages) {
      const int map = CreateDsMap(3, "event_type", 0.0, eventType, "element_id", double(record.elementID),
                                  nullptr, "message", 0.0, message.c_str());
      // Sequence instances and object instances both read this one map, in that order.
      g_EventData = map;
      PerformInstanceEvents(Run_Room, 7, kBroadcastMessage);
      // Instances made by the broadcast do not receive it.
      const int64_t stamp = CInstance::ms_CurrentCreateCounter++;
      const int count = obj_numb_event[EVENT_OTHER][kBroadcastMessage];
      const int32_t* objects = obj_has_event[EVENT_OTHER][kBroadcastMessage].objects;
      for (int i = 0; i < count; ++i) {
        CObjectKZ* object = Object_Data(objects[i]);
        if (object == nullptr) continue;
        for (InstanceListNode* node = object->m_Instances.head(); node != nullptr;) {
          // Read before the event runs, since the event may take this node off the list.
          InstanceListNode* next = node->next;
          CInstance* instance = node->item;
          if ((instance->i_flags & INSTANCE_EVENT_SKIP) == 0 && instance->i_createcounter <= stamp)
            Perform_Event(instance, instance, EVENT_OTHER, kBroadcastMessage);
          node = next;
        }
      }
      // The map lives for one message; resetting g_EventData keeps later code from using its id.
      DestroyDsMap(map);
      g_EventData = -1;
    }
  }
}

}  // namespace

void ResetMessageEvents() { s_messages.clear(); }
void ResetMomentEvents() { s_moments.clear(); }
void ResetSpriteMessageEvents() { s_spriteMessages.clear(); }

void HandleMessageEvents(CSequenceInstance* instance, CSequence* sequence, int elementID, double fps) {
  if (instance == nullptr || sequence == nullptr) return;
  Crossed(sequence->messageEventKeyframes, sequence, Rate(instance->speedScale, sequence, fps),
          instance->lastHeadPosition, instance->headPosition, instance->headDirection, instance->wrapped,
          [&](Keyframe<CMessageEventKey>* keyframe) {
            s_messages.push_back({keyframe, elementID});
          });
}

void HandleMomentEvents(CSequenceInstance* instance, CSequence* sequence, double fps) {
  if (instance == nullptr || sequence == nullptr) return;
  Crossed(sequence->momentKeyframes, sequence, Rate(instance->speedScale, sequence, fps),
          instance->lastHeadPosition, instance->headPosition, instance->headDirection, instance->wrapped,
          [&](Keyframe<CMomentEventKey>* keyframe) {
            s_moments.push_back({keyframe, instance});
          });
}

void HandleSpriteMessageEvents(CSequence* spriteSequence, int elementID, double fps, float scale,
                               float direction, float lastHead, float head) {
  if (spriteSequence == nullptr) return;
  Crossed(spriteSequence->messageEventKeyframes, spriteSequence, Rate(scale, spriteSequence, fps), lastHead,
          head, direction, false, [&](Keyframe<CMessageEventKey>* keyframe) {
            s_spriteMessages.push_back({keyframe, elementID});
          });
}

void ProcessMessageEvents() { Broadcast(s_messages, "sequence event"); }
void ProcessSpriteMessageEvents() { Broadcast(s_spriteMessages, "sprite event"); }

void ProcessMomentEvents() {
  for (size_t r = 0; r < s_moments.size(); ++r) {
    // A copy again, as the method called below can append to the queue; the index loop then
    // reaches the new record too.
    const MomentRecord record = s_moments[r];
    if (record.keyframe == nullptr || record.instance == nullptr) continue;
    CMomentEventKey* key = record.keyframe->First();
    if (key == nullptr) continue;
    SequenceInstance_CallMethod(key->FindValue("event"), record.instance);
  }
}
