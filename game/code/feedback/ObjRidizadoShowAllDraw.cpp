// obj_ridizado_show_all's Draw GUI: while downloading only its message;
// then every shown entry with its animated, scrubbable preview, its texts
// and three click zones (the header cycles the status and reports it, the
// texts and the preview copy to the clipboard), the scroll thumb at the
// right edge, and the top bar with the five filters over all of it. Laid
// out for a GUI of 1920 x 1080; everything is recomputed every pass.
//
// Where the layout leaves a value undefined: a negative scrub position
// shows frame 0, an entry without the shown frame draws without a preview,
// and a list exactly 350 px tall (no range to scroll) stands the thumb at
// the top of its track.
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "Files/Code/GameCodeApi.h"
#include "game/code/feedback/FeedbackForm.h"
#include "game/code/feedback/FeedbackViewer.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;
using namespace feedback_viewer;

namespace {

// Draws the viewer in immediate mode: each pass lays out the entries anew and handles the pointer
// in the same code that draws. What lasts between passes lives in the instance: the shared
// animation position, the scroll and its limit, the two drag markers, the filter flags and the
// entries' statuses. The entries come first because their summed height gives the scroll limit the
// scroll bar needs, and the top bar comes last to cover what scrolls beneath it. A change made
// while handling the pointer mostly shows on the following pass.
constexpr double kSaFont = 1;
constexpr double kSaWhite = 16777215, kSaBarGrey = 2368548;
constexpr double kSaListEnd = 500, kSaBarHeight = 100, kSaZoneRight = 3000, kSaZoneLimitX = 1060;
constexpr double kSaTextGap = 15, kSaGap = 50, kSaScale = 0.75, kSaSeparation = 45, kSaWrap = 1500;
constexpr double kSaFrameBar = 5, kSaFrameBarHot = 15;
constexpr double kSaScreenWidth = 1920, kSaScreenHeight = 1080, kSaThumbWidth = 10, kSaThumbHeight = 50;
constexpr double kSaTrackTop = 100, kSaTrackBottom = 1030, kSaScrollColumn = 1900;
constexpr double kSaHighlight = 0.1, kSaFilterOn = 0.3, kSaFilterOff = 0.05;
constexpr double kSaLeft = 0, kSaCentre = 1, kSaTop = 0, kSaMiddle = 1;
constexpr double kSaKeySpace = 32;

QJBuiltin s_saSetFont("draw_set_font");
QJBuiltin s_saSetColour("draw_set_colour");
QJBuiltin s_saSetAlpha("draw_set_alpha");
QJBuiltin s_saSetHalign("draw_set_halign");
QJBuiltin s_saSetValign("draw_set_valign");
QJBuiltin s_saText("draw_text");
QJBuiltin s_saTextScaled("draw_text_transformed");
QJBuiltin s_saTextExtScaled("draw_text_ext_transformed");
QJBuiltin s_saRectangle("draw_rectangle");
QJBuiltin s_saSprite("draw_sprite");
QJBuiltin s_saStringWidth("string_width");
QJBuiltin s_saStringHeight("string_height");
QJBuiltin s_saStringHeightExt("string_height_ext");
QJBuiltin s_saGuiWidth("display_get_gui_width");
QJBuiltin s_saGuiHeight("display_get_gui_height");
QJBuiltin s_saMouseX("device_mouse_x_to_gui");
QJBuiltin s_saMouseY("device_mouse_y_to_gui");
QJBuiltin s_saButton("mouse_check_button");
QJBuiltin s_saPressed("mouse_check_button_pressed");
QJBuiltin s_saKeyboard("keyboard_check");
QJBuiltin s_saSpriteExists("sprite_exists");
QJBuiltin s_saSpriteWidth("sprite_get_width");
QJBuiltin s_saSpriteHeight("sprite_get_height");
QJBuiltin s_saArraySet("array_set");
QJBuiltin s_saClipboard("clipboard_set_text");
QJBuiltin s_saHttpPost("http_post_string");

template <size_t N, size_t... I>
QJRValue SaCallArray(QJBuiltin& builtin, CInstance* self, CInstance* other, std::array<QJRValue, N>& values,
                     std::index_sequence<I...>) {
  return Call(builtin, self, other, {&values[I]...});
}
// A built-in called with plain values.
template <class... A>
QJRValue SaCall(QJBuiltin& builtin, CInstance* self, CInstance* other, const A&... arguments) {
  std::array<QJRValue, sizeof...(A)> values{QJRValue(arguments)...};
  return SaCallArray(builtin, self, other, values, std::make_index_sequence<sizeof...(A)>{});
}

QJRValue SaGet(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()); }
double SaNumber(CInstance* self, QJMemberName& name) { return SaGet(self, name).asReal(); }
void SaSet(CInstance* self, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(self), name.Id(), value);
}

