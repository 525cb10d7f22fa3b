// The walk over a sequence's tracks that set-up code shares: from a track
// backwards through its previous siblings, each track on g_SeqStack while it
// is visited, sub-sequences named by sequence-track keys entered with their
// keyframe, key and sequence on the stack, then the track's sub-tracks. A
// sequence already on the stack is not entered again (a sequence that
// contains itself would otherwise be walked for ever). The stack is balanced
// when the walk returns, also when a visit throws a script error.
#pragma once

#include <functional>

class CSequenceBaseTrack;
class QJObjectBase;

struct SequenceWalkOptions {
  // A clip-mask track first walks from its mask track, then from its
  // subject track, before its sub-tracks (the order emitters are made in).
  bool clipMaskFirst = false;
};

// visit runs once per track reached, with the track on top of the stack.
void Sequence_WalkTracks(CSequenceBaseTrack* last, const std::function<void(CSequenceBaseTrack*)>& visit,
                         SequenceWalkOptions options = {});

// Whether the object is on g_SeqStack.
bool SeqStack_Holds(const QJObjectBase* object);

// Pushes on construction and pops on destruction.
class SeqStackPush {
 public:
  explicit SeqStackPush(QJObjectBase* item);
  ~SeqStackPush();
  SeqStackPush(const SeqStackPush&) = delete;
  SeqStackPush& operator=(const SeqStackPush&) = delete;
};
