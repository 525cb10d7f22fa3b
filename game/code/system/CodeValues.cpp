/*
 * Gives compiled functions short ways to call the runtime and to handle its values. Built-ins and
 * script functions go through Call; functions the scripts declare are stored as methods on the
 * global object by BindGlobalFunction and found there by CallGlobal. File-level scripts must
 * therefore have bound a name before anything calls it.
 */
#include "game/code/system/CodeValues.h"

#include "Files/Variable/GlobalVariables.h"

namespace game_code {

namespace {

QJBuiltin s_textOf("string");
QJBuiltin s_arrayCreate("array_create");
QJBuiltin s_showDebugMessage("show_debug_message");

}  // namespace

QJRValue Call(QJBuiltin& builtin, CInstance* self, CInstance* other,
              std::initializer_list<RValue*> arguments) {
  // Starts as undefined, which is what the caller gets if the built-in writes no answer.
  QJRValue answer;
  builtin.Call(self, other, answer, arguments);
  return answer;
}

QJRValue Call(QJFunction& function, CInstance* self, CInstance* other,
              std::initializer_list<RValue*> arguments) {
  QJRValue answer;
  function.Call(self, other, answer, arguments);
  return answer;
}

bool Equal(const RValue& left, const RValue& right) {
  const bool leftArray = left.Kind() == VALUE_ARRAY;
  const bool rightArray = right.Kind() == VALUE_ARRAY;
  // Arrays are compared by identity: two separate arrays that both hold 1 are unequal, and an
  // array never reaches the runtime's comparison.
  if (leftArray || rightArray) return leftArray && rightArray && left.pRefArray == right.pRefArray;
  return QJCompareEqual(left, right);
}

std::string Text(CInstance* self, CInstance* other, const RValue& value) {
  if (value.Kind() == VALUE_STRING) {
    const char* text = RValue_StringText(&value);
    return text != nullptr ? text : "";
  }
  // A copy, because the argument list takes pointers to non-const values.
  QJRValue given(value);
  const QJRValue written = Call(s_textOf, self, other, {&given});
  const char* text = RValue_StringText(&written);
  return text != nullptr ? text : "";
}

// A view need not end in a zero byte, so it is copied to a string first. The text ends at the
// first zero byte within it.
QJRValue StringValue(std::string_view text) { return QJRValue(std::string(text).c_str()); }

QJRValue NewArray(CInstance* self, CInstance* other, int length) {
  QJRValue count(length);
  return Call(s_arrayCreate, self, other, {&count});
}

QJRValue ArgumentOr(int argc, RValue** args, int i, const QJRValue& fallback) {
  const RValue& given = QJArgument(argc, args, i);
  // Only undefined gives way to the fallback; a passed 0 or empty string is kept.
  return given.Kind() == VALUE_UNDEFINED ? fallback : QJRValue(given);
}

void BindGlobalFunction(CInstance* self, QJMemberName& name, PFUNC_QJC function) {
  QJRValue method;
  QJSetScriptRef(&method, function, nullptr);
  // Written on self, while Global reads from g_pGlobal, so self must be the global object for
  // CallGlobal to find the method.
  QJMemberSet(AsObject(self), name.Id(), method);
}

QJRValue Global(QJMemberName& name) { return QJMemberGet(g_pGlobal, name.Id()); }

void SetGlobal(QJMemberName& name, const QJRValue& value) { QJMemberSet(g_pGlobal, name.Id(), value); }

QJRValue CallGlobal(CInstance* self, CInstance* other, QJMemberName& name,
                    std::initializer_list<RValue*> arguments) {
  QJRValue method = Global(name);
  // The argument pointers in place: the game calls its functions this way
  // all the time, and a heap block per call cost a quarter of a short one.
  RValue* const* pointers = arguments.begin();
  QJRValue answer;
  // The list's array outlives this call, so it can be passed uncopied; the cast only fits the
  // parameter's type. Unlike PlanCallMember, there is no limit of four arguments.
  QJKZL_CallMethod(self, other, answer, static_cast<int>(arguments.size()), &method,
                   const_cast<RValue**>(pointers));
  return answer;
}

void DebugLine(CInstance* self, CInstance* other, const std::string& line) {
  QJRValue text = StringValue(line);
  Call(s_showDebugMessage, self, other, {&text});
}

}  // namespace game_code