// Linear and unclamped: a value outside the source range lands outside the target range, so
// callers clamp where it matters. The source range must not be empty, as its length is the
// divisor. Pointer y 565 on the track 100 to 1030 gives 465 / 930 = 0.5, the middle of the scroll
// range.
double SaRemap(double value, double fromLow, double fromHigh, double toLow, double toHigh) {
  return toLow + (value - fromLow) / (fromHigh - fromLow) * (toHigh - toLow);
}

struct SaPointer {
  double x = 0, y = 0;
  bool held = false, pressed = false;
  // All four edges count as inside, so two rectangles that share an edge would both claim a
  // pointer standing on it.
  bool In(double x1, double y1, double x2, double y2) const {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
  }
};

std::string SaElement(CInstance* self, CInstance* other, const RValue& entry, int element) {
  if (element >= Length(entry)) return "";
  return Text(self, other, entry.pRefArray->m_Array[element]);
}

// An entry is hidden as soon as either its tipo or its status has its filter off: a BUG with
// status "novo" needs both of those on. Texts that match none of the five names are not filtered
// at all.
bool SaFiltered(CInstance* self, const std::string& tipo, const std::string& status) {
  if (tipo == "Comentário" && !SaGet(self, kFiltroComentario).asBool()) return true;
  if (tipo == "BUG" && !SaGet(self, kFiltroBug).asBool()) return true;
  if (status == "novo" && !SaGet(self, kFiltroNovo).asBool()) return true;
  if (status == "descartado" && !SaGet(self, kFiltroDescartado).asBool()) return true;
  if (status == "validado" && !SaGet(self, kFiltroValidado).asBool()) return true;
  return false;
}

// The status change, reported once; without the endpoint or its token the
// viewer still shows the new status and says nothing was sent.
void SaReportStatus(CInstance* self, CInstance* other, const std::string& id, const std::string& status) {
  const char* token = std::getenv(kFeedbackStatusTokenVariable);
  const FeedbackUpload address =
      FeedbackAddressOf(std::getenv(kFeedbackEndpointVariable), kFeedbackStatusPath);
  if (address.url.empty() || token == nullptr || *token == '\0') {
    DebugLine(self, other,
              std::string("feedback viewer: status not sent (set ") + kFeedbackEndpointVariable + " and " +
                  kFeedbackStatusTokenVariable + ")");
    return;
  }
  // The request id is dropped, so a post that fails leaves the new status on screen.
  SaCall(s_saHttpPost, self, other, StringValue(address.url),
         StringValue(FeedbackStatusBody(id, status, token)));
}

// Draws a zone's highlight and says whether it was pressed, when the
// pointer is in it below the top bar and left of the zones' limit.
bool SaZone(CInstance* self, CInstance* other, const SaPointer& pointer, double x1, double y1, double x2,
            double y2) {
  // Zones are passed with a right edge of 3000, but only x below 1060 reacts. The check against
  // the bar's height keeps an entry scrolled under the top bar from taking clicks meant for the
  // filters.
  if (!pointer.In(x1, y1, x2, y2) || pointer.y <= kSaBarHeight || pointer.x >= kSaZoneLimitX) return false;
  SaCall(s_saSetAlpha, self, other, kSaHighlight);
  SaCall(s_saRectangle, self, other, x1, y1, x2, y2, false);
  // Full alpha has to be restored here, since the entries drawn after this one would otherwise
  // come out at 0.1.
  SaCall(s_saSetAlpha, self, other, 1.0);
  return pointer.pressed;
}

