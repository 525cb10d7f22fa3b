// Audio capture: the list of capture devices, recording slots opened on them
// (each slot its own device, so slots never share captured data), start,
// stop, pause and resume, and the captured 16-bit mono samples. Game thread.
#pragma once

#include <cstdint>

#include "QJAL/src/QJAL.h"

// Refreshes the device list; a list holding the same names in another order
// keeps the old order.
qjal_result_t QJAL_InputEnumerateDevices(int32_t* count);
qjal_result_t QJAL_InputGetCount(int32_t* count);
qjal_result_t QJAL_InputGetSlotCount(int32_t* count);
// Refreshes the list; the name stays valid until the next refresh.
qjal_result_t QJAL_InputGetInfo(int32_t index, const char** name);
qjal_result_t QJAL_InputStart(int32_t index, int32_t* slot);
// Only an active slot can be stopped; the slot is removed.
qjal_result_t QJAL_InputStop(int32_t slot);
qjal_result_t QJAL_InputPause();
qjal_result_t QJAL_InputResume();
// Captured bytes waiting in an active slot.
qjal_result_t QJAL_InputGetDataSize(int32_t slot, int32_t* bytes);
// bytes: even and not negative.
qjal_result_t QJAL_InputGetData(int32_t slot, void* out, int32_t bytes);

// Shutdown: every slot's device closed, the slots gone, handles from 0 again.
void Audio_InputsShutdown();
