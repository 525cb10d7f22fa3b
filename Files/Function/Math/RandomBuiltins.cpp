/*
 * Offers each kind of draw twice: as a script handler that unpacks its argument array, and as a
 * direct entry that takes plain numbers. Both forms use the same generator, so a draw by one
 * changes what the other returns next. The two handlers that set the seed ask SeedIsReadOnly first
 * and leave the generator alone when it refuses. AddRandomFunctions binds the handlers to their
 * script names.
 */
#include "Files/Function/Math/RandomBuiltins.h"

#include <cmath>

#include "Files/Base/QJRandom.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"

namespace {

// The seed belongs to the rollback session while one runs.
bool SeedIsReadOnly() {
  // The error is reported in here, so a caller only has to return when the answer is true.
  if (!g_randomSeedGuard) return false;
  QJError("The random number seed is set to be read-only");
  return true;
}

}  // namespace

void F_Random(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // The draw comes before the argument is read: a reader error still
  // consumes it.
  const double unit = fQJRandom(1.0);
  SetRealResult(result, QJGetReal(arguments, 0) * unit);
}

void F_RandomRange(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const double a = QJGetReal(arguments, 0);
  const double b = QJGetReal(arguments, 1);
  SetRealResult(result, Random_RealBetween(a, b));
}

void F_IRandom(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetRealResult(result, static_cast<double>(Random_UpTo(QJGetInt64(arguments, 0))));
}

void F_IRandomRange(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const int64_t a = QJGetInt64(arguments, 0);
  const int64_t b = QJGetInt64(arguments, 1);
  SetRealResult(result, static_cast<double>(Random_Between(a, b)));
}

void F_RandomSetSeed(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // The check stands before the result is written: a refused call leaves both result and generator
  // as they were.
  if (SeedIsReadOnly()) return;
  SetRealResult(result, 0);
  InitRandom(QJGetUint32(arguments, 0));
}

void F_RandomGetSeed(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, static_cast<double>(g_nRandSeed));
}

void F_Randomize(RValue& result, CInstance*, CInstance*, int, RValue*) {
  if (SeedIsReadOnly()) return;
  const uint32_t seed = Random_ClockSeed();
  InitRandom(seed);
  // The seed used is handed back, and a 32-bit number fits a double exactly, so passing it to
  // random_set_seed later starts the same sequence again.
  SetRealResult(result, static_cast<double>(seed));
}

double QJKZL_random(double x) { return x * fQJRandom(1.0); }

double QJKZL_random_range(double a, double b) { return Random_RealBetween(a, b); }

double QJKZL_irandom(int64_t n) {
  // For n = 5, m is 6 and the result lies in 0 to 5; for n = -5, m is -6 and it lies in -5 to 0.
  // For n = 0, m is 1, so the span is never zero.
  const double m = n >= 0 ? static_cast<double>(n) + 1.0 : static_cast<double>(n) - 1.0;
  const uint64_t r = Random_Draw63();
  // |m| is at most 2^63 + 1, which rounds to 2^63 and fits an unsigned
  // 64-bit number; the signed one the formula would use does not.
  const uint64_t span = static_cast<uint64_t>(std::fabs(m));
  // The remainder is below the span, so below 2^63, and fits the signed type.
  const int64_t remainder = static_cast<int64_t>(r % span);
  return static_cast<double>(m < 0 ? -remainder : remainder);
}

double QJKZL_irandom_range(int64_t a, int64_t b) { return static_cast<double>(Random_Between(a, b)); }

void AddRandomFunctions() {
  Function_Add("random", F_Random, 1, true);
  Function_Add("random_range", F_RandomRange, 2, true);
  Function_Add("irandom", F_IRandom, 1, true);
  Function_Add("irandom_range", F_IRandomRange, 2, true);
  Function_Add("random_set_seed", F_RandomSetSeed, 1, true);
  Function_Add("random_get_seed", F_RandomGetSeed, 0, true);
  Function_Add("randomize", F_Randomize, 0, true);
  Function_Add("randomise", F_Randomize, 0, true);
}