// One entry at `top`; returns the next entry's top.
double SaEntry(CInstance* self, CInstance* other, const SaPointer& pointer, QJRValue& entry, int position,
               double top, int shown) {
  // These zeros are the layout without a preview: the texts start at the left edge and the preview
  // adds nothing to the entry's height.
  double column = 0, width = 0, height = 0;
  const double maxFrames = SaNumber(self, kMaxFrames);
  const RValue& frames = entry.pRefArray->m_Array[kEntryFrames];
  if (shown < Length(frames)) {
    QJRValue sprite(frames.pRefArray->m_Array[shown]);
    if (sprite.Kind() != VALUE_UNDEFINED && SaCall(s_saSpriteExists, self, other, sprite).asBool()) {
      width = SaCall(s_saSpriteWidth, self, other, sprite).asReal();
      height = SaCall(s_saSpriteHeight, self, other, sprite).asReal();
      SaCall(s_saSprite, self, other, sprite, 0.0, 0.0, top);
      const double bar = top + height;
      // A strip stays hot while it owns the drag, even when the pointer has left it. The owner is
      // stored as the entry's position; -10 matches no position and means that no strip is being
      // dragged.
      const bool hot =
          pointer.In(0, bar, width, bar + kSaFrameBarHot) || SaNumber(self, kIsScrollPlayer) == position;
      // The animation runs up to 10 past the last frame, hence the cap. With 50 frames and a 400
      // px preview, position 25 fills 200 px and position 55 stays at 400. The division is only
      // reached with a loaded sprite, so maxFrames is at least 1.
      const double filled = std::min(width, width * SaNumber(self, kFrameImg) / maxFrames);
      SaCall(s_saRectangle, self, other, 0.0, bar, filled, bar + (hot ? kSaFrameBarHot : kSaFrameBar), false);
      if (hot) {
        if (pointer.held) {
          SaSet(self, kIsScrollPlayer, QJRValue(double(position)));
          // The position is shared, so scrubbing one preview moves all of them. The frame for this
          // pass was already chosen, and the new position shows on the next one.
          SaSet(self, kFrameImg, QJRValue(SaRemap(pointer.x, 0, width, 0, maxFrames)));
        } else {
          SaSet(self, kIsScrollPlayer, QJRValue(-10.0));
        }
      }
      column = width + kSaGap;
    }
  }
  SaCall(s_saSetHalign, self, other, kSaLeft);
  SaCall(s_saSetValign, self, other, kSaTop);
  const auto e = [&](int element) { return SaElement(self, other, entry, element); };
  // The numbers are element indexes in the order of the keys read from the list. The texts are
  // built before the zones are tested, so the clipboard gets exactly what this pass has drawn.
  const std::string blocks[] = {
      std::string("[") + std::to_string(position) + "] | Tipo: " + e(10) + " | Status: " + e(5),
      std::string("Quem: ") + e(8) + " | " + e(6) + " | discord: " + e(7),
      std::string("Versao: ") + e(1) + " | horario: " + e(2),
      std::string("Level: ") + e(3),
      std::string("Feedback:\n") + e(9),
  };
  double textY = top, headerEnd = top;
  for (size_t b = 0; b < std::size(blocks); ++b) {
    const QJRValue text = StringValue(blocks[b]);
    double blockHeight = 0;
    if (b + 1 < std::size(blocks)) {
      SaCall(s_saTextScaled, self, other, column, textY, text, kSaScale, kSaScale, 0.0);
      blockHeight = SaCall(s_saStringHeight, self, other, text).asReal();
    } else {
      SaCall(s_saTextExtScaled, self, other, column, textY, text, kSaSeparation, kSaWrap, kSaScale, kSaScale,
             0.0);
      // The separation and wrap width must equal those of the draw call above, or the measured
      // height would not fit the wrapped lines.
      blockHeight = SaCall(s_saStringHeightExt, self, other, text, kSaSeparation, kSaWrap).asReal();
    }
    // Heights are measured unscaled, so they are scaled here before the gap is added: a block
    // measuring 40 takes 40 * 0.75 + 15 = 45 px.
    textY += blockHeight * kSaScale + kSaTextGap;
    if (b == 0) headerEnd = textY;
  }
  // The taller of the texts and the preview decides the height. With top 150, a preview of 300 and
  // texts ending at 400, the entry ends at 450 and the next starts at 500; next - kSaGap below is
  // that end again.
  const double next = textY > top + height ? textY + kSaGap : top + height + kSaGap;
  // The header zone stops 3 px short of the text zone, so one click cannot both change the status
  // and copy the texts.
  if (SaZone(self, other, pointer, column, headerEnd - 60, kSaZoneRight, headerEnd - 3)) {
    const std::string status = FeedbackStatusNext(e(kEntryStatus));
    // The new status is stored in the entry, where the filters read it on the next pass; the entry
    // disappears then if the filter of its new status is off.
    SaCall(s_saArraySet, self, other, entry, double(kEntryStatus), StringValue(status));
    SaReportStatus(self, other, e(kEntryId), status);
  }
  if (SaZone(self, other, pointer, column, headerEnd, kSaZoneRight, next - kSaGap)) {
    std::string all;
    for (const std::string& block : blocks) all += (all.empty() ? "" : "\n") + block;
    SaCall(s_saClipboard, self, other, StringValue(all));
  }
  // Without a preview the column is 0 and the right edge becomes -50, so this zone cannot be hit.
  // With one, the right edge equals the preview's width.
  if (SaZone(self, other, pointer, 0, headerEnd - 60, column - kSaGap, next - kSaGap))
    SaCall(s_saClipboard, self, other, StringValue(e(kEntryZip)));
  return next;
}

