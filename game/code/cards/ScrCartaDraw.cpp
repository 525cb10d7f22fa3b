// scr_carta_draw: a card on screen. carta_draw renders the card's face into
// the card's own surface on every call (background and illustration, the
// mouth's jaws, the title, the class labels and the text riding on the lower
// jaw, then the mask that cuts the face to the card's outline), may draw the
// price tag, draws the surface where asked and the frame, banner and kind
// icon over it, and keeps the pose in the card. carta_draw_class draws one
// class label, or only measures it.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/CardCalls.h"
#include "game/code/cards/CardFaceRules.h"
#include "game/code/cards/Cards.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr double kFaceBodyFont = 3;
constexpr double kFaceTitleFont = 4;
// The class, mask and price numbers name the 1k image and the code adds variant.index, so 204 is
// drawn as 205 at the larger texture size. 228 is also configurar_carta's ordinary background, so
// that sprite's alpha is what cuts every card's face, legendary ones included.
constexpr double kFaceClassSprite = 204;
constexpr double kFaceMaskSprite = 228;
constexpr double kFacePriceSprite = 274;
constexpr double kFacePulseCurve = 2;
// GameMaker colours hold blue in the high byte and red in the low one: 4233445 is red 229, green
// 152, blue 64, an orange.
constexpr double kFaceWhite = 16777215;
constexpr double kFaceDark = 987415;
constexpr double kFacePriceInk = 12690494;
constexpr double kFaceSelectedOutline = 4233445;
// The background and illustration rise this much per pixel the jaw rises.
constexpr double kFaceShiftPerMouth = 0.45;
constexpr double kFaceTextScale = 0.35;
// The pad is the inset on both sides, and the advance is the pad plus a gap of 10. A text 100 wide
// gets a background of 140 and moves the next label on by 150.
constexpr double kFaceClassHeight = 80, kFaceClassInset = 20, kFaceClassPad = 40, kFaceClassAdvance = 50;

QJBuiltin s_faceSurfaceExists("surface_exists");
QJBuiltin s_faceSurfaceFree("surface_free");
QJBuiltin s_faceSurfaceCreate("surface_create");
QJBuiltin s_faceSetTarget("surface_set_target");
QJBuiltin s_faceResetTarget("surface_reset_target");
QJBuiltin s_faceClearAlpha("draw_clear_alpha");
QJBuiltin s_faceSprite("draw_sprite_ext");
QJBuiltin s_faceSpriteStretched("draw_sprite_stretched");
QJBuiltin s_faceSpriteExists("sprite_exists");
QJBuiltin s_faceBlendExt("gpu_set_blendmode_ext");
QJBuiltin s_faceBlend("gpu_set_blendmode");
QJBuiltin s_faceSetFont("draw_set_font");
QJBuiltin s_faceStringWidth("string_width");
QJBuiltin s_faceText("draw_text_transformed");
QJBuiltin s_faceTextExt("draw_text_ext_transformed");
QJBuiltin s_faceReplaceAll("string_replace_all");
QJBuiltin s_faceString("string");
QJBuiltin s_faceSurface("draw_surface_ext");
QJBuiltin s_faceLengthX("lengthdir_x");
QJBuiltin s_faceLengthY("lengthdir_y");
QJBuiltin s_faceCurveChannel("animcurve_get_channel");
QJBuiltin s_faceCurveEvaluate("animcurve_channel_evaluate");

QJMemberName s_faceRamTextureSize("ram_texture_size");
QJMemberName s_faceLerpDeltaTime("lerp_delta_time");
QJMemberName s_faceSetText("draw_set_text");
QJMemberName s_faceTxt("txt");
QJMemberName s_faceTextStretched("draw_text_stretched");
QJMemberName s_faceShortNumber("numero_encurtado");
QJMemberName s_faceRemap("math_remap");
QJMemberName s_faceSpriteOutlined("draw_sprite_ext_with_outline");
QJMemberName s_faceTextOutlined("draw_text_ext_transformed_with_outline");
QJMemberName s_facePulseStep("contorno_selecionado_step");

