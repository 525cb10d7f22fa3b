/*
 * Default answers for the optional backend operations, so a concrete backend has to supply only
 * the five pure virtual ones. No body here reads its arguments, changes state or logs, so the
 * return value is all a caller learns.
 */
#include "Files/Multiplayer/Session/Backend.h"

namespace rollback_session {

SessionResult Backend::DisconnectPlayer(int) { return Ok; }
// The stats are left untouched although the answer is Ok, so the caller reads back whatever they
// held before.
SessionResult Backend::GetNetworkStats(NetworkStats&, int) { return Ok; }
SessionResult Backend::SetFrameDelay(int) { return Unsupported; }
SessionResult Backend::SetDisconnectTimeout(int) { return Unsupported; }
SessionResult Backend::SetDisconnectNotifyStart(int) { return Unsupported; }
SessionResult Backend::SetReportChecksum(bool) { return Unsupported; }
SessionResult Backend::UseRandomInput(bool) { return Unsupported; }
SessionResult Backend::SyncOnFrame(bool) { return Unsupported; }
SessionResult Backend::StartGame() { return Unsupported; }
SessionResult Backend::SendChatMsg(const char*, int) { return Unsupported; }
SessionResult Backend::SetPlayerPrefs(char*, unsigned) { return Unsupported; }
SessionResult Backend::SetPlayerPrefs(char*, unsigned, unsigned) { return Unsupported; }
SessionResult Backend::SetPlayerToken(const char*) { return Unsupported; }
SessionResult Backend::SetExtraNetworkLatency(int) { return Unsupported; }
int Backend::GetLastConfirmedFrame() { return -1; }
void Backend::UpdateStats(Stats&) {}

}  // namespace rollback_session
