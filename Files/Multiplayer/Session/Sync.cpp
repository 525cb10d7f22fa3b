/*
 * Keeps the game's frame counter, saved states and input queues in step. AddLocalInput and
 * AddRemoteInput feed the queues, SynchronizeInputs reads them for the current frame, and
 * IncrementFrame moves the counter and saves the state. If a prediction was wrong or a SyncOnFrame
 * failed, CheckSimulation has AdjustSimulation load an earlier state and let the listener advance
 * the game back to where it was. Those advances are expected to come back through
 * SynchronizeInputs and IncrementFrame, so the class is re-entered during a rollback.
 */
#include "Files/Multiplayer/Session/Sync.h"

#include <algorithm>
#include <cstring>

#include "Files/Multiplayer/Session/Fletcher32.h"
#include "Files/Multiplayer/Session/RollbackAssert.h"
#include "Files/Multiplayer/Session/RollbackLog.h"

namespace rollback_session {

Sync::Sync(const ConnectStatus* connect_status) : _local_connect_status(connect_status) {}

Sync::~Sync() {
  for (SavedFrame& entry : _frames) Release(entry);
}

// The pointers are cleared so that a second Release frees nothing; frame, generation and checksum
// keep their values.
void Sync::Release(SavedFrame& entry) {
  if (_listener != nullptr) {
    if (entry.state != nullptr) _listener->free_buffer(entry.state);
    if (entry.extra != nullptr) _listener->free_buffer(entry.extra);
  }
  entry.state = nullptr;
  entry.state_size = 0;
  entry.extra = nullptr;
  entry.extra_size = 0;
}

// Starts the frame count and statistics over, but leaves the generation, the ring of states and
// the last confirmed frame as they are.
void Sync::Init(const Config& config) {
  _config = config;
  _listener = config.listener;
  _framecount = 0;
  _in_rollback = false;
  _frames_rolled_back = 0;
  _prediction_barrier_hits = 0;
  _max_prediction_frames = config.num_prediction_frames;
  CreateQueues(config);
}

void Sync::CreateQueues(const Config& config) {
  _input_queues.clear();
  if (config.num_players <= 0) return;
  _input_queues.resize(size_t(config.num_players), InputQueue(config.input_size));
  for (int i = 0; i < config.num_players; ++i) _input_queues[size_t(i)].Init(i, config.input_size);
}

void Sync::ResetQueue(int queue) { _input_queues[size_t(queue)].Init(queue, _config.input_size); }

void Sync::SetLastAddedFrame(int queue, int frame) { _input_queues[size_t(queue)].SetLastAddedFrame(frame); }

void Sync::SetLastAddedGenerationForFrame(int queue, int generation, int frame) {
  _input_queues[size_t(queue)].SetLastAddedGenerationForFrame(generation, frame);
}

void Sync::SetFrameDelay(int queue, int frames) { _input_queues[size_t(queue)].SetFrameDelay(frames); }

void Sync::AdjustFrameDelay(int queue, int frames) { _input_queues[size_t(queue)].AdjustFrameDelay(frames); }

int Sync::GetFrameDelay(int queue) const { return _input_queues[size_t(queue)].GetFrameDelay(); }

void Sync::ResetPredictionAfter(int frame) {
  for (InputQueue& queue : _input_queues) queue.ResetPredictionAfter(frame);
}

// An inactive player does not hold the others back: with active queues at 12 and 9 and an inactive
// one at 3 the answer is 9.
int Sync::GetMinFrameWithAllInputs(const std::vector<bool>& player_is_active) const {
  ROLLBACK_ASSERT(player_is_active.size() == size_t(_config.num_players));
  int minimum = -1;
  bool any = false;
  for (int i = 0; i < _config.num_players; ++i) {
    if (!player_is_active[size_t(i)]) continue;
    const int confirmed = _input_queues[size_t(i)].GetLastConfirmedFrame();
    Log("considering last confirmed frame %d reported by queue %d.\n", confirmed, i);
    minimum = any ? std::min(minimum, confirmed) : confirmed;
    any = true;
  }
  return minimum;
}

AddLocalInputResult Sync::AddLocalInput(int queue, GameInput& input,
                                        const std::vector<bool>& player_is_active) {
  ROLLBACK_ASSERT(player_is_active.size() == size_t(_config.num_players));
  AddLocalInputResult answer;
  const int confirmed = GetMinFrameWithAllInputs(player_is_active);
  // With a limit of 8, frame 10 is refused while frame 2 is the last confirmed and accepted once
  // frame 3 is. The first test lets frames 0 to 7 through whatever is confirmed: at frame 7 with
  // -1 the distance is already 8.
  if (_framecount >= _max_prediction_frames && _framecount - confirmed >= _max_prediction_frames) {
    _prediction_barrier_hits += 1;
    Log("Rejecting input from emulator: reached prediction barrier.\n");
    answer.result = PredictionBarrier;
    return answer;
  }
  // IncrementFrame saves only the frames after this one, and a rollback to frame 0 needs a state
  // to load.
  if (_framecount == 0) SaveCurrentFrame();  // the initial state
  Log("Sending undelayed local frame (%d, %d) to queue %d.\n", _current_generation, _framecount, queue);
  input.generation = _current_generation;
  input.frame = _framecount;
  answer.stored = _input_queues[size_t(queue)].AddInput(input);
  return answer;
}

void Sync::AddRemoteInput(int queue, GameInput& input) {
  if (input.generation < _current_generation) {
    Log("Dropping received input from old generation frame (%d, %d).\n", input.generation, input.frame);
    return;
  }
  _input_queues[size_t(queue)].AddInput(input);
}

bool Sync::Disconnected(int queue, int frame) const {
  if (_local_connect_status == nullptr) return false;
  const ConnectStatus& status = _local_connect_status[queue];
  // The last frame received still counts: with last_frame 20, frame 20 is read from the queue and
  // frame 21 is not.
  return status.disconnected && frame > status.last_frame;
}

int Sync::SynchronizeInputs(void* values, int size) {
  ROLLBACK_ASSERT(size >= _config.num_players * _config.input_size);
  auto* out = static_cast<unsigned char*>(values);
  std::memset(out, 0, size_t(size));
  int flags = 0;
  for (int i = 0; i < _config.num_players; ++i) {
    InputQueue& queue = _input_queues[size_t(i)];
    GameInput input;
    input.init(nullptr, _config.input_size);
    // A player who has left, or whose queue starts later, gets zeros and a flag bit: index 2 adds
    // 4.
    if (Disconnected(i, _framecount) || _framecount < queue.GetFirstValidFrame()) {
      flags |= 1 << i;
    } else {
      queue.GetInput(_current_generation, _framecount, &input);
    }
    std::memcpy(out + i * _config.input_size, input.bits, size_t(_config.input_size));
  }
  return flags;
}

// Asks the queues for confirmed input only. A frame the queue has lost yields zeros without a
// flag, so the flags alone do not reveal it.
int Sync::GetConfirmedInputs(void* values, int size, int frame) {
  ROLLBACK_ASSERT(size >= _config.num_players * _config.input_size);
  auto* out = static_cast<unsigned char*>(values);
  std::memset(out, 0, size_t(size));
  int flags = 0;
  for (int i = 0; i < _config.num_players; ++i) {
    GameInput input;
    input.init(nullptr, _config.input_size);
    if (_local_connect_status != nullptr && _local_connect_status[i].disconnected &&
        _local_connect_status[i].last_frame < frame) {
      flags |= 1 << i;
    } else if (!_input_queues[size_t(i)].GetConfirmedInput(frame, &input)) {
      input.clear_bits();  // the queue no longer holds the frame
    }
    std::memcpy(out + i * _config.input_size, input.bits, size_t(_config.input_size));
  }
  return flags;
}

// Runs when the game has finished a frame, so the entry for frame f holds the state before f's
// inputs are applied. Loading it and advancing once therefore replays f.
void Sync::IncrementFrame() {
  _framecount += 1;
  SaveCurrentFrame();
}

void Sync::SaveCurrentFrame() {
  SavedFrame& entry = _frames[RingIndex(_framecount)];
  // Frame 25 reuses entry 3 and so ends the life of frame 3's buffers. They must be freed before
  // the listener overwrites the pointers.
  Release(entry);
  entry.frame = _framecount;
  entry.generation = _current_generation;
  if (_listener != nullptr)
    _listener->save_game_state(entry.state, entry.state_size, entry.extra, entry.extra_size);
  if (entry.state == nullptr || entry.state_size < 0) entry.state_size = 0;
  entry.checksum = fletcher32_checksum(entry.state, (unsigned long)entry.state_size);
  Log("=== Saved frame info %d (size: %d  checksum: %08x).\n", entry.frame, entry.state_size, entry.checksum);
  _last_saved_frame = _framecount;
}

// Puts both the game and the counter at the start of the frame. The generation is not restored.
void Sync::LoadFrame(int frame) {
  SavedFrame* entry = &_frames[RingIndex(frame)];
  ROLLBACK_ASSERT(entry->frame == frame);
  ROLLBACK_ASSERT(entry->state && entry->state_size);
  Log("=== Loading frame info %d (size: %d  checksum: %08x).\n", entry->frame, entry->state_size,
      entry->checksum);
  _listener->load_game_state(entry->state, entry->state_size, entry->extra, entry->extra_size);
  _framecount = _last_saved_frame = frame;
}

void Sync::CheckSimulation() {
  int seek_to = -1;
  if (!CheckSimulationConsistency(&seek_to)) AdjustSimulation(seek_to);
}

// Answers false when a replay is needed and sets seek_to to the earliest cause: wrong predictions
// at 14 and 17 with a failed synchronisation at 12 give 12. The pending rerun is cleared, so it is
// acted on once.
bool Sync::CheckSimulationConsistency(int* seek_to) {
  int first_incorrect = GameInput::NullFrame;
  for (int i = 0; i < _config.num_players; ++i) {
    const int incorrect = _input_queues[size_t(i)].GetFirstIncorrectFrame();
    Log("considering incorrect frame %d reported by queue %d.\n", incorrect, i);
    if (incorrect != GameInput::NullFrame &&
        (first_incorrect == GameInput::NullFrame || incorrect < first_incorrect)) {
      first_incorrect = incorrect;
    }
  }
  if (first_incorrect == GameInput::NullFrame && _rerun_frame == -1) {
    Log("prediction ok.  proceeding.\n");
    return true;
  }
  Log("rerunning frame. first_incorrect: %d, _rerun_frame: %d.\n", first_incorrect, _rerun_frame);
  if (first_incorrect == GameInput::NullFrame) {
    *seek_to = _rerun_frame;
  } else {
    *seek_to = _rerun_frame != -1 && _rerun_frame < first_incorrect ? _rerun_frame : first_incorrect;
  }
  _rerun_frame = -1;
  return false;
}

void Sync::AdjustSimulation(int seek_to) {
  // LoadFrame overwrites _framecount, so the old value is kept here. Going from 15 back to 12
  // leaves three frames to replay.
  const int framecount = _framecount;
  int remaining = framecount - seek_to;
  Log("Reset from: %d, to: %d. Now catching up one frame at the time!\n", framecount, seek_to);
  _frames_rolled_back += remaining;
  _in_rollback = true;

  LoadFrame(seek_to);
  ROLLBACK_ASSERT(_framecount == seek_to);
  for (InputQueue& queue : _input_queues) queue.ResetPredictionAfter(seek_to);
  // Cleared so that the loop reacts only to a reset made during this replay.
  _reset_on_frame = -1;

  while (remaining > 0) {
    _listener->advance_frame();
    if (_reset_on_frame != -1) {
      // The game synchronised again: the frames after it belong to the new
      // generation and are simulated as it goes on.
      ROLLBACK_ASSERT(_reset_on_frame == _framecount - 1);
      break;
    }
    remaining -= 1;
  }
  ROLLBACK_ASSERT(_framecount <= framecount);
  _in_rollback = false;
  Log("---\n");
}

bool Sync::SyncOnFrame(bool reset, const std::vector<bool>& player_is_active) {
  const int confirmed = GetMinFrameWithAllInputs(player_is_active);
  Log("SyncOnFrame _framecount: %d, min_confirmed_frame: %d.\n", _framecount, confirmed);
  if (confirmed >= _framecount) {
    Log("SyncOnFrame sync succeeded!.\n");
    if (reset) {
      // AdjustSimulation watches _reset_on_frame to stop its replay. A reset at frame 40 begins
      // generation 41, and from then on AddRemoteInput drops anything older.
      _reset_on_frame = _last_confirmed_frame = _framecount;
      _current_generation = _framecount + 1;
      for (InputQueue& queue : _input_queues) {
        queue.DiscardFrames(_current_generation, _current_generation);
        queue.ResetPredictionAfter(_framecount);
      }
    }
    return true;
  }
  // The first failure is kept: if frames 40 and 41 both fail, the rerun starts at 40.
  if (_rerun_frame == -1) _rerun_frame = _framecount;
  return false;
}

SavedFrame* Sync::GetLastSavedFrame() {
  if (_last_saved_frame < 0) return nullptr;
  return &_frames[RingIndex(_last_saved_frame)];
}

SavedFrame& Sync::GetSavedState(int frame) {
  SavedFrame& state = _frames[RingIndex(frame)];
  ROLLBACK_ASSERT(state.frame == frame);
  return state;
}

const SavedFrame* Sync::FindSavedState(int frame) const {
  if (frame < 0) return nullptr;
  const SavedFrame& state = _frames[RingIndex(frame)];
  // A reused entry carries another frame's number, and an entry whose save gave no buffer counts
  // as missing too.
  return state.frame == frame && state.state != nullptr ? &state : nullptr;
}

// The entry takes the frame number even when there is no data or no buffer; its size is then 0.
// _last_saved_frame is not moved.
void Sync::SetSavedState(int generation, int frame, const char* data, int size) {
  SavedFrame& entry = _frames[RingIndex(frame)];
  Release(entry);
  if (size > 0 && data != nullptr) {
    entry.state = _listener->allocate_buffer(unsigned(size));
    if (entry.state != nullptr) {
      std::memcpy(entry.state, data, size_t(size));
      entry.state_size = size;
    }
  }
  entry.frame = frame;
  entry.generation = generation;
  entry.checksum = fletcher32_checksum(entry.state, (unsigned long)entry.state_size);
}

bool Sync::TryGetChecksum(int frame, int& checksum) const {
  // Entries never saved carry frame -1, so without this test a request for -1 could succeed.
  if (frame < 0) return false;
  const SavedFrame& entry = _frames[RingIndex(frame)];
  if (entry.frame != frame) return false;
  checksum = int(entry.checksum);
  return true;
}

}  // namespace rollback_session
