// What the hand display's tests add to the test world: the planning screen's
// neighbours of the hand as objects without code (the controller, the
// selectable-kinds object, the activation button, the two-step popup, the
// card slot and the effects controller; the background and the counters for
// the slots' drawing tests, slots/SlotsWorld.h), placed after obj_carta; and a
// fixture that makes one of each, with three slots, a holder set up by
// cartas_em_maos_draw_init, the neighbours' fields and methods as the tests
// set them, and the game's commands and mouse as the tests inject them.
// Global functions can be replaced by logging doubles whose calls join the
// world's recorded calls.
#pragma once

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Files/Code/QJRValue.h"
#include "tests/game/code/cards/CardWorld.h"
#include "tools/gamedata/CodeWriter.h"
#include "tools/gamedata/ObjectWriter.h"

namespace hand_world {

// The objects, in the order they follow the world's others.
enum Object {
  kController,
  kSelectableKinds,
  kActivateButton,
  kPopup,
  kSlot,
  kEffects,
  kHolder,
  // For the slots' drawing tests: the screen stack and the counters.
  kBackground,
  kCounters,
};
// The object's index in the world.
int ObjectIndex(Object object);

void AddHandWorld(gamedata::ObjectListSpec& objects);

// Global functions replaced by doubles while the scope lasts: each call is
// logged "name(arg, ...)" among the world's recorded calls and answers what
// the answer function gives (undefined by default).
class LoggedGlobals {
 public:
  using Answer = QJRValue (*)(int argc, RValue** args);
  explicit LoggedGlobals(std::initializer_list<std::pair<const char*, Answer>> globals);
  ~LoggedGlobals();
  LoggedGlobals(const LoggedGlobals&) = delete;
  LoggedGlobals& operator=(const LoggedGlobals&) = delete;
};

// The calls among `calls` to one of `names`.
std::vector<std::string> Only(const std::vector<std::string>& calls, std::set<std::string> names);

class HandTest : public card_world::CardTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // The planning neighbours' instances.
  QJRValue controller, kinds, button, popup, effects, holder;
  QJRValue slots[3];  // day, night, special

  // A card of the kind made into the test's hand of player 0 (unordered).
  QJRValue AddCard(double kind);
  // The visible hand's position cache of player 0.
  QJRValue Cache();
  // The holder's field, and the focus.
  QJRValue HolderField(const char* name);
  void SetHolderField(const char* name, const QJRValue& value);
  double Focus();
  void SetFocus(double focus);
  double Selection();
  void SetSelection(double selection);
  // holder.method(arguments).
  void HolderMethod(const char* name, std::initializer_list<QJRValue> arguments = {});
  // cartas_em_maos_draw(0, X, Y, L) on the holder, with a frame time.
  void Draw(double x = 310, double y = 950, double width = 800);
  // The global function `name` called with the holder as self.
  void HolderMethodOnGlobal(const char* name, std::initializer_list<QJRValue> arguments);

  // What the tests inject: commands held, pressed or released this step (by
  // command number), the mouse and its owner; kinds that may not be picked.
  static std::set<int>& Held();
  static std::set<int>& Pressed();
  static std::set<int>& Released();
  static double& MouseX();
  static double& MouseY();
  static std::set<double>& UnselectableKinds();
  // Slot geometry: every slot's circle of radius 100 around (middle x, y),
  // snapping to (snap x, y); its encaixar_carta calls, "slot(card)".
  struct SlotPlace {
    double middleX, middleY, snapX, snapY;
  };
  static SlotPlace& Place(int slot);
  static std::vector<std::string>& Snaps();
};

}  // namespace hand_world
