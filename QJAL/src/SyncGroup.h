// A sync group plays several sound assets together, sample-aligned, as the
// layers of one piece of music: every track's source is tied to the first
// track's source and all start in one call, so the mixer keeps them on the
// same sample. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CNoise;

class SyncGroup {
 public:
  enum State : int32_t { STOPPED = 0, PLAYING = 1, PAUSED = 2, STOPPING = 3 };

  struct TrackInfo {
    explicit TrackInfo(int32_t id) : asset(id) {}
    int32_t asset;
    CNoise* voice = nullptr;
    int32_t handle = -1;
  };

  explicit SyncGroup(bool loop = false) : m_loop(loop) {}
  // A group that is not stopped is stopped at once first.
  ~SyncGroup();
  SyncGroup(const SyncGroup&) = delete;
  SyncGroup& operator=(const SyncGroup&) = delete;

  // Each member that refuses for the group's state logs why and changes
  // nothing.
  void Add(int32_t asset);
  void Play();
  void Pause();
  void Resume();
  // Fades every track out; the group is stopped once all have ended.
  void Stop();
  void ForceStop();
  void Reset();
  // Once a tick: a group whose voices have all ended is stopped.
  void Tick();
  // The first track's position while playing or paused; 0 otherwise.
  float GetPlaybackPosition() const;
  int32_t GetState() const { return m_state; }
  size_t GetSize() const { return m_tracks.size(); }

 private:
  // Takes a voice for the track, tied to the first track's source; false
  // (logged) when the track cannot play.
  bool StartTrack(TrackInfo& track);
  // The sources of the tracks whose voice still plays them, which every
  // call on the group's sources uses: an ended track's voice may already
  // play another sound.
  std::vector<uint32_t> OwnSources() const;
  void ReportStoppages() const;
  // Stops the sources still ours, frees the voices and resets.
  void Release();

  std::vector<TrackInfo> m_tracks;
  std::vector<uint32_t> m_sources;
  std::vector<uint8_t> m_stoppedAtOnce;
  int32_t m_state = STOPPED;
  bool m_loop;
};
