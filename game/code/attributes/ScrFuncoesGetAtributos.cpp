// scr_funcoes_get_atributos: the 28 final-value getters, each the value of
// one attribute as the game uses it, computed afresh on every call from a
// character's (and weapon's) start values, the healer's value and the three
// contribution stores' cached contributions. Its file-level script binds
// them to their global names in the order of the table below and does
// nothing else.
//
// The getters are one table: each row lists its terms in the order they are
// combined, left to right, by the attribute's rule (a sum or a product), so a
// result is the same double, bit for bit, as the terms written out in that
// order (the economy's ceil turns any difference into a whole point). Only
// the réis gain has a getter of its own shape.
#include <array>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/ContributionStore.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kGetNoone = -4;
constexpr int kGetReisAtributo = 16;
constexpr double kGetReisGeral = 3;

QJBuiltin s_getClamp("clamp");
QJBuiltin s_getMax("max");

QJMemberName s_getPlayerN("player_n");
QJMemberName s_getPeriodo("periodo_do_dia");
QJMemberName s_getBenzedeira("atributos_benzedeira");
QJMemberName s_getNJogadores("multiplayer_n_jogadores");
QJMemberName s_getBenzedeiraPersonagem("benzedeira_get_valor_atributo_personagem");
QJMemberName s_getBenzedeiraGeral("benzedeira_get_valor_atributo_geral");

// The start values the rows read on the character and on the weapon.
QJMemberName s_getVidaBase("vida_base");
QJMemberName s_getCuraBase("cura_base");
QJMemberName s_getArmaduraBase("armadura_base");
QJMemberName s_getVelocidadeBase("velocidade_base");
QJMemberName s_getRecargaMult("recarga_ataque_mult_bonus_personagem");
QJMemberName s_getDanoMult("dano_mult_bonus_personagem");
QJMemberName s_getProjeteisBonus("numero_projeteis_bonus_personagem");
QJMemberName s_getVelocidadeProjeteisMult("velocidade_projeteis_mult_bonus_personagem");
QJMemberName s_getDuracaoMult("duracao_armas_mult_bonus_personagem");
QJMemberName s_getCriticoBonus("chance_critico_bonus_personagem");
QJMemberName s_getAreaMult("area_ataques_mult_bonus_personagem");
QJMemberName s_getColetaMult("area_de_coleta_mult_bonus_personagem");
QJMemberName s_getBencaoMult("pontos_de_bencao_mult_bonus_personagem");
QJMemberName s_getArmaDano("atributos_dano");
QJMemberName s_getArmaProjeteis("atributos_projeteis");
QJMemberName s_getArmaVelocidadeProjeteis("atributos_velocidade_projeteis");
QJMemberName s_getArmaDuracao("atributos_duracao");
QJMemberName s_getArmaCritico("atributos_critico");
QJMemberName s_getArmaArea("atributos_area");

// What a getter takes: a character; a character and its weapon; a local
// player number; nothing; or, for the réis gain, a character or nothing.
enum class FinalForma { kPersonagem, kArma, kJogador, kNenhum, kReis };
enum class FinalLimite { kNenhum, kAte09, kAte1, kPeloMenos1 };

// A term: a start value read on the character or the weapon, a constant, the
// healer's value for the character (H, its default 0 for a sum and 1 for a
// product) or the general one (G, of healer index `numero`), or a store's
// contribution for the character's own period or for a given half.
enum class FinalFonte { kPersonagem, kArma, kConstante, kBenzedeira, kGeral, kLoja };
enum class FinalMetade { kPropria, kDia, kNoite };
struct FinalTermo {
  FinalFonte fonte;
  double numero = 0;
  QJMemberName* membro = nullptr;
  ContributionStore& (*loja)() = nullptr;
  FinalMetade metade = FinalMetade::kPropria;
};
}  // namespace

// The table's shorthands, kept out of the unit's common scope (the build
// joins the game's files into one unit): a start value on the character (P)
// or the weapon (W), a constant (K), H, G(index), and the stores I, E and M,
// for the character's period or for the day or night half.
namespace funcoes_get_atributos_termos {

constexpr FinalTermo P(QJMemberName& member) { return {FinalFonte::kPersonagem, 0, &member}; }
constexpr FinalTermo W(QJMemberName& member) { return {FinalFonte::kArma, 0, &member}; }
constexpr FinalTermo K(double number) { return {FinalFonte::kConstante, number}; }
constexpr FinalTermo H{FinalFonte::kBenzedeira};
constexpr FinalTermo G(double index) { return {FinalFonte::kGeral, index}; }
constexpr FinalTermo I{FinalFonte::kLoja, 0, nullptr, ItensAtributos};
constexpr FinalTermo E{FinalFonte::kLoja, 0, nullptr, EfeitosTempAtributos};
constexpr FinalTermo M{FinalFonte::kLoja, 0, nullptr, ModificadoresAtributos};
constexpr FinalTermo Dia(FinalTermo store) {
  return {store.fonte, 0, nullptr, store.loja, FinalMetade::kDia};
}
constexpr FinalTermo Noite(FinalTermo store) {
  return {store.fonte, 0, nullptr, store.loja, FinalMetade::kNoite};
}

}  // namespace funcoes_get_atributos_termos

