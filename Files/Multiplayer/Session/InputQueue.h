// One player's inputs inside the synchronisation layer. It stores inputs by
// frame number, applies the player's input frame delay (an input given at
// frame f is stored for f + delay), fills gaps with padding frames, answers a
// frame's input with the confirmed input or a prediction, and records the
// first frame whose prediction turned out wrong, which starts a rollback.
//
// A queue either confirms (not predicting) or predicts from
// _prediction.frame on. It starts predicting when a frame without a
// confirmed input is asked for, stops when the awaited inputs all arrived
// and matched, and otherwise keeps predicting until the synchronisation
// layer rolls back (ResetPredictionAfter).
#pragma once

#include <utility>
#include <vector>

#include "Files/Multiplayer/Session/GameInput.h"

namespace rollback_session {

constexpr int kInputQueueLength = 128;
constexpr int kMinFrameDelay = 1;
constexpr int kMaxFrameDelay = 20;
constexpr int kNegativeFrameDelay = 5;  // what a negative delay request gives
constexpr int kFrameDelayStep = 5;      // AdjustFrameDelay moves at most this far at once
constexpr int kFrameDelayDeadBand = 3;  // ... and not at all for less than this

class InputQueue {
 public:
  explicit InputQueue(int input_size = 1);
  void Init(int id, int input_size);

  // For a player that joins at frame + 1; only before the first input.
  void SetLastAddedFrame(int frame);
  void SetLastAddedGenerationForFrame(int generation, int frame);
  int GetLastConfirmedFrame() const;
  int GetLastAddedFrame() const { return _last_added_frame; }
  int GetFirstIncorrectFrame() const { return _first_incorrect_frame; }
  int GetFirstValidFrame() const { return _first_valid_frame; }
  int GetFrameDelay() const { return _frame_delay; }
  int GetId() const { return _id; }

  // 0 gives 1, a negative delay 5, 20 or more 20.
  void SetFrameDelay(int frames);
  // Moves towards the target by at most 5 frames, and not for less than 3.
  void AdjustFrameDelay(int frames);

  // Stores the input for frame + delay, padding the frames before it. Answers
  // the records actually stored, in order (empty: the input was dropped
  // because a smaller delay already covers its frame).
  std::vector<GameInput> AddInput(GameInput& input);
  // True for a confirmed input, false for a prediction or when nothing was
  // written (a frame before the player joined).
  bool GetInput(int generation, int frame, GameInput* out);
  // True when the queue still holds the frame; the generation is not compared.
  bool GetConfirmedInput(int frame, GameInput* out) const;
  void ResetPredictionAfter(int frame);
  // A new generation began at start_frame: the frames its delay covers become
  // its empty inputs, later inputs of older generations are discarded, and
  // the last confirmed frame goes back to start_frame - 1 at most. A queue
  // that already holds inputs of that generation (received before this side
  // began it) is left as it is.
  void DiscardFrames(int start_frame, int current_generation);

  // The steps of AddInput: the frame the input goes to (-1: dropped) and the
  // padding stored before it; then the store itself.
  std::pair<int, std::vector<GameInput>> PrepareQueueForFrame(int generation, int frame);
  void AddDelayedInputToQueue(const GameInput& input, int frame_number);

  void WriteQueueToLog() const;

 private:
  static int Slot(int frame) { return ((frame % kInputQueueLength) + kInputQueueLength) % kInputQueueLength; }
  void Reset(int id, int input_size);

  int _id = -1;
  bool _first_frame = true;
  int _first_valid_frame = -1;
  int _last_user_added_frame = -1;
  int _last_user_added_generation = -1;
  int _last_added_frame = -1;
  int _last_added_frame_generation = -1;
  int _first_incorrect_frame = GameInput::NullFrame;
  int _last_requested_frame = -1;
  int _frame_delay = 0;
  GameInput _inputs[kInputQueueLength];
  GameInput _prediction;
};

}  // namespace rollback_session
