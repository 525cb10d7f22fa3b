// Moving a sequence instance's play head: one step's advance and the
// wrapping by the sequence's loop mode. Main thread only.
#pragma once

class CSequence;
class CSequenceInstance;

// Brings `head` back inside [0, length] by the loop mode: once clamps and
// reports the end it reaches in the direction it moves, loop wraps, ping-pong
// bounces and turns `direction`. `wrapped` is only ever set here. A length
// that is not positive, or a head that is NaN or infinite, is left as it is
// (there is nothing sound to wrap it to); ping-pong then keeps its direction.
void HandleSequenceWrapping(const CSequence* sequence, float& head, float& direction, bool& reachedEnd,
                            bool& wrapped);

// One step's move of the head: playbackSpeed frames per second of game time
// (speed type 0, at `fps` steps a second) or per step, times the direction
// and the instance's speed scale. Paused and finished instances stay.
void SequenceInstance_AdvanceHead(CSequenceInstance* instance, const CSequence* sequence, double fps);

// A local position fitted to a loop mode and length: once clamps to
// [0, length], loop wraps, ping-pong reflects (setting *direction, when
// given, to -1 after an odd number of lengths, else +1). A length that is
// not positive, or a position that is not finite, is left as it is.
float Sequence_FitPosition(int loopmode, float length, float position, float* direction);
