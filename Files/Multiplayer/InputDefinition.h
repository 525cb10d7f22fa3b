// The packed input record of a rollback game: which inputs go into it (the
// input definition, labelled input codes sorted by code), how many bits each
// takes, and the buffers that hold the local record, every player's current
// and previous record and the frame's combined records. An entry of w bits
// stores its value most significant bit first from its first bit position;
// bit p is bit p % 8 of byte p / 8. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QJObjectBase;

namespace Rollback {

// Input codes beyond the keyboard's.
enum InputCode : int32_t {
  kMouseButtonFirst = 1,
  kMouseButtonLast = 5,
  kPadButtonFirst = 32769,  // gamepad index 0
  kPadTriggerLeft = 32775,  // gamepad index 6
  kPadTriggerRight = 32776,
  kPadAxisFirst = 32785,  // gamepad index 16
  kPadAxisLast = 32788,
  kPadButtonLast = 32784,  // gamepad index 15
  kMouseRoomX = 40960,     // through the views
  kMouseRoomY = 40961,
  kMouseWindowX = 40962,
  kMouseWindowY = 40963,
  kMouseWheelUp = 40964,
  kMouseWheelDown = 40965,
};

extern int axis_bits;     // 9
extern int trigger_bits;  // 8
extern int mouse_bits;    // 14

struct InputEntry {
  std::string label;
  int32_t code = 0;
};

// An owned byte array; sizing to the same size keeps the bytes.
class InputBuffer {
 public:
  InputBuffer() = default;
  ~InputBuffer() { delete[] data; }
  InputBuffer(const InputBuffer&) = delete;
  InputBuffer& operator=(const InputBuffer&) = delete;

  // Same size: nothing; otherwise a new zero-filled array.
  void SetSize(int n);
  unsigned char* GetBuffer() { return data; }
  int GetSize() const { return size; }
  void Clear();
  void SetBit(unsigned bit, bool on);
  bool GetBit(unsigned bit) const;

  unsigned char* data = nullptr;
  int32_t size = 0;
};

extern std::vector<InputEntry> definition;
extern int32_t input_size;
extern std::unordered_map<int32_t, std::vector<InputEntry>> input_mocks;
extern int32_t num_players;
extern InputBuffer local_input;
extern std::vector<std::unique_ptr<InputBuffer>> player_input;
extern std::vector<std::unique_ptr<InputBuffer>> player_input_last;
extern InputBuffer combined_input;
extern InputBuffer combined_scratch_buffer;

int GetInputBits(int code);
// 0 for 0.
int BitsNeeded(unsigned n);
bool compareInput(const InputEntry& a, const InputEntry& b);
void SortInputDefinitions();

// Replaces the definition from a struct or instance: each variable's name is
// a label, its value a number or an array of numbers (codes). Script errors
// for an empty struct, a value of another kind and a code given twice; the
// entries appended before an error stay (unsorted) and input_size keeps its
// value.
void SetInputDefinition(QJObjectBase* def);
// The twelve default keys, when no definition was made.
void MakeDefaultInputDefinition();
// A sync test's stand-in definition for another player: each variable a
// number; kept in the given order, codes not checked.
void SetMockInputDefinition(int player, QJObjectBase* def);

void InitInputBuffers(int players);
// At the end of a game: mocks and per-player records go, the definition,
// the local and the combined buffers stay.
void ResetInputBuffers();
// The scratch records become the frame's: each player's current record moves
// to its previous one.
void CommitInputBuffer();

int GetInputSize();
InputBuffer* GetInputBuffer();  // the scratch buffer the session fills
InputBuffer* GetInputState();   // the committed records of the frame

// Everything back to the program-start state (tests).
void InputDefinition_Reset();

}  // namespace Rollback
