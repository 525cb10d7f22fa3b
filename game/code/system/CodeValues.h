// Shorthands the game's compiled functions share, over the game-code
// interface only: calling a built-in or script for its answer, the game's
// notion of length, equality and text, and making arrays and results.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "Files/Code/GameCodeApi.h"
#include "Files/Variable/GlobalVariables.h"

namespace game_code {

// The answer of a built-in (or script) found by name, as a value.
QJRValue Call(QJBuiltin& builtin, CInstance* self, CInstance* other,
              std::initializer_list<RValue*> arguments = {});
QJRValue Call(QJFunction& function, CInstance* self, CInstance* other,
              std::initializer_list<RValue*> arguments = {});

// The number of elements of an array; 0 for any other value.
inline int Length(const RValue& value) {
  return value.Kind() == VALUE_ARRAY && value.pRefArray != nullptr ? value.pRefArray->m_length : 0;
}

// The game's equality: the runtime's comparison with the maths tolerance,
// where an array equals no value of another kind and never raises.
bool Equal(const RValue& left, const RValue& right);

// The text of a string value; other values as "string" writes them.
std::string Text(CInstance* self, CInstance* other, const RValue& value);
QJRValue StringValue(std::string_view text);
inline QJRValue StringValue(const std::string& text) { return QJRValue(text.c_str()); }
inline QJRValue StringValue(const char* text) { return QJRValue(text); }

// A new array of length elements (zeros until written), as array_create makes it.
QJRValue NewArray(CInstance* self, CInstance* other, int length);

// Writes value as the function's result and returns the result.
inline RValue& Return(RValue& result, const RValue& value) {
  RValue_Assign(&result, &value);
  return result;
}
inline RValue& ReturnUndefined(RValue& result) {
  const QJRValue undefined;
  return Return(result, undefined);
}

// A missing or undefined argument reads as fallback.
QJRValue ArgumentOr(int argc, RValue** args, int i, const QJRValue& fallback);

// name = method(undefined, function) on the global object: how a file-level
// script declares one of its functions.
void BindGlobalFunction(CInstance* self, QJMemberName& name, PFUNC_QJC function);

// A global variable, as `global.name` reads and writes it.
QJRValue Global(QJMemberName& name);
void SetGlobal(QJMemberName& name, const QJRValue& value);
// read(value) on the global as `global.name` reads it, in place when the
// runtime can give it without a copy (a plain member, an array), else on a
// copy. read must not call scripts or write variables (it only looks), and
// answers a value, never a reference into what it was given.
template <typename Read>
auto WithGlobal(QJMemberName& name, Read read) {
  if (const RValue* cell = Variable_PeekMember(g_pGlobal, name.Id())) return read(*cell);
  const QJRValue copy = Global(name);
  return read(static_cast<const RValue&>(copy));
}

// The answer of the global function `name`, called as the game's scripts call
// one another: through the method the owner's file-level script bound.
QJRValue CallGlobal(CInstance* self, CInstance* other, QJMemberName& name,
                    std::initializer_list<RValue*> arguments = {});

// Prints a line to the debug output, as show_debug_message does.
void DebugLine(CInstance* self, CInstance* other, const std::string& line);

}  // namespace game_code
