// The character banner's three icon rows (weapons, passive items and
// modifiers) as number rules on plain values (not a script of the game):
// where one navigation command takes a row's selection or which neighbour
// the focus passes to, where each entry's slot lies for a count of entries
// with the banner expanded or collapsed, and which entry the pointer is
// over. The rows' grids differ for every count band, so the moves and the
// layouts are tables keyed by the entry count, walked by one small function
// each. obj_planejamento_banner_icons_armas, _itens and _modificadores ask
// these, so they can be checked on their own.
#pragma once

#include <span>

namespace game_code {

enum class BannerRow { kWeapons, kItems, kModifiers };

// Where a command sends the focus. kStay: the focus stays on the row.
// kBack is the banner's back button; the others are the banner's rows.
enum class RowTarget { kStay, kBack, kWeapons, kItems, kModifiers };
// The entry the receiving row selects: its first, or its last (length - 1,
// -1 when it holds none). Meaningless for kStay and kBack.
enum class RowPick { kFirst, kLast };

// One pressed command's effect on a focused row, from its selection
// (-1 = none) and its entry count n >= 0.
struct RowMove {
  int selection = -1;  // the row's selection afterwards; -1 after a hand-over
  RowTarget to = RowTarget::kStay;
  RowPick pick = RowPick::kFirst;
  bool consumes = true;  // the command takes the step's input
};
// command is one of comando_check's numbers (kCmd* in Slots.h): left,
// right, up, down, next and previous move; confirm and the mouse button
// only consume; any other command changes nothing and consumes nothing.
// The tables follow the grid of the expanded banner: rows only navigate
// while it is expanded.
RowMove BannerRowNavigate(BannerRow row, double command, int selection, int n);

// The hand-over of a row's forward commands (right, down, next) and of its
// backward ones (up, left, previous), as an empty row passes the focus on.
// to is never kStay.
RowMove BannerRowForward(BannerRow row);
RowMove BannerRowBackward(BannerRow row);

// The focus ids of a banner's widgets (Slots.h), by period.
double BannerRowFocus(BannerRow row, bool day);
// The focus id a hand-over lands on; kStay gives the row's own.
double BannerRowTargetFocus(BannerRow row, RowTarget to, bool day);

// An entry's slot: its offsets from the banner's position and its scale.
struct RowSlot {
  double x = 0, y = 0, scale = 1;
};
// Where an entry's slot starts before any draw placed it.
inline constexpr RowSlot kRowSlotStart{280, 150, 1};

struct RowLayoutBand;  // a count band's rule and constants
// The slots of n entries, in index order: one Next() per entry, for as
// many entries as there are (no limit on n). Walks the row's layout rule
// for the count and banner state without allocating.
class RowLayoutWalk {
 public:
  RowLayoutWalk(BannerRow row, bool expanded, int n);
  RowSlot Next();

 private:
  const RowLayoutBand* band_ = nullptr;
  int n_ = 0, index_ = 0, column_ = 0, limit_ = 0, rowCounter_ = 0;
  double centre_ = 0, top_ = 0, width_ = 0, offset_ = 0;
};
// The same, into slots[0 .. n - 1] (slots.size() >= n).
void BannerRowLayout(BannerRow row, bool expanded, int n, std::span<RowSlot> slots);

// The seconds a drawn slot takes to reach its target (lerp_delta_time's
// time): almost still until the banner's opening has passed frame 4.
double BannerRowGlideSeconds(bool expanded, double bannerFrame);

// The pointer over the entry at slot, drawn at banner (bannerX, bannerY):
// the weapons and modifiers test a circle, the items a rectangle, both
// about the frame's middle (107 s, 111 s), edges included, in the
// runtime's single precision as point_in_circle and point_in_rectangle.
bool BannerRowHit(BannerRow row, double bannerX, double bannerY, const RowSlot& slot, double mouseX,
                  double mouseY);
// The highest index whose entry the pointer is over, -1 for none.
int BannerRowHover(BannerRow row, double bannerX, double bannerY, std::span<const RowSlot> slots,
                   double mouseX, double mouseY);

// Drawing: the weapon icon sits this far into its frame, times the scale;
// items and modifiers draw theirs at the frame's origin.
inline constexpr double kRowWeaponIconDx = 107, kRowWeaponIconDy = 116;
// The selection outline: colour and pulsing width.
inline constexpr double kRowOutlineColour = 4233445, kRowOutlineMin = 8, kRowOutlineMax = 13;

}  // namespace game_code
