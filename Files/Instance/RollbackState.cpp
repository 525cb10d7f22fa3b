/*
 * Keeps the two frame counters and the multiplayer flag as file-level state shared by the whole
 * program; the setters store what they are given, without comparing the two frames.
 */
#include "Files/Instance/RollbackState.h"

namespace {
constexpr int64_t kNoFrame = -1;
int64_t g_CurrentRollbackFrame = kNoFrame;
int64_t g_ConfirmedRollbackFrame = kNoFrame;
bool g_InRollbackMultiplayer = false;
}  // namespace

void SetCurrentRollbackFrame(int64_t frame) { g_CurrentRollbackFrame = frame; }
int64_t GetCurrentRollbackFrame() { return g_CurrentRollbackFrame; }
void SetConfirmedRollbackFrame(int64_t frame) { g_ConfirmedRollbackFrame = frame; }
int64_t GetConfirmedRollbackFrame() { return g_ConfirmedRollbackFrame; }
void SetInRollbackMultiplayer(bool on) { g_InRollbackMultiplayer = on; }
bool GetInRollbackMultiplayer() { return g_InRollbackMultiplayer; }

// Repeats the initial values above, so a variable added there needs a line here too.
void Rollback_Reset() {
  g_CurrentRollbackFrame = kNoFrame;
  g_ConfirmedRollbackFrame = kNoFrame;
  g_InRollbackMultiplayer = false;
}