QJMemberName s_faceYBocaMin("y_boca_min");
QJMemberName s_faceYBocaMax("y_boca_max");
QJMemberName s_faceYBocaAtual("y_boca_atual");
QJMemberName s_faceSurfaceField("carta_surface");
QJMemberName s_faceBackground("spr_background");
QJMemberName s_faceIllustration("spr_ilustracao");
QJMemberName s_faceUpperJaw("spr_boca_cima");
QJMemberName s_faceLowerJaw("spr_boca_baixo");
QJMemberName s_faceFrame("spr_moldura");
QJMemberName s_faceBanner("spr_bandeira_raridade");
QJMemberName s_faceIcon("spr_icon_bandeira");
QJMemberName s_faceTitleColour("c_titulo");
QJMemberName s_faceTextColour("c_texto");
QJMemberName s_faceTitleKey("txt_titulo_id");
QJMemberName s_faceTextKey("txt_texto_id");
QJMemberName s_faceValueA("txt_valor_numerico_a");
QJMemberName s_faceValueB("txt_valor_numerico_b");
QJMemberName s_faceValueC("txt_valor_numerico_c");
QJMemberName s_faceDuration("txt_tempo_efeitos_temp");
QJMemberName s_faceRarity("class_raridade");
QJMemberName s_faceClasses("class");
QJMemberName s_facePrice("requer_mana");
QJMemberName s_faceDrawX("draw_x");
QJMemberName s_faceDrawY("draw_y");
QJMemberName s_faceDrawScale("draw_scale");
QJMemberName s_faceDrawRot("draw_rot");

// The texture size's variant (0 the 1k image, 1 the 2k image) and the
// scale that makes both cover the same pixels.
struct FaceVariant {
  // The index has two uses: it picks the entry of a card's sprite pair, and it is added to the
  // fixed sprite numbers above. The factor must go into the scale of each sprite chosen this way,
  // or the 1k image would cover half the width and height.
  int index;
  double factor;
};
FaceVariant CurrentVariant() {
  // Just the value 0 selects the 1k images; any other setting takes the 2k ones.
  const bool small = Equal(Global(s_faceRamTextureSize), QJRValue(0.0));
  return {small ? 0 : 1, small ? 2.0 : 1.0};
}

QJRValue FaceField(CInstance* card, QJMemberName& name) { return QJMemberGet(AsObject(card), name.Id()); }
void SetFaceField(CInstance* card, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(card), name.Id(), value);
}

// The variant of the card's sprite pair `name`.
QJRValue FacePairSprite(CInstance* card, QJMemberName& name, const FaceVariant& variant) {
  // The field must hold an array with an entry for both sizes, even on a card without an
  // illustration, because the entry is read before sprite_exists is asked about it.
  return QJRValue(FaceField(card, name)[variant.index]);
}

void FaceSprite(CInstance* card, CInstance* caller, const QJRValue& sprite, double x, double y, double scale,
                double angle = 0) {
  CallWith(s_faceSprite, card, caller, sprite, 0.0, x, y, scale, scale, angle, kFaceWhite, 1.0);
}

// The card's mouth moves a frame's share towards shut or open.
double AdvanceMouth(CInstance* card, CInstance* caller, bool shut) {
  // The step is taken per draw, not per game step: a card drawn twice in one frame moves its mouth
  // twice. Smaller values are more shut; a bad card runs between 70 shut and 530 open. The new
  // position is stored, so the next draw goes on from it, even if the target has changed
  // meanwhile.
  const QJRValue target = FaceField(card, shut ? s_faceYBocaMin : s_faceYBocaMax);
  const QJRValue now = CallGlobalWith(card, caller, s_faceLerpDeltaTime, FaceField(card, s_faceYBocaAtual),
                                      target, 1.0);
  SetFaceField(card, s_faceYBocaAtual, now);
  return now.asReal();
}

// The card's surface, made again when the graphics layer lost it.
QJRValue FaceSurface(CInstance* card, CInstance* caller) {
  QJRValue surface = FaceField(card, s_faceSurfaceField);
  // GameMaker surfaces are volatile and can vanish between frames, so the handle is tested before
  // each use. Nothing needs restoring into a new surface, as RenderFace clears it and draws the
  // whole face again. The new handle goes back into the card, where DrawCard reads it.
  if (!CallWith(s_faceSurfaceExists, card, caller, surface).asBool()) {
    CallWith(s_faceSurfaceFree, card, caller, surface);
    surface = CallWith(s_faceSurfaceCreate, card, caller, kCardSurfaceWidth, kCardSurfaceHeight);
    SetFaceField(card, s_faceSurfaceField, surface);
  }
  return surface;
}

