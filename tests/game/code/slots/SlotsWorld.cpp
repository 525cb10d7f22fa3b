/*
 * Builds the game objects that the slot and popup drawing tests run against, on top of the hand's
 * fixture, and removes them afterwards. SetUp makes the background and counters and puts popup and
 * camera in a known state; a test then adds slots with MakeSlot and moves the rest with the small
 * setters. Set and Get go through the game's own variable access, so a test and the Draw code meet
 * in the same instance variables. Numbers turns a recorded call back into values to compare.
 */
#include "tests/game/code/slots/SlotsWorld.h"

#include <cstdlib>
#include <cstring>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

RValue& kzl_Script_slot_x_encaixe(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kzl_Script_slot_y_encaixe(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

namespace slots_world {

namespace {

using game_world::Builtin;

QJRValue SlotsCreate(hand_world::Object object) {
  return Builtin("instance_create_depth", {0.0, 0.0, 0.0, double(hand_world::ObjectIndex(object))});
}

// Wraps the function as a method value tied to the target's live instance and stores it under the
// name, so game code that calls that variable runs the real snap function.
void SlotsBind(const QJRValue& target, const char* name, PFUNC_QJC function) {
  QJRValue method;
  QJSetScriptRef(&method, function, game_code::LiveInstance(target));
  SlotsTest::Set(target, name, method);
}

}  // namespace

void SlotsTest::SetUp() {
  HandTest::SetUp();
  game_world::RecordBuiltins({"draw_self"});
  background = SlotsCreate(hand_world::kBackground);
  counters = SlotsCreate(hand_world::kCounters);
  // At this offset and camera y 720, slot 21 is expected at y 720 - 663 - 2560 + 2560 = 57.
  Set(background, "y_telas", -2560.0);
  Set(popup, "estou_grande", false);
  Set(popup, "borda", 0.0);
  Camera(1280, 720);
  // Drops what the setup itself recorded, so that a test's log starts empty.
  game_world::TakeCalls();
}

// The slots and the two instances made here go before the base fixture is torn down, the reverse
// of the order in SetUp.
void SlotsTest::TearDown() {
  for (const QJRValue& instance : made_) Builtin("instance_destroy", {instance});
  made_.clear();
  Builtin("instance_destroy", {background});
  Builtin("instance_destroy", {counters});
  HandTest::TearDown();
}

QJRValue SlotsTest::MakeSlot(double id) {
  const QJRValue slot = SlotsCreate(hand_world::kSlot);
  made_.push_back(slot);
  Set(slot, "botao_id", id);
  Set(slot, "carta_encaixada", -4.0);
  // Ids 25 to 27 map to slots[0] to slots[2], so 26 stands for slots[1]; a lower id gets -4,
  // GameMaker's noone.
  Set(slot, "meu_slot_real", id >= 25 ? slots[int(id) - 25] : QJRValue(-4.0));
  Set(slot, "spr_identifica_slot_personagem", game_world::Array({-1.0, -1.0}));
  Set(slot, "spr_identifica_turno", game_world::Array({-1.0, -1.0}));
  SlotsBind(slot, "x_encaixe", kzl_Script_slot_x_encaixe);
  SlotsBind(slot, "y_encaixe", kzl_Script_slot_y_encaixe);
  // The slot's sprite variant is the current one: nothing to re-pick.
  Set(slot, "texture_size_atual", game_world::Global("ram_texture_size"));
  return slot;
}

void SlotsTest::Camera(double x, double y, double halfWidth, double halfHeight) {
  game_world::SetGlobal("cam_x", x);
  game_world::SetGlobal("cam_y", y);
  game_world::SetGlobal("xMEIO", halfWidth);
  game_world::SetGlobal("yMEIO", halfHeight);
}

void SlotsTest::SetScreens(double yTelas) { Set(background, "y_telas", yTelas); }

void SlotsTest::SetPopup(bool open, bool enlarged) {
  Set(controller, "em_popup_de", open ? popup : QJRValue(-4.0));
  Set(popup, "estou_grande", enlarged);
}

void SlotsTest::SetTextureSize(double size) { game_world::SetGlobal("ram_texture_size", size); }

QJRValue SlotsTest::Get(const QJRValue& target, const char* name) {
  QJMemberName member(name);
  return game_code::TargetVariable(target, member);
}

void SlotsTest::Set(const QJRValue& target, const char* name, const QJRValue& value) {
  QJMemberName member(name);
  game_code::SetTargetVariable(target, member, value);
}

// Reads from after the first parenthesis to the first closing one outside a text: f("25", 100,
// undefined, 0.6) gives {100, 0.6}, so positions in the result shift when an argument is a text or
// undefined.
std::vector<double> SlotsTest::Numbers(const std::string& call) {
  std::vector<double> numbers;
  const char* p = call.c_str() + call.find('(') + 1;
  while (*p != '\0' && *p != ')') {
    if (*p == '"') {
      p = std::strchr(p + 1, '"') + 1;
    } else if (std::strncmp(p, "undefined", 9) == 0) {
      p += 9;
    } else {
      char* end = nullptr;
      const double value = std::strtod(p, &end);
      if (end != p) {
        numbers.push_back(value);
        p = end;
        continue;
      }
      // Steps over a character that starts no number, which includes the comma left behind by the
      // number just read.
      ++p;
    }
    while (*p == ',' || *p == ' ') ++p;
  }
  return numbers;
}

}  // namespace slots_world
