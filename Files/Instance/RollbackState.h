// The rollback session's frame counters, as the room and instance
// destruction read them. The rollback session writes them; outside a
// rollback game both frames stay -1. (Its managed-object guard lives with
// variable access, which checks it too: Files/Variable/VariableAccess.h.)
#pragma once

#include <cstdint>

void SetCurrentRollbackFrame(int64_t frame);
int64_t GetCurrentRollbackFrame();
void SetConfirmedRollbackFrame(int64_t frame);
int64_t GetConfirmedRollbackFrame();
void SetInRollbackMultiplayer(bool on);
bool GetInRollbackMultiplayer();
// Back to the start values (frames -1, not in a rollback game).
void Rollback_Reset();
