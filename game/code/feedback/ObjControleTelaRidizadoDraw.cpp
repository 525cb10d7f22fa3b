// obj_controle_tela_ridizado's Draw: the page of the introduction (or the
// thanks screen) as rows of text from the camera's centre down, each row
// below the last by the measured height of a text and the screen's spacing,
// but never starting above the bottom of the text drawn before it; then the
// controller's own sprite and the fade's overlay over the whole room. The two links are
// text buttons the page makes when it first shows and removes when it goes.
#include <limits>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "game/code/feedback/FeedbackScreens.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kPaginaTop = 600;        // the first row sits this far above the camera's centre
constexpr double kPaginaWideWrap = 2400;  // two rows of the thanks screen wrap wider
constexpr double kPaginaChatIconSprite = 296;
constexpr double kPaginaChatIconScale = 0.2;

QJBuiltin s_paginaSetFont("draw_set_font");
QJBuiltin s_paginaSetHalign("draw_set_halign");
QJBuiltin s_paginaSetColour("draw_set_colour");
QJBuiltin s_paginaSetAlpha("draw_set_alpha");
QJBuiltin s_paginaRectangle("draw_rectangle");
QJBuiltin s_paginaTextExt("draw_text_ext_transformed");
QJBuiltin s_paginaHeight("string_height");
QJBuiltin s_paginaHeightExt("string_height_ext");
QJBuiltin s_paginaGetValign("draw_get_valign");
QJBuiltin s_paginaDrawSelf("draw_self");
QJBuiltin s_paginaExists("instance_exists");
QJBuiltin s_paginaDestroy("instance_destroy");
QJBuiltin s_paginaCreateLayer("instance_create_layer");
QJBuiltinVariable s_paginaRoomWidth("room_width");
QJBuiltinVariable s_paginaRoomHeight("room_height");

QJMemberName s_paginaSetText("draw_set_text");
QJMemberName s_paginaSelected("draw_sprite_ext_selected");
QJMemberName s_paginaOutlined("draw_sprite_ext_with_outline");
QJMemberName s_paginaCamX("cam_x");
QJMemberName s_paginaCamY("cam_y");
QJMemberName s_paginaFadeAlpha("fade_alpha");

QJMemberName s_paginaT1Titulo("txt_t1_titulo"), s_paginaT1BoasVindas("txt_t1_boas_vindas"),
    s_paginaT1Antes("txt_t1_antes"), s_paginaT1PressF("txt_t1_press_f"),
    s_paginaT1Compartilhar("txt_t1_compartilhar");
QJMemberName s_paginaT2Titulo("txt_t2_titulo"), s_paginaT2Termos("txt_t2_termos"),
    s_paginaT2Funciona("txt_t2_funciona"), s_paginaT2Mouse("txt_t2_mouse"), s_paginaT2Toque("txt_t2_toque"),
    s_paginaT2Teclado("txt_t2_teclado"), s_paginaT2Joystick("txt_t2_joystick"),
    s_paginaT2Agradecimento("txt_t2_agradecimento");
QJMemberName s_paginaT3Titulo("txt_t3_titulo"), s_paginaT3Saber("txt_t3_saber"),
    s_paginaT3Entender("txt_t3_entender"), s_paginaT3DiaNoite("txt_t3_dia_noite");
QJMemberName s_paginaFimTitulo("txt_fim_titulo"), s_paginaFimAgradecimento("txt_fim_agradecimento"),
    s_paginaFimBuild("txt_fim_build"), s_paginaFimDiscord("txt_fim_discord"),
    s_paginaFimRespondeu("txt_fim_respondeu"), s_paginaFimEntendeu("txt_fim_entendeu"),
    s_paginaFimAteProxima("txt_fim_ate_proxima");

void PaginaSet(QJBuiltin& setter, CInstance* self, CInstance* other, double value) {
  QJRValue argument(value);
  Call(setter, self, other, {&argument});
}

void PaginaSetText(CInstance* self, CInstance* other, double font, double halign, double valign) {
  QJRValue f(font), h(halign), v(valign), colour(kQuibbInk);
  CallGlobal(self, other, s_paginaSetText, {&f, &h, &v, &colour});
}

// The rows of one screen: texts at the running offset below the top row.
class PaginaRows {
 public:
  PaginaRows(CInstance* self, CInstance* other)
      : self_(self),
        other_(other),
        camX_(Global(s_paginaCamX).asReal()),
        camY_(Global(s_paginaCamY).asReal()),
        sep_(QJMemberGet(AsObject(self), QuibbNames::AlturaLinha().Id()).asReal()) {}

  double CamX() const { return camX_; }
  double RowY() const { return camY_ - kPaginaTop + offset_; }

  QJRValue Text(QJMemberName& name) const { return QJMemberGet(AsObject(self_), name.Id()); }

