// A rollback game in the headless room of RollbackWorld, started the way
// the game-creation built-in starts one (session, players, the rollback
// frame step), with the step's phases and the rollback events recorded.
#pragma once

#include <string>
#include <vector>

#include "Files/Multiplayer/Session/SessionTypes.h"
#include "tests/Files/Multiplayer/LocalGame.h"
#include "tests/Files/Multiplayer/RollbackWorld.h"

namespace rollback_test {

// One raised rollback event: its subtype (77 start, 78 event), the id and the
// parameter struct's members as "name=value" texts, sorted.
struct RaisedEvent {
  int subtype = 0;
  long long id = 0;
  std::vector<std::string> members;
};

class RollbackGame : public RollbackWorld {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The phases run since the last call: "begin", "io", "update", "draw", "end".
  std::vector<std::string> TakePhases();
  // One frame of the frame loop: the step, then the pending room change.
  void Frame();

  static std::vector<RaisedEvent>& Raised();
};

// The members of a struct as "name=value" texts (numbers as %g, texts quoted,
// bools as true/false, undefined as undefined), sorted (member order
// follows the order names were first used in the process).
std::vector<std::string> Members(QJObjectBase* object);
std::vector<RaisedEvent>& RollbackGame_Raised();

}  // namespace rollback_test