void SaScrollBar(CInstance* self, CInstance* other, const SaPointer& pointer) {
  const double scrollMax = SaNumber(self, kYScrollMax);
  // With the limit equal to kListTop the remaps would divide by zero or have nowhere to go, so
  // both directions use fixed values instead.
  const bool track = scrollMax != kListTop;
  const double thumb =
      track ? SaRemap(SaNumber(self, kYScroll), kListTop, scrollMax, kSaTrackTop, kSaTrackBottom)
            : kSaTrackTop;
  SaCall(s_saRectangle, self, other, kSaScreenWidth - kSaThumbWidth, thumb, kSaScreenWidth,
         thumb + kSaThumbHeight, false);
  // The extra y test leaves the shared edge at y = 100 to the top bar. kIsScroll keeps a drag
  // alive when the pointer leaves the column, until the button is released.
  if ((pointer.In(kSaScrollColumn, kSaTrackTop, kSaScreenWidth, kSaScreenHeight) &&
       pointer.y > kSaTrackTop) ||
      SaGet(self, kIsScroll).asBool()) {
    if (pointer.held) {
      const double to =
          track ? SaRemap(pointer.y, kSaTrackTop, kSaTrackBottom, kListTop, scrollMax) : kListTop;
      SaSet(self, kYScroll, QJRValue(to));
      SaSet(self, kIsScroll, QJRValue(true));
    } else {
      SaSet(self, kIsScroll, QJRValue(false));
    }
  }
  // Scrolling down the list lowers the position, so the limit is normally the smaller bound. The
  // order of the two clamps matters for a short list: its limit lies above kListTop, the first
  // clamp lifts the position to it, and the second puts it back at kListTop.
  if (SaNumber(self, kYScroll) < scrollMax) SaSet(self, kYScroll, QJRValue(scrollMax));
  if (SaNumber(self, kYScroll) > kListTop) SaSet(self, kYScroll, QJRValue(kListTop));
}

void SaTopBar(CInstance* self, CInstance* other, const SaPointer& pointer) {
  SaCall(s_saSetColour, self, other, kSaBarGrey);
  SaCall(s_saRectangle, self, other, 0.0, 0.0, kSaZoneRight, kSaBarHeight, false);
  SaCall(s_saSetColour, self, other, kSaWhite);
  SaCall(s_saSetValign, self, other, kSaMiddle);
  SaCall(s_saSetHalign, self, other, kSaLeft);
  SaCall(s_saText, self, other, 20.0, 50.0, QJRValue("Filtrar:"));
  const struct {
    const char* label;
    QJMemberName* flag;
    // The wide gap of 250 separates the two tipo filters from the three status filters.
    double gapBefore;
  } toggles[] = {{"BUGs", &kFiltroBug, 0},
                 {"Comentário", &kFiltroComentario, 50},
                 {"NOVO", &kFiltroNovo, 250},
                 {"DESCARTADO", &kFiltroDescartado, 50},
                 {"VALIDADO", &kFiltroValidado, 50}};
  // Positions follow from the measured label widths. A label 80 px wide at x = 220 gets a box from
  // 210 to 310, and with a gap of 50 the next label starts at 350.
  double x = SaCall(s_saStringWidth, self, other, QJRValue("Filtrar:")).asReal() + 100;
  for (const auto& toggle : toggles) {
    x += toggle.gapBefore;
    const QJRValue label(toggle.label);
    const double width = SaCall(s_saStringWidth, self, other, label).asReal();
    const bool on = SaGet(self, *toggle.flag).asBool();
    SaCall(s_saSetAlpha, self, other, on ? kSaFilterOn : kSaFilterOff);
    SaCall(s_saRectangle, self, other, x - 10, 10.0, x + width + 10, 90.0, false);
    SaCall(s_saSetAlpha, self, other, 1.0);
    SaCall(s_saText, self, other, x, 50.0, label);
    // Uses the press, not the held button, so one click flips a filter once instead of on every
    // pass.
    if (pointer.pressed && pointer.In(x - 10, 10, x + width + 10, 90))
      SaSet(self, *toggle.flag, QJRValue(!on));
    x += width;
  }
}

}  // namespace

