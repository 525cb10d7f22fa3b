// What the planning slots' drawing tests add to the hand's test world: the
// screen stack (a background whose y_telas the test sets), the two-step
// popup's fields, slots made by botao_id with the snap methods the game binds
// and the markers the test gives, and the camera as the tests place it.
// Drawing built-ins record; the outline, text-state and card-drawing scripts
// are logged by each test as it needs them.
#pragma once

#include <string>
#include <vector>

#include "Files/Code/QJRValue.h"
#include "tests/game/code/cards/HandWorld.h"
#include "tests/game/code/world/PlacementWorld.h"

namespace slots_world {

class SlotsTest : public hand_world::HandTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  QJRValue background, counters;
  // A slot of the focus id with empty markers, or the day and night markers
  // [character, period] given as sprite pairs; a proxy (25 to 27) stands for
  // the fixture's real slot of its role.
  QJRValue MakeSlot(double id);
  // The camera's centre and half sizes, and the screen stack's offset.
  static void Camera(double x, double y, double halfWidth = 1280, double halfHeight = 720);
  void SetScreens(double yTelas);
  // The popup: open (em_popup_de its id) or closed, enlarged or not.
  void SetPopup(bool open, bool enlarged);
  static void SetTextureSize(double size);

  static QJRValue Get(const QJRValue& target, const char* name);
  static void Set(const QJRValue& target, const char* name, const QJRValue& value);
  // The numbers of a logged call, texts skipped.
  static std::vector<double> Numbers(const std::string& call);

 private:
  std::vector<QJRValue> made_;
  placement_world::KeptGlobals kept_{"cam_x", "cam_y", "xMEIO", "yMEIO", "pontos_de_bencao"};
};

}  // namespace slots_world
