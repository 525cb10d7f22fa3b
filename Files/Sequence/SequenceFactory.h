// New sequence objects of a kind number, as the data file and scripts name
// them: tracks, keyframes and key data. Each is a fresh collected object with
// its class's defaults.
#pragma once

#include <cstdint>

class CSequenceBaseClass;
class CSequenceBaseTrack;

// Kinds that only keyframes and key data take.
enum : int32_t { KEY_MESSAGE_EVENT = 15, KEY_MOMENT_EVENT = 16 };

// A track of the kind (1-11, 13, 14, 17, 18, 19); null for any other.
CSequenceBaseTrack* Sequence_NewTrack(int32_t kind);
// An empty keyframe holding keys of the kind's class (1-7, 13-18); null for
// any other.
CSequenceBaseClass* Sequence_NewKeyframe(int32_t kind);
// A key-data object of the kind's class with its defaults (1-7, 13-18);
// null for any other.
CSequenceBaseClass* Sequence_NewKeyData(int32_t kind);
