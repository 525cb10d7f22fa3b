#include "Files/Base/GCContextStub.h"

#include "Files/Base/MemoryManager.h"

// Replaced when the collector lands.
void GCContext_ReturnRValue(GCContext* /*context*/, RValue* cell) { FreeRValue(cell, nullptr); }
