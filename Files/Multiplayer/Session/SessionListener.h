// The callback interface the game implements for the session library. The
// library calls it synchronously from inside the session's operations: to
// save, load, compress and dump game states, to re-simulate frames during a
// rollback, and to report events. Of the results, the library uses only
// those of allocate_buffer and is_ready_to_start.
#pragma once

#include "Files/Multiplayer/Session/SessionTypes.h"

namespace rollback_session {

class SessionListener {
 public:
  // Serialises the current game state into a buffer the listener allocates,
  // and may hand back a second, auxiliary buffer. The library keeps both with
  // the saved frame, checksums `state` only, and returns both later to
  // load_game_state or free_buffer.
  virtual bool save_game_state(unsigned char*& state, int& size, unsigned char*& extra, int& extra_size) = 0;
  // A compressed copy (at most 256000 bytes) that the library frees with free_buffer.
  virtual bool compress_game_state(unsigned char* state, unsigned size, unsigned char*& out,
                                   unsigned& out_size) = 0;
  // Restores exactly the saved state. `extra` is null and `extra_size` 0 for a
  // state that came from another machine.
  virtual bool load_game_state(unsigned char* state, int size, unsigned char* extra, int extra_size) = 0;
  // The library copies `out` and frees it with free_buffer.
  virtual bool decompress_game_state(unsigned char* data, unsigned size, unsigned char*& out,
                                     unsigned& out_size) = 0;
  // A readable dump of the state into the named file.
  virtual bool log_game_state(const char* filename, unsigned char* state, int size) = 0;
  // A report of the differences between two states.
  virtual bool log_game_state_diff(unsigned char* a, int a_size, unsigned char* b, int b_size) = 0;
  // A buffer of `size` bytes that free_buffer can release.
  virtual unsigned char* allocate_buffer(unsigned size) = 0;
  // Releases any buffer the listener produced.
  virtual void free_buffer(unsigned char* buffer) = 0;
  // Runs exactly one game frame: synchronize_input, then advance_frame on the
  // session. Called once per frame to re-simulate.
  virtual bool advance_frame() = 0;
  // The record is valid only during the call.
  virtual bool on_event(const Event& event) = 0;
  // Asked on every poll once every peer runs; false defers the start.
  virtual bool is_ready_to_start() = 0;
  virtual ~SessionListener() = default;
};

}  // namespace rollback_session
