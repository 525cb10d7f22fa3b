/*
 * Sets up the script side of multiplayer in one call: the multiplayer variables are installed
 * first, then each rollback_ name is tied to its handler through Function_Add. Nothing is returned
 * or checked here.
 */
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Multiplayer/RollbackBuiltins.h"

// Being defined with a qualified name, this function must already be declared in namespace
// Rollback by an included header. Unqualified names in the body are looked up in that namespace
// before the global one, so a handler added here must be declared in one of those two places.
void Rollback::InitMultiplayerFunctions() {
  InstallMultiplayerVariables();
  Function_Add("rollback_use_manual_start", F_RollbackUseManualStart, 0, true);
  Function_Add("rollback_use_late_join", F_RollbackUseLateJoin, 0, true);
  Function_Add("rollback_chat", F_RollbackChat, 2, true);
  Function_Add("rollback_use_player_prefs", F_RollbackUsePlayerPrefs, 1, true);
  Function_Add("rollback_set_player_prefs", F_RollbackSetPlayerPrefs, 1, true);
  Function_Add("rollback_get_player_prefs", F_RollbackGetPlayerPrefs, 1, true);
  Function_Add("rollback_define_player", F_RollbackDefinePlayer, 1, true);
  Function_Add("rollback_define_input", F_RollbackDefineInput, 1, true);
  Function_Add("rollback_define_mock_input", F_RollbackDefineMockInput, 1, true);
  Function_Add("rollback_define_input_frame_delay", F_RollbackDefineInputFrameDelay, 1, true);
  Function_Add("rollback_define_extra_network_latency", F_RollbackDefineExtraNetworkLatency, 1, true);
  Function_Add("rollback_create_game", F_RollbackCreateGame, 1, true);
  Function_Add("rollback_join_game", F_RollbackJoinGame, 1, true);
  Function_Add("rollback_start_game", F_RollbackStartGame, 1, true);
  Function_Add("rollback_leave_game", F_RollbackLeaveGame, 1, true);
  Function_Add("rollback_get_input", F_RollbackGetInput, 1, true);
  Function_Add("rollback_get_info", F_RollbackGetInfo, 1, true);
  Function_Add("rollback_use_random_input", F_RollbackUseRandomInput, 1, true);
  Function_Add("rollback_display_events", F_RollbackDisplayEvents, 1, true);
  Function_Add("rollback_sync_on_frame", F_RollbackSyncOnFrame, 1, true);
}