  // The screens' spacing was set for other texts and fonts: with shorter
  // texts a negative adjustment (or a gap measured on another text) would
  // start a row inside the one above it. The row moves down instead.
  void ClearDrawn(double above) {
    const double top = RowY() - above;
    if (top < drawnBottom_) offset_ += drawnBottom_ - top;
  }
  void Draw(double x, QJMemberName& text, double wrap = kQuibbWrap) {
    QJRValue atX(x), value = Text(text), sep(sep_), width(wrap / kQuibbTextScale), scale(kQuibbTextScale),
                     angle(0.0);
    // The text's height as drawn, and how much of it lies above its row.
    const double height =
        Call(s_paginaHeightExt, self_, other_, {&value, &sep, &width}).asReal() * kQuibbTextScale;
    const double above = height * Call(s_paginaGetValign, self_, other_, {}).asReal() / 2;
    ClearDrawn(above);
    QJRValue atY(RowY());
    Call(s_paginaTextExt, self_, other_, {&atX, &atY, &value, &sep, &width, &scale, &scale, &angle});
    drawnBottom_ = RowY() - above + height;
  }
  // Moves down by a text's height as wrapped on screen, plus an adjustment.
  void Advance(QJMemberName& measured, double plus) {
    QJRValue value = Text(measured), sep(sep_), width(kQuibbWrap);
    offset_ +=
        Call(s_paginaHeightExt, self_, other_, {&value, &sep, &width}).asReal() * kQuibbTextScale + plus;
  }
  void Row(double x, QJMemberName& text, double plus, double wrap = kQuibbWrap) {
    Draw(x, text, wrap);
    Advance(text, plus);
  }
  // A link's text button at this row, unless some text button exists. The
  // button draws its text from kQuibbLinkRaise above the row down.
  void Link(int tipo, QJMemberName& text) {
    ClearDrawn(kQuibbLinkRaise);
    QJRValue value = Text(text), sep(sep_), width(kQuibbWrap / kQuibbTextScale);
    drawnBottom_ = RowY() - kQuibbLinkRaise +
                   Call(s_paginaHeightExt, self_, other_, {&value, &sep, &width}).asReal() * kQuibbTextScale;
    QJRValue object(kQuibbTextButtonObject);
    if (Call(s_paginaExists, self_, other_, {&object}).asBool()) return;
    QJRValue values;
    QJSetInstance(&values);
    QJMemberSet(values.pObj, QuibbNames::Tipo().Id(), QJRValue(tipo));
    QJMemberSet(values.pObj, QuibbNames::Texto().Id(), Text(text));
    QJRValue atX(camX_ - 1150), atY(RowY()), layer("UI");
    Call(s_paginaCreateLayer, self_, other_, {&atX, &atY, &layer, &object, &values});
  }
  void Body() {
    PaginaSet(s_paginaSetFont, self_, other_, kQuibbBodyFont);
    PaginaSet(s_paginaSetHalign, self_, other_, 0);
  }
  void Title() { PaginaSet(s_paginaSetFont, self_, other_, kQuibbTitleFont); }

 private:
  CInstance* self_;
  CInstance* other_;
  double camX_, camY_, sep_;
  double offset_ = 0;
  double drawnBottom_ = -std::numeric_limits<double>::infinity();
};

void PaginaRemoveLinks(CInstance* self, CInstance* other) {
  QJRValue object(kQuibbTextButtonObject);
  if (Call(s_paginaExists, self, other, {&object}).asBool()) Call(s_paginaDestroy, self, other, {&object});
}

void PaginaWelcome(CInstance* self, CInstance* other) {
  PaginaRemoveLinks(self, other);
  PaginaRows rows(self, other);
  const double x = rows.CamX();
  rows.Title();
  rows.Row(x, s_paginaT1Titulo, 70);
  rows.Body();
  // The welcome's gap is the next paragraph's height, not its own.
  rows.Draw(x - 1150, s_paginaT1BoasVindas);
  rows.Advance(s_paginaT1Antes, 30);
  rows.Row(x - 1150, s_paginaT1Antes, 100);
  rows.Row(x - 1000, s_paginaT1PressF, -30);
  rows.Draw(x - 1000, s_paginaT1Compartilhar);
}

void PaginaHowItWorks(CInstance* self, CInstance* other) {
  PaginaRows rows(self, other);
  const double x = rows.CamX();
  rows.Title();
  rows.Row(x, s_paginaT2Titulo, 0);
  rows.Body();
  rows.Link(kQuibbDocs, s_paginaT2Termos);  // the link draws the terms itself
  rows.Advance(s_paginaT2Termos, 0);
  rows.Row(x - 1150, s_paginaT2Funciona, 0);
  for (QJMemberName* control : {&s_paginaT2Mouse, &s_paginaT2Toque, &s_paginaT2Teclado, &s_paginaT2Joystick})
    rows.Row(x - 1000, *control, 0);
}

