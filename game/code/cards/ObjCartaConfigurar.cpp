// obj_carta's look, the method configurar_carta: the background and banner
// by rarity, then by kind the mouth's jaws and their range, the banner's
// icon, the text colour and the illustration of the linked row. Creation
// calls it once the row's fields are in; the card's drawing reads what it
// sets.
#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/Cards.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// The first (1k) sprite of each pair; its 2k twin follows it.
constexpr double kLookBackground = 228;
constexpr double kLookBackgroundLegendary = 230;
constexpr double kLookBannerCommon = 196;
constexpr double kLookBannerRare = 202;
constexpr double kLookBannerEpic = 198;
constexpr double kLookBannerLegendary = 200;
constexpr double kLookGoodUpperJaw = 208;
constexpr double kLookGoodLowerJaw = 206;
constexpr double kLookBadUpperJaw = 278;
constexpr double kLookBadLowerJaw = 276;
constexpr double kLookSpecialUpperJaw = 224;
constexpr double kLookSpecialLowerJaw = 222;
constexpr double kLookIconWeapon = 280;
constexpr double kLookIconWeaponMax = 282;
constexpr double kLookIconItem = 284;
constexpr double kLookIconGoodModifier = 288;
constexpr double kLookIconBadModifier = 290;
constexpr double kLookIconEvent = 292;
constexpr double kLookIconSpecial = 286;
// Light cream text on good cards: red 255, green 237, blue 207.
constexpr double kLookLightText = 13626879;
constexpr double kLookUnchanged = -1;

// Where a kind's illustration comes from.
enum class Illustration { kWeapon, kItem, kModifier, kEvent, kNone };

struct KindLook {
  double upperJaw, lowerJaw, icon;
  double jawOpen, jawClosed;  // kLookUnchanged keeps Create's value
  double textColour;          // kLookUnchanged keeps Create's dark text
  Illustration illustration;
};
// By tipo_de_carta, 0 to 8.
constexpr KindLook kKindLooks[kCardKinds] = {
    {kLookGoodUpperJaw, kLookGoodLowerJaw, kLookIconWeapon, 560, kLookUnchanged, kLookLightText,
     Illustration::kWeapon},
    {kLookGoodUpperJaw, kLookGoodLowerJaw, kLookIconWeaponMax, 560, kLookUnchanged, kLookLightText,
     Illustration::kWeapon},
    {kLookGoodUpperJaw, kLookGoodLowerJaw, kLookIconItem, 560, kLookUnchanged, kLookLightText,
     Illustration::kItem},
    {kLookGoodUpperJaw, kLookGoodLowerJaw, kLookIconGoodModifier, 560, kLookUnchanged, kLookLightText,
     Illustration::kModifier},
    {kLookGoodUpperJaw, kLookGoodLowerJaw, kLookIconEvent, 560, kLookUnchanged, kLookLightText,
     Illustration::kEvent},
    {kLookBadUpperJaw, kLookBadLowerJaw, kLookIconItem, 530, 70, kLookUnchanged, Illustration::kNone},
    {kLookBadUpperJaw, kLookBadLowerJaw, kLookIconBadModifier, 530, 70, kLookUnchanged,
     Illustration::kModifier},
    {kLookBadUpperJaw, kLookBadLowerJaw, kLookIconEvent, 530, 70, kLookUnchanged, Illustration::kEvent},
    {kLookSpecialUpperJaw, kLookSpecialLowerJaw, kLookIconSpecial, 530, kLookUnchanged, kLookUnchanged,
     Illustration::kNone},
};