void kzl_Object_obj_ridizado_show_all_Draw_64(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ridizado_show_all_Draw_64", 1);
  // The font must be set before anything is measured, as the string sizes used for the layout
  // depend on it.
  SaCall(s_saSetFont, self, other, kSaFont);
  SaCall(s_saSetColour, self, other, kSaWhite);
  SaCall(s_saSetHalign, self, other, kSaCentre);
  SaCall(s_saSetValign, self, other, kSaMiddle);
  const double downloading = SaNumber(self, kDownloading);
  if (downloading == 1 || downloading == 2) {
    const double x = SaCall(s_saGuiWidth, self, other).asReal() / 2;
    const double y = SaCall(s_saGuiHeight, self, other).asReal() / 2;
    SaCall(s_saText, self, other, x, y, QJRValue("Baixando feedbacks..."));
    return;
  }
  frame.Line(3);
  const double maxFrames = SaNumber(self, kMaxFrames);
  // Advances 0.1 a pass, so each frame stays for ten passes. Wrapping only at maxFrames + 10 holds
  // the last frame for about a hundred passes more before the loop restarts. Holding Space keeps
  // the position at 0.
  double frameImg = SaNumber(self, kFrameImg) + 0.1;
  if (frameImg >= maxFrames + 10) frameImg = 0;
  if (SaCall(s_saKeyboard, self, other, kSaKeySpace).asBool()) frameImg = 0;
  SaSet(self, kFrameImg, QJRValue(frameImg));
  // With 50 frames, position 12.3 shows frame 12 and position 57.2 shows frame 49. With no frames
  // the inner value is -1 and is raised to 0, which the length check in SaEntry then rejects.
  const int shown = int(std::max(0.0, std::min(std::floor(frameImg), maxFrames - 1)));
  SaPointer pointer;
  pointer.x = SaCall(s_saMouseX, self, other, 0.0).asReal();
  pointer.y = SaCall(s_saMouseY, self, other, 0.0).asReal();
  pointer.held = SaCall(s_saButton, self, other, 1.0).asBool();
  pointer.pressed = SaCall(s_saPressed, self, other, 1.0).asBool();
  frame.Line(4);
  const double scroll = SaNumber(self, kYScroll);
  double top = scroll;
  QJRValue entries = SaGet(self, kEntries);
  for (int j = 0; j < Length(entries); ++j) {
    QJRValue entry(entries.pRefArray->m_Array[j]);
    // SaEntry reads the frames slot without a bounds check, so entries that are too short must be
    // dropped here.
    if (Length(entry) < kEntrySize) continue;
    if (SaFiltered(self, SaElement(self, other, entry, kEntryTipo),
                   SaElement(self, other, entry, kEntryStatus)))
      continue;
    // Passes the index in kEntries, not the count of shown entries, so the printed number and the
    // drag owner stay the same when filters change.
    top = SaEntry(self, other, pointer, entry, j, top, shown);
  }
  frame.Line(5);
  // top - scroll is the height of the shown entries only, so filters shorten the range. A height
  // of 1350 gives 500 - 1350 = -850, which puts the list's end at y = 500 when fully scrolled.
  // This must be stored before the scroll bar reads it.
  SaSet(self, kYScrollMax, QJRValue(kSaListEnd - (top - scroll)));
  SaScrollBar(self, other, pointer);
  SaTopBar(self, other, pointer);
}