QJRValue FaceText(CInstance* card, CInstance* caller, QJMemberName& key) {
  return CallGlobalWith(card, caller, s_faceTxt, FaceField(card, key));
}

// The body text with its value placeholders filled in.
QJRValue BodyText(CInstance* card, CInstance* caller) {
  QJRValue text = FaceText(card, caller, s_faceTextKey);
  // The closing brace is part of each placeholder, so {#} does not match inside {#A}. With value A
  // "+5", both "{#}" and "{#A}" become "+5". A text without a given placeholder comes through that
  // pass unchanged.
  const std::pair<const char*, QJMemberName*> fills[] = {{"{#}", &s_faceValueA},
                                                         {"{#A}", &s_faceValueA},
                                                         {"{#B}", &s_faceValueB},
                                                         {"{#C}", &s_faceValueC},
                                                         {"{#T}", &s_faceDuration}};
  for (const auto& [placeholder, field] : fills)
    text = CallWith(s_faceReplaceAll, card, caller, text, placeholder, FaceField(card, *field));
  return text;
}

double ClassAdvance(CInstance* card, CInstance* caller, const QJRValue& label, double x, double y,
                    bool measureOnly) {
  // values owns the arguments and pointers refers into it, so both must live until the call
  // returns. When measuring, x and y have no effect on the answer.
  std::array<QJRValue, 4> values{label, QJRValue(x), QJRValue(y), QJRValue(measureOnly)};
  std::array<RValue*, 4> pointers{&values[0], &values[1], &values[2], &values[3]};
  QJRValue advance;
  kzl_Script_carta_draw_class(card, caller, advance, 4, pointers.data());
  return advance.asReal();
}

// The rarity first, then the card's classes; the block's height above its
// bottom row.
double DrawClasses(CInstance* card, CInstance* caller, double mouth) {
  // Rows can be placed only when the height of the whole block is known, so the labels are
  // measured in a first pass and drawn in a second.
  std::vector<QJRValue> labels{FaceField(card, s_faceRarity)};
  const QJRValue classes = FaceField(card, s_faceClasses);
  for (int i = 0; i < Length(classes); ++i) labels.emplace_back(classes[i]);
  std::vector<double> advances;
  for (const QJRValue& label : labels) advances.push_back(ClassAdvance(card, caller, label, 0, 0, true));
  const double total = ClassBlockTotal(advances);
  ClassRowCursor cursor(total);
  for (const QJRValue& label : labels) {
    // The cursor needs the label's advance to choose its place before it is drawn. Measuring and
    // drawing use the same formula, so Place and Add get the same number. The mouth offset is
    // added to the row here, which makes the labels ride on the lower jaw.
    const ClassLabelPlace place = cursor.Place(ClassAdvance(card, caller, label, 0, 0, true));
    cursor.Add(ClassAdvance(card, caller, label, kFaceClassLeft + place.x,
                            kFaceClassBottomRow + mouth + place.row, false));
  }
  return total;
}

