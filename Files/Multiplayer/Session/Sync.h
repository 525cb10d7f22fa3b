// The synchronisation layer: one input queue per player and a ring of the
// last 22 saved game states. It hands the game each frame's inputs
// (confirmed or predicted), saves every frame the game advances, and when a
// late input proves a prediction wrong it loads the frame and re-simulates
// forward through the listener.
//
// Inputs come in generations, each named by the frame it began at:
// generation 0 at frame 0, and a successful SyncOnFrame(reset) at frame F
// begins generation F + 1. Inputs of older generations are dropped, so the
// game can change rooms in lockstep.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Files/Multiplayer/Session/ConnectStatus.h"
#include "Files/Multiplayer/Session/GameInput.h"
#include "Files/Multiplayer/Session/InputQueue.h"
#include "Files/Multiplayer/Session/SessionListener.h"
#include "Files/Multiplayer/Session/SessionTypes.h"

namespace rollback_session {

constexpr int kSavedFrameCount = 22;
constexpr int kDefaultPredictionFrames = 8;

// One saved game state; frame f lives in entry f mod 22 while its frame is f.
struct SavedFrame {
  unsigned char* state = nullptr;  // owned through the listener
  int state_size = 0;
  unsigned char* extra = nullptr;  // owned through the listener; null for a received state
  int extra_size = 0;
  int frame = -1;
  int generation = 0;
  uint32_t checksum = 0;
};

struct AddLocalInputResult {
  SessionResult result = Ok;
  std::vector<GameInput> stored;  // padding frames, then the delayed input
};

class Sync {
 public:
  struct Config {
    SessionListener* listener = nullptr;
    int num_prediction_frames = kDefaultPredictionFrames;
    int num_players = 0;
    int input_size = 0;
  };

  // `connect_status` points at kMaxPlayers entries the backend keeps, or is
  // null (the sync test: no queues).
  explicit Sync(const ConnectStatus* connect_status);
  ~Sync();
  Sync(const Sync&) = delete;
  Sync& operator=(const Sync&) = delete;

  void Init(const Config& config);
  void CreateQueues(const Config& config);

  void ResetQueue(int queue);
  void SetLastAddedFrame(int queue, int frame);
  void SetLastAddedGenerationForFrame(int queue, int generation, int frame);
  void SetFrameDelay(int queue, int frames);
  void AdjustFrameDelay(int queue, int frames);
  int GetFrameDelay(int queue) const;
  void ResetPredictionAfter(int frame);

  void SetStartFrame(int frame) { _framecount = frame; }
  void SetStartGeneration(int generation) { _current_generation = generation; }
  void SetLastConfirmedFrame(int frame) { _last_confirmed_frame = frame; }
  int GetLastConfirmedFrame() const { return _last_confirmed_frame; }
  int GetFrameCount() const { return _framecount; }
  int GetCurrentGeneration() const { return _current_generation; }
  bool InRollback() const { return _in_rollback; }
  int GetFramesRolledBack() const { return _frames_rolled_back; }
  int GetPredictionBarrierHits() const { return _prediction_barrier_hits; }
  int GetNumPlayers() const { return _config.num_players; }
  const InputQueue& Queue(int queue) const { return _input_queues[size_t(queue)]; }

  AddLocalInputResult AddLocalInput(int queue, GameInput& input, const std::vector<bool>& player_is_active);
  void AddRemoteInput(int queue, GameInput& input);
  // The smallest last confirmed frame of the active queues; -1 when none is active.
  int GetMinFrameWithAllInputs(const std::vector<bool>& player_is_active) const;

  // Every player's input of the current frame into `values` (at least
  // players x input size bytes); answers the disconnected-player bits.
  int SynchronizeInputs(void* values, int size);
  // The confirmed inputs of `frame`; a player whose queue no longer holds
  // that frame gets zeros.
  int GetConfirmedInputs(void* values, int size, int frame);

  void IncrementFrame();
  void SaveCurrentFrame();
  void LoadFrame(int frame);

  // Rolls back and re-simulates when a prediction was wrong or a
  // synchronisation failed.
  void CheckSimulation();
  bool CheckSimulationConsistency(int* seek_to);
  void AdjustSimulation(int seek_to);

  // True when every active player's input up to the current frame is
  // confirmed; with reset a new generation then begins at the next frame.
  // Otherwise the next CheckSimulation re-runs the current frame.
  bool SyncOnFrame(bool reset, const std::vector<bool>& player_is_active);

  SavedFrame* GetLastSavedFrame();
  int GetLastSavedFrameNumber() const { return _last_saved_frame; }
  SavedFrame& GetSavedState(int frame);
  // The saved frame when the ring still holds it; null otherwise.
  const SavedFrame* FindSavedState(int frame) const;
  // A state received from another machine (copied into a listener buffer).
  void SetSavedState(int generation, int frame, const char* data, int size);
  bool TryGetChecksum(int frame, int& checksum) const;

 private:
  static int RingIndex(int frame) {
    return ((frame % kSavedFrameCount) + kSavedFrameCount) % kSavedFrameCount;
  }
  void Release(SavedFrame& entry);
  bool Disconnected(int queue, int frame) const;

  SessionListener* _listener = nullptr;
  SavedFrame _frames[kSavedFrameCount];
  int _last_saved_frame = -1;
  Config _config;
  bool _in_rollback = false;
  int _last_confirmed_frame = -1;
  int _current_generation = 0;
  int _reset_on_frame = -1;
  int _rerun_frame = -1;
  int _framecount = 0;
  int _max_prediction_frames = 0;
  int _frames_rolled_back = 0;
  int _prediction_barrier_hits = 0;
  std::vector<InputQueue> _input_queues;
  const ConnectStatus* _local_connect_status = nullptr;
};

// Checks a player index against the queues (a caller's argument, not an invariant).
inline bool ValidQueue(int queue, int num_players) { return queue >= 0 && queue < num_players; }

}  // namespace rollback_session