namespace {

constexpr int kFinalMaxTermos = 7;
struct FinalGetter {
  QJMemberName global;
  const char* frame;
  int atributo;  // its store rule combines the terms
  FinalForma forma;
  FinalLimite limite;
  std::array<FinalTermo, kFinalMaxTermos> termos;
  int quantos;
};

constexpr int kFinalGetters = 28;

// The getters in the order they are bound.
FinalGetter* FinalGetters() {
  using namespace funcoes_get_atributos_termos;
#define FINAL_GETTER(name, attribute, shape, limit, ...)                                                    \
  FinalGetter {                                                                                             \
    QJMemberName("atributo_get_valor_final_" name), "kzl_Script_atributo_get_valor_final_" name, attribute, \
        FinalForma::shape, FinalLimite::limit, {__VA_ARGS__},                                               \
        static_cast<int>(std::size(std::initializer_list<FinalTermo>{__VA_ARGS__}))                         \
  }
// A general count of a player: G and both halves of every store.
#define GERAL_DO_JOGADOR(index) G(index), Dia(I), Noite(I), Dia(E), Noite(E), Dia(M), Noite(M)

  static FinalGetter table[] = {
      FINAL_GETTER("vida_maxima", 1, kPersonagem, kNenhum, P(s_getVidaBase), H, I, E, M),
      FINAL_GETTER("cura", 2, kPersonagem, kNenhum, P(s_getCuraBase), H, I, E, M),
      FINAL_GETTER("armadura", 3, kPersonagem, kAte09, P(s_getArmaduraBase), H, I, E, M),
      FINAL_GETTER("de_recarga_arma_aceleracao", 4, kPersonagem, kNenhum, P(s_getRecargaMult), H, I, M, E),
      FINAL_GETTER("de_dano_da_arma", 5, kArma, kNenhum, W(s_getArmaDano), P(s_getDanoMult), H, I, M, E),
      FINAL_GETTER("de_numero_de_projeteis", 6, kArma, kPeloMenos1, W(s_getArmaProjeteis),
                   P(s_getProjeteisBonus), H, I, M, E),
      FINAL_GETTER("de_velocidade_dos_projeteis", 7, kArma, kNenhum, W(s_getArmaVelocidadeProjeteis),
                   P(s_getVelocidadeProjeteisMult), H, I, M, E),
      FINAL_GETTER("de_duracao_das_armas", 8, kArma, kNenhum, W(s_getArmaDuracao), P(s_getDuracaoMult), H, I,
                   M, E),
      FINAL_GETTER("de_frequencia_de_criticos", 9, kArma, kAte1, W(s_getArmaCritico), P(s_getCriticoBonus), H,
                   I, M, E),
      FINAL_GETTER("de_area_dos_ataques", 10, kArma, kNenhum, W(s_getArmaArea), P(s_getAreaMult), H, I, M, E),
      FINAL_GETTER("de_velocidade_de_movimento", 11, kPersonagem, kNenhum, P(s_getVelocidadeBase), H, I, M,
                   E),
      FINAL_GETTER("de_area_de_coleta", 12, kPersonagem, kNenhum, K(300), P(s_getColetaMult), H, I, M, E),
      FINAL_GETTER("de_ganho_de_pontos_de_bencao", 13, kPersonagem, kNenhum, P(s_getBencaoMult), G(2), I, M,
                   E),
      FINAL_GETTER("de_ganho_de_reis", kGetReisAtributo, kReis, kNenhum, G(kGetReisGeral)),
      FINAL_GETTER("de_numero_max_ressureicoes_extras_do_personagem", 14, kPersonagem, kNenhum, I, M, E),
      FINAL_GETTER("de_numero_max_ressureicoes_geral", 14, kNenhum, kNenhum, G(0)),
      FINAL_GETTER("de_sorte_extra_do_personagem", 15, kPersonagem, kNenhum, I, M, E),
      FINAL_GETTER("de_sorte_geral", 15, kNenhum, kNenhum, G(1)),
      FINAL_GETTER("de_rerolls_max", 17, kJogador, kNenhum, GERAL_DO_JOGADOR(4)),
      FINAL_GETTER("de_banimentos_max", 18, kJogador, kNenhum, GERAL_DO_JOGADOR(5)),
      FINAL_GETTER("de_cartas_ofertadas_no_calango", 19, kNenhum, kNenhum, G(6)),
      FINAL_GETTER("de_cartas_ofertadas_na_cartomante", 20, kPersonagem, kNenhum, G(7), I, E, M),
      FINAL_GETTER("de_cartas_ganhas_no_planejamento", 21, kJogador, kNenhum, GERAL_DO_JOGADOR(8)),
      FINAL_GETTER("de_numero_max_cartas_na_mao", 22, kJogador, kNenhum, GERAL_DO_JOGADOR(9)),
      FINAL_GETTER("de_numero_max_armas_equipadas", 23, kJogador, kNenhum, GERAL_DO_JOGADOR(10)),
      FINAL_GETTER("de_numero_max_itens_equipadas", 24, kJogador, kNenhum, GERAL_DO_JOGADOR(11)),
      FINAL_GETTER("de_numero_max_mod_bons_equipadas", 25, kJogador, kNenhum, GERAL_DO_JOGADOR(12)),
      FINAL_GETTER("de_numero_max_mod_ruins_equipadas", 26, kJogador, kNenhum, GERAL_DO_JOGADOR(13)),
  };
#undef GERAL_DO_JOGADOR
#undef FINAL_GETTER
  static_assert(std::size(table) == kFinalGetters);
  return table;
}

// A member of the instance (or struct) a value names, as compiled code reads
// target.member: an instance that has gone reads as undefined.
QJRValue FinalMember(const RValue& target, QJMemberName& name) {
  QJRValue value;
  QJKZL_Variable_GetValue(target, name.Id(), ARRAY_INDEX_NO_INDEX, &value);
  return value;
}

// What a call's terms read: its arguments and the character's player and
// period (a player getter's player is its argument).
struct FinalCall {
  FinalCall(CInstance* self_, CInstance* other_, const RValue& personagem_, const RValue& arma_)
      : self(self_), other(other_), personagem(personagem_), arma(arma_) {}
  CInstance* self;
  CInstance* other;
  const RValue& personagem;
  const RValue& arma;
  int jogador = 0;
  QJRValue periodo;
  int metade = 0;  // the half periodo reads in a store
};

QJRValue FinalGeneral(FinalCall& call, double index) {
  QJRValue general(index);
  return CallGlobal(call.self, call.other, s_getBenzedeiraGeral, {&general});
}

int FinalTermHalf(const FinalCall& call, const FinalTermo& term) {
  return term.metade == FinalMetade::kPropria ? call.metade : term.metade == FinalMetade::kNoite ? 1 : 0;
}

QJRValue FinalStoreTerm(FinalCall& call, const FinalTermo& term, int attribute) {
  return StoreGet(term.loja(), call.jogador, FinalTermHalf(call, term), attribute);
}

QJRValue FinalTermValue(FinalCall& call, const FinalGetter& getter, const FinalTermo& term) {
  switch (term.fonte) {
    case FinalFonte::kPersonagem:
      return FinalMember(call.personagem, *term.membro);
    case FinalFonte::kArma:
      return FinalMember(call.arma, *term.membro);
    case FinalFonte::kConstante:
      return QJRValue(term.numero);
    case FinalFonte::kBenzedeira: {
      QJRValue data = FinalMember(call.personagem, s_getBenzedeira);
      QJRValue attribute(getter.atributo);
      QJRValue fallback(AtributoRegraDe(getter.atributo) == AtributoRegra::kSoma ? 0.0 : 1.0);
      return CallGlobal(call.self, call.other, s_getBenzedeiraPersonagem,
                        {&data, &attribute, &call.periodo, &fallback});
    }
    case FinalFonte::kGeral:
      return FinalGeneral(call, term.numero);
    case FinalFonte::kLoja:
      return FinalStoreTerm(call, term, getter.atributo);
  }
  return QJRValue();
}

QJRValue FinalLimited(FinalCall& call, FinalLimite limit, QJRValue& total) {
  QJRValue zero(0.0), one(1.0), most(0.9);
  switch (limit) {
    case FinalLimite::kNenhum:
      return total;
    case FinalLimite::kAte09:
      return Call(s_getClamp, call.self, call.other, {&total, &zero, &most});
    case FinalLimite::kAte1:
      return Call(s_getClamp, call.self, call.other, {&total, &zero, &one});
    case FinalLimite::kPeloMenos1:
      return Call(s_getMax, call.self, call.other, {&one, &total});
  }
  return total;
}

QJRValue FinalCombined(FinalCall& call, const FinalGetter& getter) {
  const bool sum = AtributoRegraDe(getter.atributo) == AtributoRegra::kSoma;
  QJRValue total = FinalTermValue(call, getter, getter.termos[0]);
  for (int i = 1; i < getter.quantos; ++i) {
    const QJRValue value = FinalTermValue(call, getter, getter.termos[i]);
    if (sum)
      total += value;
    else
      total *= value;
  }
  return FinalLimited(call, getter.limite, total);
}

// The réis gain of a character (its player and period), or, with no
// character, G(3) times the average contribution of the local players in
// each store and half. With no local players counted the averages are 1, so
// the gain is G(3) (dividing the empty sums by the count would give NaN).
QJRValue FinalReisGain(FinalCall& call) {
  using namespace funcoes_get_atributos_termos;
  const QJRValue general = FinalGeneral(call, kGetReisGeral);
  if (!Equal(call.personagem, QJRValue(kGetNoone))) {
    const FinalTermo terms[] = {I, M, E};
    QJRValue total = general;
    for (const FinalTermo& term : terms) total *= FinalStoreTerm(call, term, kGetReisAtributo);
    return total;
  }
  const FinalTermo terms[] = {Dia(I), Noite(I), Dia(E), Noite(E), Dia(M), Noite(M)};
  QJRValue sums[std::size(terms)];
  for (QJRValue& sum : sums) sum = QJRValue(0.0);
  const QJRValue players = Global(s_getNJogadores);
  const int count = static_cast<int>(players.asReal());
  // The stores' globals read in place once for every player (nothing in the
  // loop runs a script or writes a variable); a store whose global cannot be
  // read in place has its term read the copying way.
  const RValue* finals[std::size(terms)];
  for (size_t i = 0; i < std::size(terms); ++i)
    finals[i] = Variable_PeekMember(g_pGlobal, terms[i].loja().finals.Id());
  for (call.jogador = 0; call.jogador < count; ++call.jogador) {
    for (size_t i = 0; i < std::size(terms); ++i) {
      sums[i] +=
          finals[i] != nullptr
              ? QJRValue(StoreCell(*finals[i], call.jogador, FinalTermHalf(call, terms[i]), kGetReisAtributo))
              : FinalStoreTerm(call, terms[i], kGetReisAtributo);
    }
  }
  QJRValue total = general;
  for (QJRValue& sum : sums) total *= count > 0 ? sum / players : QJRValue(1.0);
  return total;
}

RValue& FinalValue(const FinalGetter& getter, CInstance* self, CInstance* other, RValue& result, int argc,
                   RValue** args) {
  QJStackFrame frame(getter.frame, 1);
  const QJRValue noone(kGetNoone);
  const RValue& first = QJArgument(argc, args, 0);
  const bool reisOfAll = getter.forma == FinalForma::kReis && first.Kind() == VALUE_UNDEFINED;
  const RValue& character = reisOfAll ? static_cast<const RValue&>(noone) : first;
  FinalCall call(self, other, character, QJArgument(argc, args, 1));
  if (getter.forma == FinalForma::kJogador) call.jogador = QJRValue(first).asInt32();
  const bool ofCharacter = getter.forma == FinalForma::kPersonagem || getter.forma == FinalForma::kArma ||
                           (getter.forma == FinalForma::kReis && !Equal(call.personagem, noone));
  if (ofCharacter) {
    call.jogador = FinalMember(call.personagem, s_getPlayerN).asInt32();
    call.periodo = FinalMember(call.personagem, s_getPeriodo);
    call.metade = AtributoMetadeDe(call.periodo);
  }
  frame.Line(2);
  return Return(result,
                getter.forma == FinalForma::kReis ? FinalReisGain(call) : FinalCombined(call, getter));
}

template <int kRow>
RValue& FinalGetterScript(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  return FinalValue(FinalGetters()[kRow], self, other, result, argc, args);
}
template <int... kRow>
constexpr std::array<PFUNC_QJC, kFinalGetters> MakeFinalGetterScripts(std::integer_sequence<int, kRow...>) {
  return {&FinalGetterScript<kRow>...};
}
constexpr std::array<PFUNC_QJC, kFinalGetters> kFinalGetterScripts =
    MakeFinalGetterScripts(std::make_integer_sequence<int, kFinalGetters>());

}  // namespace

RValue& kzl_GlobalScript_scr_funcoes_get_atributos(CInstance* self, CInstance*, RValue& result, int,
                                                   RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_funcoes_get_atributos", 1);
  for (int i = 0; i < kFinalGetters; ++i)
    BindGlobalFunction(self, FinalGetters()[i].global, kFinalGetterScripts[i]);
  return result;
}