// Everything here is in the surface's own coordinates; the card's position, scale and angle come
// in when DrawCard draws the surface. The sprites go from back to front. The target set at the
// start must be reset at the end, so an early return in between would send later drawing into this
// card's surface.
void RenderFace(CInstance* card, CInstance* caller, const FaceVariant& variant, double mouthY) {
  const double factor = variant.factor;
  const QJRValue surface = FaceSurface(card, caller);
  CallWith(s_faceSetTarget, card, caller, surface);
  // The surface keeps its pixels from the last call, so it is cleared to full transparency;
  // otherwise the old jaw positions would show through.
  CallWith(s_faceClearAlpha, card, caller, kFaceWhite, 0.0);
  // mouth counts up from the shut position and moves the texts; shift counts from the open
  // position and moves the picture. On a bad card (70 to 530) an open mouth gives mouth 460 and
  // shift 0, a shut one mouth 0 and shift -207, halfway at 300 mouth 230 and shift -103.5.
  const double mouth = mouthY - FaceField(card, s_faceYBocaMin).asReal();
  const double shift = (mouthY - FaceField(card, s_faceYBocaMax).asReal()) * kFaceShiftPerMouth;
  FaceSprite(card, caller, FacePairSprite(card, s_faceBackground, variant), 0, shift, factor);
  const QJRValue illustration = FacePairSprite(card, s_faceIllustration, variant);
  // Kinds 5 and 8 are given no illustration by configurar_carta, so the sprite is tested before it
  // is drawn.
  if (CallWith(s_faceSpriteExists, card, caller, illustration).asBool())
    FaceSprite(card, caller, illustration, 0, shift, factor);
  const QJRValue upper = FacePairSprite(card, s_faceUpperJaw, variant);
  FaceSprite(card, caller, upper, 0, 0, factor);
  FaceSprite(card, caller, FacePairSprite(card, s_faceLowerJaw, variant), 0, mouthY, factor);
  // Coming after the lower jaw, this pass keeps the upper one in front wherever the two overlap.
  FaceSprite(card, caller, upper, 0, 0, factor);

  CallGlobalWith(card, caller, s_faceSetText, kFaceTitleFont, 1.0, 1.0, FaceField(card, s_faceTitleColour));
  CallGlobalWith(card, caller, s_faceTextStretched, 350.0, 57.0, FaceText(card, caller, s_faceTitleKey), 435.0,
                 70.0);
  // The classes are drawn before the body text because their block's height decides where the body
  // goes.
  const double total = DrawClasses(card, caller, mouth);
  const QJRValue body = BodyText(card, caller);
  // DrawClasses leaves the labels' font, alignment and colour set, so the body's text state has to
  // be set after it and cannot be shared with the title's.
  CallGlobalWith(card, caller, s_faceSetText, kFaceBodyFont, 1.0, 1.0, FaceField(card, s_faceTextColour));
  const double bodyY = ((300 + mouth) + (kFaceClassBottomRow - total + mouth)) / 2;
  // Line spacing and wrap width are given before scaling. Dividing 450 by the scale makes the text
  // wrap at 450 pixels of the face, and the spacing of 130 comes out as 45.5.
  CallWith(s_faceTextExt, card, caller, 302.0, bodyY, body, 130.0, 450 / kFaceTextScale, kFaceTextScale,
           kFaceTextScale, 0.0);

  // Factors 1 and 5 are GameMaker's bm_zero and bm_src_alpha: the mask adds no colour of its own
  // and multiplies what is already there by its alpha. Where the mask is transparent the face
  // vanishes, where it is opaque the face stays. It must therefore come after the face's other
  // drawing.
  CallWith(s_faceBlendExt, card, caller, 1.0, 5.0);
  FaceSprite(card, caller, QJRValue(kFaceMaskSprite + variant.index), 0, 0, factor);
  // Mode 0 is bm_normal; left out, the frame and whatever is drawn next would still act as masks.
  CallWith(s_faceBlend, card, caller, 0.0);
  CallWith(s_faceResetTarget, card, caller);
}

double LengthX(CInstance* card, CInstance* caller, double length, double angle) {
  return CallWith(s_faceLengthX, card, caller, length, angle).asReal();
}
double LengthY(CInstance* card, CInstance* caller, double length, double angle) {
  return CallWith(s_faceLengthY, card, caller, length, angle).asReal();
}