QJMemberName s_lookRaridade("class_raridade");
QJMemberName s_lookTipo("tipo_de_carta");
QJMemberName s_lookBackground("spr_background");
QJMemberName s_lookBandeira("spr_bandeira_raridade");
QJMemberName s_lookBocaCima("spr_boca_cima");
QJMemberName s_lookBocaBaixo("spr_boca_baixo");
QJMemberName s_lookIcone("spr_icon_bandeira");
QJMemberName s_lookIlustracao("spr_ilustracao");
QJMemberName s_lookBocaMax("y_boca_max");
QJMemberName s_lookBocaMin("y_boca_min");
QJMemberName s_lookBocaAtual("y_boca_atual");
QJMemberName s_lookCorTitulo("c_titulo");
QJMemberName s_lookCorTexto("c_texto");
QJMemberName s_lookArma("arma_id");
QJMemberName s_lookItem("item_id");
QJMemberName s_lookModificador("modificador_id");
QJMemberName s_lookEfeito("efeito_temp_id");
QJMemberName s_lookArmaSprite("conteudo_armas_get_sprite_carta");
QJMemberName s_lookItemSprite("conteudo_itens_get_sprite_carta");
QJMemberName s_lookModificadorSprite("conteudo_modificadores_get_sprite_carta");
QJMemberName s_lookEfeitoSprite("conteudo_efeitos_temp_get_sprite_carta");

QJRValue Look(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()); }
void SetLook(CInstance* self, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(self), name.Id(), value);
}
void SetPair(CInstance* self, CInstance* other, QJMemberName& name, double first) {
  SetLook(self, name, CardSpritePair(self, other, first));
}

// The card sprite pair of the row the card links to.
QJRValue IllustrationOf(CInstance* self, CInstance* other, Illustration source) {
  QJMemberName* getter = nullptr;
  QJMemberName* link = nullptr;
  switch (source) {
    case Illustration::kWeapon:
      getter = &s_lookArmaSprite, link = &s_lookArma;
      break;
    case Illustration::kItem:
      getter = &s_lookItemSprite, link = &s_lookItem;
      break;
    case Illustration::kModifier:
      getter = &s_lookModificadorSprite, link = &s_lookModificador;
      break;
    case Illustration::kEvent:
      getter = &s_lookEfeitoSprite, link = &s_lookEfeito;
      break;
    case Illustration::kNone:
      return CardNoSprite(self, other);
  }
  QJRValue id = Look(self, *link);
  return CallGlobal(self, other, *getter, {&id});
}

// The kind's row of the table, null for a kind outside 0 to 8.
const KindLook* LookOfKind(const QJRValue& kind) {
  for (int k = 0; k < kCardKinds; ++k)
    if (Equal(kind, QJRValue(double(k)))) return &kKindLooks[k];
  return nullptr;
}

}  // namespace

RValue& kzl_Script_configurar_carta(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_configurar_carta", 1);
  SetPair(self, other, s_lookBackground, kLookBackground);
  SetPair(self, other, s_lookBandeira, kLookBannerCommon);
  // Exact texts, accents and case included: any other rarity keeps the
  // ordinary background and banner.
  const QJRValue rarity = Look(self, s_lookRaridade);
  if (Equal(rarity, QJRValue("Raro"))) SetPair(self, other, s_lookBandeira, kLookBannerRare);
  if (Equal(rarity, QJRValue("Épico"))) SetPair(self, other, s_lookBandeira, kLookBannerEpic);
  if (Equal(rarity, QJRValue("Lendário"))) {
    SetPair(self, other, s_lookBackground, kLookBackgroundLegendary);
    SetPair(self, other, s_lookBandeira, kLookBannerLegendary);
  }
  frame.Line(6);
  if (const KindLook* look = LookOfKind(Look(self, s_lookTipo))) {
    SetPair(self, other, s_lookBocaCima, look->upperJaw);
    SetPair(self, other, s_lookBocaBaixo, look->lowerJaw);
    SetPair(self, other, s_lookIcone, look->icon);
    SetLook(self, s_lookBocaMax, QJRValue(look->jawOpen));
    if (look->jawClosed != kLookUnchanged) SetLook(self, s_lookBocaMin, QJRValue(look->jawClosed));
    if (look->textColour != kLookUnchanged) {
      SetLook(self, s_lookCorTitulo, QJRValue(look->textColour));
      SetLook(self, s_lookCorTexto, QJRValue(look->textColour));
    }
    frame.Line(7);
    SetLook(self, s_lookIlustracao, IllustrationOf(self, other, look->illustration));
  }
  SetLook(self, s_lookBocaAtual, Look(self, s_lookBocaMax));
  return ReturnUndefined(result);
}
