// obj_aux_cachaca: the drunkenness that bends and blurs the battle view.
// The cachaça effect's functions switch it on and ask it to fade; each draw
// it moves its strength (up 0.05 a draw to 1, or down 0.02 to 0, which
// switches it off) and its swing, and writes them to the filters of the
// layers "Efeito_Distorcao" and "Efeito_Blur". Without both filters nothing
// moves. Placed once in the battle room.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kCachacaSobe = 0.05;
constexpr double kCachacaDesce = 0.02;
constexpr double kCachacaPasso = 0.001;
constexpr double kCachacaAngulo = 50;
constexpr double kCachacaRaio = 15;
constexpr double kCachacaBlur = 10;
constexpr double kCachacaSemEfeito = -1;

QJBuiltin s_cachacaLayerGetFx("layer_get_fx");
QJBuiltin s_cachacaSetParameter("fx_set_parameter");

QJMemberName s_cachacaAtivo("cachaca_ativo");
QJMemberName s_cachacaOffset("cachaca_offset");
QJMemberName s_cachacaIntensidade("cachaca_intensidade");
QJMemberName s_cachacaDesligando("cachaca_desligando");

void CachacaSet(CInstance* self, CInstance* other, QJRValue effect, const char* name, QJRValue value) {
  QJRValue parameter(name);
  Call(s_cachacaSetParameter, self, other, {&effect, &parameter, &value});
}

QJRValue CachacaBlur(double x) {
  QJRValue vector = QJNewArray(2);
  QJArraySet(vector, 0, QJRValue(x));
  QJArraySet(vector, 1, QJRValue(0.0));
  return vector;
}

// The strength after this draw's step up or down.
double CachacaNovaIntensidade(CInstance* self) {
  double intensidade = SelfGet(self, s_cachacaIntensidade).asReal();
  if (Truth(SelfGet(self, s_cachacaDesligando))) {
    intensidade -= kCachacaDesce;
    if (intensidade <= 0) {
      intensidade = 0;
      SelfSet(self, s_cachacaAtivo, QJRValue(false));
      SelfSet(self, s_cachacaDesligando, QJRValue(false));
    }
  } else if (intensidade < 1) {
    intensidade = std::min(intensidade + kCachacaSobe, 1.0);
  }
  return intensidade;
}

}  // namespace

void kzl_Object_obj_aux_cachaca_Create_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_aux_cachaca_Create_0", 1);
  SelfSet(self, s_cachacaAtivo, QJRValue(false));
  SelfSet(self, s_cachacaOffset, QJRValue(0.0));
  SelfSet(self, s_cachacaIntensidade, QJRValue(0.0));
  SelfSet(self, s_cachacaDesligando, QJRValue(false));
}

void kzl_Object_obj_aux_cachaca_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_aux_cachaca_Draw_0", 1);
  QJRValue distorcaoLayer("Efeito_Distorcao"), blurLayer("Efeito_Blur");
  const QJRValue distorcao = Call(s_cachacaLayerGetFx, self, other, {&distorcaoLayer});
  const QJRValue blur = Call(s_cachacaLayerGetFx, self, other, {&blurLayer});
  if (Equal(distorcao, QJRValue(kCachacaSemEfeito)) || Equal(blur, QJRValue(kCachacaSemEfeito))) return;
  frame.Line(2);
  if (!Truth(SelfGet(self, s_cachacaAtivo))) {
    CachacaSet(self, other, blur, "g_LinearBlurVector", CachacaBlur(0));
    for (const char* name : {"g_DistortAngle", "g_DistortRadius", "g_DistortOffset"})
      CachacaSet(self, other, distorcao, name, QJRValue(0.0));
    return;
  }
  CachacaSet(self, other, blur, "g_LinearBlurVector", CachacaBlur(kCachacaBlur));
  frame.Line(3);
  const double intensidade = CachacaNovaIntensidade(self);
  SelfSet(self, s_cachacaIntensidade, QJRValue(intensidade));
  const QJRValue offset = SelfGet(self, s_cachacaOffset) + QJRValue(kCachacaPasso);
  SelfSet(self, s_cachacaOffset, offset);
  const double swing = kCachacaAngulo * std::sin(offset.asReal() * 2 * std::numbers::pi);
  frame.Line(5);
  CachacaSet(self, other, distorcao, "g_DistortAngle", QJRValue(swing * intensidade));
  CachacaSet(self, other, distorcao, "g_DistortRadius", QJRValue(kCachacaRaio * intensidade));
  CachacaSet(self, other, distorcao, "g_DistortOffset", offset);
}
