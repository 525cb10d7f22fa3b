// The message and moment events sequence heads cross in a step, and the
// message events of sprites whose frames are a sequence: queued while the
// elements are evaluated, delivered after all of them. A message is
// broadcast with a map as event_data ("event_type", "element_id",
// "message") to the playing sequence instances' "event_broadcast_message"
// and to every instance with the broadcast-message event that existed
// before the broadcast. Main thread only.
#pragma once

class CSequence;
class CSequenceInstance;

void ResetMessageEvents();
void ResetMomentEvents();
void ResetSpriteMessageEvents();

// Queue the keyframes the instance's head crossed in this step, in the
// order crossed.
void HandleMessageEvents(CSequenceInstance* instance, CSequence* sequence, int elementID, double fps);
void HandleMomentEvents(CSequenceInstance* instance, CSequence* sequence, double fps);
// A sprite sequence's message keyframes crossed between the two positions.
void HandleSpriteMessageEvents(CSequence* spriteSequence, int elementID, double fps, float scale,
                               float direction, float lastHead, float head);

void ProcessMessageEvents();
void ProcessSpriteMessageEvents();
void ProcessMomentEvents();
