// obj_carta: one card, in a player's hand or planning offer. Create gives
// every field its value before the creator (scr_carta_criar) fills it from
// the card's row, and binds the card's seven methods: its look
// (ObjCartaConfigurar.cpp), its price and slot needs (ObjCartaPreco.cpp) and
// its activation (ObjCartaAtivar.cpp). Clean-up frees the face surface,
// however the card ends.
#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/Cards.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kCartaJawOpen = 560;
// The jaw's two limits are y values on the face surface, which is 858 high, so the open limit is
// the larger number.
constexpr double kCartaJawClosed = 90;
// Near-black text: red 23, green 17, blue 15.
constexpr double kCartaDarkText = 987415;

QJBuiltin s_cartaSurfaceCreate("surface_create");
QJBuiltin s_cartaSurfaceFree("surface_free");

QJMemberName s_cartaSurface("carta_surface");
QJMemberName s_cartaOnde("onde_esta_essa_carta");
QJMemberName s_cartaPlayer("player_n");
QJMemberName s_cartaId("carta_id");
QJMemberName s_cartaNome("nome");
QJMemberName s_cartaTipo("tipo_de_carta");
QJMemberName s_cartaTitulo("txt_titulo_id");
QJMemberName s_cartaTexto("txt_texto_id");
QJMemberName s_cartaValorA("txt_valor_numerico_a");
QJMemberName s_cartaValorB("txt_valor_numerico_b");
QJMemberName s_cartaValorC("txt_valor_numerico_c");
QJMemberName s_cartaTempo("txt_tempo_efeitos_temp");
QJMemberName s_cartaPrecoBase("preco_base");
QJMemberName s_cartaMultPreco("mult_preco_por_ciclo");
QJMemberName s_cartaRaridade("class_raridade");
QJMemberName s_cartaClass("class");
QJMemberName s_cartaArma("arma_id");
QJMemberName s_cartaItem("item_id");
QJMemberName s_cartaModificador("modificador_id");
QJMemberName s_cartaEfeito("efeito_temp_id");
QJMemberName s_cartaBackground("spr_background");
QJMemberName s_cartaIlustracao("spr_ilustracao");
QJMemberName s_cartaBocaCima("spr_boca_cima");
QJMemberName s_cartaBocaBaixo("spr_boca_baixo");
QJMemberName s_cartaMoldura("spr_moldura");
QJMemberName s_cartaBandeira("spr_bandeira_raridade");
QJMemberName s_cartaIcone("spr_icon_bandeira");
QJMemberName s_cartaBocaMax("y_boca_max");
QJMemberName s_cartaBocaMin("y_boca_min");
QJMemberName s_cartaBocaAtual("y_boca_atual");
QJMemberName s_cartaCorTitulo("c_titulo");
QJMemberName s_cartaCorTexto("c_texto");
QJMemberName s_cartaDrawX("draw_x");
QJMemberName s_cartaDrawY("draw_y");
QJMemberName s_cartaDrawScale("draw_scale");
QJMemberName s_cartaDrawRot("draw_rot");

// Pairs the field a method is stored under with the function it runs. Callers find the method by
// that field name, as CardCall does, so the text must match theirs.
struct CartaMethod {
  QJMemberName name;
  PFUNC_QJC function;
};
// In the order Create binds them.
CartaMethod s_cartaMethods[] = {
    {QJMemberName("configurar_carta"), kzl_Script_configurar_carta},
    {QJMemberName("requer_mana"), kzl_Script_requer_mana},
    {QJMemberName("requer_slot_arma"), kzl_Script_requer_slot_arma},
    {QJMemberName("requer_slot_item"), kzl_Script_requer_slot_item},
    {QJMemberName("requer_slot_modificadores_bons"), kzl_Script_requer_slot_modificadores_bons},
    {QJMemberName("requer_slot_modificadores_ruins"), kzl_Script_requer_slot_modificadores_ruins},
    {QJMemberName("ativar_carta"), kzl_Script_ativar_carta},
};

void SetCarta(CInstance* self, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(self), name.Id(), value);
}

}  // namespace

