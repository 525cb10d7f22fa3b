// The sequence manager: the runner's one home of sequence-wide tables. So
// far the map from track id to track, which link tags are resolved through.
#pragma once

#include "Files/Base/CHashMap.h"

class CSequenceBaseTrack;

// Track id -> track, eight elements at first. A track enters at construction
// and leaves when it is released.
using TrackMap = CHashMap<int, CSequenceBaseTrack*, 3>;

class CSequenceManager {
 public:
  // The live track with that id, or null.
  CSequenceBaseTrack* FindTrack(int id) const;

  TrackMap trackMap;
};
extern CSequenceManager g_SequenceManager;