void PaginaTheGame(CInstance* self, CInstance* other) {
  PaginaRemoveLinks(self, other);
  PaginaRows rows(self, other);
  const double x = rows.CamX();
  rows.Title();
  // Spaced as the previous page's title, so the two pages' bodies line up.
  rows.Draw(x, s_paginaT3Titulo);
  rows.Advance(s_paginaT2Titulo, -10);
  rows.Body();
  rows.Row(x - 1150, s_paginaT3Saber, 30);
  rows.Row(x - 1000, s_paginaT3Entender, 0);
  rows.Row(x - 1000, s_paginaT3DiaNoite, 30);
  rows.Draw(x - 1150, s_paginaT2Agradecimento);
}

void PaginaChatIcon(CInstance* self, CInstance* other, const PaginaRows& rows) {
  QJRValue sprite(kPaginaChatIconSprite), image(0.0), x(rows.CamX() - 320), y(rows.RowY() - 50),
      scale(kPaginaChatIconScale), angle(0.0), colour(kQuibbWhite), alpha(1.0), outline(kQuibbInk),
      width(2.0);
  const QJRValue selected = QJMemberGet(AsObject(self), QuibbNames::BotaoSelecionado().Id());
  if (Equal(selected, QJRValue(static_cast<double>(kQuibbChat)))) {
    QJRValue widest(7.0), copies(15.0);
    CallGlobal(self, other, s_paginaSelected,
               {&sprite, &image, &x, &y, &scale, &scale, &angle, &colour, &alpha, &outline, &width, &widest,
                &copies});
  } else {
    CallGlobal(self, other, s_paginaOutlined,
               {&sprite, &image, &x, &y, &scale, &scale, &angle, &colour, &alpha, &outline, &width});
  }
}

void PaginaThanks(CInstance* self, CInstance* other) {
  PaginaRows rows(self, other);
  const double x = rows.CamX();
  PaginaSetText(self, other, kQuibbTitleFont, 1, 1);
  rows.Row(x, s_paginaFimTitulo, -20);
  PaginaSet(s_paginaSetFont, self, other, kQuibbBodyFont);
  rows.Row(x, s_paginaFimAgradecimento, 0);
  rows.Row(x, s_paginaFimBuild, 70);
  PaginaSetText(self, other, kQuibbBodyFont, 0, 0);
  rows.ClearDrawn(kQuibbLinkRaise);  // the icon stays beside the link
  PaginaChatIcon(self, other, rows);
  rows.Link(kQuibbChat, s_paginaFimDiscord);
  rows.Advance(s_paginaFimDiscord, -70);
  PaginaSet(s_paginaSetColour, self, other, kQuibbInk);
  rows.Row(x - 1150, s_paginaFimRespondeu, -70, kPaginaWideWrap);
  // Spaced by the text above it, as the screen was laid out.
  rows.Draw(x - 1000, s_paginaFimEntendeu, kPaginaWideWrap);
  rows.Advance(s_paginaFimRespondeu, -150);
  rows.Draw(x - 1150, s_paginaFimAteProxima);
}

}  // namespace

void kzl_Object_obj_controle_tela_ridizado_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_controle_tela_ridizado_Draw_0", 1);
  PaginaSetText(self, other, kQuibbBodyFont, 1, 1);
  QJRValue bar("|");
  QJMemberSet(AsObject(self), QuibbNames::AlturaLinha().Id(),
              QJRValue(Call(s_paginaHeight, self, other, {&bar}).asReal() + 10));
  frame.Line(3);
  if (QuibbRoom(self) == kQuibbIntroRoom) {
    const QJRValue page = QJMemberGet(AsObject(self), QuibbNames::Pagina().Id());
    if (Equal(page, QJRValue(0.0)))
      PaginaWelcome(self, other);
    else if (Equal(page, QJRValue(1.0)))
      PaginaHowItWorks(self, other);
    else if (Equal(page, QJRValue(2.0)))
      PaginaTheGame(self, other);
  } else {
    PaginaThanks(self, other);
  }
  frame.Line(4);
  QJRValue ignored;
  s_paginaDrawSelf.Call(self, other, ignored, {});
  frame.Line(5);
  PaginaSet(s_paginaSetAlpha, self, other, QJMemberGet(AsObject(self), s_paginaFadeAlpha.Id()).asReal());
  PaginaSet(s_paginaSetColour, self, other, kQuibbInk);
  QJRValue left(0.0), top(0.0), right = s_paginaRoomWidth.Get(self), bottom = s_paginaRoomHeight.Get(self),
                                outline(false);
  Call(s_paginaRectangle, self, other, {&left, &top, &right, &bottom, &outline});
  PaginaSet(s_paginaSetAlpha, self, other, 1);
  PaginaSet(s_paginaSetColour, self, other, kQuibbWhite);
}
