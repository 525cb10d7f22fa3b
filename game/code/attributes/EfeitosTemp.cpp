// The temporary effects' shared helpers (not a script of the game): see
// EfeitosTemp.h.
#include "game/code/attributes/EfeitosTemp.h"

#include <string_view>
#include <vector>

#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

namespace game_code {

namespace {

QJMemberName s_efeitosPeriodoAgora("linha_do_tempo_get_periodo_do_dia_agora");

}  // namespace

int EfeitoTempMetade(const RValue& periodo) {
  // A period that is not text counts as night, as does a text that differs from "Dia" only in
  // case.
  if (periodo.Kind() != VALUE_STRING) return 1;
  const char* text = RValue_StringText(&periodo);
  return text != nullptr && std::string_view(text) == "Dia" ? 0 : 1;
}

QJRValue EfeitoTempMethod(PFUNC_QJC function) {
  QJRValue method;
  QJSetScriptRef(&method, function, nullptr);
  return method;
}

QJRValue CallInstanceMethod(const RValue& target, QJMemberName& method,
                            std::initializer_list<RValue*> arguments) {
  QJRValue callee = TargetVariable(target, method);
  CInstance* instance = AsInstance(LiveInstance(target));
  QJRValue result;
  if (instance == nullptr) {
    QJError("the instance %d no longer exists", QJRValue(target).asInt32());
    // If QJError comes back, nothing is called and the caller gets the value result was
    // constructed with.
    return result;
  }
  // The call needs an array of pointers it may write to, which an initializer list does not offer.
  // Only the pointers are copied, so the argument values must outlive the call.
  std::vector<RValue*> pointers(arguments);
  // The instance is passed as both self and other, so the method does not see the caller as other.
  QJKZL_CallMethod(instance, instance, result, static_cast<int>(pointers.size()), &callee, pointers.data());
  return result;
}

QJRValue EfeitoTempPeriodoAgora(CInstance* self, CInstance* other) {
  return CallGlobal(self, other, s_efeitosPeriodoAgora);
}

}  // namespace game_code
