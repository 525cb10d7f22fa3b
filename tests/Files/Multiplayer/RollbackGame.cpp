/*
 * Records what a rollback game does while it steps: the step hooks append phase names to one list,
 * and the Other event callback appends raised events to another. Both lists are function-local
 * statics, so callbacks without captures can reach them and they outlive a single test. SetUp
 * therefore empties them, and TakePhases drains the phase list between checks.
 */
#include "tests/Files/Multiplayer/RollbackGame.h"

#include <algorithm>
#include <cstdio>

#include "Files/Base/QJRandom.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Multiplayer/FrameStep.h"
#include "Files/Multiplayer/InputDefinition.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Multiplayer/Session/Session.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

namespace rollback_test {

namespace {

std::vector<std::string>& Phases() {
  static std::vector<std::string> phases;
  return phases;
}

// Copies the id and parameters out of multiplayerVars during the callback and turns the struct
// into text, so a record doesn't depend on the struct afterwards. Each obj_unit instance that
// receives the event adds its own record.
void RecordRaised(CInstance*, int subtype) {
  RaisedEvent raised;
  raised.subtype = subtype;
  raised.id = Rollback::multiplayerVars.event_id;
  raised.members = Members(Rollback::multiplayerVars.event_param);
  RollbackGame_Raised().push_back(raised);
}

}  // namespace

std::vector<RaisedEvent>& RollbackGame_Raised() {
  static std::vector<RaisedEvent> raised;
  return raised;
}

// A null object or one without a variable map gives an empty list. A real 2.5 stored under x
// becomes "x=2.5".
std::vector<std::string> Members(QJObjectBase* object) {
  std::vector<std::string> texts;
  if (object == nullptr || object->m_qjvarsMap == nullptr) return texts;
  StructVarsMap* map = object->m_qjvarsMap;
  for (int i = 0; i < map->capacity(); ++i) {
    const StructVarsMap::Element& element = map->ElementAt(i);
    // The loop walks the map's whole capacity, so unused slots, marked by hash 0, have to be
    // skipped before their cell is dereferenced.
    if (element.hash == 0) continue;
    const RValue& value = *element.cell;
    std::string text = std::string(Code_Variable_Find_Name(object, element.id)) + "=";
    char number[64];
    switch (value.Kind()) {
      case VALUE_REAL:
        // %g keeps six significant digits, so 1234567 reads as 1.23457e+06 here, while the integer
        // kinds print in full.
        std::snprintf(number, sizeof number, "%g", value.val);
        text += number;
        break;
      case VALUE_INT32:
        text += std::to_string(value.v32);
        break;
      case VALUE_INT64:
        text += std::to_string(value.v64);
        break;
      case VALUE_BOOL:
        text += value.val != 0 ? "true" : "false";
        break;
      case VALUE_STRING:
        text +=
            "\"" + std::string(RValue_StringText(&value) != nullptr ? RValue_StringText(&value) : "") + "\"";
        break;
      case VALUE_UNDEFINED:
        text += "undefined";
        break;
      default:
        text += "kind " + std::to_string(value.Kind());
    }
    texts.push_back(text);
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

// The base must run first: it clears OnOther, and it leaves rollback switched on at frame 10,
// which the calls below turn back to off and frame -1.
void RollbackGame::SetUp() {
  RollbackWorld::SetUp();
  Rollback::InputDefinition_Reset();
  Rollback::MultiplayerVars_ResetAll();
  SetInRollbackMultiplayer(false);
  SetCurrentRollbackFrame(-1);
  Phases().clear();
  Raised().clear();
  OnOther() = RecordRaised;
  StepHooks& hooks = Step_Hooks();
  hooks.forceRenderStates = [] { Phases().push_back("begin"); };
  hooks.startInput = [] { Phases().push_back("io"); };
  hooks.networking = [] { Phases().push_back("update"); };
  hooks.drawRoom = [] { Phases().push_back("draw"); };
  hooks.collect = [] { Phases().push_back("end"); };
}

void RollbackGame::TearDown() {
  Rollback::MultiplayerVars_ResetAll();
  Rollback::InputDefinition_Reset();
  SetStepFunction(nullptr);
  Runner_EndRollbackMultiplayerGame();
  g_enableManagedObjects = false;
  g_randomSeedGuard = false;
  g_nManagedObjectGuard = 0;
  RollbackWorld::TearDown();
}

std::vector<std::string> RollbackGame::TakePhases() {
  // A moved-from vector has unspecified contents, so the clear below is what guarantees an empty
  // list for the next call.
  std::vector<std::string> phases = std::move(Phases());
  Phases().clear();
  return phases;
}

void RollbackGame::Frame() {
  DoAStep();
  DoAStep_CheckRoomChange();
}

std::vector<RaisedEvent>& RollbackGame::Raised() { return RollbackGame_Raised(); }

}  // namespace rollback_test
