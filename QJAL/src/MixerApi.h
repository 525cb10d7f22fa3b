// The library's bus and effect calls, and the linear/decibel conversions.
#pragma once

#include <cstdint>

#include "QJAL/src/AudioEffect.h"
#include "QJAL/src/QJAL.h"

enum QJAL_BusParameter : int32_t {
  QJAL_BUS_BYPASS = 0,
  QJAL_BUS_GAIN = 1,
};

qjal_result_t QJAL_BusCreate(int32_t* outHandle);
qjal_result_t QJAL_BusFree(int32_t bus);
qjal_result_t QJAL_BusGetParameter(int32_t bus, int32_t parameter, double* out);
qjal_result_t QJAL_BusSetParameter(int32_t bus, int32_t parameter, double value);
qjal_result_t QJAL_BusGetEffect(int32_t bus, int32_t slot, int32_t* outHandle);
qjal_result_t QJAL_BusSetEffect(int32_t bus, int32_t slot, int32_t effect);
qjal_result_t QJAL_BusClearEffect(int32_t bus, int32_t slot);
qjal_result_t QJAL_BusGetNumEmitters(int32_t bus, int32_t* outCount);
qjal_result_t QJAL_EffectCreate(int32_t type, const double* params, int32_t* outHandle);
qjal_result_t QJAL_EffectFree(int32_t effect);
qjal_result_t QJAL_EffectSetParam(int32_t effect, int32_t index, double value);
// Makes the band effect band `band` (0-7) of the EQ; a band handle that names
// no effect empties the band. A first handle that is no EQ, or a band
// outside 0-7, changes nothing.
qjal_result_t QJAL_EQRegisterBand(int32_t eq, int32_t band, int32_t effect);
qjal_result_t QJAL_LinToDb(double value, double* out);
qjal_result_t QJAL_DbToLin(double value, double* out);
