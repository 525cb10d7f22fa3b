// Calls the twenty rollback built-ins through the registry in short
// sequences, with arbitrary argument counts and kinds (texts, numbers, NaN
// and huge values, arrays, bools, undefined, structs, object and instance
// ids), from a managed instance, an unmanaged one or none, with errors raised
// or suppressed; between calls a byte may start the game running as the
// session's GameRunning event does, so the reads of a running game are
// reached too. Script errors are answers; anything the sanitizers see is a
// fault. Every input starts from no game.
//
// Input: a byte for error suppression, then per call a byte choosing the
// built-in (or the running switch), a byte for self, a byte giving the
// argument count, then the arguments.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Base/QJRandom.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Function/Multiplayer/RollbackBuiltins.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Multiplayer/FrameStep.h"
#include "Files/Multiplayer/InputDefinition.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Multiplayer/RollbackListener.h"
#include "Files/Multiplayer/Session/SessionTypes.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Step/Step.h"
#include "Files/Variable/VariableAccess.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "fuzz/multiplayer/RollbackFuzzWorld.h"

namespace {

constexpr const char* kNames[] = {
    "rollback_use_manual_start",
    "rollback_use_late_join",
    "rollback_chat",
    "rollback_use_player_prefs",
    "rollback_set_player_prefs",
    "rollback_get_player_prefs",
    "rollback_define_player",
    "rollback_define_input",
    "rollback_define_mock_input",
    "rollback_define_input_frame_delay",
    "rollback_define_extra_network_latency",
    "rollback_create_game",
    "rollback_join_game",
    "rollback_start_game",
    "rollback_leave_game",
    "rollback_get_input",
    "rollback_get_info",
    "rollback_use_random_input",
    "rollback_display_events",
    "rollback_sync_on_frame",
};
constexpr int kNameCount = sizeof kNames / sizeof kNames[0];

QJRValue RollbackArgument(Input& input) {
  switch (input.Byte() % 4) {
    case 0: {  // a struct of a few labelled key codes
      QJObjectBase* keys = Rollback::AllocateGenericObject();
      const int members = input.Byte() % 4;
      static const char* const kLabels[] = {"left", "right", "fire", "jump"};
      for (int i = 0; i < members; ++i) keys->Add(kLabels[i], static_cast<int>(input.Byte()), MEMBER_DEFAULT);
      RValue value;
      RValue_SetObject(&value, keys);
      return QJRValue(value);
    }
    case 1:  // object indices and instance ids, some missing
      return QJRValue(
          static_cast<double>(input.Byte() % 2 == 0 ? input.Byte() % 5 : 100000 + input.Byte() % 6));
    default:
      return Argument(input, 0);
  }
}

void EndGame() {
  Rollback::reset_game_state();
  Rollback::MultiplayerVars_ResetAll();
  Rollback::InputDefinition_Reset();
  SetStepFunction(nullptr);
  Runner_EndRollbackMultiplayerGame();
  SetInRollbackMultiplayer(false);
  g_enableManagedObjects = false;
  g_randomSeedGuard = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int sprites = [] {
    rollback_fuzz::LoadWorld();
    Rollback::InitMultiplayerFunctions();
    return Sprite_Number();
  }();
  EnsureTestObjectContainer();
  CRoom* room = rollback_fuzz::FreshRoom();
  std::vector<CInstance*> callers;
  for (CInstance* i = room->m_Active.first(); i != nullptr; i = i->m_pRoomNext) callers.push_back(i);
  Input input(data, size);
  g_fSuppressErrors = (input.Byte() & 1) != 0;
  for (int call = 0; call < 8; ++call) {
    const uint8_t pick = input.Byte();
    if (pick == 255) {
      if (Rollback::multiplayer != nullptr && !Rollback::multiplayerVars.game_running) {
        rollback_session::Event running;
        running.code = rollback_session::GameRunning;
        running.player = 0;
        Rollback::kzSessionListener.on_event(running);
      }
      continue;
    }
    const char* name = kNames[pick % kNameCount];
    const uint8_t who = input.Byte() % (callers.size() + 1);
    CInstance* self = who < callers.size() ? callers[who] : nullptr;
    const int count = input.Byte() % 5;
    std::vector<QJRValue> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(RollbackArgument(input));
    std::vector<RValue*> pointers;
    for (QJRValue& argument : arguments) pointers.push_back(&argument);
    QJRValue result;
    try {
      QJKZL_CallLegacyFunction(self, self, result, count, Function_FindBuiltin(name), pointers.data());
    } catch (const QJKZLException&) {
    }
  }
  EndGame();
  g_fSuppressErrors = false;
  ScriptErrors_Reset();
  // The avatar sprites the players' records made.
  while (Sprite_Number() > sprites) Sprite_DropLast();
  NurseryReset();
  SweepUnreachableForTest();
  return 0;
}