void kzl_Object_obj_carta_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_carta_Create_0", 1);
  QJRValue width(kCardSurfaceWidth), height(kCardSurfaceHeight);
  // The card owns this surface. The handle is kept only in this field, and CleanUp reads it back
  // to free it, so replacing the field without freeing the old surface would leak it.
  SetCarta(self, s_cartaSurface, Call(s_cartaSurfaceCreate, self, other, {&width, &height}));
  frame.Line(2);
  SetCarta(self, s_cartaOnde, QJRValue(kCardNowhere));
  // -1 marks a number not filled in yet, here and in the kind, the prices and the draw fields. 0
  // would not do for the player or the kind, where it is a real value.
  SetCarta(self, s_cartaPlayer, QJRValue(-1.0));
  SetCarta(self, s_cartaId, QJRValue(""));
  SetCarta(self, s_cartaNome, QJRValue(""));
  SetCarta(self, s_cartaTipo, QJRValue(-1.0));
  SetCarta(self, s_cartaTitulo, QJRValue(""));
  SetCarta(self, s_cartaTexto, QJRValue(""));
  // The three values and the effect time are text, not numbers, so they start as the string "0".
  SetCarta(self, s_cartaValorA, QJRValue("0"));
  SetCarta(self, s_cartaValorB, QJRValue("0"));
  SetCarta(self, s_cartaValorC, QJRValue("0"));
  SetCarta(self, s_cartaTempo, QJRValue("0"));
  SetCarta(self, s_cartaPrecoBase, QJRValue(-1.0));
  SetCarta(self, s_cartaMultPreco, QJRValue(-1.0));
  SetCarta(self, s_cartaRaridade, QJRValue(""));
  // The numbers given to Line advance by one for each field set. The surface is 1 and the fourteen
  // fields from onde_esta_essa_carta to class_raridade take 2 to 15, so class is 16. A field added
  // or removed shifts the numbers after it.
  frame.Line(16);
  QJRValue classes = NewArray(self, other, 1);
  // The class list starts with one empty entry, not with none, so entry 0 can be read before the
  // card is configured.
  QJArraySet(classes, 0, QJRValue(""));
  SetCarta(self, s_cartaClass, classes);
  SetCarta(self, s_cartaArma, QJRValue(""));
  SetCarta(self, s_cartaItem, QJRValue(""));
  SetCarta(self, s_cartaModificador, QJRValue(""));
  SetCarta(self, s_cartaEfeito, QJRValue(""));
  frame.Line(21);
  // NewArray is called once per field, so the four fields never share one array. They stay empty
  // until the card's look is set.
  for (QJMemberName* sprite : {&s_cartaBackground, &s_cartaIlustracao, &s_cartaBocaCima, &s_cartaBocaBaixo})
    SetCarta(self, *sprite, NewArray(self, other, 0));
  // The frame is the one sprite pair known before the card's kind, so it is set here while the
  // other sprite fields start empty.
  SetCarta(self, s_cartaMoldura, CardSpritePair(self, other, kCardFrameSprite));
  SetCarta(self, s_cartaBandeira, NewArray(self, other, 0));
  SetCarta(self, s_cartaIcone, NewArray(self, other, 0));
  frame.Line(28);
  SetCarta(self, s_cartaBocaMax, QJRValue(kCartaJawOpen));
  SetCarta(self, s_cartaBocaMin, QJRValue(kCartaJawClosed));
  // The current position is read back from y_boca_max, so that field must be set first. A new card
  // therefore starts at 560, with its jaw open.
  SetCarta(self, s_cartaBocaAtual, QJMemberGet(AsObject(self), s_cartaBocaMax.Id()));
  SetCarta(self, s_cartaCorTitulo, QJRValue(kCartaDarkText));
  SetCarta(self, s_cartaCorTexto, QJRValue(kCartaDarkText));
  for (QJMemberName* layout : {&s_cartaDrawX, &s_cartaDrawY, &s_cartaDrawScale, &s_cartaDrawRot})
    SetCarta(self, *layout, QJRValue(-1.0));
  frame.Line(37);
  // Every card binds its own seven references with itself as self, so a method called from another
  // instance still works on this card's fields.
  for (CartaMethod& method : s_cartaMethods) {
    // A fresh value each time round, so no binding is written over the one before it.
    QJRValue bound;
    QJSetScriptRef(&bound, method.function, AsObject(self));
    SetCarta(self, method.name, bound);
  }
}

void kzl_Object_obj_carta_CleanUp_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_carta_CleanUp_0", 1);
  // Surfaces are not garbage collected, so losing the field's value would not release the memory.
  // The handle must be read here, while the instance still has its fields.
  QJRValue surface = QJMemberGet(AsObject(self), s_cartaSurface.Id());
  Call(s_cartaSurfaceFree, self, other, {&surface});
}
