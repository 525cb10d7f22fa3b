// string_int and string_random of scr_utilitarios.
#include <cmath>
#include <random>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/TextRules.h"
#include "game/code/system/Utilitarios.h"

using namespace game_code;

namespace {

QJBuiltin s_round("round");
QJBuiltin s_writeNumber("string");

// string_random draws from a generator of its own, seeded once from the
// system's entropy: reseeding the shared generator would undo random_set_seed
// for the whole game, and two calls within one clock tick would repeat the
// same draws.
std::mt19937_64& Generator() {
  static std::mt19937_64 generator{std::random_device{}()};
  return generator;
}

size_t Draw(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(Generator()); }

}  // namespace

RValue& kzl_Script_string_int(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_string_int", 1);
  QJRValue value(QJArgument(argc, args, 0));
  QJRValue rounded = Call(s_round, self, other, {&value});
  return Return(result, Call(s_writeNumber, self, other, {&rounded}));
}

RValue& kzl_Script_string_random(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_string_random", 1);
  const std::string characters = Text(self, other, QJArgument(argc, args, 0));
  const double wanted = std::trunc(QJRValue(QJArgument(argc, args, 1)).asReal());
  frame.Line(3);
  std::string drawn;
  if (!(wanted > 0)) return Return(result, StringValue(drawn));
  // Where each character of the set starts, so a draw picks whole characters.
  std::vector<size_t> starts;
  for (size_t at = 0; at < characters.size(); at += size_t(game_text::CharacterLength(characters, at)))
    starts.push_back(at);
  starts.push_back(characters.size());
  const size_t count = std::isfinite(wanted) ? size_t(wanted) : 0;
  QJCheckStringLength(int64_t(count));
  for (size_t i = 0; i < count; ++i) {
    if (starts.size() > 1) {
      const size_t pick = Draw(starts.size() - 1);
      drawn.append(characters, starts[pick], starts[pick + 1] - starts[pick]);
    } else {
      drawn += char(32 + Draw(95));  // a printable ASCII character, blank to "~"
    }
  }
  return Return(result, StringValue(drawn));
}