// The price tag at the end of the price text, along the card's top edge and
// above it; pulsing orange when the card is selected.
void DrawPrice(CInstance* card, CInstance* caller, const FaceVariant& variant, double x, double y, double scale,
               double angle, bool selected) {
  // string_width measures in the current font, so the font is set before the price is measured.
  CallWith(s_faceSetFont, card, caller, kFaceBodyFont);
  QJRValue method = FaceField(card, s_facePrice);
  QJRValue price;
  // The price is asked of the card on each draw, so the tag follows the timeline's turn without
  // being told of a change.
  QJKZL_CallMethod(card, caller, price, 0, &method, nullptr);
  const QJRValue text = CallGlobalWith(card, caller, s_faceShortNumber, price);
  const double textScale = 0.6 * scale;
  const double width = CallWith(s_faceStringWidth, card, caller, text).asReal() * textScale;
  // Distances run along the card's rotated top edge, and angle + 90 points up from it. For a card
  // at (100, 200) with angle 0 and a text 50 wide, the tag is at (160, 200) and the text at (110,
  // 180). The width is already scaled; the 10 and 20 are not.
  const double tagX = x + LengthX(card, caller, 10 + width, angle);
  const double tagY = y + LengthY(card, caller, 10 + width, angle);
  const double textX = x + LengthX(card, caller, 10, angle) + LengthX(card, caller, 20, angle + 90);
  const double textY = y + LengthY(card, caller, 10, angle) + LengthY(card, caller, 20, angle + 90);
  const QJRValue tag(kFacePriceSprite + variant.index);
  const double tagScale = scale * variant.factor;
  if (selected) {
    // The curve is read at a step kept by obj_efeitos_controle, not by the card, so selected cards
    // pulse in unison. A pulse of 0.5 maps to a thickness of 9, giving outlines of 17 on the tag
    // and 19 on the text.
    const QJRValue channel = CallWith(s_faceCurveChannel, card, caller, kFacePulseCurve, 0.0);
    const QJRValue controller = WorldAssetIndex(card, caller, "obj_efeitos_controle");
    const QJRValue pulse =
        CallWith(s_faceCurveEvaluate, card, caller, channel, TargetVariable(controller, s_facePulseStep));
    const double thickness = CallGlobalWith(card, caller, s_faceRemap, pulse, 0.0, 1.0, 8.0, 10.0).asReal();
    CallGlobalWith(card, caller, s_faceSpriteOutlined, tag, 0.0, tagX, tagY, tagScale, tagScale, angle,
                   kFaceWhite, 1.0, kFaceSelectedOutline, 8 + thickness, 40.0);
    CallGlobalWith(card, caller, s_faceSetText, kFaceBodyFont, 0.0, 2.0, kFacePriceInk);
    CallGlobalWith(card, caller, s_faceTextOutlined, textX, textY, text, 100.0, 10000.0, textScale, textScale,
                   angle, kFaceSelectedOutline, 10 + thickness, 20.0);
  } else {
    // The unselected tag has fixed outlines and reads nothing from the effects controller. The tag
    // goes first here too, so the number lies on top of it.
    CallGlobalWith(card, caller, s_faceSpriteOutlined, tag, 0.0, tagX, tagY, tagScale, tagScale, angle,
                   kFaceWhite, 1.0, kFaceDark, 8.0, 20.0);
    CallGlobalWith(card, caller, s_faceSetText, kFaceBodyFont, 0.0, 2.0, kFacePriceInk);
    CallGlobalWith(card, caller, s_faceTextOutlined, textX, textY, text, 100.0, 10000.0, textScale, textScale,
                   angle, kFaceDark, 10.0);
  }
}

// selected reaches DrawPrice and nothing else, so a selected card drawn without its price looks
// like any other.
struct CardPose {
  double x, y, scale, angle;
  bool shut, price, selected;
};

void DrawCard(CInstance* card, CInstance* caller, const FaceVariant& variant, const CardPose& pose) {
  // The order sets the layers. The mouth moves first so the face shows its new position; the price
  // tag is drawn before the surface, which covers whatever part of the tag it overlaps; frame,
  // banner and icon come last and, being outside the surface, are not cut by the mask.
  const double mouthY = AdvanceMouth(card, caller, pose.shut);
  RenderFace(card, caller, variant, mouthY);
  if (pose.price) DrawPrice(card, caller, variant, pose.x, pose.y, pose.scale, pose.angle, pose.selected);
  // The handle is read from the card again because RenderFace may have replaced it. The surface
  // takes the plain scale, as the variant's factor was already used when rendering into it.
  CallWith(s_faceSurface, card, caller, FaceField(card, s_faceSurfaceField), pose.x, pose.y, pose.scale,
           pose.scale, pose.angle, kFaceWhite, 1.0);
  // At scale 0.5 the 1k frame is drawn at 1.0 and the 2k frame at 0.5, covering the same area.
  const double over = pose.scale * variant.factor;
  for (QJMemberName* pair : {&s_faceFrame, &s_faceBanner, &s_faceIcon})
    FaceSprite(card, caller, FacePairSprite(card, *pair, variant), pose.x, pose.y, over, pose.angle);
  // The stored pose is that of the last draw; a card that is not drawn keeps its old values.
  SetFaceField(card, s_faceDrawX, QJRValue(pose.x));
  SetFaceField(card, s_faceDrawY, QJRValue(pose.y));
  SetFaceField(card, s_faceDrawScale, QJRValue(pose.scale));
  SetFaceField(card, s_faceDrawRot, QJRValue(pose.angle));
}

