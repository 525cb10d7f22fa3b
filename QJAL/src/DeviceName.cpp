/*
 * Looks up the current context's device and asks for its specifier, passing a null device without
 * a context.
 */
#include "QJAL/src/DeviceName.h"

#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"

const char* Audio_GetDeviceName() {
  ALCcontext_struct* context = qjalcGetCurrentContext();
  return qjalcGetString(context ? qjalcGetContextsDevice(context) : nullptr, ALC_DEVICE_SPECIFIER);
}
