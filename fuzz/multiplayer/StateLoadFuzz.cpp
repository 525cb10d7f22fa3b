// Arbitrary bytes as a saved frame from another machine (no instance id
// list), loaded by the session listener into a room of two; with the first
// byte's bit 0 set the rest is first inflated as a compressed state. A state
// that does not fit is refused before anything changes: the frame must then
// be the one before. Anything the sanitizers see is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Multiplayer/InputDefinition.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Multiplayer/RollbackListener.h"
#include "fuzz/multiplayer/RollbackRoomsFuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    rollback_rooms_fuzz::LoadWorld();
    Rollback::MakeDefaultInputDefinition();
    Rollback::InitInputBuffers(2);
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  g_fSuppressErrors = (data[0] & 2) != 0;
  rollback_rooms_fuzz::FreshRoom();
  Rollback::multiplayerVars.current_frame = 77;
  SetCurrentRollbackFrame(77);

  std::vector<uint8_t> state(data + 1, data + size);
  unsigned char* inflated = nullptr;
  if ((data[0] & 1) != 0) {
    unsigned inflatedSize = 0;
    if (!Rollback::kzSessionListener.decompress_game_state(state.data(), unsigned(state.size()), inflated,
                                                           inflatedSize))
      return 0;
    state.assign(inflated, inflated + inflatedSize);
    Rollback::kzSessionListener.free_buffer(inflated);
  }
  state.push_back(0);  // never an empty vector; the extra byte is not part of the state
  bool loaded = false;
  try {
    loaded = Rollback::kzSessionListener.load_game_state(state.data(), int(state.size() - 1), nullptr, 0);
  } catch (const QJKZLException&) {
    loaded = true;  // a script error of the restore itself: the state had been checked and taken
  }
  if (!loaded && Rollback::multiplayerVars.current_frame != 77) std::abort();
  Run_Room->RemoveMarked(true);
  CInstance::ms_provisionallyDeadCount = 0;
  ScriptErrors_Reset();
  return 0;
}
