// The random-number and seed built-ins and their direct entries for compiled
// code. All draw from the runner's one generator (Files/Base/QJRandom.h).
#pragma once

#include <cstdint>

struct RValue;
class CInstance;

void F_Random(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_RandomRange(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_IRandom(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_IRandomRange(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_RandomSetSeed(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_RandomGetSeed(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_Randomize(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);

double QJKZL_random(double x);
double QJKZL_random_range(double a, double b);
// As irandom, except that n + 1 (n - 1) is taken in double precision, so
// values beyond 2^53 lose precision.
double QJKZL_irandom(int64_t n);
double QJKZL_irandom_range(int64_t a, int64_t b);

// Registers random ... randomise in their order.
void AddRandomFunctions();
