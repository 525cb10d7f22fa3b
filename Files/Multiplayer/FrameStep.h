// The frame step of a rollback game, installed in place of the default step
// while a game exists. It runs the default step's phases itself and, between
// them, pumps the session, hands it the local input, runs the synchronised
// update with every player's input and draws under the managed-object
// guard. The update draws its random numbers from the game's own generator
// state, the draw phase from the runner's. Main thread only.
#pragma once

#include "Files/Base/QJRandom.h"

class QJObjectBase;
struct DefaultSteps;

namespace Rollback {

constexpr int kEventOther = 7;
constexpr int kRollbackStartEvent = 77;
constexpr int kRollbackEvent = 78;

extern const char* const kGuardDrawText;
extern const char* const kGuardBeforeStartText;

void Multiplayer_Step(DefaultSteps& steps);
// Input, the hand-over to the session and the frame advance of one real frame.
void Multiplayer_Step_Update();
// One synchronised frame (also the listener's re-simulation); true when the
// frame advanced.
bool Multiplayer_Step_Advance();

void OverrideRndState(RndState& main, RndState& game);
void RestoreRndState(RndState& main, RndState& game);

// Raise the rollback start event (id 0) and the rollback event.
void Multiplayer_Call_Started(QJObjectBase* param);
void Multiplayer_Call_Event(long long id, QJObjectBase* param);
// A new empty script struct the collector owns.
QJObjectBase* AllocateGenericObject();

// Sets the image index of every living managed instance of the room to 0.
void StartManagedInstances();

}  // namespace Rollback
