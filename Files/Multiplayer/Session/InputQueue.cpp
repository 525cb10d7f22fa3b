/*
 * Stores delayed inputs in a ring of 128 slots and hands them out by frame. AddInput shifts an
 * input by the delay, has PrepareQueueForFrame fill the frames in between and
 * AddDelayedInputToQueue store the result. GetInput falls back on a copy of the last stored input
 * while the real one is awaited, and the store step compares late arrivals with that copy. A
 * mismatch stays recorded, and further GetInput calls assert, until ResetPredictionAfter clears
 * it. Inputs are told apart by generation as well as frame, and a generation's number is also its
 * first frame.
 */
#include "Files/Multiplayer/Session/InputQueue.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Files/Multiplayer/Session/RollbackAssert.h"
#include "Files/Multiplayer/Session/RollbackLog.h"

namespace rollback_session {
namespace {

int ClampFrameDelay(int frames) {
  if (frames < 0) return kNegativeFrameDelay;
  if (frames == 0) return kMinFrameDelay;
  if (frames >= kMaxFrameDelay) return kMaxFrameDelay;
  return frames;
}

// A record's text for a log line; only worked out when the log is on.
struct Described {
  char text[512];
  // Used as a temporary inside a Log call: it lives until the end of that full expression, so the
  // text pointer stays valid while the line is written.
  Described(const GameInput& input, bool show_frame) {
    text[0] = '\0';
    if (LogEnabled()) input.desc(text, sizeof text, show_frame);
  }
};

}  // namespace

InputQueue::InputQueue(int input_size) { Reset(-1, input_size); }

void InputQueue::Init(int id, int input_size) { Reset(id, input_size); }

void InputQueue::Reset(int id, int input_size) {
  _id = id;
  _first_frame = true;
  _first_valid_frame = -1;
  _last_user_added_frame = -1;
  _last_user_added_generation = -1;
  _last_added_frame = -1;
  _last_added_frame_generation = -1;
  _first_incorrect_frame = GameInput::NullFrame;
  _last_requested_frame = -1;
  _frame_delay = 0;
  for (GameInput& slot : _inputs) slot.init(nullptr, input_size);
  _prediction.init(nullptr, input_size);
}

// With frame 99, the next input of the same generation is expected at 100 and GetInput answers
// false without writing for frames before 100. The slot is stamped too, because
// PrepareQueueForFrame asserts that the slot before its target holds the preceding frame.
void InputQueue::SetLastAddedFrame(int frame) {
  ROLLBACK_ASSERT(_first_frame);
  _last_user_added_frame = _last_added_frame = frame;
  _inputs[Slot(frame)].frame = frame;
  _first_valid_frame = frame + 1;
}

// Goes with SetLastAddedFrame. Without it the stored generation stays -1, so the joiner's first
// input would count as a new generation and be padded from that generation's number instead of
// from the join frame.
void InputQueue::SetLastAddedGenerationForFrame(int generation, int frame) {
  if (frame != _last_added_frame) return;
  _last_user_added_generation = _last_added_frame_generation = generation;
  _inputs[Slot(frame)].generation = generation;
}

int InputQueue::GetLastConfirmedFrame() const {
  Log("returning last confirmed frame %d.\n", _last_added_frame);
  return _last_added_frame;
}

void InputQueue::SetFrameDelay(int frames) {
  if (frames == _frame_delay) return;
  _frame_delay = ClampFrameDelay(frames);
  Log("frame delay set to %d.\n", _frame_delay);
}

// From delay 5 a target of 12 gives 10, as one call moves at most 5; a target of 7 changes
// nothing, since 2 is inside the dead band.
void InputQueue::AdjustFrameDelay(int frames) {
  if (frames == _frame_delay) return;
  int target = frames < _frame_delay ? std::max(frames, _frame_delay - kFrameDelayStep)
                                     : std::min(frames, _frame_delay + kFrameDelayStep);
  if (std::abs(target - _frame_delay) < kFrameDelayDeadBand) return;
  _frame_delay = ClampFrameDelay(target);
  Log("frame delay set to %d.\n", _frame_delay);
}

// On success input.frame is changed to the frame the input was stored at, so the caller sees the
// delayed number; a dropped input keeps its own.
std::vector<GameInput> InputQueue::AddInput(GameInput& input) {
  Log("adding input frame number (%d, %d) to queue.\n", input.generation, input.frame);
  // The number given may repeat or go back, but not skip ahead of the last one by more than one.
  ROLLBACK_ASSERT(input.frame <= _last_user_added_frame + 1);
  _last_user_added_frame = input.frame;
  _last_user_added_generation = input.generation;

  auto [new_frame, stored] = PrepareQueueForFrame(input.generation, input.frame);
  if (new_frame == GameInput::NullFrame) return {};
  AddDelayedInputToQueue(input, new_frame);
  input.frame = new_frame;
  stored.push_back(input);
  // A structured binding is not moved implicitly on return, so without std::move the vector would
  // be copied.
  return std::move(stored);
}

// With frame 12 stored last and a delay of 3, input 10 goes to 13, the expected frame, without
// padding. If the delay has grown to 5 it goes to 15, and 13 and 14 are padded. If it has shrunk
// to 1 the target is 11, which is already stored, so the input is dropped.
std::pair<int, std::vector<GameInput>> InputQueue::PrepareQueueForFrame(int generation, int frame) {
  Log("Prepare queue for frame (%d, %d).\n", generation, frame);
  const bool new_generation = generation != _last_added_frame_generation;
  // A new generation starts at its own number.
  const int expected = new_generation ? generation : _last_added_frame + 1;
  const int target = frame + _frame_delay;
  std::vector<GameInput> padding;
  if (expected > target) {
    // The delay shrank: this frame is covered already.
    Log("Dropping input frame %d (expected next frame to be %d).\n", target, expected);
    return {GameInput::NullFrame, std::move(padding)};
  }
  for (int p = expected; p < target; ++p) {
    Log("Adding padding frame (%d, %d), is_new_generation: %d.\n", generation, p, new_generation ? 1 : 0);
    GameInput pad;
    // The first inputs of a new generation are blank, because the slot before them belongs to the
    // old generation and its input must not carry over.
    if (new_generation) {
      pad = _inputs[Slot(p)];
      pad.clear_bits();
      pad.generation = generation;
    } else {
      pad = _inputs[Slot(p - 1)];  // the last input repeated
    }
    pad.frame = p;
    // Stored at once, since the next round copies this slot and the store step accepts consecutive
    // frames only.
    AddDelayedInputToQueue(pad, p);
    padding.push_back(pad);
  }
  ROLLBACK_ASSERT(target == 0 || target == _inputs[Slot(target - 1)].frame + 1);
  return {target, std::move(padding)};
}

void InputQueue::AddDelayedInputToQueue(const GameInput& input, int frame_number) {
  Log("adding delayed input frame number (%d, %d) to queue.\n", input.generation, frame_number);
  ROLLBACK_ASSERT(input.size == _prediction.size);
  ROLLBACK_ASSERT(input.generation != _last_added_frame_generation || frame_number == _last_added_frame + 1);
  const GameInput& previous = _inputs[Slot(frame_number - 1)];
  ROLLBACK_ASSERT(frame_number == 0 || previous.generation != input.generation ||
                  previous.frame == frame_number - 1);

  GameInput& slot = _inputs[Slot(frame_number)];
  slot = input;
  slot.frame = frame_number;
  _first_frame = false;
  _last_added_frame = frame_number;
  _last_added_frame_generation = input.generation;

  // A prediction made for another generation says nothing about this input, and outside prediction
  // there is nothing to compare.
  if (_prediction.generation != input.generation || _prediction.frame == GameInput::NullFrame) return;
  ROLLBACK_ASSERT(frame_number <= _prediction.frame);
  // Just the first mismatch is kept: it is the earliest frame simulated with a wrong input, and a
  // later one must not replace it.
  if (_first_incorrect_frame == GameInput::NullFrame && !_prediction.equal(input, true)) {
    Log("frame %d does not match prediction.  marking error.\n", frame_number);
    _first_incorrect_frame = frame_number;
  }
  // Say frames 10 to 12 were predicted. Inputs 10 and 11 match and move _prediction.frame to 11
  // and then 12; input 12 matches the last requested frame, so prediction ends. Had 11 been wrong,
  // the frame would still move on, but the mode would last until the rollback.
  if (_prediction.frame == _last_requested_frame && _first_incorrect_frame == GameInput::NullFrame) {
    Log("prediction is correct!  dumping out of prediction mode.\n");
    _prediction.frame = GameInput::NullFrame;
  } else if (_prediction.frame == frame_number) {
    _prediction.frame += 1;  // the prediction now starts one frame later
  }
}

bool InputQueue::GetInput(int generation, int frame, GameInput* out) {
  Log("requesting input frame (%d, %d).\n", generation, frame);
  if (frame < _first_valid_frame) return false;  // the player had not joined yet
  // Once a wrong frame is recorded the simulation has to roll back before it asks for more input.
  ROLLBACK_ASSERT(_first_incorrect_frame == GameInput::NullFrame);
  _last_requested_frame = frame;

  if (_prediction.frame == GameInput::NullFrame) {
    const GameInput& slot = _inputs[Slot(frame)];
    // Both numbers are compared, as the slot may hold a frame 128 earlier or later, or the same
    // frame of an older generation.
    if (slot.generation == generation && slot.frame == frame) {
      *out = slot;
      Log("returning confirmed frame number (%d, %d).\n", slot.generation, slot.frame);
      return true;
    }
    if (generation == _last_added_frame_generation) {
      const int index = Slot(_last_added_frame);
      _prediction = _inputs[index];
      Log("basing new prediction frame from previously added frame (index: %d, frame: (%d, %d)).\n", index,
          _prediction.generation, _prediction.frame);
    } else {
      // Nothing of this generation has arrived, so a blank input is predicted rather than one from
      // the old generation.
      _prediction.clear_bits();
      _prediction.generation = generation;
      Log("basing new prediction frame from nothing, since we have no frames yet for generation: %d.\n",
          generation);
    }
    _prediction.frame = frame;
  }
  ROLLBACK_ASSERT(_prediction.frame >= 0);
  *out = _prediction;
  // The caller gets the frame it asked for, while _prediction.frame stays at the first frame still
  // awaited.
  out->frame = frame;
  Log("returning prediction frame number %d (%d, %d).\n", frame, _prediction.generation, _prediction.frame);
  return false;
}

bool InputQueue::GetConfirmedInput(int frame, GameInput* out) const {
  ROLLBACK_ASSERT(_first_incorrect_frame == GameInput::NullFrame || frame < _first_incorrect_frame);
  const GameInput& slot = _inputs[Slot(frame)];
  // Frame 5 and frame 133 share a slot, so once 133 is stored frame 5 is gone. In that case out is
  // not written.
  if (slot.frame != frame) return false;
  *out = slot;
  return true;
}

void InputQueue::ResetPredictionAfter(int frame) {
  // Rolling back to a frame after the first wrong one would leave that wrong frame in the
  // simulation.
  ROLLBACK_ASSERT(_first_incorrect_frame == GameInput::NullFrame || frame <= _first_incorrect_frame);
  Log("resetting all prediction errors back to frame %d.\n", frame);
  // A prediction that began before the rollback point still waits for an earlier input, so it goes
  // on with the same content.
  if (_prediction.frame != GameInput::NullFrame && _prediction.frame < frame) return;
  _prediction.frame = GameInput::NullFrame;
  _first_incorrect_frame = GameInput::NullFrame;
  _last_requested_frame = -1;
}

void InputQueue::DiscardFrames(int start_frame, int current_generation) {
  Log("Discard frame in queue %d, start_frame: %d, current_generation: %d.\n", _id, start_frame,
      current_generation);
  if (_last_added_frame_generation == current_generation) {
    // The other side began the generation first and its first inputs are
    // already here, from start_frame on without a gap: they are kept, and
    // so is the last frame they confirm. Lowering it would make the next
    // input pad over them.
    Log("Queue %d already holds generation %d up to frame %d.\n", _id, current_generation, _last_added_frame);
    return;
  }
  // For start_frame 100 and a delay of 5, slots 100 to 104 become blank inputs of the new
  // generation, and old inputs from 105 on are discarded. Going once round the ring is the most
  // this can take.
  for (int f = start_frame; f < start_frame + kInputQueueLength; ++f) {
    GameInput& slot = _inputs[Slot(f)];
    if (f < start_frame + _frame_delay) {
      // The delay keeps these frames from ever getting input of the new
      // generation: they become its empty inputs.
      Log("Reset input before frame_delay offset in queue: %d, %d.\n", _id, f);
      slot.clear_bits();
      slot.frame = f;
      slot.generation = current_generation;
      continue;
    }
    // Stored inputs are consecutive, so the first slot that does not hold its own frame, or
    // already holds the new generation, ends the old inputs.
    if (slot.frame != f || slot.generation == current_generation) break;
    Log("Discarding input in queue: %d, %s.\n", _id, Described(slot, true).text);
    slot.clear_bits();
    slot.frame = GameInput::NullFrame;
  }
  // Frames of the old generation past its end no longer count as confirmed:
  // otherwise a second synchronisation soon after would succeed on them
  // before the new generation's inputs arrived, and the next input would
  // find the frame before it discarded. The generation stays the old one,
  // so the next input still pads the new generation's first frames.
  if (_last_added_frame >= start_frame) _last_added_frame = start_frame - 1;
}

void InputQueue::WriteQueueToLog() const {
  if (!LogEnabled()) return;
  Log("------------------\n");
  Log("InputQueue content id: %d.\n", _id);
  for (int i = 0; i < kInputQueueLength; ++i) {
    const GameInput& slot = _inputs[i];
    // The marks mean: + last stored frame, u last frame given before the delay was added, x first
    // wrong prediction, -> last frame requested.
    std::string marks;
    if (slot.frame != GameInput::NullFrame) {
      if (slot.frame == _last_added_frame) marks += " +";
      if (slot.frame == _last_user_added_frame) marks += " u";
      if (slot.frame == _first_incorrect_frame) marks += " x";
      if (slot.frame == _last_requested_frame) marks += " ->";
    }
    Log("%3d: %s%s\n", i, Described(slot, true).text, marks.c_str());
  }
  Log("prediction: %s\n", Described(_prediction, true).text);
  Log("------------------\n");
}

}  // namespace rollback_session
