// The offered cards' number rules on plain doubles (not a script of the
// game): the band a count of cards takes, each card's target place and
// scale, one navigation command's effect on the focus and the selection,
// and the mouse's pick. obj_planejamento_cartas_ofertadas asks these, so
// they can be checked on their own.
#pragma once

#include <vector>

namespace game_code {

// The focus ids the offer reads or hands over.
inline constexpr double kOfferFocusNone = 0, kOfferFocusDayBanner = 1, kOfferFocusHand = 13, kOfferFocus = 15,
                        kOfferFocusReroll = 18;
// A card's surface at scale 1.
inline constexpr double kOfferCardWidth = 605, kOfferCardHeight = 858;
// Cards per row: indices 0 to 6 form the first row.
inline constexpr int kOfferRow = 7;

// The band after the count table: its left edge, top, width, the cards'
// scale and the selected card's scale.
struct OfferBand {
  double x0 = 0, y0 = 0, w = 0, s = 0, sSel = 0;
};
// From the view's centre (camX, camY) and half width.
OfferBand OfferBandFor(int n, double camX, double camY, double halfWidth);

// Where card i heads: its top-left corner and scale. The selected card (sel,
// -1 for none) is enlarged about the centre of its place.
struct OfferPlace {
  double x = 0, y = 0, scale = 0;
};
std::vector<OfferPlace> OfferTargets(const OfferBand& band, int n, int sel);

// The offer's navigation commands, as comando_check numbers them.
enum OfferCommand {
  kOfferLeft = 0,
  kOfferRight = 1,
  kOfferUp = 2,
  kOfferDown = 3,
  kOfferNext = 7,
  kOfferPrevious = 8
};
// One pressed command against the focus and selection: what they become,
// whether the offer consumed the command (the focus was the offer's or
// nobody's) and whether the hand's carta_selecionar_primeira runs after.
struct OfferMove {
  double focus = 0;
  int sel = -1;
  bool consumed = false;
  bool selectFirstInHand = false;
};
OfferMove OfferNavigate(double focus, int sel, int n, bool handEmpty, int command);

// The card under the pointer, the last that holds it (of overlapping cards
// the higher index); -1 for none. Edges belong to the card.
int OfferHover(const std::vector<OfferPlace>& cards, double mouseX, double mouseY);
// The mouse's pass: the selection becomes the card under the pointer; the
// offer takes the focus over a card and drops it only when it held it.
struct OfferPick {
  double focus = 0;
  int sel = -1;
};
OfferPick OfferMouse(double focus, int hover);

}  // namespace game_code