struct FaceDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};
FaceDeclaration s_faceDeclarations[] = {
    {QJMemberName("carta_draw"), kzl_Script_carta_draw},
    {QJMemberName("carta_draw_class"), kzl_Script_carta_draw_class},
};

}  // namespace

// carta_draw(inst, x, y, escala, rotacao, boca_fechada, mostrar_preco,
// selecionada): each card inst names is drawn with its face's top-left
// corner at (x, y); a card that ended draws nothing.
RValue& kzl_Script_carta_draw(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_carta_draw", 1);
  const QJRValue target(QJArgument(argc, args, 0));
  // The four numbers must be given; the three flags count as false when left out.
  CardPose pose{QJRValue(QJArgument(argc, args, 1)).asReal(),
                QJRValue(QJArgument(argc, args, 2)).asReal(),
                QJRValue(QJArgument(argc, args, 3)).asReal(),
                QJRValue(QJArgument(argc, args, 4)).asReal(),
                ArgumentOr(argc, args, 5, QJRValue(false)).asBool(),
                ArgumentOr(argc, args, 6, QJRValue(false)).asBool(),
                ArgumentOr(argc, args, 7, QJRValue(false)).asBool()};
  const FaceVariant variant = CurrentVariant();
  frame.Line(3);
  // The pose and the variant are worked out once and shared, so if the target names several cards
  // they are drawn at the same spot. DrawCard runs with the card as self, which its built-in and
  // script calls need.
  WithInstances(self, other, target,
                [&](CInstance* card, CInstance* caller) { DrawCard(card, caller, variant, pose); });
  return ReturnUndefined(result);
}

// carta_draw_class(classe, x, y, so_medir): the label's advance, its text's
// width plus 50; drawn unless so_medir, on a background 40 wider than the
// text. The text state is set even when only measuring.
RValue& kzl_Script_carta_draw_class(CInstance* self, CInstance* other, RValue& result, int argc,
                                    RValue** args) {
  QJStackFrame frame("kzl_Script_carta_draw_class", 1);
  const QJRValue label(QJArgument(argc, args, 0));
  const double x = QJRValue(QJArgument(argc, args, 1)).asReal();
  const double y = QJRValue(QJArgument(argc, args, 2)).asReal();
  const bool measureOnly = ArgumentOr(argc, args, 3, QJRValue(false)).asBool();
  // The font has to be in place before string_width is called. Callers that draw other text
  // afterwards must set their own state again.
  CallGlobalWith(self, other, s_faceSetText, kFaceBodyFont, 0.0, 1.0, kFaceDark);
  // The label goes into the key as it stands, accents and case included: "Raro" asks for the text
  // TXT_CLASSE_Raro.
  const QJRValue key = CallWith(s_faceString, self, other, "TXT_CLASSE_{0}", label);
  const QJRValue text = CallGlobalWith(self, other, s_faceTxt, key);
  // A text 400 wide in the font's own size becomes 140 here, with a background of 180 and an
  // advance of 190.
  const double width = CallWith(s_faceStringWidth, self, other, text).asReal() * kFaceTextScale;
  if (!measureOnly) {
    const FaceVariant variant = CurrentVariant();
    CallWith(s_faceSpriteStretched, self, other, kFaceClassSprite + variant.index, 0.0, x, y,
             width + kFaceClassPad, kFaceClassHeight);
    // The text's y is the middle of the 80 high background, which matches the vertical centring
    // set above.
    CallWith(s_faceText, self, other, x + kFaceClassInset, y + kFaceClassHeight / 2, text, kFaceTextScale,
             kFaceTextScale, 0.0);
  }
  return Return(result, QJRValue(width + kFaceClassAdvance));
}

RValue& kzl_GlobalScript_scr_carta_draw(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_carta_draw", 1);
  // The two names are bound here; ClassAdvance calls the native function directly and does not
  // depend on that.
  for (FaceDeclaration& declaration : s_faceDeclarations)
    BindGlobalFunction(self, declaration.name, declaration.function);
  return result;
}
