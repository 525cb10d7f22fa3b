// The runner's side of the session library's callback interface: the
// session saves, loads, compresses and dumps game states through it,
// re-simulates frames through advance_frame, reports its events (which reach
// the scripts as the rollback event, other event 78) and asks whether the
// game may start. It holds no data. Main thread only.
#pragma once

#include "Files/Multiplayer/Session/SessionListener.h"

namespace Rollback {

class KZSessionListener : public rollback_session::SessionListener {
 public:
  bool save_game_state(unsigned char*& state, int& size, unsigned char*& extra, int& extra_size) override;
  bool compress_game_state(unsigned char* state, unsigned size, unsigned char*& out,
                           unsigned& out_size) override;
  bool load_game_state(unsigned char* state, int size, unsigned char* extra, int extra_size) override;
  bool decompress_game_state(unsigned char* data, unsigned size, unsigned char*& out,
                             unsigned& out_size) override;
  bool log_game_state(const char* filename, unsigned char* state, int size) override;
  bool log_game_state_diff(unsigned char* a, int a_size, unsigned char* b, int b_size) override;
  unsigned char* allocate_buffer(unsigned size) override;
  void free_buffer(unsigned char* buffer) override;
  bool advance_frame() override;
  // Always true.
  bool on_event(const rollback_session::Event& event) override;
  // True once the game runs or with no players listed; otherwise every
  // listed player needs a record whose avatar sprite exists and is not 1 x 1.
  bool is_ready_to_start() override;
};

extern KZSessionListener kzSessionListener;

}  // namespace Rollback
