// Reads the local devices into the local player's packed record once per
// real frame, and turns a player's committed record into the script struct
// that rollback_get_input answers: a digital input gives its label and the
// label with "_pressed" and "_released"; an analogue or position input its
// label alone. Gamepad inputs come from gamepad 0 only, and only while it is
// connected. Main thread only.
#pragma once

#include <map>
#include <string>

#include "Files/Multiplayer/InputDefinition.h"

class QJObjectBase;

namespace Rollback {

// Fills local_input from the devices and answers it.
InputBuffer* PollInput();
// A new struct of the player's inputs; with use_mocks (a sync test) a mock
// definition of the player reads the live devices instead. Script error for
// a player outside the game's players.
QJObjectBase* CreateInputStruct(int player, bool use_mocks);

// The value of code at position, most significant bit first; position moves
// on by the code's width.
unsigned ReadBits(InputBuffer& buffer, int code, int& position);
// The low count bits of value into local_input at position, most
// significant bit first.
void WriteLocalBits(int value, int count, int position);
// Writes key unless it already holds a non-zero value from an earlier entry:
// of several entries under one label the first non-zero one wins.
void SetIfZeroOrUnset(QJObjectBase* s, std::map<std::string, float>& written, const std::string& key,
                      float value);

}  // namespace Rollback
